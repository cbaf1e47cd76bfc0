#include "widgets/core/widget.h"

#include "widgets/core/view.h"

namespace foyer {

void CWidget::Release() {
  if (--referenceCount_ == 0) DeleteGuiObject(this);
}

void CWidget::SetViewOrRelease(CView* view) {
  if (view != nullptr || view_ == nullptr) {
    view_ = view;
    return;
  }
  view_ = nullptr;
  Release();
}

void CWidget::Draw(gfx::Canvas&) {}
void CWidget::OnNotify(int64_t, int64_t, int64_t, int64_t) {}

void CWidget::OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->PointerDown(x, y, buttons, hit);
}

void CWidget::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->PointerUp(x, y, buttons, hit);
}

void CWidget::OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->ClickOutside(x, y, buttons, hit);
}

void CWidget::OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->Click(x, y, buttons, hit);
}

void CWidget::OnThirdButton(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->ThirdButton(x, y, buttons, hit);
}

void CWidget::OnPointerDrag(int32_t, int32_t, uint32_t, CView*) {}

void CWidget::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->PointerEnter(x, y, buttons, hit);
}

void CWidget::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (view_ != nullptr && view_->GetParent() != nullptr) view_->GetParent()->PointerLeave(x, y, buttons, hit);
}

bool CWidget::HandleKey(ActionCode) { return false; }
void CWidget::SetFocus() {}
void CWidget::KillFocus() {}
void CWidget::OnXChanged() {}
void CWidget::OnYChanged() {}
void CWidget::OnWidthChanged() {}
void CWidget::OnHeightChanged() {}
void CWidget::OnTimer(uint32_t) {}
int64_t CWidget::OwnerQuery1(int64_t) { return 0; }
void CWidget::OwnerQuery2(int64_t) {}
int64_t CWidget::OwnerQuery3(int64_t) { return 0; }
void CWidget::OwnerQuery4(int64_t) {}
void CWidget::HandleEvent(uint32_t) {}
void CWidget::SyncFocusedFlag() {}

}  // namespace foyer
