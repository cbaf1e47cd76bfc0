#include "guisetup/screens/confirm_dialog.h"

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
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
};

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
