/*
 * Shows the value as a button with an optional icon and reports focus, pointer and activation to
 * the owner. Clicks, Enter and, if so set, gaining the focus all go through OnActivate and the
 * delegate to ReportActivation. SetProperties stores the sizes and modes that LayOut reads when
 * SetValue or SetText brings a text, so the properties have to come first. ShowLook paints each
 * look from files, state images or colours, using the normal backgrounds that SetProperties
 * captured from the views.
 */
#include "widgets/controls/value_button.h"

#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"

namespace foyer {
namespace {

constexpr int32_t kIconGap = 5;     // between the icon and the text
constexpr int32_t kIconMargin = 2;  // before the first of the two
constexpr int32_t kSizedExtra = 9;  // what an auto-sized button adds to its label and icon
constexpr int32_t kTallerBy = 4;    // what a button that grows with its label adds
constexpr uint32_t kMarkedAlpha = 0x14000000;

// Indexes of the control's image files and state images by state.
enum : size_t { kFileNormal = 0, kFileFocused = 1, kFileHovered = 2, kFileHoveredFocused = 3 };
// The icons must stay together, with kIconDisabled last among them, as IconConfigured walks from
// the first to the last.
enum : size_t {
  kImageNormal = 0,
  kImageFocused = 1,
  kImageDisabled = 2,
  kImageHovered = 3,
  kImageHoveredFocused = 4,
  kIconNormal = 5,
  kIconFocused = 6,
  kIconHovered = 7,
  kIconHoveredFocused = 8,
  kIconDisabled = 9,
};

}  // namespace

CValueButton::CValueButton(CView* parent) : CControl(parent) {
  icon_ = new CView(contentView);
  textArea_ = new CView(contentView);
  label_ = Adopt(new CLabel(textArea_));
  label_->textSize = ScaledY(theme::kControlValue);
  label_->verticalAlign = kLabelCenter;
  label_->GetView()->SetColor(theme::kControlText);
  label_->GetView()->SetAutoSize(true);
  label_->GetView()->SetAutoHeight(true);
  label_->GetView()->SetVAlign(kAlignCenter);  // a label as high as its text stands in the middle of the button
  view_->SetFocusable(true);
  delegate_ =
      new CDelegate(this, [](void* button, int32_t) { static_cast<CValueButton*>(button)->ReportActivation(); });
  // ShowLook puts this alpha back whenever the text area's has changed.
  textAreaAlpha_ = textArea_->GetAlpha();
}

CValueButton::~CValueButton() { delegate_->Release(); }

void CValueButton::OnClick(int32_t, int32_t, uint32_t, CView*) {
  // A button that activates on focus acts in SetFocus, so its click is not a second activation.
  if (state != kStateNormal || activateOnFocus) return;
  OnActivate();
}

void CValueButton::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
  CWidget::OnPointerEnter(x, y, buttons, hit);  // the row around the button hears of it too
  if (reportPointer && Reportable()) Report(kEventPointerEntered, &kValueZero);
}

void CValueButton::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
  CWidget::OnPointerLeave(x, y, buttons, hit);
  if (reportPointer && Reportable()) Report(kEventPointerLeft, &kValueOne);
}

bool CValueButton::HandleKey(ActionCode action) {
  if (action != ActionCode::kEnter) return CControl::HandleKey(action);
  if (state == kStateNormal) OnActivate();  // a greyed control keeps the focus but does nothing
  return true;
}

void CValueButton::SetFocus() {
  CControl::SetFocus();
  // An ordinary button reports the focus; one that activates on focus goes to OnActivate instead,
  // and only in the normal state.
  if (!activateOnFocus) {
    if (Reportable()) Report(kEventFocusGained, &kValueOne);
  } else if (state == kStateNormal) {
    OnActivate();
  }
  UpdateStateColors();
}

void CValueButton::KillFocus() {
  CControl::KillFocus();
  // Losing the focus also ends the hover. With reportPointer set, the owner hears of the pointer
  // leaving before the focus loss, whether or not the pointer was over the button.
  hovered = 0;
  if (Reportable()) {
    if (reportPointer) Report(kEventPointerLeft, &kValueOne);
    Report(kEventFocusLost, &kValueZero);
  }
  UpdateStateColors();
}

void CValueButton::OnContentWidthChanged() { textArea_->SetWidth(contentView->GetWidth()); }

void CValueButton::OnContentHeightChanged() { textArea_->SetHeight(contentView->GetHeight()); }

void CValueButton::SyncFocusedFlag() {
  CControl::SyncFocusedFlag();
  UpdateStateColors();
}

void CValueButton::OnActivate() {
  delegate_->Invoke(0);
  UpdateStateColors();
}

void CValueButton::ReportActivation() {
  // The leave goes out ahead of the activation. A button that is not Reportable still sends the
  // activation if reportWhenNotFocusable is set, but no leave.
  if (reportPointer && Reportable()) Report(kEventPointerLeft, &kValueOne);
  if (Reportable() || reportWhenNotFocusable) Report(kEventActivated);
}

