#include "postboot/hooks/default_hooks.h"

#include <array>
#include <optional>

#include "engine/entry/shared_globals.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/records.h"
#include "engine/hooks/hooks.h"
#include "engine/values/save.h"
#include "platform/protocols/console.h"
#include "platform/protocols/shared_globals.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/graphics_output.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_screen.h"
#include "textui/dialogs/message_box.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/print.h"
#include "textui/upcalls.h"

namespace foyer {

bool OsRecoveryRequested = false;
bool PlatformRecoveryRequested = false;

namespace {

constexpr Guid kBeforeBootGroup = "451EAC81-7D0D-4B4D-A3D0-1CB3FE1D6666"_guid;
constexpr Guid kBeforeLegacyBootGroup = "285FA29C-732A-44AB-A7D4-7DDD771E766D"_guid;
constexpr Guid kAfterLegacyBootGroup = "B4FF0FE6-A6F2-4F3F-839C-4D660C5D6438"_guid;

constexpr VariableName kOsIndicationsSupported{u"OsIndicationsSupported", kGlobalVariableGuid};
constexpr VariableName kOsIndications{u"OsIndications", kGlobalVariableGuid};
constexpr uint64_t kBootToFirmwareUi = 1u << 0;
constexpr uint64_t kStartOsRecovery = 1u << 5;
constexpr uint64_t kStartPlatformRecovery = 1u << 6;

constexpr char16_t kFullStop = u'.';
constexpr size_t kIndicationsWindowRows = 24;
constexpr size_t kIndicationsWindowColumns = 80;

constexpr VariableName kAccessVariable{u"AcceVar", "00195627-6276-4692-9922-4CDA9CF27B1D"_guid};
constexpr uint8_t kSetupPasswordWaived = 1u << 1;
constexpr size_t kPasswordAttempts = 3;
constexpr size_t kPostPasswordMode = 0;
constexpr size_t kSetupPasswordMode = 1;

// The level that the typed password gives; undecided when nothing here can ask for one.
AccessLevel AskPassword(size_t mode) {
  size_t attempts = kPasswordAttempts;
  if (Succeeded(FetchSharedSetupGlobals()) && SharedGlobalsProvider()->CheckPassword != nullptr) {
    SharedGlobalsProtocol* provider = SharedGlobalsProvider();
    const size_t level = provider->CheckPassword(mode, &attempts, 0);
    return level <= static_cast<size_t>(AccessLevel::kFull) ? static_cast<AccessLevel>(level) : AccessLevel::kUndecided;
  }
  if (&PostPasswordPrompt != nullptr) return PostPasswordPrompt(attempts);
  return AccessLevel::kUndecided;
}

// A password that was not given keeps the machine here: it reads keys and does nothing else.
[[noreturn]] void StayAtGate() {
  ForceApplicationTpl();
  for (;;) {
    if (SimpleTextInputProtocol* input = System().conIn; input != nullptr && input->waitForKey != nullptr) {
      size_t index = 0;
      EventHandle event = input->waitForKey;
      Boot().WaitForEvent(1, &event, &index);
      InputKey key{};
      input->ReadKeyStroke(input, &key);
    } else {
      Stall(Seconds(1));
    }
  }
}

// Whether the platform said that setup opens without its password. The operating system can write a variable with
// runtime access, so only one without it counts.
bool SetupPasswordWaived() {
  uint32_t attributes = 0;
  const auto value = ReadVariableAlloc(kAccessVariable, &attributes);
  if (!value || value->empty()) return false;
  return ((*value)[0] & kSetupPasswordWaived) != 0 && (attributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0;
}

// A key from the key-code input, else from Simple Text Input Ex.
class KeySource {
 public:
  KeySource() {
    const Handle console = System().consoleInHandle;
    if (console == nullptr) return;
    codes_ = HandleProtocol<KeyCodeInputProtocol>(console);
    if (codes_ == nullptr) extended_ = HandleProtocol<SimpleTextInputExProtocol>(console);
  }

  bool Present() const { return codes_ != nullptr || extended_ != nullptr; }

  std::optional<KeyRecord> Read() {
    KeyRecord key{};
    if (codes_ != nullptr) {
      if (Failed(codes_->ReadKeyStrokeEx(codes_, &key))) return std::nullopt;
    } else {
      KeyData data{};
      if (Failed(extended_->ReadKeyStrokeEx(extended_, &data))) return std::nullopt;
      key.scanCode = data.key.scanCode;
      key.character = data.key.character;
      key.shiftState = data.shiftState;
      key.toggleState = data.toggleState;
    }
    if (key.IsBareModifier()) return std::nullopt;
    return key;
  }

 private:
  KeyCodeInputProtocol* codes_ = nullptr;
  SimpleTextInputExProtocol* extended_ = nullptr;
};

bool WithoutModifier(const KeyRecord& key) { return MatchKeyShiftState(key.shiftState, 0); }

// A board's claim on a POST key: true, and the flow function that the key starts, when the key is the board's.
using BoardHotkeyCallback = bool (*)(char16_t character, uint16_t scanCode, uint32_t shiftState,
                                     BootFlowFunction* function);
// This board claims no key.
constexpr std::array<BoardHotkeyCallback, 0> kBoardHotkeyCallbacks{};

bool MatchBoardHotkeyCallbacks(const KeyRecord& key) {
  for (const BoardHotkeyCallback claims : kBoardHotkeyCallbacks) {
    BootFlowFunction function = nullptr;
    if (!claims(key.character, key.scanCode, key.shiftState, &function)) continue;
    if (BootFlowEntry* entry = FindBootFlowEntry(kBootFlowBoardKey)) entry->function = function;
    return true;
  }
  return false;
}

void ActOnPostKey(const KeyRecord& key) {
  const bool plain = WithoutModifier(key);
  if (plain && ((key.scanCode == SCAN_DELETE || key.scanCode == SCAN_F2) ||
                (key.character == kFullStop && key.scanCode == SCAN_NULL))) {
    SetupRequested = true;
    return;
  }
  if (plain && key.scanCode == SCAN_F8) {
    BootFlowValue = kBootFlowBootMenu;
    return;
  }
  if (MatchBoardHotkeyCallbacks(key)) {
    BootFlowValue = kBootFlowBoardKey;
    return;
  }
  if (key.character == CHAR_TAB) {
    // Tab trades the quiet-boot logo for the text POST screen.
    if (QuietBoot != 0) {
      QuietBoot = 0;
      FindGraphicsOutput();
      DropSavedGraphics();
      RunHook(HOOK_LEAVE_LOGO);
      ReturnToTextPostScreen();
    }
    return;
  }
  for (const PostHotkeyRecord& hotkey : PostHotkeys) {
    if (hotkey.character == key.character && hotkey.scanCode == key.scanCode &&
        MatchKeyShiftState(key.shiftState, hotkey.shiftState)) {
      HotkeyBootOption = hotkey.bootOption;
      BootFlowValue = kBootFlowHotkey;
      return;
    }
  }
}

// Forms that setup shows as pages of their own, under the root page, rather than under the page that refers to
// them; a handle of 0 matches every handle. The reference board detaches none of its forms.
struct DetachedForm {
  Guid formSet;
  uint16_t formId;
  uint64_t handle;
};
constexpr std::array<DetachedForm, 0> kDetachedForms{};

}  // namespace

void PollPostKeys() {
  KeySource keys;
  if (!keys.Present() || SetupRequested || BootFlowValue != kBootFlowNone) return;
  const auto first = keys.Read();
  if (!first) return;
  // Keys typed between two polls count once: only the first acts.
  while (keys.Read()) {
  }
  ActOnPostKey(*first);
}

Status ProcessOsIndications() {
  SetPrintWindow(0, 0, kIndicationsWindowRows, kIndicationsWindowColumns);
  uint32_t attributes = kVolatileRuntime;
  const auto supported = ReadVariableAs<uint64_t>(kOsIndicationsSupported, &attributes);
  const uint64_t offered = supported ? *supported | kBootToFirmwareUi : kBootToFirmwareUi;
  if (!supported) attributes = kVolatileRuntime;
  TRY(WriteVariableAs(kOsIndicationsSupported, attributes, offered));

  uint32_t requestAttributes = 0;
  const auto indications = ReadVariableAlloc(kOsIndications, &requestAttributes);
  if (!indications) return WriteVariableAs(kOsIndications, kPersistentRuntime, uint64_t{0});
  uint64_t requests = LoadLittleEndian(*indications);
  if ((requests & kStartOsRecovery) != 0) OsRecoveryRequested = true;
  if ((requests & kStartPlatformRecovery) != 0) PlatformRecoveryRequested = true;
  if ((requests & kBootToFirmwareUi) == 0) return EFI_SUCCESS;

  TRY(WriteBootFlowVariable(kBootFlowFirmwareUi));
  requests &= ~kBootToFirmwareUi;
  Bytes written = TRY(Bytes::Copy(*indications));
  StoreLittleEndian(MutableByteSpan(written.data(), written.size()), requests);
  return WriteVariable(kOsIndications, requestAttributes, ByteSpan(written.data(), written.size()));
}

uint8_t PostPasswordGate() {
  if (SystemAccessLevel != AccessLevel::kUndecided) return false;
  if ((GetPasswordInstalledState() & kFirstPasswordSet) == 0) return false;
  const AccessLevel level = AskPassword(kPostPasswordMode);
  if (level == AccessLevel::kUndecided) StayAtGate();
  SetSystemAccess(level);
  return true;
}

// The text console lays its grid out for the display mode it chose itself, which the graphical setup has changed by
// the time it asks for its password. For as long as this lasts the display takes the mode of the console's grid
// again, as at POST, so that the box stands in the middle of the screen; then the setup's mode comes back.
class ConsoleSizedDisplay {
 public:
  ConsoleSizedDisplay() {
    constexpr size_t kGlyphWidth = 8, kGlyphHeight = 19;  // the console's narrow glyphs
    display_ = LocateProtocol<GraphicsOutputProtocol>();
    SimpleTextOutputProtocol* console = System().conOut;
    if (display_ == nullptr || display_->mode == nullptr || display_->mode->info == nullptr || console == nullptr ||
        console->mode == nullptr) {
      return;
    }
    size_t columns = 0, rows = 0;
    if (Failed(console->QueryMode(console, console->mode->mode, &columns, &rows))) return;
    const size_t width = columns * kGlyphWidth, height = rows * kGlyphHeight;
    const auto fits = [&](const GraphicsModeInfo& info) {
      return info.width == width && info.height >= height && info.height < height + kGlyphHeight;
    };
    if (fits(*display_->mode->info)) return;
    for (uint32_t mode = 0; mode < display_->mode->maxMode; ++mode) {
      size_t size = 0;
      GraphicsModeInfo* info = nullptr;
      if (Failed(display_->QueryMode(display_, mode, &size, &info)) || info == nullptr) continue;
      const bool wanted = fits(*info);
      FreePool(info);
      if (!wanted) continue;
      const uint32_t before = display_->mode->mode;
      if (Succeeded(display_->SetMode(display_, mode))) saved_ = before;
      return;
    }
  }
  ConsoleSizedDisplay(const ConsoleSizedDisplay&) = delete;
  ConsoleSizedDisplay& operator=(const ConsoleSizedDisplay&) = delete;
  ~ConsoleSizedDisplay() {
    if (saved_) display_->SetMode(display_, *saved_);
  }

