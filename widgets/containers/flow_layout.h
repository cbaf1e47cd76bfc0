#pragma once

// Places a view's children one after another in rows, left to right, or in right-to-left mode from the bottom-right
// corner, moving each on until it overlaps none placed before it. Children fixed in place keep their positions and
// count as obstacles.

#include <vector>

#include "widgets/core/listener.h"

namespace foyer {

enum FlowMode : int32_t { kFlowLeftToRight = 0, kFlowRightToLeft = 3 };

class CFlowLayout : public ILayout {
 public:
  static constexpr size_t kGrowth = 200;
  static constexpr int32_t kRightEdgeGap = 10;  // right to left: between the last child and the right edge
  static constexpr int32_t kRightToLeftGap = 15;

  CFlowLayout() { items_.reserve(kGrowth); }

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
  const std::vector<CView*>& Items() const { return items_; }

  int32_t mode = kFlowLeftToRight;

 protected:
  ~CFlowLayout() override = default;

 private:
  void MeasureContentHeight(CView* view);

  int32_t leftMargin_ = 0, topMargin_ = 0, horizontalSpacing_ = 0, verticalSpacing_ = 0;
  int32_t contentHeight_ = -1;
  std::vector<CView*> items_;
};

}  // namespace foyer
