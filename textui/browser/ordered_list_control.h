#pragma once

// The control of an ORDERED_LIST question: its entries one a row in the stored order; Enter opens a list in which
// '+' and '-' (or a drag with the pointer) move the selected entry, and closing it stores the order shown.

#include "textui/browser/question_controls.h"

namespace foyer {

struct OrderedListCtrl : PopupSelCtrl {
  uint8_t dragging;
  uint8_t* committedOrder;  // pool: the bytes handed to the callback, kept while it runs
};
extern ControlMethods OrderedListCtrlClass;

Status OrderedListCtrlCreate(Object** control);
Status OrderedListCtrlDestroy(Object* control, bool free);
Status OrderedListCtrlInitialize(Object* control, const void* record);
Status OrderedListCtrlDraw(Object* control);
Status OrderedListCtrlHandleAction(Object* control, ActionSource* source);
Status OrderedListCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

// Puts the entries in the stored order; only as many positions as the question has containers.
void OrderedListCtrlSortByValue(OrderedListCtrl* control);
// Swaps the selected entry with the one above or below; EFI_NOT_FOUND at either end.
Status OrderedListCtrlMoveItem(OrderedListCtrl* control, bool up);
// Hands the order shown to the callback; never more entries than the question has containers.
Status OrderedListCtrlCommit(OrderedListCtrl* control);

}  // namespace foyer
