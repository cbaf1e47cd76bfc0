#include "textui/objects/object.h"

#include <cstring>

namespace foyer {

ObjectMethods ObjectClass = {
    ObjectCreate, ObjectDestroy, NoOpMethod, NoOpMethod, UnsupportedMethod, ObjectSetCallback,
};

ControlMethods ControlClass = {
    {
        ControlCreate,
        ControlDestroy,
        ControlInitialize,
        NoOpMethod,
        UnsupportedMethod,
        ObjectSetCallback,
    },
    UnsupportedMethod,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    nullptr,  // every concrete class gives its own height
};

Status ObjectCreate(Object** object) { return CreateObjectOf<Object>(object, nullptr, &ObjectClass); }

Status ObjectDestroy(Object* object, bool free) {
  if (object != nullptr && free) FreePool(object);
  return EFI_SUCCESS;
}

Status ObjectSetCallback(Object* object, uint64_t userData, ObjectCallback callback, void* record) {
  object->userData = userData;
  object->callback = callback;
  object->callbackRecord = record;
  return EFI_SUCCESS;
}

Status ControlCreate(Object** object) { return CreateObjectOf<Control>(object, ObjectCreate, &ControlClass); }

Status ControlDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  ObjectDestroy(object, false);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

Status ControlInitialize(Object* object, const void* record) {
  ObjectClass.Initialize(object, record);
  const auto* control = static_cast<const ControlRecord*>(record);
  if (control == nullptr || control->opcode == 0 || (control->flags & control_flag::kActive) == 0) {
    return EFI_UNSUPPORTED;
  }
  std::memcpy(&static_cast<Control*>(object)->record, control, sizeof(ControlRecord));
  return EFI_SUCCESS;
}

Status ControlSetPosition(Object* object, uint16_t column, uint16_t row) {
  auto* control = static_cast<Control*>(object);
  control->column = column;
  control->row = row;
  return EFI_SUCCESS;
}

Status ControlSetDimensions(Object* object, uint16_t width, uint16_t height) {
  auto* control = static_cast<Control*>(object);
  control->width = width;
  control->height = height;
  return EFI_SUCCESS;
}

Status ControlSetAttributes(Object* object, uint8_t foreground, uint8_t background) {
  auto* control = static_cast<Control*>(object);
  if (foreground != 0) control->foreground = foreground;
  if (background != 0) control->background = background;
  return EFI_SUCCESS;
}

Status SetFocusFlag(Object* object, uint8_t focus) {
  static_cast<Control*>(object)->focus = focus;
  return EFI_SUCCESS;
}

char16_t* DuplicateText(StringView text) { return AllocPoolString(text); }

void FreeText(char16_t*& text) { FreeAndNull(text); }

void WipeAndFreeText(char16_t*& text) {
  if (text != nullptr) Wipe(MutableBytesAt(text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t)));
  FreeAndNull(text);
}

}  // namespace foyer
