#include "widgets/controls/image_fader.h"

#include <algorithm>

#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr uint8_t kOpaque = 255;

bool Inactive(const CControl& control) { return control.state == kStateDisabled || control.state == kStateHidden; }

}  // namespace

CImageFader::CImageFader(CView* parent) : CControl(parent) {
  front_ = new CView(contentView);
  back_ = new CView(contentView);
  // The front lies above the back.
  contentView->BringChildToFront(front_);
  animation_ = new CAnimation(kDuration, EaseLinear, &listener_);
}

CImageFader::~CImageFader() { delete animation_; }

void CImageFader::OnClick(int32_t, int32_t, uint32_t, CView*) {
  if (Inactive(*this)) return;
  if (changeCallback != nullptr && boundItem != nullptr && boundItem != kNoBoundItem) Report(kEventActivated);
}

void CImageFader::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (Inactive(*this) || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CImageFader::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (Inactive(*this)) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  hovered = 0;
  UpdateStateColors();
}

void CImageFader::OnContentWidthChanged() {
  front_->SetWidth(contentView->GetWidth());
  back_->SetWidth(contentView->GetWidth());
}

void CImageFader::OnContentHeightChanged() {
  front_->SetHeight(contentView->GetHeight());
  back_->SetHeight(contentView->GetHeight());
}

void CImageFader::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  view_->SetShowImage(false);
  const StateImage& image = stateImages[0];
  front_->SetImage(image.package, image.id);
  front_->SetShowImage(true);
  back_->SetImage(image.package, image.id);
  back_->SetShowImage(false);
}

void CImageFader::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState == kStateHidden) {
    view_->SetVisible(false);
  } else {
    UpdateStateColors();
  }
}

void CImageFader::ShowLook(ControlLook look) {
  const bool still = look == ControlLook::kNormal || look == ControlLook::kFocused;
  if (!still || stateImages[0].id == 0) return;
  front_->SetImage(stateImages[0].package, stateImages[0].id);
}

void CImageFader::Start() {
  if (animating_) {
    animation_->Stop();
    Finish();
  }
  front_->SetVisible(true);
  back_->SetVisible(true);
  front_->SetShowImage(true);
  back_->SetShowImage(true);
  animating_ = true;
  if (mode == kFaderSlide) {
    homeX_ = front_->GetX();
    homeY_ = front_->GetY();
    startX_ = homeX_ + front_->GetWidth();
    startY_ = homeY_;
    endX_ = homeX_;
    endY_ = homeY_;
  } else {
    fullWidth_ = front_->GetWidth();
    fullHeight_ = front_->GetHeight();
  }
  animation_->Start();
}

void CImageFader::Step(double t) {
  const auto a = static_cast<uint8_t>(std::min(static_cast<int32_t>(kOpaque * t), int32_t{kOpaque}));
  front_->SetAlpha(kOpaque);
  if (mode == kFaderSlide) {
    back_->SetAlpha(static_cast<uint8_t>(kOpaque - a));
    front_->SetX(static_cast<int32_t>((endX_ - startX_) * t + startX_));
    front_->SetY(static_cast<int32_t>((endY_ - startY_) * t + startY_));
  } else {
    back_->SetAlpha(0);
    front_->SetWidth(static_cast<int32_t>(fullWidth_ * t));
  }
}

void CImageFader::Finish() {
  front_->SetAlpha(kOpaque);
  back_->SetAlpha(0);
  animating_ = false;
  front_->SetVisible(true);
  back_->SetShowImage(false);
  if (mode == kFaderSlide) {
    front_->SetX(homeX_);
    front_->SetY(homeY_);
  } else {
    front_->SetWidth(fullWidth_);
  }
}

}  // namespace foyer
