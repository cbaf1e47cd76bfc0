#pragma once

// Stacks a view's children along one axis and lets the user drag one past its neighbours: the dragged child stays
// in its row or column, swaps places with a neighbour once it has passed half of it, and on release the children
// are listed in their new order. The reorder grid shares the swap steps.

#include <cstdint>
#include <vector>

#include "widgets/core/listener.h"

namespace foyer {

class CView;

enum ReorderAxis : int32_t { kReorderHorizontal = 0, kReorderVertical = 1 };

// The drag bookkeeping that the list and the grid share.
struct ReorderDrag {
  CView* dragged = nullptr;
  CView* parent = nullptr;
  int32_t slotX = 0, slotY = 0;
  int32_t swapX = 0, swapY = 0;
  bool slotPending = true;
  bool swapped = false;

  // The last visible child of the parent: the styled widget brings a dragged view to the end.
  CView* LastVisibleChild() const;
  // Takes the slot from the dragged child when a new drag began or a swap moved it on.
  void Track();
  // The first visible sibling before the dragged child that the test accepts changes places with it.
  template <typename Matches>
  void SwapWithFirst(Matches matches);
  void SwapForwardX(int32_t rightEdge);
  void SwapBackwardX(int32_t left);
  void SwapForwardY(int32_t bottomEdge);
  void SwapBackwardY(int32_t top);
  // Where a released child rests: the place it swapped into, or its slot.
  void Settle();
};

// Makes a child draggable for a reorder layout: interactive, fixed in place, its owner's move-drag on both axes.
// The owner of every item is a styled widget.
void MakeDraggable(CView* child);

class CReorderLayout : public ILayout {
 public:
  void Layout(CView* view) override { PlaceChildren(view); }
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView*) override {}
  void RelinkChildren(CView*) override {}

  void PlaceChildren(CView* view);
  // Lists the live children by position along the axis, the first in list order on a tie.
  void CollectOrder(CView* view);
  void DragStepX();
  void DragStepY();
  void TrackDraggedChild() { drag_.Track(); }

  void SetOrientation(int32_t orientation) { orientation_ = orientation; }
  void SetMargin(int32_t margin) { margin_ = margin; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  int32_t Orientation() const { return orientation_; }
  int32_t ContentHeight() const { return contentHeight_; }
  int32_t ContentWidth() const { return contentWidth_; }
  const std::vector<CView*>& ViewOrder() const { return viewOrder_; }
  const std::vector<uint16_t>& IdOrder() const { return idOrder_; }
  ReorderDrag& Drag() { return drag_; }

 protected:
  ~CReorderLayout() override = default;

 private:
  void MeasureContent(CView* view);

  ReorderDrag drag_;
  int32_t orientation_ = kReorderHorizontal;
  int32_t margin_ = 0;
  int32_t spacing_ = 0;
  int32_t contentHeight_ = -1;
  int32_t contentWidth_ = -1;
  // Sized by the children, so that a list of any length fits.
  std::vector<uint16_t> idOrder_;
  std::vector<CView*> viewOrder_;
};

// A listener that runs one step of a layout and keeps the layout alive while the child it watches lives.
template <typename L>
class CLayoutStep : public CListenerNode {
 public:
  CLayoutStep(L* layout, void (L::*step)()) : layout_(layout), step_(step) { layout_->Retain(); }
  ~CLayoutStep() override { layout_->Release(); }
  void OnSignal() override { (layout_->*step_)(); }

 private:
  L* layout_;
  void (L::*step_)();
};

template <typename L>
void AddLayoutStep(CView* child, L* layout, void (L::*step)(), uint64_t mask);

}  // namespace foyer

#include "widgets/core/view.h"

namespace foyer {

template <typename Matches>
void ReorderDrag::SwapWithFirst(Matches matches) {
  swapped = false;
  if (parent == nullptr || dragged == nullptr) return;
  for (CView* sibling = parent->GetFirstChild(); sibling != nullptr && sibling != dragged;
       sibling = sibling->GetNext()) {
    if (!sibling->GetVisible() || !matches(sibling)) continue;
    swapX = sibling->GetX();
    swapY = sibling->GetY();
    dragged->SetX(swapX);
    dragged->SetY(swapY);
    sibling->SetX(slotX);
    sibling->SetY(slotY);
    swapped = true;
    return;
  }
}

template <typename L>
void AddLayoutStep(CView* child, L* layout, void (L::*step)(), uint64_t mask) {
  auto* node = new CLayoutStep<L>(layout, step);
  child->AddEventHandler(node, mask);
  node->Release();
}

}  // namespace foyer
