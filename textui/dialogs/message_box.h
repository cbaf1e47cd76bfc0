#pragma once

// The text message dialog: a title, a wrapped body and a row of buttons or a progress bar, coloured by a message
// class. It keeps what lay under it and puts it back when it is destroyed.

#include "platform/protocols/post_messages.h"
#include "textui/dialogs/popup.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"

namespace foyer {

// Title and text of a dialog, laid out like an IFR statement so that a control record can point at it.
struct [[gnu::packed]] MessageDescriptor {
  uint16_t reserved0 = 0;
  StringId title = 0;  // 0: no title
  uint32_t reserved1 = 0;
  uint64_t hiiHandle = UINT64_MAX;  // all bits set: the engine's own strings
  StringId text = 0;
  uint8_t reserved2[6] = {};
};
static_assert(sizeof(MessageDescriptor) == 24);

// The low nibble of a button type; the high nibble aligns the body.
using ButtonType = PostButtons;
inline constexpr size_t kMaxCustomButtons = 4;

constexpr bool IsCustom(uint8_t type) {
  return LowNibble(type) == ButtonType::kCustom || LowNibble(type) == ButtonType::kCustomNoEscape;
}

struct MessageBox : Popup {
  ScreenBuffer* snapshot;
  Memo* body;
  uint8_t buttonType;
  uint8_t selection;
  char16_t* footer;  // owned; shown on the bottom border when the box has no buttons
  uint32_t messageClass;
  StringId* customButtons;  // owned
  uint16_t customCount;
  uint64_t percentage;
  SubtitleStatement* bodyStatement;  // owned; the body shows its prompt
};

struct MessageBoxMethods : ControlMethods {
  Status (*SetType)(Object* box, uint8_t buttonType);
};
extern MessageBoxMethods MessageBoxClass;

Status MessageBoxCreate(Object** box);
Status MessageBoxDestroy(Object* box, bool free);
// The record's opcode address is the MessageDescriptor.
Status MessageBoxInitialize(Object* box, const void* record);
Status MessageBoxDraw(Object* box);
Status MessageBoxHandleAction(Object* box, ActionSource* source);
Status MessageBoxSetType(Object* box, uint8_t buttonType);

// Shows a box and waits: 0 for the first button, 1 for the second or Esc, and so on; kNoAnswer when none was shown.
uint8_t ShowMessageBoxWait(const MessageDescriptor& descriptor, uint8_t buttonType);
uint8_t RunMessageBox(MessageBox* box);

// The attribute of a message class.
uint8_t MessageClassAttribute(uint32_t messageClass);

}  // namespace foyer
