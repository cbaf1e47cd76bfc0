#pragma once

// The text control of a PASSWORD question: it shows the prompt only, and on Enter asks for the current password,
// a new one and its confirmation before it hands the new one to its callback.

#include "textui/dialogs/edit_popup.h"

namespace foyer {

struct PasswordCtrl : Control {
  char16_t* accepted;  // the last new password taken, owned
  uint8_t selectedForeground;
  uint8_t selectedBackground;
};
extern ControlMethods PasswordCtrlClass;

Status PasswordCtrlCreate(Object** control);
Status PasswordCtrlInitialize(Object* control, const void* record);
Status PasswordCtrlDraw(Object* control);
Status PasswordCtrlHandleAction(Object* control, ActionSource* source);
Status PasswordCtrlSetFocus(Object* control, uint8_t focus);
Status PasswordCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);
Status PasswordCtrlChangePassword(PasswordCtrl* control);

// Whether the question's stored text holds a password.
bool IsPasswordInstalled(const Control& control);
// Whether the typed text is the stored one; setup passwords are compared in their encoded form.
bool CheckCurrentPassword(const Control& control, StringView typed);
// One masked edit popup with the given prompt. EFI_UNSUPPORTED when it was cancelled; the text then stays.
Status PromptPasswordEntry(const Control& control, StringId prompt, String& text);
// The same for any text, under a package and an edit type of the caller's.
Status EditStringValue(const Control& control, uint64_t hiiHandle, StringId prompt, String& text, EditType type);

}  // namespace foyer
