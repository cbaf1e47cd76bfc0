#include "widgets/controls/numeric_bar.h"

#include <cstring>

#include "platform/graphics/theme.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr int32_t kBarInset = 1;
constexpr int32_t kFirstBarWidth = 2;
constexpr uint64_t kPercent = 100;

template <typename Signed, typename Unsigned>
void LoadLimits(const EditorRecord* record, bool asUnsigned, int64_t& minimum, int64_t& maximum) {
  const auto* numeric = static_cast<const NumericEditor<Signed>*>(record);
  if (asUnsigned) {
    minimum = static_cast<Unsigned>(numeric->minimum);
    maximum = static_cast<Unsigned>(numeric->maximum);
  } else {
    minimum = numeric->minimum;
    maximum = numeric->maximum;
  }
}

}  // namespace

CNumericBar::CNumericBar(CView* parent) : CControl(parent) {
  bar_ = new CView(contentView);
  bar_->SetX(kBarInset);
  bar_->SetY(kBarInset);
  bar_->SetWidth(kFirstBarWidth);
  bar_->SetVisible(true);
  view_->SetBackgroundColor(theme::kControlLight);
}

void CNumericBar::OnContentWidthChanged() { bar_->SetWidth(contentView->GetWidth() - kBarInset); }

void CNumericBar::OnContentHeightChanged() { bar_->SetHeight(contentView->GetHeight() - 2 * kBarInset); }

void CNumericBar::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  if (colors.back.normal != 0) bar_->SetBackgroundColor(colors.back.normal);
}

void CNumericBar::SetValueType(int32_t type) {
  CControl::SetValueType(type);
  if (options == nullptr) return;
  const auto* numeric8 = static_cast<const NumericEditor<int8_t>*>(options);
  switch (options->type) {
    case kEditorSigned8:
    case kEditorUnsigned8:
      minimum = numeric8->minimum;
      maximum = numeric8->maximum;
      break;
    case kEditorSigned16:
    case kEditorUnsigned16: {
      const bool asUnsigned = static_cast<const NumericEditor<int16_t>*>(options)->displayFlags != 0;
      LoadLimits<int16_t, uint16_t>(options, asUnsigned, minimum, maximum);
      break;
    }
    case kEditorSigned32:
    case kEditorUnsigned32: {
      const bool asUnsigned = static_cast<const NumericEditor<int32_t>*>(options)->displayFlags != 0;
      LoadLimits<int32_t, uint32_t>(options, asUnsigned, minimum, maximum);
      break;
    }
    case kEditorSigned64:
    case kEditorUnsigned64: LoadLimits<int64_t, uint64_t>(options, false, minimum, maximum); break;
    default: break;
  }
}

void CNumericBar::SetValue(std::optional<BoundValue> newValue, uint32_t scale) {
  CControl::SetValue(std::move(newValue));
  if (!value) return;
  bar_->SetVisible(true);
  uint32_t shown = 0;
  std::memcpy(&shown, value->data(), std::min(value->size(), sizeof(shown)));
  const uint64_t of = scale != 0 ? scale : kDefaultScale;
  // In 64 bits, so that raw counts of a flash driver do not wrap.
  const uint64_t percent = shown * kPercent / of;
  const uint64_t width = static_cast<uint64_t>(std::max(view_->GetWidth() - 2, 0)) * percent / kPercent;
  bar_->SetWidth(static_cast<int32_t>(std::min<uint64_t>(width, INT32_MAX)));
  bar_->SetBackgroundColor(theme::kMeter);
}

void CNumericBar::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState == kStateDisabled && colors.back.disabled != 0) bar_->SetBackgroundColor(colors.back.disabled);
}

}  // namespace foyer
