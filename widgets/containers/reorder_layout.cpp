/*
 * Keeps the state of a drag and the stacked layout that uses it. Track fixes the slot the dragged
 * child came from, the drag steps compare its position with that slot, and a swap gives the slot
 * to the sibling while the child takes the sibling's place. Settle then puts a released child in
 * its resting place, and CollectOrder reads the new order back from the positions.
 */
#include "widgets/containers/reorder_layout.h"

#include <algorithm>

#include "widgets/core/styled_widget.h"

namespace foyer {

CView* ReorderDrag::LastVisibleChild() const {
  if (parent == nullptr) return nullptr;
  for (CView* child = parent->GetLastChild(); child != nullptr; child = child->GetPrevious()) {
    if (child->GetVisible()) return child;
  }
  return nullptr;
}

void ReorderDrag::Track() {
  CView* last = LastVisibleChild();
  if (last == nullptr) return;
  // A different last child means that a new drag began. For the same child the slot is read again
  // only after a swap or when a release has set slotPending.
  if (last != dragged) {
    dragged = last;
    slotPending = true;
  } else if (swapped) {
    slotPending = true;
    swapped = false;
  }
  if (!slotPending) return;
  slotX = last->GetX();
  slotY = last->GetY();
  // Once taken, the slot stays until the next swap or drag; else it would follow the drag and nothing would swap.
  slotPending = false;
}

void ReorderDrag::SwapForwardX(int32_t rightEdge) {
  // The sibling must lie beyond the slot and have its middle reached. For slot 0 and a sibling at
  // 100 that is 60 wide, the swap comes once the right edge is at 130.
  SwapWithFirst([&](CView* s) { return s->GetX() > slotX && s->GetX() + s->GetWidth() / 2 <= rightEdge; });
}

void ReorderDrag::SwapBackwardX(int32_t left) {
  SwapWithFirst([&](CView* s) { return s->GetX() < slotX && left <= s->GetX() + s->GetWidth() / 2; });
}

void ReorderDrag::SwapForwardY(int32_t bottomEdge) {
  SwapWithFirst([&](CView* s) { return s->GetY() > slotY && s->GetY() + s->GetHeight() / 2 <= bottomEdge; });
}

void ReorderDrag::SwapBackwardY(int32_t top) {
  SwapWithFirst([&](CView* s) { return s->GetY() < slotY && top <= s->GetY() + s->GetHeight() / 2; });
}

void ReorderDrag::Settle() {
  // Callers clear swapped only after this call, because it chooses between the two resting places.
  if (dragged == nullptr) return;
  dragged->SetX(swapped ? swapX : slotX);
  dragged->SetY(swapped ? swapY : slotY);
}

void MakeDraggable(CView* child) {
  child->SetInteractive(true);
  child->SetFixedPosition(true);
  // A child without an owner gets just the two view flags.
  if (auto* owner = static_cast<CStyledWidget*>(child->GetOwner())) {
    owner->dragMove = true;
    owner->mover.axis = kAxisBoth;
    owner->GetView()->SetInteractive(true);
  }
}

void CReorderLayout::OnChildAdded(CView* view, CView* child) {
  MakeDraggable(child);
  PlaceChildren(view);
  drag_.dragged = child;
  drag_.parent = view;
  AddLayoutStep(child, this, &CReorderLayout::DragStepX, kViewXSet);
  AddLayoutStep(child, this, &CReorderLayout::DragStepY, kViewYSet);
  AddLayoutStep(child, this, &CReorderLayout::TrackDraggedChild, kViewBroughtToFront);
  // The slot is read after PlaceChildren, so it holds the position the layout gave and not the one
  // the child arrived with.
  drag_.slotX = child->GetX();
  drag_.slotY = child->GetY();
}

void CReorderLayout::OnChildRemoved(CView* view, CView* child) {
  // The child may already be gone: only its address is compared.
  if (drag_.dragged == child) drag_.dragged = nullptr;
  // The stored pointer goes too, so that viewOrder_ does not keep the address of a view that is
  // gone.
  std::erase(viewOrder_, child);
  PlaceChildren(view);
}

void CReorderLayout::PlaceChildren(CView* view) {
  if (view == nullptr) return;
  // Only the coordinate along the axis is set. With margin 10, spacing 5 and two children 40 high,
  // they stand at y 10 and 55.
  int32_t position = margin_;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->GetVisible()) continue;
    if (orientation_ == kReorderHorizontal) {
      child->SetX(position);
      position += child->GetWidth() + spacing_;
    } else {
      child->SetY(position);
      position += child->GetHeight() + spacing_;
    }
  }
  MeasureContent(view);
}

