#include "widgets/controls/image_box.h"

#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"

namespace foyer {
namespace {

enum : size_t { kFileNormal = 0, kFileHovered = 2 };
enum : size_t { kImageNormal = 0, kImageDisabled = 2, kImageHovered = 3 };
constexpr int32_t kLabelWidth = 50;
constexpr uint32_t kInvisibleHover = 0xFFFFFFFF;
constexpr int32_t kCentreBias = 3;

}  // namespace

CImageBox::CImageBox(CView* parent) : CControl(parent) {
  image_ = new CView(contentView);
  hover_ = new CView(contentView);
}

bool CImageBox::HasHoverImage() const { return imageFiles[kFileHovered] || stateImages[kImageHovered].id != 0; }

void CImageBox::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CImageBox::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
}

void CImageBox::OnContentWidthChanged() {
  image_->SetWidth(contentView->GetWidth());
  hover_->SetWidth(contentView->GetWidth());
}

void CImageBox::OnContentHeightChanged() {
  image_->SetHeight(contentView->GetHeight());
  hover_->SetHeight(contentView->GetHeight());
}

void CImageBox::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  if (!HasHoverImage()) hover_->SetAlpha(0);
  if (colors.back.normal != 0) image_->SetBackgroundColor(colors.back.normal);
  UpdateStateColors();
}

void CImageBox::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState != kStateHidden) UpdateStateColors();
}

void CImageBox::ShowLook(ControlLook look) {
  if (look == ControlLook::kDisabled) {
    const StateImage& disabled = stateImages[kImageDisabled];
    if (disabled.id != 0) {
      image_->SetShowImage(true);
      image_->SetImage(disabled.package, disabled.id);
    }
    return;
  }
  if (look == ControlLook::kHovered || look == ControlLook::kHoveredFocused) {
    if (!HasHoverImage()) {
      hover_->SetBackgroundColor(kInvisibleHover);  // its alpha is 0: nothing shows
      return;
    }
    hover_->SetShowImage(true);
    if (imageFiles[kFileHovered]) {
      hover_->SetImage(*imageFiles[kFileHovered], 0);
    } else {
      hover_->SetImage(stateImages[kImageHovered].package, stateImages[kImageHovered].id);
    }
    hover_->SetVisible(true);
    return;
  }
  hover_->SetVisible(false);
  if (imageFiles[kFileNormal]) {
    image_->SetShowImage(true);
    image_->SetImage(*imageFiles[kFileNormal], 0);
  } else if (stateImages[kImageNormal].id != 0) {
    image_->SetShowImage(true);
    image_->SetImage(stateImages[kImageNormal].package, stateImages[kImageNormal].id);
  }
}

CImageWithText::CImageWithText(CView* parent) : CImageBox(parent) { label_ = Adopt(new CLabel(Image())); }

void CImageWithText::SetProperties(const GuiPropertyList* list) {
  CImageBox::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropImageLabelX) labelX = static_cast<int32_t>(entry.Number());
    if (entry.id == kPropImageLabelY) labelY = static_cast<int32_t>(entry.Number());
  });
  CView* labelView = label_->GetView();
  if (colors.back.normal != 0) labelView->SetBackgroundColor(colors.back.normal);
  // The page description has scaled a given size already; only the default is scaled here.
  label_->textSize = textSize != 0 ? static_cast<int32_t>(textSize) : ScaledY(theme::kImageCaption);
  label_->verticalAlign = kLabelCenter;
  labelView->SetAutoSize(true);
  labelView->SetWidth(kLabelWidth);
  labelView->SetColor(theme::kControlLight);
}

void CImageWithText::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (!value || value->empty()) return;
  label_->SetText(Ucs2FromBytes(*value));
  CView* labelView = label_->GetView();
  if (labelX == kNoPosition && labelY == kNoPosition) {
    labelView->SetX((contentView->GetWidth() - kCentreBias) / 2 - labelView->GetWidth() / 2);
    labelView->SetY(contentView->GetHeight() / 2 - labelView->GetHeight() / 2);
  } else {
    labelView->SetX(labelX);
    labelView->SetY(labelY);
  }
}

void CImageWithText::SetState(int32_t newState) {
  CImageBox::SetState(newState);
  label_->GetView()->SetVisible(newState != kStateHidden);
}

}  // namespace foyer
