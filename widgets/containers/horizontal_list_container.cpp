/*
 * Turns keys and navigation events into focus moves along a row whose views, layout and scrolling
 * are handled by a ListAxis. Left and right events go through HandleKey to Move, which starts from
 * the focus link that TakeFocusBelow stores when an item gains the focus. Move scrolls a target
 * inside the item view into sight before giving it the focus.
 */
#include "widgets/containers/horizontal_list_container.h"

#include "widgets/containers/class_identity.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"

namespace foyer {

using Reveal = ListAxis::Reveal;

CHorizontalListContainer::CHorizontalListContainer(CView* parent)
    : CControl(parent), axis_(*this, ListAxis::Axis::kHorizontal) {
  SetClassInfo(kHorizontalListContainerClass);
}

void CHorizontalListContainer::OnContentWidthChanged() { axis_.FitWidth(); }

void CHorizontalListContainer::OnContentHeightChanged() { axis_.FitHeight(); }

void CHorizontalListContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropSelectOnMove) selectOnMove = entry.Flag();
    if (entry.id == kPropStopAtEnds) stopAtEnds = entry.Flag();
  });
  axis_.ApplyLayoutWords();
}

bool CHorizontalListContainer::Move(bool forward) {
  CView* itemView = axis_.ItemView();
  CView* remembered = view_->GetFocusLink();
  // With no item remembered the key counts as handled, though nothing moves.
  if (remembered == nullptr) return true;
  CView* target =
      forward ? itemView->NextFocusable(remembered->GetNext()) : itemView->PreviousFocusable(remembered->GetPrevious());
  bool wrapped = false;
  if (target == nullptr) {
    if (stopAtEnds) {
      // Only a backward move is passed up; in both directions, false reports that the focus stayed
      // where it was.
      if (!forward) view_->PostEventUp(kNavigateLeft);
      return false;
    }
    // Walks the siblings to the opposite end. With focusable items A, B and C and the focus on C,
    // a forward move walks back to A and takes it as the target.
    CView* end = remembered;
    while ((forward ? end->GetPrevious() : end->GetNext()) != nullptr)
      end = forward ? end->GetPrevious() : end->GetNext();
    target = forward ? itemView->NextFocusable(end) : itemView->PreviousFocusable(end);
    if (target == nullptr) return false;
    wrapped = true;
  }
  if (itemView->IsAncestorOf(target)) {
    // After a wrap the list scrolls to the end it wrapped to; otherwise to the edge the focus crossed.
    const bool toEnd = wrapped ? !forward : forward;
    axis_.BringIntoView(target, toEnd ? Reveal::kEnd : Reveal::kStart);
  }
  CApplication::Instance().SetFocusView(target);
  // Enter is sent after the call that moves the focus, and to the new item, not the one left
  // behind.
  if (selectOnMove) target->HandleKey(ActionCode::kEnter);
  return true;
}

bool CHorizontalListContainer::HandleKey(ActionCode action) {
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kUp: return Move(false);
    case ActionCode::kRight:
    case ActionCode::kDown: return Move(true);
    case ActionCode::kHome: {
      CView* first = nullptr;
      QueryFocus(kFocusFirstEnabled, &first);
      if (first == nullptr) return false;
      CApplication::Instance().SetFocusView(first);
      // Scrolls to the first child even if the focus went to a later one, so that leading items
      // which cannot take the focus show as well. End scrolls to the focused item itself.
      if (CView* firstChild = axis_.ItemView()->GetFirstChild()) axis_.BringIntoView(firstChild, Reveal::kStart);
      return true;
    }
    case ActionCode::kEnd: {
      CView* last = nullptr;
      QueryFocus(kFocusLastEnabled, &last);
      if (last == nullptr) return false;
      CApplication::Instance().SetFocusView(last);
      if (axis_.ItemView()->IsAncestorOf(last)) axis_.BringIntoView(last, Reveal::kEnd);
      return true;
    }
    default: return false;
  }
}

void CHorizontalListContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kNavigateLeft: HandleKey(ActionCode::kLeft); return;
    case kNavigateRight: HandleKey(ActionCode::kRight); return;
    case kFocusGainedBelow: axis_.TakeFocusBelow(event); return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