void CReorderLayout::MeasureContent(CView* view) {
  const bool vertical = orientation_ == kReorderVertical;
  const CView* first = view->GetFirstChild();
  const CView* last = view->GetLastChild();
  const int32_t start = first != nullptr && first->GetVisible() ? (vertical ? first->GetY() : first->GetX()) : 0;
  const int32_t end = last != nullptr && last->GetVisible()
                          ? (vertical ? last->GetY() + last->GetHeight() : last->GetX() + last->GetWidth())
                          : 0;
  // The margin is added at both ends: those two children span 10 to 95, so the extent is 95 - 10 +
  // 20 = 105.
  const int32_t extent = end == start ? 0 : end - start + 2 * margin_;
  (vertical ? contentHeight_ : contentWidth_) = extent;
}

// Hidden children are listed as well. The two lists stay parallel, with the id at an index
// belonging to the view at the same index, and ids are cut to 16 bits.
void CReorderLayout::CollectOrder(CView* view) {
  idOrder_.clear();
  viewOrder_.clear();
  if (view == nullptr) return;
  std::vector<CView*> left;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) left.push_back(child);
  const bool vertical = orientation_ == kReorderVertical;
  // A stable sort keeps list order on a tie.
  std::stable_sort(left.begin(), left.end(), [vertical](const CView* a, const CView* b) {
    return vertical ? a->GetY() < b->GetY() : a->GetX() < b->GetX();
  });
  for (CView* child : left) {
    viewOrder_.push_back(child);
    idOrder_.push_back(static_cast<uint16_t>(child->GetId()));
  }
}

void CReorderLayout::DragStepX() {
  CView* d = drag_.dragged;
  CView* p = drag_.parent;
  if (d == nullptr || p == nullptr || d->GetParent() != p) return;
  const int32_t x = d->GetX(), w = d->GetWidth(), s = drag_.slotX;
  if (orientation_ == kReorderVertical) {
    if (x != s) d->SetX(s);  // it cannot leave its column
    return;
  }
  if (x < margin_) {
    d->SetX(margin_);
  } else if (x + w > p->GetWidth() - margin_) {
    d->SetX(p->GetWidth() - margin_ - w);
  } else if (x < s + w / 2 && x + w / 2 <= s) {
    drag_.SwapBackwardX(x);
  } else if (x >= s + w / 2) {
    drag_.SwapForwardX(x + w);
  }
}

void CReorderLayout::DragStepY() {
  CView* d = drag_.dragged;
  CView* p = drag_.parent;
  if (d == nullptr || p == nullptr || d->GetParent() != p) return;
  const int32_t y = d->GetY(), h = d->GetHeight(), s = drag_.slotY;
  if (orientation_ == kReorderHorizontal) {
    if (y != s) d->SetY(s);  // it cannot leave its row
    return;
  }
  if (y < margin_) {
    d->SetY(margin_);
  } else if (y + h > p->GetHeight() - margin_) {
    d->SetY(p->GetHeight() - margin_ - h);
  } else if (y < s + h / 2 && y + h / 2 <= s) {
    drag_.SwapBackwardY(y);
  } else if (y >= s + h / 2) {
    drag_.SwapForwardY(y + h);
  }
}

}  // namespace foyer
