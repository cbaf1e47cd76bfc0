#include "postboot/handshake/handshake.h"

#include <utility>

#include "engine/entry/engine_main.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/post/gif_logo.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

namespace foyer {

AccessLevel SystemAccessLevel = AccessLevel::kUndecided;
bool SetupRequested = false;
bool StayInSetup = false;
bool HandshakeSetupActive = false;

namespace {

constexpr VariableName kEnterQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kBootNext{u"BootNext", kGlobalVariableGuid};
constexpr VariableName kSystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};

constexpr Guid kBeforeWaitGroup = "1CBFC9B6-7F1E-4E9E-801F-FBCE4D92A76D"_guid;
constexpr Guid kAfterWaitGroup = "CAD40D6E-C871-4398-910D-2D74EE94711A"_guid;
constexpr Guid kAfterFirstAttemptGroup = "C48D651C-9D0E-4CE7-AD39-EDD1AB836B30"_guid;

// Another driver's: its first member is called on every pass of the wait.
struct IdleServiceProtocol {
  static constexpr Guid kGuid = "C7A047A8-82B1-48DB-8E6A-7B27CC7C561F"_guid;
  void(EFIAPI* Idle)();
};

constexpr Duration kTenthOfASecond = Milliseconds(100);
constexpr uint8_t kNormalAttribute = TextAttribute(EFI_LIGHTGRAY, EFI_BLACK);

uint64_t nesting = 0;
IdleServiceProtocol* idleService = nullptr;

void PollKeys() { RunHook(HOOK_POLL_POST_KEYS, nullptr, nullptr); }

void RunIdleService() {
  if (idleService == nullptr) idleService = LocateProtocol<IdleServiceProtocol>();
  if (idleService != nullptr && idleService->Idle != nullptr) idleService->Idle();
}

void WaitForKeyStroke() {
  SimpleTextInputProtocol* input = System().conIn;
  if (input == nullptr || input->waitForKey == nullptr) return;
  size_t index = 0;
  EventHandle event = input->waitForKey;
  Boot().WaitForEvent(1, &event, &index);
}

void ResetTypedAhead() {
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
}

void PrintOwnText(StringId id) {
  SimpleTextOutputProtocol* out = System().conOut;
  if (out == nullptr) return;
  const String text = ConsoleOwnText(id);
  out->OutputString(out, text.c_str());
}

void PrintNoBootOption() { PrintOwnText(str::kNoBootOption); }

std::vector<uint16_t> ReadBootOrder() {
  const auto value = ReadVariableAlloc(kBootOrder);
  if (!value) return {};
  std::vector<uint16_t> order(value->size() / sizeof(uint16_t));
  CopyBytes(MutableBytesAt(order.data(), order.size() * sizeof(uint16_t)), *value);
  return order;
}

// The leading entries up to the first inactive option; entries without a record stay inside.
size_t CountLeadingBootable(std::span<const uint16_t> order) {
  size_t count = 0;
  for (const uint16_t number : order) {
    const BootOptionRecord* record = FindBootOption(number);
    if (record != nullptr && !record->IsActive()) break;
    ++count;
  }
  return count;
}

// F8 asks for the boot menu, which the graphical setup shows first. Where there is none, the POST menu offers the
// same entries; it counts as setup shown unless its "Enter Setup" was chosen.
Status ShowBootMenuWithoutSetup() {
  SetPostStatus(PostStatus::POST_STATUS_SETUP);
  if (Failed(BuildBootPopupList())) return EFI_NOT_FOUND;
  SetupRequested = false;
  RunHook(HOOK_SHOW_BOOT_POPUP);
  if (SetupRequested) return EFI_NOT_FOUND;
  RunHook(HOOK_BOOT_POPUP_SELECTED);
  return EFI_SUCCESS;
}

Status ShowSetup() {
  const bool bootMenuFirst = GetPostStatus() == PostStatus::POST_STATUS_ENTER_SETUP;
  if (!bootMenuFirst) SetPostStatus(PostStatus::POST_STATUS_SETUP);
  PostOutputEnabled = false;
  HandshakeSetupActive = true;
  ResetTypedAhead();
  StopNotifyTimer();
  UpdateVersionStrings();
  const auto show = SetupShower();
  // A driver that has forms shown from inside this setup gets a nested one, on the engine's lists set aside.
  const bool wasActive = std::exchange(SetupActiveFlag, true);
  const Status result = show != nullptr ? show() : EFI_NOT_FOUND;
  SetupActiveFlag = wasActive;
  HandshakeSetupActive = false;
  // The console goes back to the POST text screen.
  if (PostTextGeometry.columns != 0 && PostTextGeometry.rows != 0) {
    ScreenColumns = PostTextGeometry.columns;
    ScreenRows = PostTextGeometry.rows;
  }
  PostOutputEnabled = true;
  SelectTextMode();
  ClearTextScreen(kNormalAttribute);
  SetPrintWindow(0, 0, ScreenRows - 1, ScreenColumns);
  DirtyRows = DirtyRowRange();
  if (Failed(result) && bootMenuFirst) return ShowBootMenuWithoutSetup();
  return result;
}

// The boot-timeout timer's notify: it ends the wait through the flag it was given.
void EFIAPI OnBootTimeoutExpired(EventHandle, void* stopWait) { *static_cast<bool*>(stopWait) = true; }

// The wait for the boot timeout, which the POST hot keys and the flows can end early.
void WaitForBootTimeout(uint16_t timeout, bool& stopWait) {
  Event timer;
  if (timeout != kWaitForKey && !stopWait) {
    timer = CreateTimerEvent(TimerType::Relative, Duration{kTenthOfASecond.ticks * timeout}, OnBootTimeoutExpired,
                             &stopWait)
                .ValueOr(Event());
    if (!timer) stopWait = true;
  }
  SignalNamedEvent(kBeforeWaitGroup);
  while (!stopWait) {
    RunIdleService();
    if (SetupRequested || BootFlowValue != kBootFlowNone) {
      stopWait = true;
    } else {
      PollKeys();
      RunHook(HOOK_POST_WAIT_LOOP);
    }
  }
  SignalNamedEvent(kAfterWaitGroup);
}

enum class Outcome { Returned, EndHandshake, EnterSetup };

struct BootPass {
  Outcome outcome = Outcome::EnterSetup;
  Status result = EFI_SUCCESS;
  bool triedBoot = false;
};

// With no option to boot: the flow's fallback, and while it has nothing either, the message and a key. True when
// a key asked for setup.
bool RunFallbackUntilSetup(BootPass& pass) {
  Status r = BootFlowBootRemovable();
  pass.triedBoot = true;
  while (r == EFI_NOT_STARTED) {
    PrintNoBootOption();
    WaitForKeyStroke();
    PollKeys();
    if (SetupRequested) return true;
    r = BootFlowBootRemovable();
    BootFlowValue = kBootFlowNone;
  }
  return false;
}

// A legacy option boots only through a group that has devices and whose first one is enabled.
bool LegacyGroupBootable(ByteSpan legacyOrder, const BootOptionRecord& record) {
  const auto length = ReadAt<uint16_t>(legacyOrder, record.groupOffset + sizeof(uint32_t));
  if (!length || *length == 0 || *length >= legacyOrder.size()) return false;
  const auto first = ReadAt<uint16_t>(legacyOrder, record.groupOffset + LegacyDevOrderEntry::kHeaderSize);
  return first && (*first & kLegacyEntryDisabled) == 0;
}

BootPass BootOnce() {
  BootPass pass;
  // A machine whose passwords were never stored gets them from the defaults before anything boots.
  if (ReadVariableByIndex(kPasswordVariable).size() < kPasswordVariableSize) {
    ShutdownEngine(CreatePasswordVariableFromDefaults());
  }
  SetPostStatus(PostStatus::POST_STATUS_BOOTING);
  // An animation over the logo ends with POST; so does the picture it drew on.
  if (GifLogoAnimation.running) DropSavedGraphics();
  RunHook(HOOK_BEFORE_BOOT_OPTION);

  const std::vector<uint16_t> order = ReadBootOrder();
  const size_t count = CountLeadingBootable(order);

  const auto next = ReadVariableAlloc(kBootNext);
  if (next && next->size() == sizeof(uint16_t)) {
    const uint16_t number = ReadAt<uint16_t>(*next, 0).ValueOr(0);
    WriteVariable(kBootNext, kPersistentRuntime, {});
    if (BootFlowValue == kBootFlowHandBack) return {Outcome::EndHandshake, pass.result, true};
    pass.result = BootNextOption(number);
    pass.triedBoot = true;
  }

  if (count == 0) {
    SetPostStatus(PostStatus::POST_STATUS_NO_BOOT_OPTION);
    if (RunFallbackUntilSetup(pass)) return pass;
  }

  if (!SetupRequested) StopNotifyTimer();
  const Bytes legacyOrder = ReadVariableByIndex(kLegacyDevOrderVariable);
  bool firstOfOrder = true;
  for (size_t j = 0; j < count;) {
    const BootOptionRecord* record = FindBootOption(order[j]);
    if (record == nullptr || !record->IsActive() ||
        (record->IsLegacy() && !LegacyGroupBootable(legacyOrder, *record))) {
      ++j;
      continue;
    }
    pass.result = BootOptionByNumber(order[j], std::span(order).subspan(j));
    // The first attempt of the order is told, also after one for BootNext.
    const bool first = std::exchange(firstOfOrder, false);
    pass.triedBoot = true;
    if (first) {
      SignalNamedEvent(kAfterFirstAttemptGroup);
      if (BootFlowValue == kBootFlowHandBack) return {Outcome::EndHandshake, pass.result, true};
    }
    if (j + 1 == count) {
      SetPostStatus(PostStatus::POST_STATUS_BOOT_ORDER_DONE);
      const Status r = BootFlowBootRemovable();
      if (r != EFI_NOT_STARTED) break;
      PollKeys();
      if (SetupRequested) return pass;
      j = 0;
      continue;
    }
    ++j;
  }
  RunHook(HOOK_AFTER_BOOT_ATTEMPT);
  return pass;
}

// Reads "BootFlow" against the flow asked for in memory. True when the boot must go back to the platform.
bool SettleRequestedFlow() {
  if (BootFlowValue == kBootFlowNone && !SetupRequested) return false;
  const uint32_t stored = ReadBootFlowVariable();
  if (stored == kBootFlowHandBack) {
    if (BootFlowValue != kBootFlowHandBack || SetupRequested) return true;
    BootFlowValue = kBootFlowNone;
  } else if (stored != kBootFlowNone) {
    BootFlowValue = kBootFlowNone;
  } else {
    WriteBootFlowVariable(BootFlowValue);
  }
  return false;
}

// Setup when wanted, then the boot, again and again.
Status RunSetupAndBoot(bool setupWanted, Status result) {
  for (;;) {
    const bool asked = setupWanted;
    if (SystemAccessLevel == AccessLevel::kRestricted) setupWanted = false;
    SetupRequested = setupWanted;
    bool shownSetup = false;
    if (setupWanted) {
      result = ShowSetup();
      shownSetup = Succeeded(result);
    }
    if (nesting != 1) {
      --nesting;
      return result;
    }
    // Setup that was refused or could not be shown is not tried again at once: the user's next key decides,
    // and a setup key brings it back.
    if (asked && !shownSetup) {
      PrintOwnText(str::kSetupUnavailable);
      if (!StayInSetup) PrintOwnText(str::kAnyKeyBoots);
      WaitForKeyStroke();
      SetupRequested = false;
      PollKeys();
      if (SetupRequested || StayInSetup) {
        setupWanted = true;
        continue;
      }
    } else if (StayInSetup) {
      setupWanted = true;
      continue;
    }

    const BootPass pass = BootOnce();
    if (pass.outcome == Outcome::EndHandshake) {
      EndHandshake();
      return pass.result;
    }
    if (pass.triedBoot) result = pass.result;
    setupWanted = true;
  }
}

}  // namespace

