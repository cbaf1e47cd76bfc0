#pragma once

// Control type 1009: a dial with a scale of major and minor ticks and their numbers around an arc, two needle
// pictures turned to the bound value, and the value as text. The dial runs from 0 to 900.

#include <cstdint>

#include "widgets/core/control.h"
#include "widgets/core/view.h"

namespace foyer {

class CLabel;

class CScaleGauge : public CControl {
 public:
  static constexpr int32_t kFullScale = 900;
  static constexpr int32_t kPivot = 100;

  explicit CScaleGauge(CView* parent);

  void Draw(gfx::Canvas& canvas) override;
  bool DrawsNothing() const override { return false; }
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetOptions(EditorRecord* record) override;

  int32_t NeedleAngle() const { return needle_->GetRotation(); }
  CLabel* ValueLabel() const { return label_; }
  float startAngle = 0, endAngle = 0;

 protected:
  ~CScaleGauge() override = default;

 private:
  CView* needle_ = nullptr;
  CView* secondNeedle_ = nullptr;
  CLabel* label_ = nullptr;
  uint8_t displayFormat_ = 0;
};

}  // namespace foyer
