/*
 * Builds a hidden box around one label and keeps the two sizes tied together. SetText lets the
 * label take its text and then sizes the box from the label; the change handlers go the other way
 * and put the label back inside the box's inset.
 */
#include "widgets/controls/tooltip.h"

#include "platform/graphics/theme.h"
#include "widgets/core/compositor.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer {

CToolTip::CToolTip(CView* parent) {
  auto* view = new CView(parent);
  view->SetOwner(this);
  view->SetAutoHeight(true);
  if (parent != nullptr) parent->OnChildAdded(view);
  label_ = Adopt(new CLabel(view));
  label_->textSize = static_cast<int32_t>(UiScaleY * theme::kSmall);
  label_->verticalAlign = kLabelCenter;
  label_->marginX = kTextMargin;
  label_->marginY = kTextMargin;
  CView* labelView = label_->GetView();
  labelView->SetColor(theme::kControlDark);
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kLabelWidth);
  labelView->SetX(kInset);
  labelView->SetY(kInset);
  view->SetWidth(kInitialSide);
  view->SetHeight(kInitialSide);
  view->SetBackgroundColor(theme::kControlLight);
  view->SetVisible(false);
}

void CToolTip::SetText(StringView text) {
  label_->SetText(text);
  CView* labelView = label_->GetView();
  view_->SetWidth(labelView->GetWidth() + 2 * kInset);
  view_->SetHeight(labelView->GetHeight() + 2 * kInset);
  CCompositor::Instance().RequestRender(labelView);
}

void CToolTip::OnXChanged() {
  if (label_ != nullptr) label_->GetView()->SetX(kInset);
}

void CToolTip::OnYChanged() {
  if (label_ != nullptr) label_->GetView()->SetY(kInset);
}

// Takes off exactly what SetText adds, so the two settle: a 120-wide label makes the box 126,
// which gives the label 120 again. label_ is null until the constructor has built the label.
void CToolTip::OnWidthChanged() {
  if (label_ != nullptr) label_->GetView()->SetWidth(view_->GetWidth() - 2 * kInset);
}

}  // namespace foyer
