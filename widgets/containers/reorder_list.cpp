/*
 * Shows a draggable list inside a scroll view and keeps three orders in step: the item positions,
 * the child list and the focus order. A drag moves positions alone; OnDragEnd then relinks the
 * children to match, rebuilds the focus order and reports the ids. In the other direction,
 * SetValue unpacks an order record and SetOrder deals its ids to the children. Key and navigation
 * events end in MoveFocus or FocusEnd, which scroll the target into view before or after focusing
 * it.
 */
#include "widgets/containers/reorder_list.h"

#include <algorithm>
#include <cstring>

#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/scroll_view.h"

namespace foyer {
namespace {

constexpr int32_t kVerticalProperty = 0, kHorizontalProperty = 1;
constexpr uint64_t kResizedMask = 0x12;
constexpr int32_t kAlignToStart = 1, kAlignToEnd = 2;
constexpr int32_t kQueryLast = 5, kQueryFirst = 6;
// Four bytes for the kind and one for the count; the 16-bit ids follow.
constexpr size_t kRecordHeader = 5;

bool StartsBefore(const CView* item, const CView* viewport, bool vertical) {
  return vertical ? item->ScreenY() < viewport->ScreenY() : item->ScreenX() < viewport->ScreenX();
}

// An item at screen y 380 that is 40 high ends at 420 and so lies beyond a viewport that ends at
// 400.
bool EndsBeyond(const CView* item, const CView* viewport, bool vertical) {
  return vertical ? item->ScreenY() + item->GetHeight() > viewport->ScreenY() + viewport->GetHeight()
                  : item->ScreenX() + item->GetWidth() > viewport->ScreenX() + viewport->GetWidth();
}

}  // namespace

BoundValue OrderRecord(std::span<const uint16_t> ids) {
  // The count has to fit in one byte, so of 300 ids the first 255 are kept. Three ids give a
  // record of 5 + 3 * 2 = 11 bytes.
  const size_t count = std::min<size_t>(ids.size(), UINT8_MAX);
  BoundValue record(kRecordHeader + count * sizeof(uint16_t));
  const int32_t kind = kOrderRecordKind;
  std::memcpy(record.data(), &kind, sizeof(kind));
  record[sizeof(kind)] = static_cast<uint8_t>(count);
  // The ids start at an odd offset, so they are copied bytewise and not through a uint16_t
  // pointer.
  if (count != 0) std::memcpy(record.data() + kRecordHeader, ids.data(), count * sizeof(uint16_t));
  return record;
}

// The dropped buffer carries no length: it must hold at least as many ids as current does.
std::optional<std::vector<uint16_t>> RearrangedOrder(const void* dropped, std::span<const uint16_t> current) {
  if (dropped == nullptr || current.empty()) return std::nullopt;
  std::vector<uint16_t> order(current.size());
  std::memcpy(order.data(), dropped, order.size() * sizeof(uint16_t));
  std::vector<uint16_t> sortedOrder = order, sortedCurrent(current.begin(), current.end());
  std::sort(sortedOrder.begin(), sortedOrder.end());
  std::sort(sortedCurrent.begin(), sortedCurrent.end());
  // Comparing sorted copies accepts a pure rearrangement and counts duplicates too: 7, 7, 9 is
  // refused against 7, 9, 9.
  if (sortedOrder != sortedCurrent) return std::nullopt;
  return order;
}

CReorderList::CReorderList(CView* parent) : CControl(parent) {
  scroll_ = Adopt(new CScrollView(contentView, kScrollBoth));
  itemView_ = new CView(scroll_->GetView());
  layout_ = new CReorderLayout();
  itemView_->SetLayout(layout_);
  layout_->Release();
  scroll_->SetContent(itemView_);
}

void CReorderList::OnContentWidthChanged() {
  if (!Vertical() && layout_->ContentWidth() != appliedWidth_) {
    // Stored before the resize, so that a nested call finds the measure already applied and does
    // not resize again. The layout's initial -1 is clamped to 0.
    appliedWidth_ = layout_->ContentWidth();
    itemView_->SetWidth(std::max(appliedWidth_, 0));
  }
  scroll_->GetView()->SetWidth(contentView->GetWidth());
}

void CReorderList::OnContentHeightChanged() {
  if (Vertical() && layout_->ContentHeight() != appliedHeight_) {
    appliedHeight_ = layout_->ContentHeight();
    itemView_->SetHeight(std::max(appliedHeight_, 0));
  }
  scroll_->GetView()->SetHeight(contentView->GetHeight());
}

void CReorderList::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  const int32_t orientation = layoutWords.direction;
  const auto margin = static_cast<float>(layoutWords.listStart), spacing = static_cast<float>(layoutWords.listSpacing);
  const int32_t cross = layoutWords.crossSize;
  if (orientation == kVerticalProperty) {
    layout_->SetOrientation(kReorderVertical);
    layout_->SetMargin(ScaledY(margin));
    layout_->SetSpacing(ScaledY(spacing));
    // Across the axis all three views get the same size. Along it the item view is left out,
    // because its length comes from the layout's measure.
    for (CView* v : {contentView, scroll_->GetView(), itemView_}) v->SetWidth(view_->GetWidth() + cross);
    for (CView* v : {contentView, scroll_->GetView()}) v->SetHeight(view_->GetHeight());
  } else if (orientation == kHorizontalProperty) {
    layout_->SetOrientation(kReorderHorizontal);
    layout_->SetMargin(ScaledX(margin));
    layout_->SetSpacing(ScaledX(spacing));
    for (CView* v : {contentView, scroll_->GetView(), itemView_}) v->SetHeight(view_->GetHeight() + cross);
    for (CView* v : {contentView, scroll_->GetView()}) v->SetWidth(view_->GetWidth());
  }
  // Properties may arrive more than once, but the listener is attached a single time.
  if (!listening_) {
    auto* node = new CFunctionListener([this] { Vertical() ? OnHeightChanged() : OnWidthChanged(); });
    itemView_->AddEventHandler(node, kResizedMask);
    node->Release();
    listening_ = true;
  }
  // Placing also measures the content, and the size handlers apply that measure, so it goes first.
  layout_->PlaceChildren(itemView_);
  Vertical() ? OnHeightChanged() : OnWidthChanged();
}

