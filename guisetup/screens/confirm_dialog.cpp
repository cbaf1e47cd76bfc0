#include "guisetup/screens/confirm_dialog.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/entry/engine_main.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/load_orders.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/entry.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/item_actions.h"
#include "guisetup/upcalls.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "postboot/boot/launch.h"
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
  // The question leads to what cannot be undone: Enter alone must not answer it.
  bool cancelByDefault = false;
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
    {ConfirmDialogType::kBbsMenuExit, str::kSaveExitTitle, str::kSaveExitText, false},
    {ConfirmDialogType::kSecureEraseMessage, str::kEraseTitle, 0, true},
    {ConfirmDialogType::kSecureEraseBlockedWarning, str::kEraseTitle, str::kEraseFrozenWarning, false},
    {ConfirmDialogType::kSecureEraseWarning, str::kEraseTitle, str::kEraseWarning, false, true},
    {ConfirmDialogType::kSecureEraseLastWarning, str::kEraseTitle, str::kEraseLastWarning, false, true},
    {ConfirmDialogType::kSecureEraseRestart, str::kEraseTitle, str::kEraseFrozenRestart, false},
};

constexpr VariableName kBootOrderName{u"BootOrder", kGlobalVariableGuid};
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

// The front panel when this image has one; else the page the user was in.
void LeaveForFrontPanel() {
  if (GuiConfirmScreens.showFrontPanel == nullptr || !GuiConfirmScreens.showFrontPanel()) ShowBasePageAgain();
}

void Show(void (*screen)()) {
  if (screen != nullptr) {
    screen();
  } else {
    ShowBasePageAgain();
  }
}

// The boot-order panel's "BootOrder" goes out at once; the cache takes it again, with the positions of switched-off
// options marked as a fresh cache has them, so that the next save does not write the old order back. Only the
// numbers that the stored order holds move, into the places they held; every other entry keeps its place.
void WriteEditedBootOrder() {
  std::vector<uint16_t> edited = std::exchange(GuiConfirmScreens.editedBootOrder, {});
  if (edited.empty()) return;
  const auto stored = ReadVariableAlloc(kBootOrderName);
  if (!stored || stored->size() < sizeof(uint16_t)) return;
  std::vector<uint16_t> full(stored->size() / sizeof(uint16_t));
  std::memcpy(full.data(), stored->data(), full.size() * sizeof(uint16_t));
  std::erase_if(edited, [&](uint16_t number) { return std::find(full.begin(), full.end(), number) == full.end(); });
  const std::vector<uint16_t> order = MergeShownBootOrder(full, edited);
  const ByteSpan bytes(reinterpret_cast<const uint8_t*>(order.data()), order.size() * sizeof(uint16_t));
  const Status status = WriteVariable(kBootOrderName, kPersistentRuntime, bytes);
  if (Failed(status) || CurrentValues() == nullptr) return;
  ReloadCacheEntry(*CurrentValues(), kBootOrderVariable);
  if (LoadOptionsKnown() && CurrentValues()->Contains(kBootOrderVariable)) {
    Bytes& cached = CurrentValues()->Entry(kBootOrderVariable);
    MarkDisabledPositions(LoadOptionKind::Boot, MutableByteSpan(cached.data(), cached.size()));
  }
}

void StartShell() {
  if (Failed(BootFirmwareVolumeFile(ShellFileGuid))) BootFileFromAnyVolume(kRemovableMediaFile);
  ShowBasePageAgain();
}

// The dialog with the type's title, its message (or the one given) and "Ok", with "Cancel" unless the type only
// informs. False for a type that has no texts.
bool BuildConfirmDialog(PopupDialog& dialog, ConfirmDialogType type, StringView message) {
  const DialogTexts* texts = FindTexts(type);
  if (texts == nullptr) return false;
  const String shownMessage = message.empty() && texts->message != 0 ? OwnText(texts->message) : String(message);
  std::vector<String> buttons{OwnText(str::kOk)};
  if (!texts->okOnly) buttons.push_back(OwnText(str::kCancel));
  dialog.OpenBand(ConfirmBand(buttons.size()), OwnText(texts->title), shownMessage, buttons,
                  texts->cancelByDefault ? buttons.size() - 1 : 0);
  return true;
}

}  // namespace

ConfirmScreens GuiConfirmScreens;

