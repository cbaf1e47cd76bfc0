#pragma once

// The control of a STRING question: its prompt and value; Enter edits the value in a text-entry window and a
// length outside the question's limits is refused.

#include "textui/objects/object.h"

namespace foyer {

struct StringCtrl : Control {
  uint8_t selectedForeground, selectedBackground;
  char16_t* value;  // pool, maximum length + 1 characters
  char16_t* copy;
  uint16_t promptColumn;
  uint16_t maximumLength;
  uint16_t visibleLength;
  uint8_t promptFocused, promptNormal;
  uint8_t countdown;
};
extern ControlMethods StringCtrlClass;

Status StringCtrlCreate(Object** control);
Status StringCtrlDestroy(Object* control, bool free);
Status StringCtrlInitialize(Object* control, const void* record);
Status StringCtrlDraw(Object* control);
Status StringCtrlHandleAction(Object* control, ActionSource* source);
Status StringCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

}  // namespace foyer