void CReorderList::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(newValue);
  // An empty value, one shorter than the header or one of another kind leaves the ids as they are.
  if (!newValue || newValue->size() < kRecordHeader) return;
  int32_t kind = 0;
  std::memcpy(&kind, newValue->data(), sizeof(kind));
  if (kind != kOrderRecordKind) return;
  // A record shorter than its count gives what it holds.
  const size_t count = std::min<size_t>((*newValue)[4], (newValue->size() - kRecordHeader) / sizeof(uint16_t));
  std::vector<uint16_t> ids(count);
  if (count != 0) std::memcpy(ids.data(), newValue->data() + kRecordHeader, count * sizeof(uint16_t));
  SetOrder(ids);
}

void CReorderList::SetOrder(std::span<const uint16_t> ids) {
  // Forget items that have left, so that a new view at the same address is dealt an id again.
  std::erase_if(named_, [this](CView* v) {
    for (CView* c = itemView_->GetFirstChild(); c != nullptr; c = c->GetNext()) {
      if (c == v) return false;
    }
    return true;
  });
  size_t next = 0;
  for (CView* child = itemView_->GetFirstChild(); child != nullptr && next < ids.size(); child = child->GetNext()) {
    if (std::find(named_.begin(), named_.end(), child) != named_.end()) {
      // A child that already has its id still uses up a place. With A and B named and C new, the
      // ids 4, 8, 6 give C the 6.
      ++next;
      continue;
    }
    child->SetId(ids[next++]);
    named_.push_back(child);
  }
}

void CReorderList::ResetScroll() {
  layout_->PlaceChildren(itemView_);
  itemView_->SetX(0);
  itemView_->SetY(0);
}

void CReorderList::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  CControl::OnPointerUp(x, y, buttons, hit);
  OnDragEnd();
}

void CReorderList::OnDragEnd() {
  // An empty list stops here, since the code below needs a first and a last item.
  if (itemView_->GetFirstChild() == nullptr) return;
  // The drag steps run deferred: let the last moves land before the release settles the item.
  CDeferredUpdates::Instance().Run();
  layout_->Drag().Settle();
  layout_->CollectOrder(itemView_);
  // A copy, because the second CollectOrder clears the layout's own list.
  const std::vector<CView*> order = layout_->ViewOrder();
  CView* previous = nullptr;
  // Dragging brought the item to the end of the child list. Without this relinking by position,
  // the next PlaceChildren would lay it out last.
  for (CView* child : order) {
    child->SetPrevious(previous);
    if (previous != nullptr) previous->SetNext(child);
    previous = child;
  }
  previous->SetNext(nullptr);
  itemView_->SetFirstChild(order.front());
  itemView_->SetLastChild(order.back());
  layout_->CollectOrder(itemView_);
  layout_->Drag().dragged = order.back();
  // The slot is taken afresh at the next drag, even when the same last child is dragged again.
  layout_->Drag().slotPending = true;
  layout_->Drag().swapped = false;
  ReorderFocus(layout_->ViewOrder().data(), layout_->ViewOrder().size());
  if (changeCallback != nullptr && boundItem != kNoBoundItem) {
    // The handler gets a pointer into this copy, which is valid during the call only and comes
    // without a count.
    std::vector<uint16_t> ids = layout_->IdOrder();
    Report(kEventActivated, ids.data());
  }
}

