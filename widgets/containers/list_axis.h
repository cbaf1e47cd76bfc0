#pragma once

// What the two scrolling lists (types 2002 and 2003) share, the one along the vertical axis, the other along the
// horizontal: the scroll view under the control's viewport with the item view inside it, the linear layout that
// stacks the items, the item view's fit to the viewport, and the scrolling that brings an item into view. Each list
// holds one and keeps its own key handling, which differs.

#include <cstdint>

#include "widgets/core/control.h"

namespace foyer {

class CLinearLayout;
class CScrollView;

class ListAxis {
 public:
  enum class Axis : uint8_t { kVertical, kHorizontal };
  // Which edge of the viewport an item is brought to: the one it stands beyond, limited to one of them or not.
  enum class Reveal : uint8_t { kStart, kEnd, kEither };

  // Builds the scroll view and the item view under the list's viewport (its content view).
  ListAxis(CControl& list, Axis axis);

  CScrollView* Scroll() const { return scroll_; }
  CView* ItemView() const { return itemView_; }

  // The item view and the scroll view take the viewport's width, or height; an auto-sized item view keeps its own.
  void FitWidth();
  void FitHeight();
  // The layout's start and spacing from the list's layout words, then the items laid out again.
  void ApplyLayoutWords();
  // The room kept between an item brought into view and the viewport's edge.
  int32_t Margin() const;
  // Where a view starts and ends along the axis, on the screen.
  int32_t Start(const CView* view) const;
  int32_t End(const CView* view) const;
  // Scrolls the items so that `item`, standing beyond the viewport's edge that `which` allows, meets it; an item in
  // view stays. Over 100 ms when animated, at once otherwise.
  void BringIntoView(CView* item, Reveal which, bool animate = true) const;
  // Scrolls the items so that `item`'s edge meets the viewport's start or end edge (kEither is taken for the end),
  // wherever it stands, `margin` short of it.
  void AlignTo(CView* item, Reveal edge, bool animate, int32_t margin) const;
  // A focus gained below: the list remembers the focused view as its own, passes the news up and marks the path.
  void TakeFocusBelow(uint32_t event) const;

 private:
  CControl& list_;
  Axis axis_;
  CScrollView* scroll_ = nullptr;
  CView* itemView_ = nullptr;
  CLinearLayout* layout_ = nullptr;
};

}  // namespace foyer