Status SetSystemAccess(AccessLevel level) {
  SystemAccessLevel = level;
  if (level == AccessLevel::kUndecided) return EFI_SUCCESS;
  const uint8_t restricted = level == AccessLevel::kRestricted ? 1 : 0;
  return WriteVariableAs(kSystemAccess, kVolatileBoot, restricted);
}

uint64_t HandshakeNestingDepth() { return nesting; }

Status EndHandshake() {
  BootFlowValue = kBootFlowNone;
  if (nesting > 0) --nesting;
  return WriteBootFlowVariable(kBootFlowNone);
}

Status EFIAPI PostHandshake() {
  if (nesting++ != 0) return RunSetupAndBoot(true, EFI_UNSUPPORTED);

  // An operating system can write a variable with runtime access: such a request opens nothing.
  uint32_t quickAttributes = 0;
  if (ReadVariableAs<uint8_t>(kEnterQuickUpdate, &quickAttributes).ValueOr(0) == 1 &&
      (quickAttributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0) {
    BootFlowValue = kBootFlowQuickUpdate;
  }
  RunHook(HOOK_HANDSHAKE_START);
  if (!PostScreenInitialised()) InitPostScreen();
  if (CurrentValues() == nullptr) BuildVariableCache();
  // From here on the handshake reads the POST keys itself.
  StopKeyPollTimer();

  ForceApplicationTpl();
  EnumerateBootOptions();
  BuildLanguageList();
  FillTitleVersionStrings();
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);

  uint16_t timeout = GetBootTimeout();
  bool stopWait = timeout == 0;
  PollKeys();
  if (SettleRequestedFlow()) {
    EndHandshake();
    return EFI_UNSUPPORTED;
  }

  Status result = RunBootFlowEntry();
  if (result == EFI_UNSUPPORTED) {
    timeout = kWaitForKey;
    StayInSetup = true;
  } else if (result == EFI_NOT_STARTED) {
    stopWait = true;
  }

  if (BootFlowValue == kBootFlowHandBack) {
    // Handing the boot back skips the POST password, so a machine that has one stays here.
    if (SystemAccessLevel == AccessLevel::kUndecided && (GetPasswordInstalledState() & kFirstPasswordSet) != 0) {
      EndHandshake();
      return EFI_UNSUPPORTED;
    }
  } else {
    // Any other flow has been served by its entry.
    BootFlowValue = kBootFlowNone;
  }

  WaitForBootTimeout(timeout, stopWait);

  if (!StayInSetup && BootFlowValue != kBootFlowNone) {
    WriteBootFlowVariable(BootFlowValue);
    RunBootFlowEntry();
  }
  return RunSetupAndBoot(SetupRequested, result);
}

}  // namespace foyer
