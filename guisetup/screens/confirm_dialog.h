#pragma once

// The one confirm dialog of the graphical setup: every question asked before setup acts (save and exit, exit
// without saving, reset, save, previous values, defaults, user defaults) has a type that picks the dialog's texts
// and what "Ok" and "Cancel" do.

#include <cstdint>
#include <vector>

#include "platform/base/text.h"

namespace foyer::gui {

enum class ConfirmDialogType : uint32_t {
  kSubmit = 1,
  kExit = 2,
  kSaveValues = 3,
  kLoadPrevious = 4,
  kLoadDefaults = 5,
  kSaveUserDefaults = 6,
  kRestoreUserDefaults = 7,
  kSaveAndReset = 9,
  kReset = 10,
  kBootOrderExit = 15,
  kExitPage = 16,
  kClearPassword = 18,
  kPasswordError = 19,
  kHelp = 20,
  kNoEntries = 21,
  kMessage = 22,
  kBbsMenuExit = 24,
  // The steps of a secure erase: its closing message, the two first warnings (a frozen or locked SATA drive, any
  // other), the last warning, and the restart that releases a frozen drive.
  kSecureEraseMessage = 31,
  kSecureEraseBlockedWarning = 32,
  kSecureEraseWarning = 33,
  kSecureEraseLastWarning = 34,
  kSecureEraseRestart = 36,
};

// What the boot-order panel, the front panel and the BBS menu give the dialog. A screen that this image lacks leaves
// its members empty, and its dialogs fall back to leaving setup or the base page.
struct ConfirmScreens {
  // The boot order that the user arranged on the boot-order panel, not yet written; empty when there is none.
  std::vector<uint16_t> editedBootOrder;
  bool (*showFrontPanel)() = nullptr;  // true when it was shown
  void (*showBootOrderPanel)() = nullptr;
  void (*showBbsMenu)() = nullptr;
};
extern ConfirmScreens GuiConfirmScreens;

// Asks with the type's texts (a message of its own replaces the type's) and acts on "Ok". True when the user
// chose "Ok" and the action went through; a refused save is false, keeps every edit and stays in setup.
bool RunConfirmDialog(ConfirmDialogType type, StringView message = {});

// What "Ok" does for each type, without asking; the dialog calls it. True when the action went through.
bool OnConfirmDialogOk(ConfirmDialogType type);
// What "Cancel" (and Esc) does: most types show the base page again.
void OnConfirmDialogCancel(ConfirmDialogType type);

// The action-code requests of special goto questions and hot keys.
void ConfirmSubmitRequest();
void ConfirmExitRequest();
void ConfirmResetRequest();
void ConfirmSaveValues();
void ConfirmLoadPreviousValues();
void ConfirmLoadDefaults();
void ConfirmSaveUserDefaults();
void ConfirmRestoreUserDefaults();
// The exit button of the BBS menu and Esc on it.
void ConfirmBbsMenuExit();

}  // namespace foyer::gui
