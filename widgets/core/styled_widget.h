#pragma once

// A widget with a styled box (shadow, border and a fill with rounded corners), an inner content view, and the three
// pointer captures that a press may start: move, resize or kinetic scroll.

#include "platform/graphics/theme.h"
#include "widgets/core/gestures.h"
#include "widgets/core/widget.h"

namespace foyer {

class CStyledWidget : public CWidget {
 public:
  // Makes the widget's view under the parent, and the content view inside it.
  explicit CStyledWidget(CView* parent);

  void Draw(gfx::Canvas& canvas) override;
  // A box without shadow, border or fill, such as most containers. A subclass that draws more says so.
  bool DrawsNothing() const override;
  void OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  // The content view follows the view, inside the padding; then the parts inside it follow in these hooks.
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  virtual void OnContentWidthChanged() {}
  virtual void OnContentHeightChanged() {}
  CDragMover& GetDragMover(CDragMover& out) const {
    out = mover;
    return out;
  }
  CView* ContentView() const { return contentView; }
  // A box as wide as its label asks, when the label sizes itself to its text: the label's width and the padding at
  // both sides, or none at all for an empty text.
  void FitWidthToLabel(const CView* labelView, bool empty = false);

  int32_t contentPaddingX = 30, contentPaddingY = 30;
  uint32_t fillColor = theme::kWidgetFill;
  uint32_t borderColor = theme::kWidgetBorder;
  uint32_t shadowColor = theme::kShadow;
  int32_t cornerRadius = 5;
  int32_t boxInset = 10;
  bool dragMove = false, dragResize = false, kineticScroll = false;
  CDragMover mover;
  CDragResizer resizer;
  CKineticScroller scroller;
  CView* contentView = nullptr;

 protected:
  ~CStyledWidget() override;
};

}  // namespace foyer
