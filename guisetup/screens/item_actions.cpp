#include "guisetup/screens/item_actions.h"

#include <algorithm>

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/upcalls.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/health/driver_health.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/textconsole.h"

namespace foyer::gui {

// Set by the screens that know the snapshot; F10's popup needs it.
void (*SaveAndResetRequest)() = nullptr;

namespace {

void AroundBoot(bool starting) {
  // An image booted from here may run the handshake, and its setup, inside this one.
  SpecialQuestionBootActive = starting;
  if (GuiPopupHost.aroundBoot != nullptr) GuiPopupHost.aroundBoot(starting);
}

void AskSaveAndReset() {
  if (SaveAndResetRequest != nullptr) {
    SaveAndResetRequest();
  } else {
    RunConfirmDialog(ConfirmDialogType::kSaveAndReset);
  }
}

void TellBootFailed() { ShowMessageBoxIds(str::kWarningTitle, str::kSecureBootViolationText, kOkButton, nullptr); }

// The board tools' screens, which this image may lack: false without them.
bool StartBiosUpdate() {
  if (StartFlashUtility == nullptr) return false;
  StartFlashUtility();
  return true;
}

bool StartSecureErase() {
  if (&OpenSecureErasePage == nullptr) return false;
  OpenSecureErasePage();
  return true;
}

template <void (*Request)()>
bool Always() {
  Request();
  return true;
}

struct ActionCodeEntry {
  ActionCodeRequest code;
  bool (*handler)();  // false when the request could not be served
};

constexpr ActionCodeEntry ActionCodeTable[] = {
    {ActionCodeRequest::kSubmit, &Always<&ConfirmSubmitRequest>},
    {ActionCodeRequest::kExit, &Always<&ConfirmExitRequest>},
    {ActionCodeRequest::kSaveAndReset, &Always<&AskSaveAndReset>},
    {ActionCodeRequest::kReset, &Always<&ConfirmResetRequest>},
    {ActionCodeRequest::kSaveValues, &Always<&ConfirmSaveValues>},
    {ActionCodeRequest::kLoadPrevious, &Always<&ConfirmLoadPreviousValues>},
    {ActionCodeRequest::kLoadDefaults, &Always<&ConfirmLoadDefaults>},
    {ActionCodeRequest::kSaveUserDefaults, &Always<&ConfirmSaveUserDefaults>},
    {ActionCodeRequest::kRestoreUserDefaults, &Always<&ConfirmRestoreUserDefaults>},
    {ActionCodeRequest::kBiosUpdate, &StartBiosUpdate},
    {ActionCodeRequest::kSecureErase, &StartSecureErase},
};

}  // namespace

bool RunActionCodeRequest(uint64_t code) {
  for (const ActionCodeEntry& entry : ActionCodeTable) {
    if (static_cast<uint64_t>(entry.code) == code) return entry.handler();
  }
  return false;
}

bool RunSpecialGoto(const ControlRecord& control) {
  const SpecialControlRecord* special = nullptr;
  const uint16_t argument = GetConditionCompareValue(control, &special);
  if (argument == kNotSpecial || special == nullptr) return false;
  const SpecialControlRecord entry = *special;  // the table may move while a device boots
  bool handled = false;
  bool bootFailed = false;
  bool booted = false;

  if ((entry.flags & special_flag::kHasKind) != 0) {
    switch (static_cast<SpecialAction>(entry.kind)) {
      case SpecialAction::kBootEntry:
        handled = true;
        if (ResetRequiredFlag) {
          AskSaveAndReset();
        } else if (!BootingBlocked()) {
          AroundBoot(true);
          bootFailed = Failed(BootPopupEntry(argument));
          booted = true;
        }
        break;
      case SpecialAction::kActionCode: return RunActionCodeRequest(argument);
      case SpecialAction::kFormSetCallback:
        InvokeConfigAccessCallback(reinterpret_cast<HiiHandle>(control.handle), argument, argument);
        break;
      case SpecialAction::kLegacyGroup: {
        SelectLegacyGroupOption(argument);
        const BootOptionRecord* group = SelectedLegacyOption();
        const auto members = static_cast<uint16_t>(group != nullptr ? group->MemberCount() : 0);
        SetVariableValue(kLegacyGroupSizeVariable, 0, sizeof(members), &members);
        break;
      }
      case SpecialAction::kDynamicPageGroup: SelectDynamicPageGroup(argument); break;
      case SpecialAction::kDrivePage:
      case SpecialAction::kDriverHealthList:
      case SpecialAction::kDriverHealthAction:
        RunNamedRowAction(entry.kind, argument, const_cast<ControlRecord&>(control));
        break;
    }
  }
  if (!handled && (entry.flags & special_flag::kBootFile) != 0) {
    handled = true;
    if (ResetRequiredFlag) {
      AskSaveAndReset();
    } else if (!BootingBlocked()) {
      AroundBoot(true);
      bootFailed = Failed(BootFirmwareVolumeFile(entry.variable));
      booted = true;
    }
  }
  if (!handled && (entry.flags & special_flag::kBootFilePath) != 0) {
    handled = true;
    if (ResetRequiredFlag) {
      AskSaveAndReset();
    } else if (!BootingBlocked()) {
      AroundBoot(true);
      // The paths are separated by "|"; the first that starts wins. They are copied out of the packed record, whose
      // text may lie at an odd address.
      String text;
      for (size_t i = 0; i < std::size(entry.filePaths) && entry.filePaths[i] != u'\0'; ++i) {
        text.push_back(entry.filePaths[i]);
      }
      const StringView paths(text);
      bootFailed = true;
      for (size_t start = 0; start <= paths.size() && bootFailed;) {
        const size_t end = std::min(paths.find(u'|', start), paths.size());
        if (end > start) bootFailed = Failed(BootFileFromAnyVolume(paths.substr(start, end - start)));
        start = end + 1;
      }
      booted = true;
    }
  }
  if (booted) {
    AroundBoot(false);
    ShowBasePageAgain();
    if (bootFailed) TellBootFailed();
  }
  return handled;
}

void RunNamedRowAction(uint32_t kind, uint16_t entry, ControlRecord& control) {
  switch (static_cast<SpecialAction>(kind)) {
    case SpecialAction::kDrivePage: RefreshHddSecurityPage(entry); break;
    case SpecialAction::kDriverHealthList: SaveDriverHealthControllerCount(entry); break;
    case SpecialAction::kDriverHealthAction: RunDriverHealthAction(&control, entry); break;
    default: break;
  }
}

std::vector<uint16_t> MergeShownBootOrder(std::span<const uint16_t> full, std::span<const uint16_t> shownInNewOrder) {
  std::vector<uint16_t> merged(full.begin(), full.end());
  std::vector<bool> placed(shownInNewOrder.size(), false);
  size_t next = 0;
  for (uint16_t& number : merged) {
    if (next == shownInNewOrder.size()) break;
    // Only the first place of a number is a row's: a repeat of it keeps its place, so nothing is lost or doubled.
    const auto row = std::find(shownInNewOrder.begin(), shownInNewOrder.end(), number);
    if (row == shownInNewOrder.end() || placed[static_cast<size_t>(row - shownInNewOrder.begin())]) continue;
    placed[static_cast<size_t>(row - shownInNewOrder.begin())] = true;
    number = shownInNewOrder[next++];
  }
  return merged;
}

}  // namespace foyer::gui
