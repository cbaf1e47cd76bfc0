/*
 * Builds a scrolling list's nested views and does its position work along the one axis chosen at
 * construction. Along that axis the item view sizes itself; across it the Fit methods size it.
 * BringIntoView decides from screen positions whether to scroll, and AlignTo has the owning
 * control carry the scroll out. The owner's content view must exist before this object is built,
 * since the scroll view is created under it.
 */
#include "widgets/containers/list_axis.h"

#include "widgets/controls/control_support.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"
#include "widgets/core/scroll_view.h"

namespace foyer {
namespace {

// The scroll helpers' axis and edge codes.
constexpr int32_t kScrollAxisVertical = 0, kScrollAxisHorizontal = 1, kEdgeStart = 1, kEdgeEnd = 2;
constexpr int32_t kScrollHorizontal = 2;

}  // namespace

ListAxis::ListAxis(CControl& list, Axis axis) : list_(list), axis_(axis) {
  const bool vertical = axis == Axis::kVertical;
  scroll_ = Adopt(new CScrollView(list.contentView, vertical ? kScrollVertical : kScrollHorizontal));
  itemView_ = new CView(scroll_->GetView());
  scroll_->SetContent(itemView_);
  // The items' view grows along the axis, so that the scroll view can move it.
  itemView_->SetAutoSize(!vertical);
  if (vertical) {
    itemView_->SetAutoHeight(true);
  } else {
    itemView_->SetAutoWidth(true);
  }
  layout_ = new CLinearLayout(vertical, 0, 0);
  itemView_->SetLayout(layout_);
  // From here on the item view keeps the layout alive; layout_ holds no reference of its own.
  layout_->Release();
}

void ListAxis::FitWidth() {
  // In a horizontal list the item view is auto-wide, so only the scroll view takes the new width.
  if (!itemView_->GetAutoWidth()) itemView_->SetWidth(list_.contentView->GetWidth());
  scroll_->GetView()->SetWidth(list_.contentView->GetWidth());
}

void ListAxis::FitHeight() {
  if (!itemView_->GetAutoHeight()) itemView_->SetHeight(list_.contentView->GetHeight());
  scroll_->GetView()->SetHeight(list_.contentView->GetHeight());
}

void ListAxis::ApplyLayoutWords() {
  layout_->SetStart(ScaledX(static_cast<float>(list_.layoutWords.listStart)));
  layout_->SetSpacing(ScaledX(static_cast<float>(list_.layoutWords.listSpacing)));
  itemView_->Relayout();
}

int32_t ListAxis::Margin() const {
  const auto spacing = static_cast<float>(list_.layoutWords.listSpacing);
  return axis_ == Axis::kVertical ? ScaledY(spacing) : ScaledX(spacing);
}

int32_t ListAxis::Start(const CView* view) const {
  return axis_ == Axis::kVertical ? view->ScreenY() : view->ScreenX();
}

int32_t ListAxis::End(const CView* view) const {
  return Start(view) + (axis_ == Axis::kVertical ? view->GetHeight() : view->GetWidth());
}

void ListAxis::BringIntoView(CView* item, Reveal which, bool animate) const {
  const CView* viewport = list_.contentView;
  // The end is tested first, so with kEither an item reaching beyond both edges is aligned at its
  // end. With a viewport from 100 to 400, an item from 380 to 450 goes to the end edge and one
  // from 60 to 130 to the start edge.
  if (which != Reveal::kStart && End(item) > End(viewport)) {
    AlignTo(item, Reveal::kEnd, animate, Margin());
  } else if (which != Reveal::kEnd && Start(item) < Start(viewport)) {
    AlignTo(item, Reveal::kStart, animate, Margin());
  }
}

void ListAxis::AlignTo(CView* item, Reveal edge, bool animate, int32_t margin) const {
  const int32_t axis = axis_ == Axis::kVertical ? kScrollAxisVertical : kScrollAxisHorizontal;
  const int32_t edgeCode = edge == Reveal::kStart ? kEdgeStart : kEdgeEnd;
  if (animate) {
    list_.AnimateScrollTo(itemView_, item, list_.contentView, margin, axis, edgeCode);
  } else {
    list_.ScrollTo(itemView_, item, list_.contentView, margin, axis, edgeCode);
  }
}

void ListAxis::TakeFocusBelow(uint32_t event) const {
  CView* view = list_.GetView();
  // The link must be taken before FocusedView is overwritten. The event goes up after both steps,
  // so a container above that does the same links to this list's view, not to the item.
  view->SetFocusLink(FocusedView);
  FocusedView = view;
  view->PostEventUp(event);
  view->MarkFocusPath();
}

}  // namespace foyer
