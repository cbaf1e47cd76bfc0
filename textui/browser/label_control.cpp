#include "textui/browser/label_control.h"

#include "textui/objects/action_source.h"

namespace foyer {

ControlMethods LabelCtrlClass = {
    {LabelCtrlCreate, PasswordCtrlDestroy, PasswordCtrlInitialize, PasswordCtrlDraw, LabelCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PasswordCtrlGetControlHeight,
};

Status LabelCtrlCreate(Object** control) {
  return CreateObjectOf<PasswordCtrl>(control, ControlCreate, &LabelCtrlClass);
}

Status LabelCtrlHandleAction(Object* object, ActionSource* source) {
  const ActionRecord& action = source->pending;
  if (!action.IsKey() || MapKeyToAction(action.key) != ActionCode::kEnter) return EFI_UNSUPPORTED;
  if (object->callback != nullptr) object->callback(object->userData, object, object->callbackRecord);
  return EFI_SUCCESS;
}

}  // namespace foyer
