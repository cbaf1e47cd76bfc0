#include "widgets/controls/split_button.h"

#include "widgets/controls/control_support.h"

namespace foyer {
namespace {

constexpr int32_t kArrowInset = 5;
constexpr int32_t kHotLeft = 15, kHotRight = 5, kHotAbove = 5, kHotBelow = 10;
constexpr uint16_t kScanF4 = 0x0E, kScanDelete = 0x08;
constexpr size_t kArrowImage = 8;  // the image slot whose package holds the arrows

bool Inactive(const CControl& control) { return control.state == kStateDisabled || control.state == kStateHidden; }

}  // namespace

CSplitButton::CSplitButton(CView* parent) : CValueButton(parent) {
  arrow_ = new CView(contentView);
  arrow_->SetVisible(false);
  arrow_->SetWidth(kArrowSize);
  arrow_->SetHeight(kArrowSize);
}

bool CSplitButton::InZone(int32_t x, int32_t y) const {
  const int32_t w = contentView->GetWidth(), h = contentView->GetHeight();
  return x > w - kZoneWidth && x <= w && y > 0 && y <= h;
}

void CSplitButton::Send(uint32_t action) {
  if (view_->GetFocusable()) Report(kEventActivated, &action);
}

void CSplitButton::OnClick(int32_t x, int32_t y, uint32_t, CView*) {
  if (Inactive(*this)) return;
  if (InZone(x, y)) Send(kSplitArrowAction);
}

void CSplitButton::OnThirdButton(int32_t x, int32_t y, uint32_t, CView*) {
  if (Inactive(*this)) return;
  if (!InZone(x, y)) Send(kSplitMainAction);
  UpdateStateColors();
}

void CSplitButton::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (Inactive(*this)) return;
  const int32_t w = contentView->GetWidth(), h = contentView->GetHeight();
  const bool inZone = w - kHotLeft < x && x <= w - kHotRight && h / 2 - kHotAbove < y && y <= h / 2 + kHotBelow;
  if (inZone != hot_) {
    hot_ = inZone;
  } else if (hovered != 0) {
    return;
  }
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
  CWidget::OnPointerEnter(x, y, buttons, hit);
}

void CSplitButton::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (Inactive(*this)) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  hot_ = false;
  UpdateStateColors();
  CWidget::OnPointerLeave(x, y, buttons, hit);
}

bool CSplitButton::HandleKey(ActionCode action) {
  if (action == ActionCode::kEnter) return true;
  const uint16_t scan = GetLastScanCode();
  if (scan == kScanF4) {
    Send(kSplitMainAction);
    return true;
  }
  if (scan == kScanDelete) {
    Send(kSplitArrowAction);
    return true;
  }
  return CControl::HandleKey(action);
}

void CSplitButton::KillFocus() {
  CValueButton::KillFocus();
  hot_ = false;
  UpdateStateColors();
}

void CSplitButton::OnActivate() {
  Send(kSplitMainAction);
  UpdateStateColors();
}

void CSplitButton::SetProperties(const GuiPropertyList* list) {
  CValueButton::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropArrowIcon) arrowIcon_ = entry.ImageId();
    if (entry.id == kPropHotArrowIcon) {
      hotArrowIcon_ = entry.ImageId();
      arrow_->SetWidth(kArrowSize);
      arrow_->SetHeight(kArrowSize);
    }
  });
  PlaceArrow();
  UpdateStateColors();
}

void CSplitButton::SetValue(std::optional<BoundValue> newValue) {
  CValueButton::SetValue(std::move(newValue));
  PlaceArrow();
}

void CSplitButton::PlaceArrow() {
  arrow_->SetX(contentView->GetWidth() - arrow_->GetWidth() - kArrowInset);
  arrow_->SetY((contentView->GetHeight() - arrow_->GetHeight()) / 2);
  // The arrow stays above the text area.
  contentView->BringChildToFront(arrow_);
}

void CSplitButton::ShowLook(ControlLook look) {
  CValueButton::ShowLook(look);
  if (arrow_ == nullptr || Inactive(*this)) return;
  if (arrowIcon_ == 0 || hotArrowIcon_ == 0 || hovered == 0) {
    arrow_->SetVisible(false);
    return;
  }
  arrow_->SetImage(stateImages[kArrowImage].package, hot_ ? hotArrowIcon_ : arrowIcon_);
  arrow_->SetShowImage(true);
  arrow_->SetVisible(true);
}

}  // namespace foyer
