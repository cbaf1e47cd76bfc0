#include "postboot/hooks/default_hooks.h"

#include "engine/hooks/hooks.h"
#include "platform/protocols/console.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_screen.h"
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

void SignalBeforeBoot() { SignalNamedEvent(kBeforeBootGroup); }
void SignalBeforeLegacyBoot() { SignalNamedEvent(kBeforeLegacyBootGroup); }
void SignalAfterLegacyBoot() { SignalNamedEvent(kAfterLegacyBootGroup); }

Status BootFlowOverrideDefault() { return EFI_UNSUPPORTED; }

}  // namespace foyer
