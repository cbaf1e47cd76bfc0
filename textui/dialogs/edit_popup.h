#pragma once

// The text-entry window: a popup titled with a question's prompt, whose body edits a text of the question's
// maximum length, shown as '*' when masked.

#include "textui/dialogs/popup.h"
#include "textui/screen/screen.h"

namespace foyer {

enum class EditType : uint8_t { kPlain = 0, kMasked = 1 };

struct EditPopup : Popup {
  ScreenBuffer* snapshot;
  EditType type;
  char16_t* blankLine;
  uint16_t maximumLength;
  char16_t* text;    // maximumLength + 1 characters
  char16_t* backup;  // the text as it was before the first change
  char16_t mask;
};

struct EditPopupMethods : ControlMethods {
  Status (*SetType)(Object* popup, EditType type);
  Status (*SetText)(Object* popup, const char16_t* text);
};
extern EditPopupMethods EditPopupClass;

Status EditPopupCreate(Object** popup);
Status EditPopupDestroy(Object* popup, bool free);
Status EditPopupInitialize(Object* popup, const void* record);
Status EditPopupDraw(Object* popup);
Status EditPopupHandleAction(Object* popup, ActionSource* source);
Status EditPopupSetDimensions(Object* popup, uint16_t width, uint16_t height);
Status EditPopupSetType(Object* popup, EditType type);
Status EditPopupSetText(Object* popup, const char16_t* text);

// Runs the popup until Enter or Esc: 0 when it reported its text, 1 when it was cancelled.
uint8_t RunEditPopupModal(EditPopup* popup);

}  // namespace foyer
