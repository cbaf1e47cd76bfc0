/*
 * Places children greedily around those already placed, and keeps a list of items beside the
 * view's own child chain. Relinking writes the list's order into the chain; placement walks the
 * chain, not the list, so an added item is placed only once the view has it as a child. Each
 * placement ends by measuring the height that ContentHeight returns.
 */
#include "widgets/containers/flow_layout.h"

#include <algorithm>

#include "widgets/core/view.h"

namespace foyer {
namespace {

struct Box {
  int32_t x, y, width, height;

  // Boxes that only touch do not overlap.
  bool Overlaps(const Box& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

Box BoxOf(const CView* view) { return {view->GetX(), view->GetY(), view->GetWidth(), view->GetHeight()}; }

// The result points into `placed` and is valid only until the next box is pushed there.
const Box* FirstOverlap(const std::vector<Box>& placed, const Box& candidate) {
  for (const Box& box : placed) {
    if (box.Overlaps(candidate)) return &box;
  }
  return nullptr;
}

}  // namespace

void LayoutItems::Add(CView* item) {
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kGrowth);
  items_.push_back(item);
}

void LayoutItems::Relink(CView* view) const {
  CView* previous = nullptr;
  for (CView* item : items_) {
    item->SetPrevious(previous);
    if (previous != nullptr) previous->SetNext(item);
    previous = item;
  }
  // Ends the chain, as the last item may still point to an old neighbour. With no items,
  // `previous` is null and the view gets neither a first nor a last child.
  if (previous != nullptr) previous->SetNext(nullptr);
  view->SetFirstChild(items_.empty() ? nullptr : items_.front());
  view->SetLastChild(previous);
}

void CFlowLayout::OnChildAdded(CView* view, CView* child) {
  AddItem(child);
  PlaceChildren(view);
}

void CFlowLayout::OnChildRemoved(CView* view, CView* child) {
  items_.Remove(child);
  PlaceChildren(view);
}

void CFlowLayout::AddItem(CView* item) { items_.Add(item); }

void CFlowLayout::RelinkChildren(CView* view) {
  if (view == nullptr) return;
  items_.Relink(view);
  PlaceChildren(view);
}

void CFlowLayout::PlaceChildren(CView* view) {
  if (view == nullptr) return;
  const bool rightToLeft = mode == kFlowRightToLeft;
  std::vector<Box> placed;
  std::vector<CView*> children;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) children.push_back(child);
  if (rightToLeft) std::reverse(children.begin(), children.end());
  // Fixed boxes go in first, so that they also block children standing before them in the order.
  for (CView* child : children) {
    if (child->GetFixedPosition()) placed.push_back(BoxOf(child));
  }
  // Each child starts again from the corner. Left to right in a width of 100, with margins 0 and
  // spacing 10 across and 5 down, three children of 40 by 20 land at (0, 0), (50, 0) and (0, 25):
  // the third would have reached 140.
  for (CView* child : children) {
    if (child->GetFixedPosition()) continue;
    const int32_t width = child->GetWidth(), height = child->GetHeight();
    Box candidate = rightToLeft
                        ? Box{view->GetWidth() - kRightEdgeGap - width, view->GetHeight() - height, width, height}
                        : Box{leftMargin_, topMargin_, width, height};
    while (const Box* obstacle = FirstOverlap(placed, candidate)) {
      if (rightToLeft) {
        // In a view 300 wide, two children of width 50 get x = 240 and then 240 - 50 - 15 = 175.
        candidate.x = obstacle->x - width - kRightToLeftGap;
        if (candidate.x < 0) {
          candidate.x = leftMargin_;
          candidate.y = obstacle->y + obstacle->height + verticalSpacing_;
        }
      } else {
        candidate.x = obstacle->x + obstacle->width + horizontalSpacing_;
        if (view->GetWidth() < candidate.x + width) {
          candidate.x = leftMargin_;
          candidate.y = obstacle->y + obstacle->height + verticalSpacing_;
        }
      }
    }
    child->SetX(candidate.x);
    child->SetY(candidate.y);
    placed.push_back(candidate);
  }
  MeasureContentHeight(view);
}

void CFlowLayout::MeasureContentHeight(CView* view) {
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (CView* child = view->GetFirstChild(); child != nullptr && child->GetVisible(); child = child->GetNext()) {
    top = std::min(top, child->GetY());
    bottom = std::max(bottom, child->GetY() + child->GetHeight());
  }
  // If the loop measured nothing, top is still above bottom and the height is 0. Children spanning
  // 5 to 50 with a top margin of 5 give 45 + 10 = 55.
  contentHeight_ = top >= bottom ? 0 : bottom - top + 2 * topMargin_;
}

}  // namespace foyer