 private:
  GraphicsOutputProtocol* display_ = nullptr;
  std::optional<uint32_t> saved_;
};

void SetupEntryPasswordGate() {
  if (SystemAccessLevel != AccessLevel::kUndecided) return;
  const uint8_t installed = SetupPasswordWaived() ? 0 : GetPasswordInstalledState();
  if ((installed & kSecondPasswordSet) == 0) {
    SetSystemAccess(AccessLevel::kFull);
    return;
  }
  DropSavedGraphics();
  const ConsoleSizedDisplay sized;
  const AccessLevel level = AskPassword(kSetupPasswordMode);
  if (level == AccessLevel::kUndecided) StayAtGate();
  SetSystemAccess(level);
}

void LoadDefaultsDefault(const VariableCache& defaults, const MessageDescriptor* confirmation) {
  if (confirmation == nullptr) {
    LoadDefaultsConfirmed(defaults);
    return;
  }
  const SetupConfirmation asked{confirmation->title, confirmation->text};
  LoadDefaultsConfirmed(defaults, &asked);
}

void StopTimersBeforeEfiBoot() { StopNotifyTimer(); }

void SignalBeforeBoot() { SignalNamedEvent(kBeforeBootGroup); }
void SignalBeforeLegacyBoot() { SignalNamedEvent(kBeforeLegacyBootGroup); }
void SignalAfterLegacyBoot() { SignalNamedEvent(kAfterLegacyBootGroup); }

Status BootFlowOverrideDefault() { return EFI_UNSUPPORTED; }

void PrepareSetupPagesDefault() {
  EngineForms& forms = Forms();
  if (forms.pages.Present() && forms.formSets.Present()) {
    for (const DetachedForm& detached : kDetachedForms) {
      for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
        PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
        if (page == nullptr || page->formId != detached.formId) continue;
        if (detached.handle != 0 && detached.handle != page->handle) continue;
        const FormSetGuidEntry* formSet = forms.formSets.Entry(page->formSetIndex);
        if (formSet != nullptr && formSet->guid == detached.formSet) page->parentPage = 0;
      }
    }
  }
  HideReservedForms();
}

}  // namespace foyer
