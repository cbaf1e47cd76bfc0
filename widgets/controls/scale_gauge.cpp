#include "widgets/controls/scale_gauge.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/canvas.h"
#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/label.h"

namespace foyer {
namespace {

constexpr float kMajorInterval = 30, kStep = 6, kInnerFactor = 0.8f;
constexpr float kMajorWidth = 3, kMajorLength = 8, kMinorWidth = 2, kMinorLength = 5;
constexpr float kNumberGap = 20;
constexpr float kLabelPlace = 0.57f;
constexpr float kQuarterTurn = 90;
constexpr float kFullTurn = 360;

bool IsMajor(float a, float start) {
  const float turns = (a - start) / kMajorInterval;
  return std::fabs(turns - std::round(turns)) < 1e-3f;
}

// Walks the ticks from the start to the end angle; calls tick(angle, major, number) with a number for the major
// ticks that show one (0 for none).
template <typename Tick>
void WalkTicks(float start, float end, Tick tick) {
  const bool fullCircle = std::fabs(end - start - kFullTurn) < 1e-3f;
  const float span = end - start;
  float total = 0;
  for (float a = start; a <= end + 1e-3f; a += kStep) {
    const bool major = IsMajor(a, start);
    int32_t number = 0;
    if (major && !(fullCircle && std::fabs(a - end) < 1e-3f) && span != 0) {
      number = static_cast<int32_t>(total);
      total += kMajorInterval * CScaleGauge::kFullScale / span;
    }
    tick(a, major, number);
    if (span == 0) break;  // equal angles: one tick
  }
}

}  // namespace

CScaleGauge::CScaleGauge(CView* parent) : CControl(parent) {
  needle_ = new CView(contentView);
  secondNeedle_ = new CView(contentView);
  label_ = Adopt(new CLabel(contentView));
  label_->textSize = static_cast<int32_t>(theme::kHeading);
  label_->horizontalAlign = kLabelCenter;
  label_->GetView()->SetColor(theme::kControlText);
  label_->GetView()->SetAutoSize(true);
  label_->SetText(u"0");
}

void CScaleGauge::OnContentWidthChanged() {
  for (CView* needle : {needle_, secondNeedle_}) {
    needle->SetWidth(contentView->GetWidth());
    needle->SetPivotX(kPivot);
  }
  label_->GetView()->SetX(static_cast<int32_t>(static_cast<float>(contentView->GetWidth()) * kLabelPlace));
}

void CScaleGauge::OnContentHeightChanged() {
  for (CView* needle : {needle_, secondNeedle_}) {
    needle->SetHeight(contentView->GetHeight());
    needle->SetPivotY(kPivot);
  }
  label_->GetView()->SetY(static_cast<int32_t>(static_cast<float>(contentView->GetHeight()) * kLabelPlace));
}

void CScaleGauge::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropDial:
        view_->SetImage(GuidOf(entry), 0);
        view_->SetShowImage(true);
        break;
      case kPropNeedle:
        needle_->SetImage(GuidOf(entry), 0);
        needle_->SetShowImage(true);
        break;
      case kPropSecondNeedle:
        secondNeedle_->SetImage(GuidOf(entry), 0);
        secondNeedle_->SetShowImage(true);
        break;
      // Whole degrees, signed.
      case kPropStartAngle: startAngle = static_cast<float>(static_cast<int32_t>(entry.Number())); break;
      case kPropEndAngle: endAngle = static_cast<float>(static_cast<int32_t>(entry.Number())); break;
      default: break;
    }
  });
}

void CScaleGauge::SetOptions(EditorRecord* record) {
  CControl::SetOptions(record);
  if (options == nullptr) return;
  if (valueType < kValueI8 || valueType > kValueI64) return;
  // The flags lie after the three limits, as wide as the value.
  switch (options->type) {
    case kEditorSigned8:
    case kEditorUnsigned8: displayFormat_ = static_cast<const NumericEditor<int8_t>*>(options)->displayFlags; break;
    case kEditorSigned16:
    case kEditorUnsigned16: displayFormat_ = static_cast<const NumericEditor<int16_t>*>(options)->displayFlags; break;
    case kEditorSigned32:
    case kEditorUnsigned32: displayFormat_ = static_cast<const NumericEditor<int32_t>*>(options)->displayFlags; break;
    case kEditorSigned64:
    case kEditorUnsigned64: displayFormat_ = static_cast<const NumericEditor<int64_t>*>(options)->displayFlags; break;
    default: break;
  }
}

void CScaleGauge::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  uint16_t v = 0;
  if (value) std::memcpy(&v, value->data(), std::min<size_t>(value->size(), sizeof(v)));
  // Nothing clamps a value past the end of the scale.
  const auto angle = static_cast<int32_t>((endAngle - startAngle) * v / kFullScale + startAngle + kQuarterTurn);
  needle_->SetRotation(angle);
  secondNeedle_->SetRotation(angle);
  const BoundValue shown = BoundInteger(v, sizeof(v));
  if (auto text = FormatBoundValue(shown, kValueU16, displayFormat_)) label_->SetText(*text);
}

void CScaleGauge::Draw(gfx::Canvas& canvas) {
  CControl::Draw(canvas);
  const int32_t w = view_->GetWidth(), h = view_->GetHeight();
  const int32_t halfW = w / 2, halfH = h / 2;  // whole pixels
  const auto cx = static_cast<float>(halfW), cy = static_cast<float>(halfH);
  const float r = (1 - kInnerFactor) * static_cast<float>(h) * 0.5f;
  gfx::Paint paint;
  paint.style = gfx::PaintStyle::Stroke;
  canvas.Save();
  canvas.RotateAbout(kQuarterTurn + startAngle, cx, cy);
  WalkTicks(startAngle, endAngle, [&](float, bool major, int32_t number) {
    const float length = major ? kMajorLength : kMinorLength;
    paint.strokeWidth = major ? kMajorWidth : kMinorWidth;
    paint.color = major ? theme::kDialMajor : theme::kControlText;
    canvas.DrawLine(cx, r, cx, r + length, paint);
    if (number != 0) {
      const String digits = FormatDecimal(number);
      gfx::Paint text;
      text.color = theme::kControlText;
      text.textSize = theme::kDialNumber;
      const float x = (static_cast<float>(w) - static_cast<float>(digits.size()) * theme::kDialNumber / 2) / 2;
      canvas.DrawText(digits, x, r + length + kNumberGap, text);
    }
    canvas.RotateAbout(kStep, cx, cy);
  });
  canvas.Restore();
}

}  // namespace foyer
