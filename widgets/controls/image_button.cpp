#include "widgets/controls/image_button.h"

#include "widgets/core/view.h"

namespace foyer {
namespace {

// The ids of properties 372, 373, 375 and 376, which pick the pictures of the package of property 367.
enum : size_t { kImageNormal = 0, kImageFocused = 1, kImageSelected = 3, kImageSelectedHovered = 4 };

}  // namespace

CImageButton::CImageButton(CView* parent) : CControl(parent) {
  base_ = new CView(contentView);
  overlay_ = new CView(contentView);
  overlay_->SetVisible(false);
  view_->SetFocusable(true);
  delegate_ =
      new CDelegate(this, [](void* button, int32_t) { static_cast<CImageButton*>(button)->SendActivatedEvent(); });
}

CImageButton::~CImageButton() { delegate_->Release(); }

void CImageButton::OnClick(int32_t, int32_t, uint32_t, CView*) {
  if (state == kStateNormal) OnActivate();
}

void CImageButton::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CImageButton::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
}

bool CImageButton::HandleKey(ActionCode action) {
  if (action != ActionCode::kEnter) return CControl::HandleKey(action);
  if (state == kStateNormal) OnActivate();  // a greyed control keeps the focus but does nothing
  return true;
}

void CImageButton::SetFocus() {
  CControl::SetFocus();
  UpdateStateColors();
}

void CImageButton::KillFocus() {
  CControl::KillFocus();
  UpdateStateColors();
}

void CImageButton::OnContentWidthChanged() {
  base_->SetWidth(contentView->GetWidth());
  overlay_->SetWidth(contentView->GetWidth());
}

void CImageButton::OnContentHeightChanged() {
  base_->SetHeight(contentView->GetHeight());
  overlay_->SetHeight(contentView->GetHeight());
}

void CImageButton::OnActivate() {
  delegate_->Invoke(0);
  UpdateStateColors();
}

void CImageButton::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  hasHoverImage_ = imageFiles[2].has_value() || stateImages[kImageSelected].id != 0;
  if (!hasHoverImage_) overlay_->SetAlpha(0);
  if (colors.back.normal != 0) base_->SetBackgroundColor(colors.back.normal);
}

void CImageButton::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState != kStateHidden) UpdateStateColors();
}

void CImageButton::ShowBase(uint16_t id) {
  if (id == 0) return;
  base_->SetShowImage(true);
  base_->SetImage(stateImages[kImageNormal].package, id);
}

void CImageButton::ShowLook(ControlLook look) {
  const uint16_t normal = stateImages[kImageNormal].id;
  const uint16_t lit = stateImages[kImageFocused].id;
  const uint16_t chosen = stateImages[kImageSelected].id;
  const uint16_t chosenLit = stateImages[kImageSelectedHovered].id;
  switch (look) {
    case ControlLook::kHovered:
    case ControlLook::kHoveredFocused:
      if (!hasHoverImage_) return;  // without a hover picture the button keeps its look
      ShowBase(selected ? chosenLit : lit);
      overlay_->SetVisible(false);
      return;
    case ControlLook::kFocused:
      ShowBase(selected ? chosen : lit);
      overlay_->SetVisible(selected);
      if (selected && lit != 0) {
        overlay_->SetShowImage(true);
        overlay_->SetImage(stateImages[kImageNormal].package, lit);
      }
      return;
    case ControlLook::kNormal:
    case ControlLook::kDisabled:
      ShowBase(selected ? chosen : normal);
      overlay_->SetVisible(false);
      return;
  }
}

}  // namespace foyer
