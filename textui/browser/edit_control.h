#pragma once

// The text page browser's typed-text control, the base of the numeric control: a prompt, and a field of typed
// characters that Backspace shortens, Esc or Up and Down put back and Enter hands to the callback.

#include "textui/objects/object.h"

namespace foyer {

inline constexpr size_t kEditTextRoom = 32;  // characters, the terminator included

struct EditCtrl : Control {
  uint16_t valueColumn;  // the prompt column: where the field starts
  uint8_t promptForeground, promptFocusedForeground, valueForeground, valueBackground, editForeground, editBackground,
      typingForeground;
  uint8_t typing;          // mirrors the active byte
  uint16_t maximumLength;  // set by a subclass before the base's Initialize, else from the storage width
  uint16_t visibleCells;
  char16_t mask;  // shown in place of each character; 0 for none
  char16_t text[kEditTextRoom];
  char16_t backup[kEditTextRoom];  // the text before typing began
};
extern ControlMethods EditCtrlClass;

Status EditCtrlCreate(Object** control);
Status EditCtrlInitialize(Object* control, const void* record);
Status EditCtrlDraw(Object* control);
Status EditCtrlHandleAction(Object* control, ActionSource* source);
// Refuses the focus unless the conditions show the control; losing it stops typing and keeps the text.
Status EditCtrlSetFocus(Object* control, uint8_t focus);
// The base class has no height of its own.
Status EditCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

// Typing ends; with `restore` the text from before it comes back.
void EditCtrlStopTyping(EditCtrl* control, bool restore);

}  // namespace foyer
