#pragma once

// The centred, bordered window that every text dialog derives from, and the memo: a block of wrapped text.

#include "textui/objects/object.h"
#include "textui/screen/text.h"

namespace foyer {

enum class PopupLayout : uint16_t { kPlain = 0, kBoxedTitle = 1 };

struct Popup : Control {
  char16_t* title;  // owned
  uint8_t frame;
  PopupLayout layout;
  char16_t* legend;  // owned; shown below the body in the boxed-title layout
};

struct Memo : Control {
  Alignment alignment;
  uint16_t linesShown;
  char16_t* blankLine;
  uint16_t scrollOffset;
  uint8_t refreshCountdown;
};

struct MemoMethods : ControlMethods {
  Status (*SetAlignment)(Object* memo, Alignment alignment);
};

extern ControlMethods PopupClass;
extern MemoMethods MemoClass;

Status PopupCreate(Object** popup);
Status PopupDestroy(Object* popup, bool free);
Status PopupInitialize(Object* popup, const void* record);
Status PopupDraw(Object* popup);
void DrawPopupTitle(Popup* popup, StringView text, size_t row);
// Puts the popup where its size centres it, as its Draw does.
void CentrePopup(Popup* popup);
// Replaces the owned title or legend.
void SetPopupTitle(Popup* popup, StringView title);
void SetPopupLegend(Popup* popup, StringView legend);

Status MemoCreate(Object** memo);
Status MemoInitialize(Object* memo, const void* record);
Status MemoDraw(Object* memo);
Status MemoHandleAction(Object* memo, ActionSource* source);
Status MemoSetDimensions(Object* memo, uint16_t width, uint16_t height);
Status MemoSetAlignment(Object* memo, Alignment alignment);
Status MemoGetControlHeight(Object* memo, Object* frame, uint16_t* height);
// The memo's text: the title of the statement that its record points at.
String MemoText(const Memo* memo);

// Shared bodies of the password control's class, which other classes also use.
Status PasswordCtrlDestroy(Object* control, bool free);

}  // namespace foyer
