#include "guisetup/screens/confirm_dialog.h"

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/upcalls.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "strings/foyer/erase.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "strings/foyer/values.h"

namespace foyer::gui {
namespace {

struct DialogTexts {
  ConfirmDialogType type;
  StringId title;
  StringId message;
  bool okOnly;
};

constexpr DialogTexts kDialogTexts[] = {
    {ConfirmDialogType::kSubmit, str::kSaveExitTitle, str::kSaveExitText, false},
    {ConfirmDialogType::kExit, str::kExitTitle, str::kQuitWithoutSavingText, false},
    {ConfirmDialogType::kSaveValues, str::kSaveValuesTitle, str::kSaveValuesText, false},
    {ConfirmDialogType::kLoadPrevious, str::kLoadPreviousTitle, str::kLoadPreviousText, false},
    {ConfirmDialogType::kLoadDefaults, str::kLoadDefaultsTitle, str::kLoadDefaultsText, false},
    {ConfirmDialogType::kSaveUserDefaults, str::kSaveUserDefaultsTitle, str::kSaveValuesText, false},
    {ConfirmDialogType::kRestoreUserDefaults, str::kRestoreUserDefaultsTitle, str::kRestoreUserDefaultsText, false},
    {ConfirmDialogType::kSaveAndReset, str::kSaveResetTitle, str::kSaveResetText, false},
    {ConfirmDialogType::kReset, str::kResetTitle, str::kResetText, false},
    {ConfirmDialogType::kBootOrderExit, str::kSaveExitTitle, str::kSaveExitText, false},
    {ConfirmDialogType::kExitPage, str::kExitTitle, str::kQuitWithoutSavingText, false},
    {ConfirmDialogType::kClearPassword, str::kWarningTitle, str::kClearOldPassword, false},
    {ConfirmDialogType::kPasswordError, str::kErrorTitle, str::kInvalidPassword, false},
    {ConfirmDialogType::kHelp, str::kGeneralHelpTitle, str::kGeneralHelpText, true},
    {ConfirmDialogType::kNoEntries, str::kErrorTitle, str::kNoValidFileText, true},
    {ConfirmDialogType::kMessage, str::kInfoTitle, 0, false},
    {ConfirmDialogType::kSecureEraseMessage, str::kEraseTitle, 0, true},
    {ConfirmDialogType::kSecureEraseBlockedWarning, str::kEraseTitle, str::kEraseFrozenWarning, false},
    {ConfirmDialogType::kSecureEraseWarning, str::kEraseTitle, str::kEraseWarning, false},
    {ConfirmDialogType::kSecureEraseLastWarning, str::kEraseTitle, str::kEraseLastWarning, false},
    {ConfirmDialogType::kSecureEraseRestart, str::kEraseTitle, str::kEraseFrozenRestart, false},
};

// Asks setup to open on the erase page after the restart that releases a frozen drive.
constexpr VariableName kSecureEraseRequest{u"SecureErase", "97FF3BFE-6AB4-47A6-B664-E1596C181E78"_guid};
constexpr uint32_t kRequestAttributes = 7;
constexpr Guid kSecureEraseResetData = "9DB31B4C-F5EF-48BB-942B-181F7E3A3E40"_guid;

const DialogTexts* FindTexts(ConfirmDialogType type) {
  for (const DialogTexts& texts : kDialogTexts) {
    if (texts.type == type) return &texts;
  }
  return nullptr;
}

// Saves every setting. A refused save (a submit check, a variable that could not be stored) has told the user
// already; it sets no flag and leaves the edits as they are.
bool SaveAll() {
  if (GuiPopupHost.onEasyPage != nullptr && GuiPopupHost.onEasyPage() && GuiPopupHost.beforeSave != nullptr) {
    GuiPopupHost.beforeSave();
  }
  return SaveChangesWithoutConfirm();
}

void DiscardAll() {
  if (!ChangesSavedFlag) ResetRequiredFlag = false;
  DiscardChanges(false);
  SyncAllPages();
  ChangesSavedFlag = false;
}

}  // namespace

bool RunConfirmAction(ConfirmDialogType type) {
  switch (type) {
    case ConfirmDialogType::kSubmit:
    case ConfirmDialogType::kSaveAndReset:
    case ConfirmDialogType::kBootOrderExit:
      if (!SaveAll()) {
        ShowBasePageAgain();
        return false;
      }
      ChangesSavedFlag = true;
      if (type == ConfirmDialogType::kSaveAndReset) ResetRequiredFlag = true;
      RequestSetupExit();
      return true;
    case ConfirmDialogType::kExit:
    case ConfirmDialogType::kExitPage:
      DiscardAll();
      RequestSetupExit();
      return true;
    case ConfirmDialogType::kSaveValues:
      if (!SaveAll()) {
        ShowBasePageAgain();
        return false;
      }
      ChangesSavedFlag = true;
      break;
    case ConfirmDialogType::kLoadPrevious:
      DiscardChanges(false);
      SyncAllPages();
      break;
    case ConfirmDialogType::kLoadDefaults:
      if (const VariableCache* defaults = OptimalDefaults()) RunHook(HOOK_LOAD_DEFAULTS, *defaults, nullptr);
      SyncAllPages();
      break;
    case ConfirmDialogType::kSaveUserDefaults:
      if (!SaveUserDefaults()) {
        ShowBasePageAgain();
        return false;
      }
      break;
    case ConfirmDialogType::kRestoreUserDefaults:
      if (Failed(LoadUserDefaults())) {
        ShowBasePageAgain();
        return false;
      }
      SyncAllPages();
      break;
    case ConfirmDialogType::kReset:
      ChangesSavedFlag = false;
      ResetRequiredFlag = true;
      RequestSetupExit();
      return true;
    case ConfirmDialogType::kSecureEraseBlockedWarning:
    case ConfirmDialogType::kSecureEraseWarning:
      if (&ContinueSecureEraseConfirm != nullptr) {
        ContinueSecureEraseConfirm();
        return true;
      }
      break;
    case ConfirmDialogType::kSecureEraseLastWarning:
      if (&RunSecureErase != nullptr) {
        RunSecureErase();
        return true;
      }
      break;
    case ConfirmDialogType::kSecureEraseRestart:
      WriteVariableAs(kSecureEraseRequest, kRequestAttributes, uint8_t{1});
      Runtime().ResetSystem(ResetType::PlatformSpecific, EFI_SUCCESS, sizeof(kSecureEraseResetData),
                            &kSecureEraseResetData);
      return true;
    default: break;
  }
  ShowBasePageAgain();
  return true;
}

bool RunConfirmDialog(ConfirmDialogType type, StringView message) {
  const DialogTexts* texts = FindTexts(type);
  if (texts == nullptr) return false;
  const String shownMessage = message.empty() && texts->message != 0 ? OwnText(texts->message) : String(message);
  std::vector<String> buttons{OwnText(str::kOk)};
  if (!texts->okOnly) buttons.push_back(OwnText(str::kCancel));
  PopupDialog dialog;
  dialog.Open(OwnText(texts->title), shownMessage, buttons, 0);
  const int32_t answer = dialog.RunModal();
  dialog.Close();
  if (answer != 0) {
    ShowBasePageAgain();
    return false;
  }
  return RunConfirmAction(type);
}

void ConfirmSubmitRequest() { RunConfirmDialog(ConfirmDialogType::kSubmit); }
void ConfirmExitRequest() { RunConfirmDialog(ConfirmDialogType::kExit); }
void ConfirmResetRequest() { RunConfirmDialog(ConfirmDialogType::kReset); }
void ConfirmSaveValues() { RunConfirmDialog(ConfirmDialogType::kSaveValues); }
void ConfirmLoadPreviousValues() { RunConfirmDialog(ConfirmDialogType::kLoadPrevious); }
void ConfirmLoadDefaults() { RunConfirmDialog(ConfirmDialogType::kLoadDefaults); }
void ConfirmSaveUserDefaults() { RunConfirmDialog(ConfirmDialogType::kSaveUserDefaults); }
void ConfirmRestoreUserDefaults() { RunConfirmDialog(ConfirmDialogType::kRestoreUserDefaults); }

}  // namespace foyer::gui
