#include "widgets/containers/horizontal_list_container.h"

#include "widgets/containers/class_identity.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"
#include "widgets/core/scroll_view.h"

namespace foyer {
namespace {

constexpr int32_t kAxisHorizontal = 1, kEdgeStart = 1, kEdgeEnd = 2;
constexpr int32_t kScrollHorizontal = 2;

int32_t Left(const CView* view) { return view->ScreenX(); }
int32_t Right(const CView* view) { return view->ScreenX() + view->GetWidth(); }

}  // namespace

CHorizontalListContainer::CHorizontalListContainer(CView* parent) : CControl(parent) {
  SetClassInfo(kHorizontalListContainerClass);
  scroll_ = Adopt(new CScrollView(contentView, kScrollHorizontal));
  itemView_ = new CView(scroll_->GetView());
  scroll_->SetContent(itemView_);
  itemView_->SetAutoSize(true);
  itemView_->SetAutoWidth(true);
  layout_ = new CLinearLayout(false, 0, 0);
  itemView_->SetLayout(layout_);
  layout_->Release();
}

int32_t CHorizontalListContainer::Margin() const { return ScaledX(static_cast<float>(layoutWords.listSpacing)); }

void CHorizontalListContainer::OnContentWidthChanged() {
  if (!itemView_->GetAutoWidth()) itemView_->SetWidth(contentView->GetWidth());
  scroll_->GetView()->SetWidth(contentView->GetWidth());
}

void CHorizontalListContainer::OnContentHeightChanged() {
  if (!itemView_->GetAutoHeight()) itemView_->SetHeight(contentView->GetHeight());
  scroll_->GetView()->SetHeight(contentView->GetHeight());
}

void CHorizontalListContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropSelectOnMove) selectOnMove = entry.Flag();
    if (entry.id == kPropStopAtEnds) stopAtEnds = entry.Flag();
  });
  layout_->SetStart(ScaledX(static_cast<float>(layoutWords.listStart)));
  layout_->SetSpacing(ScaledX(static_cast<float>(layoutWords.listSpacing)));
  itemView_->Relayout();
}

bool CHorizontalListContainer::Move(bool forward) {
  CView* remembered = view_->GetFocusLink();
  if (remembered == nullptr) return true;
  CView* target = forward ? itemView_->NextFocusable(remembered->GetNext())
                          : itemView_->PreviousFocusable(remembered->GetPrevious());
  bool wrapped = false;
  if (target == nullptr) {
    if (stopAtEnds) {
      if (!forward) view_->PostEventUp(kNavigateLeft);
      return false;
    }
    CView* end = remembered;
    while ((forward ? end->GetPrevious() : end->GetNext()) != nullptr)
      end = forward ? end->GetPrevious() : end->GetNext();
    target = forward ? itemView_->NextFocusable(end) : itemView_->PreviousFocusable(end);
    if (target == nullptr) return false;
    wrapped = true;
  }
  if (itemView_->IsAncestorOf(target)) {
    // After a wrap the list scrolls to the end it wrapped to; otherwise to the edge the focus crossed.
    const bool toEnd = wrapped ? !forward : forward;
    if (toEnd && Right(target) > Right(contentView)) {
      AnimateScrollTo(itemView_, target, contentView, Margin(), kAxisHorizontal, kEdgeEnd);
    } else if (!toEnd && Left(target) < Left(contentView)) {
      AnimateScrollTo(itemView_, target, contentView, Margin(), kAxisHorizontal, kEdgeStart);
    }
  }
  CApplication::Instance().SetFocusView(target);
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
      CView* firstChild = itemView_->GetFirstChild();
      if (firstChild != nullptr && Left(firstChild) < Left(contentView)) {
        AnimateScrollTo(itemView_, firstChild, contentView, Margin(), kAxisHorizontal, kEdgeStart);
      }
      return true;
    }
    case ActionCode::kEnd: {
      CView* last = nullptr;
      QueryFocus(kFocusLastEnabled, &last);
      if (last == nullptr) return false;
      CApplication::Instance().SetFocusView(last);
      if (itemView_->IsAncestorOf(last) && Right(last) > Right(contentView)) {
        AnimateScrollTo(itemView_, last, contentView, Margin(), kAxisHorizontal, kEdgeEnd);
      }
      return true;
    }
    default: return false;
  }
}

void CHorizontalListContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kNavigateLeft: HandleKey(ActionCode::kLeft); return;
    case kNavigateRight: HandleKey(ActionCode::kRight); return;
    case kFocusGainedBelow:
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      view_->MarkFocusPath();
      return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