bool OnConfirmDialogOk(ConfirmDialogType type) {
  switch (type) {
    case ConfirmDialogType::kSubmit:
    case ConfirmDialogType::kSaveAndReset:
      if (!SaveAll()) {
        ShowBasePageAgain();
        return false;
      }
      // The front panel's order and the favourites are written only with a save that went through.
      SaveFrontPanelLayout();
      if (GuiPopupHost.afterSave != nullptr) GuiPopupHost.afterSave();
      ChangesSavedFlag = true;
      if (type == ConfirmDialogType::kSaveAndReset) ResetRequiredFlag = true;
      RequestSetupExit();
      return true;
    case ConfirmDialogType::kExit:
      DiscardAll();
      RequestSetupExit();
      return true;
    case ConfirmDialogType::kExitPage:
      if (GuiConfirmScreens.showFrontPanel == nullptr) {
        // Without a front panel to go back to, leaving the page leaves setup.
        DiscardAll();
        RequestSetupExit();
        return true;
      }
      DiscardAll();
      RestoreEntryLanguage();
      LeaveForFrontPanel();
      return true;
    case ConfirmDialogType::kBootOrderExit:
      WriteEditedBootOrder();
      LeaveForFrontPanel();
      return true;
    case ConfirmDialogType::kBbsMenuExit: LeaveForFrontPanel(); return true;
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
    case ConfirmDialogType::kSecureEraseMessage:
    case ConfirmDialogType::kHelp:
    case ConfirmDialogType::kNoEntries:
    case ConfirmDialogType::kMessage:
    case ConfirmDialogType::kClearPassword:
    case ConfirmDialogType::kPasswordError: break;
    case ConfirmDialogType::kSaveValues:
      if (!SaveAll()) {
        ShowBasePageAgain();
        return false;
      }
      TakeEntryLanguage();
      ChangesSavedFlag = true;
      break;
    case ConfirmDialogType::kLoadPrevious:
      DiscardChanges(false);
      SyncAllPages();
      break;
    case ConfirmDialogType::kLoadDefaults:
      if (const VariableCache* defaults = OptimalDefaults()) RunHook(HOOK_LOAD_DEFAULTS, *defaults, nullptr);
      // An order dragged on the easy page and not yet saved goes with the other edits.
      if (GuiPopupHost.onEasyPage != nullptr && GuiPopupHost.onEasyPage()) RefreshEasyPageAfterDefaults();
      SyncAllPages();
      break;
    case ConfirmDialogType::kSaveUserDefaults:
      if (!SaveUserDefaults()) {
        ShowBasePageAgain();
        return false;
      }
      TakeEntryLanguage();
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
    default: StartShell(); return true;
  }
  ShowBasePageAgain();
  return true;
}

void OnConfirmDialogCancel(ConfirmDialogType type) {
  switch (type) {
    case ConfirmDialogType::kBootOrderExit: Show(GuiConfirmScreens.showBootOrderPanel); return;
    case ConfirmDialogType::kBbsMenuExit: Show(GuiConfirmScreens.showBbsMenu); return;
    case ConfirmDialogType::kSubmit:
    case ConfirmDialogType::kExit:
    case ConfirmDialogType::kSaveValues:
    case ConfirmDialogType::kLoadPrevious:
    case ConfirmDialogType::kLoadDefaults:
    case ConfirmDialogType::kSaveUserDefaults:
    case ConfirmDialogType::kRestoreUserDefaults:
    case ConfirmDialogType::kSaveAndReset:
    case ConfirmDialogType::kReset:
    case ConfirmDialogType::kExitPage:
    case ConfirmDialogType::kClearPassword:
    case ConfirmDialogType::kPasswordError:
    case ConfirmDialogType::kHelp:
    case ConfirmDialogType::kNoEntries:
    case ConfirmDialogType::kMessage:
    case ConfirmDialogType::kSecureEraseMessage:
    case ConfirmDialogType::kSecureEraseBlockedWarning:
    case ConfirmDialogType::kSecureEraseWarning:
    case ConfirmDialogType::kSecureEraseLastWarning:
    case ConfirmDialogType::kSecureEraseRestart: ShowBasePageAgain(); return;
  }
  // A type that no screen asks with leaves for the front panel.
  LeaveForFrontPanel();
}

bool RunConfirmDialog(ConfirmDialogType type, StringView message) {
  PopupDialog dialog;
  if (!BuildConfirmDialog(dialog, type, message)) return false;
  const int32_t answer = dialog.RunModal();
  dialog.Close();
  if (answer != 0) {
    OnConfirmDialogCancel(type);
    return false;
  }
  return OnConfirmDialogOk(type);
}

void ConfirmSubmitRequest() { RunConfirmDialog(ConfirmDialogType::kSubmit); }
void ConfirmExitRequest() { RunConfirmDialog(ConfirmDialogType::kExit); }
void ConfirmResetRequest() { RunConfirmDialog(ConfirmDialogType::kReset); }
void ConfirmSaveValues() { RunConfirmDialog(ConfirmDialogType::kSaveValues); }
void ConfirmLoadPreviousValues() { RunConfirmDialog(ConfirmDialogType::kLoadPrevious); }
void ConfirmLoadDefaults() { RunConfirmDialog(ConfirmDialogType::kLoadDefaults); }
void ConfirmSaveUserDefaults() { RunConfirmDialog(ConfirmDialogType::kSaveUserDefaults); }
void ConfirmRestoreUserDefaults() { RunConfirmDialog(ConfirmDialogType::kRestoreUserDefaults); }
void ConfirmBbsMenuExit() { RunConfirmDialog(ConfirmDialogType::kBbsMenuExit); }

}  // namespace foyer::gui
