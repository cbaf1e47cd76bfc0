#include "widgets/controls/separator.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/path.h"
#include "platform/graphics/theme.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/codes.h"
#include "widgets/core/view.h"

namespace foyer {

CSeparatorShape::CSeparatorShape(CView* parent) {
  auto* view = new CView(parent);
  view->SetOwner(this);
  view->SetHasContent(true);
  if (parent != nullptr) parent->OnChildAdded(view);
}

void CSeparatorShape::Draw(gfx::Canvas& canvas) {
  gfx::Paint paint;
  paint.antiAlias = false;
  paint.color = view_->GetColor();
  paint.style = gfx::PaintStyle::Stroke;
  paint.strokeWidth = static_cast<float>(view_->GetHeight());
  const float middle = static_cast<float>(view_->GetHeight()) / 2;
  canvas.DrawLine(0, middle, static_cast<float>(view_->GetWidth()), middle, paint);
}

CSeparator::CSeparator(CView* parent) : CControl(parent) {
  bar_ = Adopt(new CSeparatorShape(contentView));
  bar_->GetView()->SetColor(kDefaultColor);
  bar_->GetView()->SetHeight(kBarHeight);
}

void CSeparator::OnXChanged() {
  if (bar_ != nullptr) bar_->GetView()->SetX(0);
}

void CSeparator::OnYChanged() {
  if (bar_ != nullptr) bar_->GetView()->SetY(contentView->GetHeight() / 2);
}

void CSeparator::OnContentWidthChanged() {
  if (bar_ != nullptr) bar_->GetView()->SetWidth(contentView->GetWidth());
}

void CSeparator::OnContentHeightChanged() {
  if (bar_ != nullptr) bar_->GetView()->SetHeight(kBarHeight);
}

void CSeparator::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  bar_->GetView()->SetColor(colors.text.normal != 0 ? colors.text.normal : kDefaultColor);
}

CCursorWidget* InitCursorWidget(CView* parent) {
  auto* cursor = new CCursorWidget();
  auto* view = new CView(parent);
  view->SetOwner(cursor);
  view->SetWidth(CCursorWidget::kSide);
  view->SetHeight(CCursorWidget::kSide);
  view->SetShowImage(true);
  view->SetImage(ToolkitImagePackageGuid, kCursorImageNormal);
  return cursor;
}

void CCursorWidget::Draw(gfx::Canvas& canvas) {
  if (view_->GetImage() != nullptr) return;
  // An arrow with its tip at the hot spot, the top left corner.
  static constexpr gfx::Point kArrow[] = {{1, 1}, {1, 22}, {6, 17}, {10, 26}, {14, 24}, {10, 16}, {17, 16}};
  gfx::Path path;
  path.AddPolygon(kArrow, std::size(kArrow), true);
  gfx::Paint paint;
  paint.color = theme::kText;
  canvas.DrawPath(path, paint);
  paint.color = theme::kGround;
  paint.style = gfx::PaintStyle::Stroke;
  paint.strokeWidth = 1.0f;
  canvas.DrawPath(path, paint);
}

}  // namespace foyer
