#include "widgets/containers/vertical_list_container.h"

#include "widgets/containers/class_identity.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"
#include "widgets/core/scroll_view.h"

namespace foyer {
namespace {

constexpr int32_t kAxisVertical = 0, kEdgeStart = 1, kEdgeEnd = 2;

int32_t Top(const CView* view) { return view->ScreenY(); }
int32_t Bottom(const CView* view) { return view->ScreenY() + view->GetHeight(); }

}  // namespace

CVerticalListContainer::CVerticalListContainer(CView* parent) : CControl(parent) {
  SetClassInfo(kVerticalListContainerClass);
  scroll_ = Adopt(new CScrollView(contentView, kScrollVertical));
  itemView_ = new CView(scroll_->GetView());
  scroll_->SetContent(itemView_);
  itemView_->SetAutoSize(false);
  itemView_->SetAutoHeight(true);
  layout_ = new CLinearLayout(true, 0, 0);
  itemView_->SetLayout(layout_);
  layout_->Release();
}

int32_t CVerticalListContainer::Margin() const { return ScaledY(static_cast<float>(layoutWords.listSpacing)); }

void CVerticalListContainer::Focus(CView* target) { CApplication::Instance().SetFocusView(target); }

void CVerticalListContainer::OnContentWidthChanged() {
  if (!itemView_->GetAutoWidth()) itemView_->SetWidth(contentView->GetWidth());
  scroll_->GetView()->SetWidth(contentView->GetWidth());
}

void CVerticalListContainer::OnContentHeightChanged() {
  if (!itemView_->GetAutoHeight()) itemView_->SetHeight(contentView->GetHeight());
  scroll_->GetView()->SetHeight(contentView->GetHeight());
}

void CVerticalListContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  layout_->SetStart(ScaledX(static_cast<float>(layoutWords.listStart)));
  layout_->SetSpacing(ScaledX(static_cast<float>(layoutWords.listSpacing)));
  itemView_->Relayout();
}

CView* CVerticalListContainer::FirstVisibleChild() const {
  CView* child = itemView_->GetFirstChild();
  while (child != nullptr && !child->GetVisible()) child = child->GetNext();
  return child;
}

CView* CVerticalListContainer::LastVisibleChild() const {
  CView* child = itemView_->GetLastChild();
  while (child != nullptr && !child->GetVisible()) child = child->GetPrevious();
  return child;
}

void CVerticalListContainer::FocusFirstWithin() {
  for (CView* child = itemView_->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) <= Top(view_) || Top(child) >= Bottom(view_)) continue;
    if (CView* target = itemView_->NextFocusable(child)) {
      Focus(target);
      return;
    }
  }
}

bool CVerticalListContainer::PageUp() {
  const int32_t height = view_->GetHeight();
  if (itemView_->GetHeight() < height) return true;
  int32_t step = height;
  for (CView* child = itemView_->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) >= Top(view_)) break;
    if (Bottom(child) > Top(view_)) {
      step = height - (Bottom(child) - Top(view_));
      break;
    }
  }
  if (step <= 0) step = height;  // a row as tall as the list must not stop the paging
  int32_t distance = -itemView_->GetY();
  if (distance <= 0) return true;
  distance = std::min(distance, step);
  itemView_->SetY(itemView_->GetY() + distance);
  FocusFirstWithin();
  return true;
}

bool CVerticalListContainer::PageDown() {
  const int32_t height = view_->GetHeight();
  if (itemView_->GetHeight() < height) return true;
  int32_t step = height;
  for (CView* child = itemView_->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (Top(child) > Bottom(view_)) break;
    if (Bottom(child) > Bottom(view_)) {
      step = Top(child) - Top(view_);
      break;
    }
  }
  if (step <= 0) step = height;
  const int32_t rest = itemView_->GetY() + itemView_->GetHeight() - step;
  if (rest <= 0) return true;
  const int32_t distance = rest > step ? step : rest + step - height;
  if (distance <= 0) return true;
  itemView_->SetY(itemView_->GetY() - distance);
  FocusFirstWithin();
  return true;
}

void CVerticalListContainer::ShowEnd(bool focus) {
  CView* last = LastVisibleChild();
  if (last == nullptr) return;
  if (itemView_->GetHeight() > contentView->GetHeight()) {
    AnimateScrollTo(itemView_, last, contentView, ScaledX(static_cast<float>(layoutWords.listSpacing)), kAxisVertical,
                    kEdgeEnd);
  }
  CView* target = itemView_->PreviousFocusable(last);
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
  if (action == kActionShowLast) {
    ShowEnd(false);
    return true;
  }
  CView* remembered = view_->GetFocusLink();
  // Sent by the list's owner, not by a key, so it is no member of the key actions.
  if (action == kActionShowLast) {
    ShowEnd(false);
    return true;
  }
  switch (action) {
    case ActionCode::kUp: {
      if (remembered == nullptr) return true;
      CView* target = itemView_->PreviousFocusable(remembered->GetPrevious());
      if (target == nullptr) return HandleKey(ActionCode::kHome);
      if (itemView_->IsAncestorOf(target) && Top(target) < Top(contentView)) {
        AnimateScrollTo(itemView_, target, contentView, Margin(), kAxisVertical, kEdgeStart);
      }
      Focus(target);
      return true;
    }
    case ActionCode::kDown: {
      if (remembered == nullptr) return true;
      CView* target = itemView_->NextFocusable(remembered->GetNext());
      if (target == nullptr) return HandleKey(ActionCode::kEnd);
      if (itemView_->IsAncestorOf(target) && Bottom(target) > Bottom(contentView)) {
        AnimateScrollTo(itemView_, target, contentView, Margin(), kAxisVertical, kEdgeEnd);
      }
      Focus(target);
      return true;
    }
    case ActionCode::kPageUp: return PageUp();
    case ActionCode::kPageDown: return PageDown();
    case ActionCode::kHome: {
      CView* first = FirstVisibleChild();
      if (first == nullptr) return true;
      if (itemView_->GetHeight() > contentView->GetHeight()) {
        AnimateScrollTo(itemView_, first, contentView, ScaledX(static_cast<float>(layoutWords.listSpacing)),
                        kAxisVertical, kEdgeStart);
      }
      if (CView* target = itemView_->NextFocusable(first)) Focus(target);
      return true;
    }
    case ActionCode::kEnd: ShowEnd(true); return true;
    default: return false;
  }
}

void CVerticalListContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kRelayoutRequest: {
      CView* parent = view_->GetParent();
      if (parent != nullptr && parent->GetLayout() != nullptr) parent->GetLayout()->RelinkChildren(parent);
      for (CView* up = parent; up != nullptr; up = up->GetParent()) {
        if (up->GetOwner() == nullptr) continue;
        up->HandleEvent(event);
        break;
      }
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
      if (focused == nullptr || !itemView_->IsAncestorOf(focused)) return;
      if (Bottom(focused) > Bottom(contentView)) {
        ScrollTo(itemView_, focused, contentView, Margin(), kAxisVertical, kEdgeEnd);
      } else if (Top(focused) < Top(contentView)) {
        ScrollTo(itemView_, focused, contentView, Margin(), kAxisVertical, kEdgeStart);
      }
      return;
    }
    case kFocusGainedBelow:
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      view_->MarkFocusPath();
      return;
    case kFocusLostBelow: return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
