#pragma once

// The text choice popup: one item a row, a highlighted selection, separators, greyed items, a scroll bar when the
// list is longer than the screen, and hidden items that only their hot key reaches.

#include "textui/dialogs/popup.h"
#include "textui/dialogs/post_dialog_types.h"
#include "textui/screen/screen.h"

namespace foyer {

// A list's items are the POST menu's records; a text id of 0 is a separator row.
using ListItem = PostMenuItem;
using ListItemState = PostMenuItemState;

struct ListDescriptor {
  StringId title = 0;
  uint16_t count = 0;
  const ListItem* items = nullptr;
  StringId help = 0;
  const ControlRecord* record = nullptr;
  uint16_t specialCount = 0;  // the hidden and abort items, at the end of the array
};

struct ListBox : Popup {
  ScreenBuffer* snapshot;
  HiiHandle hii;
  uint16_t selection, first, last;
  uint16_t count;
  StringId* optionIds;
  ListItem* items;  // owned copy
  uint8_t scrollBar;
  uint16_t done;
  uint16_t specialCount;

  size_t Shown() const { return count > specialCount ? count - specialCount : 0; }
};

struct ListBoxMethods : ControlMethods {
  Status (*InitializeFromList)(Object* box, const ListDescriptor& list);
};
extern ListBoxMethods ListBoxClass;

Status ListBoxCreate(Object** box);
Status ListBoxDestroy(Object* box, bool free);
// Question mode: the options of the one-of or checkbox that the control record names, titled by its prompt.
Status ListBoxInitialize(Object* box, const void* controlRecord);
// List mode: the caller's items.
Status ListBoxInitializeFromList(Object* box, const ListDescriptor& list);
Status ListBoxDraw(Object* box);
Status ListBoxHandleAction(Object* box, ActionSource* source);
Status ListBoxScroll(ListBox* box, bool up);
uint16_t CountSelectableListItems(const ListBox* box);
void ListBoxFitToScreen(ListBox* box);

}  // namespace foyer