void CValueButton::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  CView* labelView = label_->GetView();
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    const auto number = static_cast<int32_t>(entry.Number());
    switch (entry.id) {
      case kPropTextAlign: labelView->SetHAlign(entry.value[0]); break;
      case kPropVerticalAlign: labelView->SetVAlign(entry.value[0]); break;
      // The entry's presence is enough here and at kPropLabelGrowsDown; its value is not read.
      case kPropAutoHeight:
        labelView->SetAutoSize(false);
        textArea_->SetAutoHeight(true);
        break;
      case kPropAutoSize: labelView->SetAutoSize(entry.Flag()); break;
      case kPropTextX: labelView->SetX(number); break;
      case kPropTextAreaAutoSize: textArea_->SetAutoSize(entry.Flag()); break;
      case kPropIconSize:
        icon_->SetWidth(number);
        icon_->SetHeight(number);
        break;
      // LayOut also gives this width to the label before it takes an automatic size from the text.
      case kPropTextAreaWidth:
        view_->SetWidth(number);
        textAreaWidth = number;
        break;
      case kPropIconPlacement: iconPlacement = entry.value[0]; break;
      case kPropActivateOnFocus: activateOnFocus = entry.Flag(); break;
      case kPropLabelBackground: labelBackground = entry.Number(); break;
      case kPropFocusedLabelBackground: focusedLabelBackground = entry.Number(); break;
      case kPropReportWhenNotFocusable: reportWhenNotFocusable = entry.Flag(); break;
      case kPropReportPointer: reportPointer = entry.Flag(); break;
      case kPropLabelGrowsDown:
        labelView->SetAutoSize(false);
        labelView->SetAutoHeight(true);
        break;
      default: break;
    }
  });
  if (const auto font = FontOf(*this)) label_->SetFont(&*font);
  if (textSize != 0) label_->textSize = static_cast<int32_t>(textSize);
  // Zero means not given. The colours the views have now are kept, because ShowLook repaints the
  // same views and could not recover the normal colours from them later.
  if (colors.back.normal == 0) colors.back.normal = view_->GetBackgroundColor();
  if (labelBackground == 0) labelBackground = labelView->GetBackgroundColor();
  textAreaAlpha_ = textArea_->GetAlpha();
  labelView->SetHeight(view_->GetHeight());
  labelView->SetWidth(view_->GetWidth() - labelView->GetX());
}

void CValueButton::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (!value) return;
  const std::optional<String> formatted = FormatBoundValue(*value, valueType, kDisplaySigned);
  if (!formatted || formatted->empty()) return;
  valueText_ = *formatted;
  LayOut(valueText_, false);
}

// The owner's text leaves valueText_ alone, and the true flag makes LayOut skip the icon-above
// placement and the growth in height.
void CValueButton::SetText(StringView shown) { LayOut(shown, true); }

bool CValueButton::IconConfigured() const {
  for (size_t i = kIconNormal; i <= kIconDisabled; ++i) {
    if (stateImages[i].id != 0) return true;
  }
  return false;
}

// Lays out by icon placement: beside the text, above it, or neither. Where a branch sets the
// label's width it does so before the text, and the outer views are sized from the label only
// afterwards, because an automatic size follows from both.
void CValueButton::LayOut(StringView shown, bool ownerText) {
  CView* labelView = label_->GetView();
  const bool besides = iconPlacement == kIconLeft || iconPlacement == kIconRight;
  const bool above = iconPlacement == kIconAbove && !ownerText;
  if (besides) {
    if (!textArea_->GetAutoSize()) {
      // SetText has no effect on a button with a fixed text area and an icon beside it.
      if (ownerText) return;
      const int32_t width = view_->GetWidth() - icon_->GetWidth() - kIconGap;
      textArea_->SetWidth(width);
      labelView->SetWidth(width);
      label_->SetText(shown);
      if (!IconConfigured()) {
        view_->SetWidth(labelView->GetWidth());
        return;
      }
    } else {
      labelView->SetWidth(textAreaWidth);
      label_->SetText(shown);
      if (!IconConfigured()) {
        view_->SetWidth(labelView->GetWidth());
        return;
      }
      // A label of 90 and an icon of 24 make 90 + 9 + 24 = 123.
      view_->SetWidth(labelView->GetWidth() + kSizedExtra + icon_->GetWidth());
    }
    PlaceBeside();
    return;
  }
  if (above) {
    labelView->SetWidth(textAreaWidth);
    label_->SetText(shown);
    if (!IconConfigured()) return;
    const int32_t iconHeight = icon_->GetHeight();
    view_->SetWidth(textAreaWidth);
    view_->SetHeight(labelView->GetHeight() + iconHeight);
    // With a textAreaWidth of 120, a 32 x 32 icon and an 80 x 18 label, the view is 120 x 50, the
    // icon starts at x = 44 and the label below it at x = 20.
    icon_->SetX(textAreaWidth / 2 - icon_->GetWidth() / 2);
    icon_->SetY(0);
    textArea_->SetX(0);
    textArea_->SetY(iconHeight);
    textArea_->SetWidth(textAreaWidth);
    textArea_->SetHeight(labelView->GetHeight());
    labelView->SetX(textAreaWidth / 2 - labelView->GetWidth() / 2);
    labelView->SetY(0);
    return;
  }
  if (!textArea_->GetAutoSize()) {
    label_->SetText(shown);
    // The height only grows: a label of 40 in a view of 30 makes both the view and the text area
    // 44, and a shorter text later leaves that height.
    if (!ownerText && view_->GetAutoHeight() && labelView->GetHeight() > view_->GetHeight()) {
      textArea_->SetHeight(labelView->GetHeight() + kTallerBy);
      view_->SetHeight(labelView->GetHeight() + kTallerBy);
    }
    return;
  }
  labelView->SetWidth(textAreaWidth);
  label_->SetText(shown);
  textArea_->SetWidth(labelView->GetWidth());
  view_->SetWidth(labelView->GetWidth());
}

