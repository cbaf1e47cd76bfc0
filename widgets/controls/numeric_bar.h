#pragma once

// Control type 1012: a white box holding a bar whose length shows a number as a share of a scale.

#include "widgets/core/control.h"

namespace foyer {

class CNumericBar : public CControl {
 public:
  static constexpr uint32_t kDefaultScale = 100;

  explicit CNumericBar(CView* parent);

  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValueType(int32_t type) override;
  void SetValue(std::optional<BoundValue> newValue) override { SetValue(std::move(newValue), kDefaultScale); }
  // The share is value / scale; a scale of 0 counts as 100.
  void SetValue(std::optional<BoundValue> newValue, uint32_t scale);
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return view_; }

  CView* Bar() const { return bar_; }
  int64_t minimum = 0, maximum = 0;

 protected:
  ~CNumericBar() override = default;

 private:
  CView* bar_ = nullptr;
};

}  // namespace foyer
