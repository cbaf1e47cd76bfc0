#pragma once

// A label that a frame makes itself, such as the exit items: its prompt, which takes the focus; Enter reports to
// its callback.

#include "textui/passwords/password_control.h"

namespace foyer {

extern ControlMethods LabelCtrlClass;

Status LabelCtrlCreate(Object** control);
Status LabelCtrlHandleAction(Object* control, ActionSource* source);

}  // namespace foyer
