#pragma once

// Control type 1001: one label that shows the bound value, sized to its text and recoloured by state. Also the base
// of the option-list rows.

#include "widgets/controls/label.h"
#include "widgets/core/control.h"

namespace foyer {

class CStaticText : public CControl {
 public:
  static constexpr int32_t kLabelWidth = 300;

  explicit CStaticText(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override;

  CLabel* Label() const { return label_; }
  const String& ValueText() const { return valueText_; }
  uint16_t MinimumHeight() const { return minimumHeight_; }

 protected:
  // The text is a label of its own, and the view's background is the text's.
  void ShowLook(ControlLook look) override;
  ~CStaticText() override = default;

 private:
  bool Inactive() const { return state == kStateDisabled || state == kStateHidden; }

  String valueText_;
  CLabel* label_ = nullptr;
  uint16_t minimumHeight_ = 0;
};

}  // namespace foyer
