#pragma once

// Control type 1022: a value button with a second action at its right end. A small arrow, shown while the pointer
// is over the row, marks a 23-pixel zone that reports value 0 to the owner; the rest of the row reports value 3.
// From the keyboard, F4 gives the main action and Delete the arrow's.

#include "widgets/controls/value_button.h"

namespace foyer {

inline constexpr uint32_t kSplitMainAction = 3, kSplitArrowAction = 0;

class CSplitButton : public CValueButton {
 public:
  static constexpr int32_t kZoneWidth = 23;
  static constexpr int32_t kArrowSize = 10;

  explicit CSplitButton(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnThirdButton(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void KillFocus() override;
  void OnActivate() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;

  CView* Arrow() const { return arrow_; }
  bool Hot() const { return hot_; }

 protected:
  // The arrow part shows under the pointer only, lit while the pointer is on it.
  void ShowLook(ControlLook look) override;
  ~CSplitButton() override = default;

 private:
  bool InZone(int32_t x, int32_t y) const;
  void Send(uint32_t action);
  void PlaceArrow();

  CView* arrow_ = nullptr;
  uint16_t arrowIcon_ = 0, hotArrowIcon_ = 0;
  bool hot_ = false;
};

}  // namespace foyer
