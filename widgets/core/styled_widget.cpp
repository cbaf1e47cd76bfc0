/*
 * Builds an outer view with a content view inside its padding, paints the box behind them, and
 * routes a press to one of three captures. The flags dragMove, dragResize and kineticScroll are
 * tested in that order at press and again at release, so a change between the two would leave the
 * wrong capture being ended. Size changes of the outer view go to the content view first and then
 * to the subclass hooks.
 */
#include "widgets/core/styled_widget.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/view.h"

namespace foyer {

CStyledWidget::CStyledWidget(CView* parent) {
  auto* view = new CView(parent);
  view->SetOwner(this);
  // The view now holds one of the two references; the creator drops the other once it is done wiring.
  mover.view = view;
  resizer.view = view;
  scroller.SetView(view);
  // The parent's child list holds the reference to the content view, so this member is a plain
  // pointer.
  contentView = new CView(view);
  contentView->SetClipChildren(true);
  contentView->SetX(contentPaddingX);
  contentView->SetY(contentPaddingY);
  view->SetHasContent(true);
  // The layout of the parent hears of the child once its widget exists; it may already set fields of ours.
  if (parent != nullptr) parent->OnChildAdded(view);
}

CStyledWidget::~CStyledWidget() {
  // A widget that dies during a drag takes its captures out of the pointer listeners.
  mover.ReleaseCapture();
  resizer.ReleaseCapture();
  scroller.mover.ReleaseCapture();
}

void CStyledWidget::Draw(gfx::Canvas& canvas) {
  const auto width = static_cast<float>(view_->GetWidth());
  const auto height = static_cast<float>(view_->GetHeight());
  const auto inset = static_cast<float>(boxInset);
  const gfx::Rect box{inset, inset, width - inset, height - inset};
  gfx::Paint paint;
  const auto drawBox = [&] {
    if (cornerRadius <= 0) {
      canvas.DrawRect(box, paint);
    } else {
      canvas.DrawRoundRect(box, static_cast<float>(cornerRadius), static_cast<float>(cornerRadius), paint);
    }
  };
  if (view_->GetShadow()) {
    paint.color = shadowColor;
    paint.blur = gfx::BlurStyle::Outer;
    // The inset leaves room for the shadow: with a boxInset of 10 the blur radius is 8, which
    // stays inside the view.
    paint.blurRadius = static_cast<float>(boxInset - 2);
    drawBox();
    // One paint serves all three passes, so a blur left on would also soften the border and the
    // fill.
    paint.blur = gfx::BlurStyle::None;
  }
  if (view_->GetBorder()) {
    paint.color = borderColor;
    paint.style = gfx::PaintStyle::Stroke;
    paint.strokeWidth = 1.0f;
    drawBox();
  }
  if (view_->GetFill()) {
    paint.color = fillColor;
    paint.style = gfx::PaintStyle::Fill;
    drawBox();
  }
}

bool CStyledWidget::DrawsNothing() const { return !view_->GetShadow() && !view_->GetBorder() && !view_->GetFill(); }

void CStyledWidget::OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (dragMove) {
    view_->BringToFront();
    mover.Begin();
  } else if (dragResize) {
    resizer.Begin();
  } else if (kineticScroll) {
    scroller.Begin();
  } else {
    CWidget::OnPointerDown(x, y, buttons, hit);
  }
}

void CStyledWidget::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (dragMove) {
    mover.End();
    // A move also runs the base class's release handling; a resize or a scroll ends in its own
    // branch.
    CWidget::OnPointerUp(x, y, buttons, hit);
  } else if (dragResize) {
    resizer.End();
  } else if (kineticScroll) {
    scroller.Fling();
  } else {
    CWidget::OnPointerUp(x, y, buttons, hit);
  }
}

void CStyledWidget::OnWidthChanged() {
  // The owner is set before the content view exists, hence the null test. A width of 200 with a
  // padding of 30 leaves 140.
  if (contentView != nullptr) contentView->SetWidth(view_->GetWidth() - 2 * contentPaddingX);
  OnContentWidthChanged();
}

void CStyledWidget::OnHeightChanged() {
  if (contentView != nullptr) contentView->SetHeight(view_->GetHeight() - 2 * contentPaddingY);
  OnContentHeightChanged();
}

void CStyledWidget::FitWidthToLabel(const CView* labelView, bool empty) {
  // A label 80 wide with a padding of 30 makes the view 140 wide, and OnWidthChanged then gives
  // the content view the label's 80 again. A label of fixed width leaves the view as it is.
  if (labelView->GetAutoWidth()) view_->SetWidth(empty ? 0 : labelView->GetWidth() + 2 * contentPaddingX);
}

}  // namespace foyer