void CValueButton::PlaceBeside() {
  CView* labelView = label_->GetView();
  // This width is set first because an icon on the right is placed by it. With an icon of 24 and a
  // label of 90, an icon on the left spans 2 to 26 and the text starts at 29; with the icon on the
  // right, the text spans 2 to 92 and the icon starts at 95.
  textArea_->SetWidth(labelView->GetWidth());
  if (iconPlacement == kIconLeft) {
    icon_->SetX(kIconMargin);
    textArea_->SetX(icon_->GetWidth() + kIconGap);
  } else {
    textArea_->SetX(kIconMargin);
    icon_->SetX(textArea_->GetWidth() + kIconGap);
  }
  labelView->SetY(view_->GetHeight() / 2 - labelView->GetHeight() / 2);
  // An icon as tall as the button or taller keeps its y.
  if (icon_->GetHeight() < view_->GetHeight()) icon_->SetY((view_->GetHeight() - icon_->GetHeight()) / 2);
}

void CValueButton::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState != kStateHidden) UpdateStateColors();
}

void CValueButton::ShowLook(ControlLook look) {
  CView* labelView = label_->GetView();
  // Marked as the container's focused child while the focus is elsewhere: a faint version of the focus.
  const bool marked = look == ControlLook::kNormal && focusedMark;
  const ControlLook shown = marked ? ControlLook::kFocused : look;

  // The text area's picture for the look (a file, else a state image), else the button's background.
  struct Parts {
    std::optional<Guid> file;
    size_t image;
    std::optional<uint32_t> labelBackground;  // none: unchanged
    size_t icon;
  };
  Parts parts{};
  switch (shown) {
    case ControlLook::kDisabled: parts = {{}, kImageDisabled, {}, kIconDisabled}; break;
    case ControlLook::kHoveredFocused:
      parts = {imageFiles[kFileHoveredFocused], kImageHoveredFocused, focusedLabelBackground, kIconHoveredFocused};
      break;
    case ControlLook::kHovered: parts = {imageFiles[kFileHovered], kImageHovered, labelBackground, kIconHovered}; break;
    case ControlLook::kFocused:
      parts = {imageFiles[kFileFocused], kImageFocused, focusedLabelBackground, kIconFocused};
      break;
    case ControlLook::kNormal: parts = {imageFiles[kFileNormal], kImageNormal, labelBackground, kIconNormal}; break;
  }
  const bool normal = shown == ControlLook::kNormal;
  uint32_t background = colors.back.For(shown), labelColor = colors.text.For(shown);
  if (marked) {
    // The focused colour keeps its lower three bytes and gets a new top byte: 0xFF3366CC becomes
    // 0x143366CC.
    background = (colors.back.focused & 0x00FFFFFF) | kMarkedAlpha;
    if (extraColor != 0) labelColor = extraColor;
  }
  const StateImage* image = stateImages[parts.image].id != 0 ? &stateImages[parts.image] : nullptr;
  if (parts.file) {
    textArea_->SetShowImage(true);
    textArea_->SetImage(*parts.file, 0);
  } else if (image != nullptr) {
    textArea_->SetShowImage(true);
    textArea_->SetImage(image->package, image->id);
  } else {
    // Only the normal look removes the picture; any other look without one of its own leaves the
    // last picture on.
    if (normal) textArea_->SetShowImage(false);
    ApplyBackground(view_, background, true);
  }
  if (textArea_->GetAlpha() != textAreaAlpha_) textArea_->SetAlpha(textAreaAlpha_);
  ApplyColor(labelView, labelColor);
  // The disabled look carries no label background, so the present one stays.
  if (parts.labelBackground)
    ApplyBackground(labelView, *parts.labelBackground, normal || shown == ControlLook::kHovered);
  const StateImage& icon = stateImages[parts.icon];
  // A look without an icon of its own keeps the icon shown before.
  if (iconPlacement != kIconNone && icon.id != 0) {
    icon_->SetShowImage(true);
    icon_->SetImage(icon.package, icon.id);
  }
}

}  // namespace foyer
