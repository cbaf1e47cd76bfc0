#pragma once

// Container type 2006: items in rows that wrap at the grid's width. The user drags one with the pointer; it stays
// inside the grid and swaps places with a neighbour it passes by half that neighbour's width. On release it snaps
// into its slot, and the focus order follows the items' x positions.

#include <cstdint>
#include <vector>

#include "widgets/containers/reorder_layout.h"
#include "widgets/core/control.h"

namespace foyer {

class CReorderGridLayout : public ILayout {
 public:
  void Layout(CView* view) override { PlaceChildren(view); }
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView*) override {}
  void RelinkChildren(CView*) override {}

  void PlaceChildren(CView* view);
  void DragStepX();
  void DragStepY();
  void TrackDraggedChild() { drag_.Track(); }
  // The visible items by x alone, the first in child order on a tie; their view ids end at 0.
  std::vector<CView*> SortByX();

  void SetLeftMargin(int32_t margin) { left_ = margin; }
  void SetTopMargin(int32_t margin) { top_ = margin; }
  void SetHorizontalSpacing(int32_t spacing) { horizontal_ = spacing; }
  void SetVerticalSpacing(int32_t spacing) { vertical_ = spacing; }
  ReorderDrag& Drag() { return drag_; }
  size_t ItemCount() const { return count_; }

 protected:
  ~CReorderGridLayout() override = default;

 private:
  ReorderDrag drag_;
  int32_t left_ = 0, top_ = 0, horizontal_ = 0, vertical_ = 0;
  size_t count_ = 0;
};

class CReorderGrid : public CControl {
 public:
  explicit CReorderGrid(CView* parent);

  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return itemView_; }

  void OnDragEnd();
  CView* ItemView() const { return itemView_; }
  CReorderGridLayout* Layout() const { return layout_; }

 protected:
  ~CReorderGrid() override = default;

 private:
  CView* itemView_ = nullptr;
  CReorderGridLayout* layout_ = nullptr;
};

}  // namespace foyer
