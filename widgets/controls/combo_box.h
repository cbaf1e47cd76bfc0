#pragma once

// Control type 1008, the control of one-of questions: a box that shows the chosen option, a drop button at its
// right edge, and a drop-down option list that opens below the box, or above it where it does not fit. A special
// third option turns the box into a coloured read-only display.

#include <array>

#include "widgets/controls/label.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/value_button.h"

namespace foyer {

inline constexpr int32_t kComboBoxType = 1008;

class CComboBox : public CControl {
 public:
  static constexpr int16_t kMaximumShownRows = 10;

  explicit CComboBox(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValueType(int32_t type) override;
  void SetEditorType(int32_t type) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  // The drop-down frees the record; the box only looks at it.
  void SetOptions(EditorRecord* record) override;
  CView* GetContainerView() override { return valueLabel_->GetView(); }

  void OpenList();
  void CloseList();

  bool IsOpen() const { return open_; }
  bool IsDisplayOnly() const { return displayOnly_; }
  CLabel* ValueLabel() const { return valueLabel_; }
  CValueButton* DropButton() const { return dropButton_; }
  COptionList* List() const { return list_; }

  bool openUpwards = true;

 protected:
  // The value is a label of its own, so its colour follows the look here.
  void ShowLook(ControlLook look) override;
  ~CComboBox() override;

 private:
  static int64_t OnButtonEvent(void* item, const ControlEvent& event, const void* value);
  static int64_t OnListEvent(void* item, const ControlEvent& event, const void* value);
  void SaveColours();
  // The chosen option in the value label, cut short where it is wider than the label.
  void ShowValueText();
  void RestoreColours();
  const ChoicesEditor* Choices() const;

  CLabel* valueLabel_ = nullptr;
  CValueButton* dropButton_ = nullptr;
  COptionList* list_ = nullptr;
  String valueText_;
  bool open_ = false;
  bool displayOnly_ = false;
  std::array<uint32_t, 4> savedColours_{};  // properties 305, 314, 315 and 316
};

}  // namespace foyer
