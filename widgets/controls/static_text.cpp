/*
 * Shows the formatted value in one child label and sizes the view from that label. SetProperties
 * passes its settings to the label and fixes the height rule that SetValue applies later, so the
 * list has to be in place before the value it is meant to shape. The pointer, focus and state
 * handlers let the base record a change first and then refresh the colours, which ShowLook paints:
 * the text on the label, the background on the view.
 */
#include "widgets/controls/static_text.h"

#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer {

CStaticText::CStaticText(CView* parent) : CControl(parent) {
  label_ = Adopt(new CLabel(contentView));
  label_->textSize = static_cast<int32_t>(UiScaleY * theme::kControlValue);
  label_->verticalAlign = kLabelStart;
  CView* labelView = label_->GetView();
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kLabelWidth);
  labelView->SetColor(theme::kControlText);
}

void CStaticText::OnClick(int32_t, int32_t, uint32_t, CView*) {
  if (Inactive()) return;
  UpdateStateColors();
  Report(kEventNextField);
}

void CStaticText::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  // A second enter while hovered is already set changes nothing; a disabled or hidden text ignores
  // the pointer altogether.
  if (Inactive() || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CStaticText::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (Inactive()) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
}

void CStaticText::SetFocus() {
  CControl::SetFocus();
  UpdateStateColors();
}

void CStaticText::KillFocus() {
  CControl::KillFocus();
  UpdateStateColors();
}

void CStaticText::OnContentWidthChanged() {
  // label_ is still null while the constructor builds the label, so a width notice that early is
  // dropped. A label with automatic width keeps its own measure.
  if (label_ != nullptr && !label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(contentView->GetWidth());
}

void CStaticText::OnContentHeightChanged() {
  if (label_ != nullptr && !label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(contentView->GetHeight());
}

void CStaticText::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  CView* labelView = label_->GetView();
  bool realign = false;
  for (const GuiPropertyEntry* entry = list != nullptr ? list->first : nullptr; entry != nullptr; entry = entry->next) {
    if (entry->id == kPropTextAlign) {
      label_->horizontalAlign = static_cast<int32_t>(entry->Number() & 0xFF);
      realign = true;
    } else if (entry->id == kPropVerticalAlign) {
      label_->verticalAlign = static_cast<int32_t>(entry->Number() & 0xFF);
      realign = true;
    } else if (entry->id == kPropTextX) {
      // The text starts this far into the box and keeps within it.
      label_->leftIndent = static_cast<int32_t>(entry->Number());
      label_->rightInset = label_->leftIndent;
      realign = true;
    } else if (entry->id == kPropMinimumHeight) {
      minimumHeight_ = static_cast<uint16_t>(entry->Number());
    }
  }
  if (textSize != 0) label_->textSize = static_cast<int32_t>(textSize);
  if (fontRecord.size() >= sizeof(Guid)) {
    Guid font;
    std::memcpy(&font, fontRecord.data(), sizeof(font));
    label_->SetFont(&font);
  }
  if (colors.text.normal != 0) labelView->SetColor(colors.text.normal);
  // Zero stands for no colour given, so the label then takes the view's own background.
  labelView->SetBackgroundColor(colors.back.normal != 0 ? colors.back.normal : view_->GetBackgroundColor());
  labelView->SetAutoHeight(view_->GetAutoHeight());
  labelView->SetAutoWidth(view_->GetAutoWidth());
  // A fixed-height view overrides any minimum from the list: its present height becomes the one
  // SetValue applies.
  if (!labelView->GetAutoHeight()) minimumHeight_ = static_cast<uint16_t>(view_->GetHeight());
  if (realign) label_->Redraw();
}

void CStaticText::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (!value) return;
  CView* labelView = label_->GetView();
  // A value that cannot be formatted counts as empty text.
  valueText_ = FormatBoundValue(*value, valueType, kDisplaySigned).value_or(String());
  if (!valueText_.empty()) {
    if (minimumHeight_ != 0) {
      if (!labelView->GetAutoHeight()) labelView->SetHeight(minimumHeight_);
      view_->SetHeight(minimumHeight_);
    }
    label_->SetText(valueText_);
  }
  if (labelView->GetAutoHeight()) {
    const int32_t labelHeight = labelView->GetHeight();
    if (valueText_.empty()) {
      view_->SetHeight(0);
    } else {
      // A label taller than the minimum gets padding above and below; otherwise the minimum alone
      // is the height. With a minimum of 20 and a padding of 4, a 30-high label makes the view 38
      // high and an 18-high one makes it 20.
      view_->SetHeight(minimumHeight_ < labelHeight ? labelHeight + 2 * contentPaddingY : minimumHeight_);
    }
  }
  FitWidthToLabel(labelView, valueText_.empty());
}

void CStaticText::SetState(int32_t newState) {
  CControl::SetState(newState);
  // A hidden text is not recoloured; the next visible state does that.
  if (newState != kStateHidden) UpdateStateColors();
}

CView* CStaticText::GetContainerView() { return label_->GetView(); }

void CStaticText::ShowLook(ControlLook look) {
  ApplyColor(label_->GetView(), colors.text.For(look));
  ApplyBackground(view_, colors.back.For(look), true);
}

}  // namespace foyer
