#pragma once

// The text page browser's controls without a value of their own: an ACTION question, which hands its
// configuration string on and tells its driver; a RESET_BUTTON, which loads its defaults into its page; and a
// TEXT statement, two texts side by side that never take the focus.

#include "textui/passwords/password_control.h"

namespace foyer {

struct ActionCtrl : PasswordCtrl {
  uint8_t countdown;
};
extern ControlMethods ActionCtrlClass;
extern ControlMethods ResetButtonCtrlClass;

Status ActionCtrlCreate(Object** control);
Status ActionCtrlInitialize(Object* control, const void* record);
Status ActionCtrlHandleAction(Object* control, ActionSource* source);
Status ActionCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);
Status ResetButtonCtrlCreate(Object** control);
Status ResetButtonCtrlHandleAction(Object* control, ActionSource* source);

struct TextCtrl : Control {
  char16_t* first;
  char16_t* second;
  uint8_t countdown;
  uint16_t promptColumn;
};
struct TextCtrlMethods : ControlMethods {
  Status (*SetTexts)(Object* control, const char16_t* first, const char16_t* second);
};
extern TextCtrlMethods TextCtrlClass;

Status TextCtrlCreate(Object** control);
Status TextCtrlDestroy(Object* control, bool free);
Status TextCtrlInitialize(Object* control, const void* record);
Status TextCtrlDraw(Object* control);
Status TextCtrlHandleAction(Object* control, ActionSource* source);
Status TextCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);
// Replaces each owned text that is given.
Status TextCtrlSetTexts(Object* control, const char16_t* first, const char16_t* second);

}  // namespace foyer
