/*
 * Lays items out in wrapping rows and turns pointer drags into swaps between them. The layout
 * attaches three steps to each added child; they run when its x or y is set or when it is brought
 * to the front, and work on one shared ReorderDrag. The control forwards a pointer release to
 * OnDragEnd, which settles the item and rebuilds the focus order.
 */
#include "widgets/containers/reorder_grid.h"

#include <algorithm>

#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"

namespace foyer {
void CReorderGridLayout::OnChildAdded(CView* view, CView* child) {
  MakeDraggable(child);
  child->SetId(0);
  PlaceChildren(view);
  ++count_;
  drag_.dragged = child;
  drag_.parent = view;
  // Each step retains the layout, so every child holds three references to it for as long as its
  // listeners live.
  AddLayoutStep(child, this, &CReorderGridLayout::DragStepX, kViewXSet);
  AddLayoutStep(child, this, &CReorderGridLayout::DragStepY, kViewYSet);
  AddLayoutStep(child, this, &CReorderGridLayout::TrackDraggedChild, kViewBroughtToFront);
}

void CReorderGridLayout::OnChildRemoved(CView* view, CView* child) {
  // The child may already be gone: only its address is compared, and a release never sorts or moves it.
  if (count_ > 0) --count_;
  // With no dragged child the drag steps return early until Track picks the last visible child
  // again.
  if (drag_.dragged == child) drag_.dragged = nullptr;
  PlaceChildren(view);
}

void CReorderGridLayout::PlaceChildren(CView* view) {
  if (view == nullptr) return;
  int32_t x = left_, y = top_, rowHeight = 0;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->GetVisible()) continue;
    // The gap after an item counts towards the width. With left 10, gap 5 and items 90 wide, a 300
    // wide view takes items at 10, 105 and 200 (200 + 95 = 295), and the fourth wraps.
    if (view->GetWidth() < x + child->GetWidth() + horizontal_) {
      x = left_;
      y += rowHeight + vertical_;
      rowHeight = 0;
    }
    child->SetX(x);
    child->SetY(y);
    rowHeight = std::max(rowHeight, child->GetHeight());
    x += child->GetWidth() + horizontal_;
  }
}

void CReorderGridLayout::DragStepX() {
  CView* d = drag_.dragged;
  CView* v = drag_.parent;
  if (d == nullptr || v == nullptr || d->GetParent() != v) return;
  const int32_t x = d->GetX(), w = d->GetWidth();
  if (x < left_) {
    d->SetX(left_);
  } else if (x + w > v->GetWidth() - left_) {
    d->SetX(v->GetWidth() - left_ - w);
  } else if (x >= drag_.slotX + w / 2) {
    drag_.SwapForwardX(x + w);
  } else if (x + w / 2 <= drag_.slotX) {
    drag_.SwapBackwardX(x);
  }
}

// Vertical movement is just kept inside the margins. Items change rows through DragStepX, since a
// swap exchanges both coordinates.
void CReorderGridLayout::DragStepY() {
  CView* d = drag_.dragged;
  CView* v = drag_.parent;
  if (d == nullptr || v == nullptr || d->GetParent() != v) return;
  if (d->GetY() < top_) {
    d->SetY(top_);
  } else if (d->GetY() + d->GetHeight() > v->GetHeight() - top_) {
    d->SetY(v->GetHeight() - top_ - d->GetHeight());
  }
}

std::vector<CView*> CReorderGridLayout::SortByX() {
  std::vector<CView*> order;
  if (drag_.parent == nullptr) return order;
  for (CView* child = drag_.parent->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->GetVisible()) order.push_back(child);
  }
  // At most as many as were added, and only the items that are there.
  if (order.size() > count_) order.resize(count_);
  std::stable_sort(order.begin(), order.end(), [](const CView* a, const CView* b) { return a->GetX() < b->GetX(); });
  for (CView* item : order) item->SetId(0);
  return order;
}

CReorderGrid::CReorderGrid(CView* parent) : CControl(parent) {
  itemView_ = new CView(contentView);
  layout_ = new CReorderGridLayout();
  itemView_->SetLayout(layout_);
  // The view has the layout now, so the creator's reference is dropped and layout_ stays as a
  // pointer that does not own it.
  layout_->Release();
}

void CReorderGrid::OnContentWidthChanged() { itemView_->SetWidth(contentView->GetWidth()); }

void CReorderGrid::OnContentHeightChanged() { itemView_->SetHeight(contentView->GetHeight()); }

void CReorderGrid::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  layout_->SetLeftMargin(ScaledX(static_cast<float>(layoutWords.leftMargin)));
  layout_->SetTopMargin(ScaledY(static_cast<float>(layoutWords.topMargin)));
  layout_->SetHorizontalSpacing(ScaledX(static_cast<float>(layoutWords.columnGap)));
  layout_->SetVerticalSpacing(ScaledY(static_cast<float>(layoutWords.rowGap)));
  // The setters above merely store their values, so placing has to come last.
  layout_->PlaceChildren(itemView_);
}

void CReorderGrid::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  CControl::OnPointerUp(x, y, buttons, hit);
  OnDragEnd();
}

void CReorderGrid::OnDragEnd() {
  // Pending drag steps must land first, as they may still swap. Settle reads the swapped flag and
  // SortByX the settled positions, so the flags are reset after both.
  CDeferredUpdates::Instance().Run();
  ReorderDrag& drag = layout_->Drag();
  drag.Settle();
  const std::vector<CView*> order = layout_->SortByX();
  drag.slotPending = true;
  drag.swapped = false;
  ReorderFocus(order.data(), order.size());
}

bool CReorderGrid::HandleKey(ActionCode action) {
  int32_t query = 0;
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kUp: query = kFocusPreviousEnabled; break;
    case ActionCode::kRight:
    case ActionCode::kDown: query = kFocusNextEnabled; break;
    case ActionCode::kEnd: query = kFocusLastEnabled; break;
    case ActionCode::kHome:
      // Home goes to every registered key listener and counts as handled even if none is there.
      for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
        if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->FocusFirst();
      }
      return true;
    default: return false;
  }
  CView* found = nullptr;
  QueryFocus(query, &found);
  if (found == nullptr) return false;
  CApplication::Instance().SetFocusView(found);
  return true;
}

}  // namespace foyer
