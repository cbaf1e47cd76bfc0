#include "widgets/containers/vertical_list_container.h"

#include "widgets/containers/class_identity.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"

namespace foyer {
namespace {

int32_t Top(const CView* view) { return view->ScreenY(); }
int32_t Bottom(const CView* view) { return view->ScreenY() + view->GetHeight(); }

}  // namespace

using Reveal = ListAxis::Reveal;

CVerticalListContainer::CVerticalListContainer(CView* parent)
    : CControl(parent), axis_(*this, ListAxis::Axis::kVertical) {
  SetClassInfo(kVerticalListContainerClass);
}

void CVerticalListContainer::Focus(CView* target) { CApplication::Instance().SetFocusView(target); }

void CVerticalListContainer::OnContentWidthChanged() { axis_.FitWidth(); }

void CVerticalListContainer::OnContentHeightChanged() { axis_.FitHeight(); }

void CVerticalListContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  axis_.ApplyLayoutWords();
}

CView* CVerticalListContainer::FirstVisibleChild() const {
  CView* child = axis_.ItemView()->GetFirstChild();
  while (child != nullptr && !child->GetVisible()) child = child->GetNext();
  return child;
}

CView* CVerticalListContainer::LastVisibleChild() const {
  CView* child = axis_.ItemView()->GetLastChild();
  while (child != nullptr && !child->GetVisible()) child = child->GetPrevious();
  return child;
}

void CVerticalListContainer::FocusFirstWithin() {
  CView* itemView = axis_.ItemView();
  for (CView* child = itemView->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) <= Top(view_) || Top(child) >= Bottom(view_)) continue;
    if (CView* target = itemView->NextFocusable(child)) {
      Focus(target);
      return;
    }
  }
}

bool CVerticalListContainer::PageUp() {
  CView* itemView = axis_.ItemView();
  const int32_t height = view_->GetHeight();
  if (itemView->GetHeight() < height) return true;
  int32_t step = height;
  for (CView* child = itemView->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) >= Top(view_)) break;
    if (Bottom(child) > Top(view_)) {
      step = height - (Bottom(child) - Top(view_));
      break;
    }
  }
  if (step <= 0) step = height;  // a row as tall as the list must not stop the paging
  int32_t distance = -itemView->GetY();
  if (distance <= 0) return true;
  distance = std::min(distance, step);
  itemView->SetY(itemView->GetY() + distance);
  FocusFirstWithin();
  return true;
}

bool CVerticalListContainer::PageDown() {
  CView* itemView = axis_.ItemView();
  const int32_t height = view_->GetHeight();
  if (itemView->GetHeight() < height) return true;
  int32_t step = height;
  for (CView* child = itemView->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) > Bottom(view_)) break;
    if (Bottom(child) > Bottom(view_)) {
      step = Top(child) - Top(view_);
      break;
    }
  }
  if (step <= 0) step = height;
  const int32_t rest = itemView->GetY() + itemView->GetHeight() - step;
  if (rest <= 0) return true;
  const int32_t distance = rest > step ? step : rest + step - height;
  if (distance <= 0) return true;
  itemView->SetY(itemView->GetY() - distance);
  FocusFirstWithin();
  return true;
}

void CVerticalListContainer::ShowEnd(bool focus) {
  CView* last = LastVisibleChild();
  if (last == nullptr) return;
  if (axis_.ItemView()->GetHeight() > contentView->GetHeight()) {
    axis_.AlignTo(last, Reveal::kEnd, true, ScaledX(static_cast<float>(layoutWords.listSpacing)));
  }
  CView* target = axis_.ItemView()->PreviousFocusable(last);
  if (target == nullptr) return;
  if (focus) {
    Focus(target);
  } else if (auto* control = static_cast<CControl*>(target->GetOwner())) {
    // Marks the item as the list's own without moving the keyboard focus.
    control->SetFocus();
    control->KillFocus();
  }
}

bool CVerticalListContainer::HandleKey(ActionCode action) {
  // Sent by the list's owner, not by a key, so it is no member of the key actions.
  if (action == kActionShowLast) {
    ShowEnd(false);
    return true;
  }
  CView* itemView = axis_.ItemView();
  CView* remembered = view_->GetFocusLink();
  switch (action) {
    case ActionCode::kUp: {
      if (remembered == nullptr) return true;
      CView* target = itemView->PreviousFocusable(remembered->GetPrevious());
      if (target == nullptr) return HandleKey(ActionCode::kHome);
      if (itemView->IsAncestorOf(target)) axis_.BringIntoView(target, Reveal::kStart);
      Focus(target);
      return true;
    }
    case ActionCode::kDown: {
      if (remembered == nullptr) return true;
      CView* target = itemView->NextFocusable(remembered->GetNext());
      if (target == nullptr) return HandleKey(ActionCode::kEnd);
      if (itemView->IsAncestorOf(target)) axis_.BringIntoView(target, Reveal::kEnd);
      Focus(target);
      return true;
    }
    case ActionCode::kPageUp: return PageUp();
    case ActionCode::kPageDown: return PageDown();
    case ActionCode::kHome: {
      CView* first = FirstVisibleChild();
      if (first == nullptr) return true;
      if (itemView->GetHeight() > contentView->GetHeight()) {
        axis_.AlignTo(first, Reveal::kStart, true, ScaledX(static_cast<float>(layoutWords.listSpacing)));
      }
      if (CView* target = itemView->NextFocusable(first)) Focus(target);
      return true;
    }
    case ActionCode::kEnd: ShowEnd(true); return true;
    default: return false;
  }
}

void CVerticalListContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kRelayoutRequest: {
      // A list without a layout above it still passes the request on.
      RelayoutOrPassUp(view_);
      view_->RequestRender();
      return;
    }
    case kNavigateUp: HandleKey(ActionCode::kUp); return;
    case kNavigateDown: HandleKey(ActionCode::kDown); return;
    case kNavigatePageUp: HandleKey(ActionCode::kPageUp); return;
    case kNavigatePageDown: HandleKey(ActionCode::kPageDown); return;
    case kNavigateHome: HandleKey(ActionCode::kHome); return;
    case kNavigateEnd: HandleKey(ActionCode::kEnd); return;
    case kNavigateShowFocused: {
      CView* focused = nullptr;
      QueryFocus(kFocusCurrent, &focused);
      if (focused != nullptr && axis_.ItemView()->IsAncestorOf(focused)) {
        axis_.BringIntoView(focused, Reveal::kEither, false);
      }
      return;
    }
    case kFocusGainedBelow: axis_.TakeFocusBelow(event); return;
    case kFocusLostBelow: return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