bool CReorderList::MoveFocus(bool forward) {
  CView* link = view_->GetFocusLink();
  CView* target = nullptr;
  if (link != nullptr) {
    target = forward ? view_->NextFocusable(link->GetNext()) : view_->PreviousFocusable(link->GetPrevious());
  }
  // At an end, or without a focus link, the key still counts as handled. It leaves the list only
  // if passEndsUp is set, and then as up or down for a horizontal list too.
  if (target == nullptr) {
    if (passEndsUp) view_->PostEventUp(forward ? kNavigateDown : kNavigateUp);
    return true;
  }
  const int32_t margin = Vertical() ? ScaledY(static_cast<float>(layoutWords.listSpacing))
                                    : ScaledX(static_cast<float>(layoutWords.listSpacing));
  const int32_t axis = Vertical() ? 0 : 1;  // 1 scrolls along x
  if (itemView_->IsAncestorOf(target)) {
    // Moving back can hide an item only at the near edge and moving forward only at the far edge,
    // so one test per direction is enough. A target outside the item view is focused without
    // scrolling.
    if (!forward && StartsBefore(target, contentView, Vertical())) {
      AnimateScrollTo(itemView_, target, contentView, margin, axis, kAlignToStart);
    } else if (forward && EndsBeyond(target, contentView, Vertical())) {
      AnimateScrollTo(itemView_, target, contentView, margin, axis, kAlignToEnd);
    }
  }
  CApplication::Instance().SetFocusView(target);
  return true;
}

// Unlike MoveFocus it scrolls without a margin, and it returns false when there is nothing to
// focus.
bool CReorderList::FocusEnd(bool last) {
  CView* found = nullptr;
  QueryFocus(last ? kQueryLast : kQueryFirst, &found);
  if (found == nullptr) return false;
  CApplication::Instance().SetFocusView(found);
  const int32_t axis = Vertical() ? 0 : 1;  // 1 scrolls along x
  if (itemView_->IsAncestorOf(found)) {
    if (!last && StartsBefore(found, contentView, Vertical())) {
      AnimateScrollTo(itemView_, found, contentView, 0, axis, kAlignToStart);
    } else if (last && EndsBeyond(found, contentView, Vertical())) {
      AnimateScrollTo(itemView_, found, contentView, 0, axis, kAlignToEnd);
    }
  }
  return true;
}

bool CReorderList::HandleKey(ActionCode action) {
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kUp: return MoveFocus(false);
    case ActionCode::kRight:
    case ActionCode::kDown: return MoveFocus(true);
    case ActionCode::kHome: return FocusEnd(false);
    case ActionCode::kEnd: return FocusEnd(true);
    default: return false;
  }
}

void CReorderList::HandleEvent(uint32_t event) {
  const bool vertical = Vertical();
  switch (event) {
    case kNavigateUp:
    case kNavigateDown:
    case kNavigatePageUp:
    case kNavigatePageDown:
    case kNavigateHome:
    case kNavigateEnd:
      // A horizontal list passes all six of these events up; a vertical one uses four and hands on
      // the two paging events.
      if (!vertical) break;
      if (event == kNavigateUp) HandleKey(ActionCode::kUp);
      if (event == kNavigateDown) HandleKey(ActionCode::kDown);
      if (event == kNavigateHome) HandleKey(ActionCode::kHome);
      if (event == kNavigateEnd) HandleKey(ActionCode::kEnd);
      if (event == kNavigatePageUp || event == kNavigatePageDown) view_->PostEventUp(event);
      return;
    case kNavigateLeft:
    case kNavigateRight:
      // Left and right belong to a horizontal list; a vertical one passes them up.
      if (vertical) break;
      HandleKey(event == kNavigateLeft ? ActionCode::kLeft : ActionCode::kRight);
      return;
    case kFocusGainedBelow:
      // The link takes the focused view before FocusedView is replaced by this list's view, so a
      // container above can link to the list in turn.
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      view_->MarkFocusPath();
      return;
    case kFocusLostBelow: return;
    default: break;
  }
  view_->PostEventUp(event);
}

}  // namespace foyer
