#pragma once

// The text objects: records whose first word points at their class's method table. A class extends its parent's
// record and leaves the slots it does not replace to the parent. The tables are writable, because board code and the
// dialogs patch them.

#include <cstddef>

#include "engine/forms/records.h"
#include "platform/protocols/post_messages.h"
#include "platform/services/pool.h"
#include "textui/objects/actions.h"

namespace foyer {

struct Object;
struct ActionSource;

// callback(user data, object, callback record)
using ObjectCallback = Status (*)(uint64_t userData, Object* object, void* record);

using CreateMethod = Status (*)(Object** object);
using DestroyMethod = Status (*)(Object* object, bool free);
using InitializeMethod = Status (*)(Object* object, const void* record);
using DrawMethod = Status (*)(Object* object);
using HandleActionMethod = Status (*)(Object* object, ActionSource* source);
using SetCallbackMethod = Status (*)(Object* object, uint64_t userData, ObjectCallback callback, void* record);
using SetFocusMethod = Status (*)(Object* object, uint8_t focus);
using SetPositionMethod = Status (*)(Object* object, uint16_t column, uint16_t row);
using SetDimensionsMethod = Status (*)(Object* object, uint16_t width, uint16_t height);
using SetAttributesMethod = Status (*)(Object* object, uint8_t foreground, uint8_t background);
using GetControlHeightMethod = Status (*)(Object* object, Object* frame, uint16_t* height);

struct ObjectMethods {
  CreateMethod Create;
  DestroyMethod Destroy;
  InitializeMethod Initialize;
  DrawMethod Draw;
  HandleActionMethod HandleAction;
  SetCallbackMethod SetCallback;
};

struct ControlMethods : ObjectMethods {
  SetFocusMethod SetFocus;
  SetPositionMethod SetPosition;
  SetDimensionsMethod SetDimensions;
  SetAttributesMethod SetAttributes;
  GetControlHeightMethod GetControlHeight;
};

struct Object {
  const void* methods;
  ObjectCallback callback;
  uint64_t userData;
  void* callbackRecord;
};

// Kinds of the frame that holds a control.
enum class FrameKind : uint32_t { kNone = 0, kHelp = 2, kMessageBody = 8 };

struct Control : Object {
  ControlRecord record;
  uint16_t column, row, width, height;
  uint8_t foreground, background;  // drawn ORed, so either may hold a whole attribute
  uint8_t focus;
  uint8_t active;  // while the control runs its own popup or edit
  FrameKind frameKind;

  uint8_t Attribute() const { return foreground | background; }
};

// What a control fills in just before it calls its callback.
enum class CallbackKind : uint32_t { kPage = 1, kValue = 2, kAnswer = 3, kPassword = 7, kTab = 8 };

struct [[gnu::packed]] ControlCallbackRecord {
  CallbackKind kind;
  uint32_t size;
  uint32_t variable;
  uint32_t offset;
  uint32_t width;  // bytes
  uint32_t reserved;
  void* value;
};
static_assert(sizeof(ControlCallbackRecord) == 32);
// A page or tab record carries the page to open where a value record has its variable.
inline constexpr size_t kCallbackPageField = offsetof(ControlCallbackRecord, variable);

// The answer of a dialog's button row.
struct [[gnu::packed]] AnswerRecord {
  static constexpr uint32_t kSize = 16;
  CallbackKind kind = CallbackKind::kAnswer;
  uint32_t size = kSize;
  uint8_t answer = 0;
  uint8_t reserved[7] = {};
};
static_assert(sizeof(AnswerRecord) == AnswerRecord::kSize);

extern ObjectMethods ObjectClass;
extern ControlMethods ControlClass;

// A slot body that ignores its arguments and answers one status; it fits a slot of any signature.
template <Status kAnswer>
struct FixedAnswerMethod {
  template <typename... Arguments>
  using CallbackPointer = Status (*)(Arguments...);

  template <typename... Arguments>
  static Status Call(Arguments...) {
    return kAnswer;
  }
  template <typename... Arguments>
  constexpr operator CallbackPointer<Arguments...>() const {
    return &Call<Arguments...>;
  }
};
inline constexpr FixedAnswerMethod<EFI_SUCCESS> NoOpMethod;
inline constexpr FixedAnswerMethod<EFI_UNSUPPORTED> UnsupportedMethod;

Status ObjectCreate(Object** object);
Status ObjectDestroy(Object* object, bool free);
Status ObjectSetCallback(Object* object, uint64_t userData, ObjectCallback callback, void* record);
Status ControlCreate(Object** object);
Status ControlDestroy(Object* object, bool free);
Status ControlInitialize(Object* object, const void* record);
Status ControlSetPosition(Object* object, uint16_t column, uint16_t row);
Status ControlSetDimensions(Object* object, uint16_t width, uint16_t height);
Status ControlSetAttributes(Object* object, uint8_t foreground, uint8_t background);
Status SetFocusFlag(Object* object, uint8_t focus);

template <typename Methods = ControlMethods>
Methods& MethodsOf(const Object* object) {
  return *static_cast<Methods*>(const_cast<void*>(object->methods));
}

// The common part of every Create: allocate a zeroed T when the pointer holds none, build the parent in it, then
// install the table. A failed parent leaves nothing allocated.
template <typename T>
Status CreateObjectOf(Object** object, CreateMethod parent, const void* table) {
  if (object == nullptr) return EFI_INVALID_PARAMETER;
  const bool allocated = *object == nullptr;
  if (allocated) {
    *object = static_cast<Object*>(AllocZeroPool(sizeof(T)));
    if (*object == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  if (const Status status = parent != nullptr ? parent(object) : EFI_SUCCESS; Failed(status)) {
    if (allocated) FreeAndNull(*object);
    return status;
  }
  (*object)->methods = table;
  return EFI_SUCCESS;
}

// Slots that call the same slot of the parent's table.
template <ControlMethods& Parent>
Status InheritSetCallback(Object* object, uint64_t userData, ObjectCallback callback, void* record) {
  return Parent.SetCallback(object, userData, callback, record);
}
template <ControlMethods& Parent>
Status InheritSetPosition(Object* object, uint16_t column, uint16_t row) {
  return Parent.SetPosition(object, column, row);
}
template <ControlMethods& Parent>
Status InheritSetDimensions(Object* object, uint16_t width, uint16_t height) {
  return Parent.SetDimensions(object, width, height);
}
template <ControlMethods& Parent>
Status InheritSetAttributes(Object* object, uint8_t foreground, uint8_t background) {
  return Parent.SetAttributes(object, foreground, background);
}

// Destroys through the object's own table and forgets it.
inline void DestroyObject(Object*& object) {
  if (object != nullptr) MethodsOf<ObjectMethods>(object).Destroy(object, true);
  object = nullptr;
}

// An owned text of the text objects: pool memory, so that a record stays plain bytes.
char16_t* DuplicateText(StringView text);
void FreeText(char16_t*& text);
// Overwrites the text with zeros before it is freed.
void WipeAndFreeText(char16_t*& text);

}  // namespace foyer
