#pragma once

// Places a view's children one after another in rows, left to right, or in right-to-left mode from the bottom-right
// corner, moving each on until it overlaps none placed before it. Children fixed in place keep their positions and
// count as obstacles.

#include <vector>

#include "widgets/core/listener.h"

namespace foyer {

enum FlowMode : int32_t { kFlowLeftToRight = 0, kFlowRightToLeft = 3 };

// A layout's own list of its items, in the order a relink gives the view's children: kept by the flow layout and
// the tree layout alike. The table grows 200 entries at a time.
class LayoutItems {
 public:
  static constexpr size_t kGrowth = 200;

  LayoutItems() { items_.reserve(kGrowth); }

  void Add(CView* item);
  // A child that is gone must not be linked in again by the next relink.
  void Remove(CView* item) { std::erase(items_, item); }
  // Links the view's children anew, in the items' order.
  void Relink(CView* view) const;
  const std::vector<CView*>& All() const { return items_; }

 private:
  std::vector<CView*> items_;
};

class CFlowLayout : public ILayout {
 public:
  static constexpr size_t kGrowth = LayoutItems::kGrowth;
  static constexpr int32_t kRightEdgeGap = 10;  // right to left: between the last child and the right edge
  static constexpr int32_t kRightToLeftGap = 15;

  void Layout(CView* view) override { PlaceChildren(view); }
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView* item) override;
  void RelinkChildren(CView* view) override;

  void PlaceChildren(CView* view);
  void SetLeftMargin(int32_t margin) { leftMargin_ = margin; }
  void SetTopMargin(int32_t margin) { topMargin_ = margin; }
  void SetHorizontalSpacing(int32_t spacing) { horizontalSpacing_ = spacing; }
  void SetVerticalSpacing(int32_t spacing) { verticalSpacing_ = spacing; }
  int32_t ContentHeight() const { return contentHeight_; }
  const std::vector<CView*>& Items() const { return items_.All(); }

  int32_t mode = kFlowLeftToRight;

 protected:
  ~CFlowLayout() override = default;

 private:
  void MeasureContentHeight(CView* view);

  int32_t leftMargin_ = 0, topMargin_ = 0, horizontalSpacing_ = 0, verticalSpacing_ = 0;
  int32_t contentHeight_ = -1;
  LayoutItems items_;
};

}  // namespace foyer
