#pragma once

// Control type 1010, the date picker, and the base of the time picker: a field that shows the bound date as text and,
// on Enter, opens an editor in place: three spin columns, each with an increase button above and a decrease button
// below, and the buttons "Set" and "Cancel".

#include <array>

#include "widgets/controls/label.h"
#include "widgets/controls/picker_columns.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/control.h"

namespace foyer {

class CFlowLayout;

class CDatePicker : public CControl {
 public:
  static constexpr int32_t kSpinWidth = 80, kSpinHeight = 24;
  static constexpr int32_t kButtonWidth = 125, kButtonHeight = 32;

  explicit CDatePicker(CView* parent) : CDatePicker(parent, PickerKind::kDate) {}

  void OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnClick(int32_t, int32_t, uint32_t, CView*) override {}
  void OnPointerEnter(int32_t, int32_t, uint32_t, CView*) override {}
  void OnPointerLeave(int32_t, int32_t, uint32_t, CView*) override {}
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  void SetOptions(EditorRecord* record) override { options = record; }
  CView* GetContainerView() override { return valueLabel_->GetView(); }

  bool IsOpen() const { return open_; }
  CLabel* ValueLabel() const { return valueLabel_; }
  CView* Panel() const { return panel_; }
  CLabel* Column(size_t index) const { return columns_[index]; }
  CValueButton* Increase(size_t column) const { return spins_[column]; }
  CValueButton* Decrease(size_t column) const { return spins_[kColumns + column]; }
  CValueButton* SetButton() const { return set_; }
  CValueButton* CancelButton() const { return cancel_; }
  const PickerValues& Working() const { return working_; }

 protected:
  // The shown value and each column are labels of their own.
  void ShowLook(ControlLook look) override;
  static constexpr size_t kColumns = 3;

  CDatePicker(CView* parent, PickerKind kind);
  ~CDatePicker() override = default;

 private:
  // What each sub-button is bound to: the picker, and which button it is.
  struct Part {
    CDatePicker* picker;
    int32_t index;  // 0 to 5 the spin buttons, 6 "Set", 7 "Cancel"
  };
  static constexpr int32_t kSetIndex = 6, kCancelIndex = 7;
  static int64_t OnPartEvent(void* item, const ControlEvent& event, const void* value);

  void Open();
  void Close();
  void Commit();
  void Cancel();
  void SpinColumn(size_t column, bool up);
  void MoveColumn(size_t from, size_t to);
  void ShowColumns();
  int32_t ColumnOf(const CView* view) const;
  std::array<size_t, 3> Fields() const;

  PickerKind kind_;
  CLabel* valueLabel_ = nullptr;
  String valueText_;
  bool open_ = false;
  CView* panel_ = nullptr;
  CFlowLayout* flow_ = nullptr;
  int32_t lastPanelHeight_ = -1;
  std::array<CValueButton*, 2 * kColumns> spins_{};
  CValueButton* set_ = nullptr;
  CValueButton* cancel_ = nullptr;
  std::array<CLabel*, kColumns> columns_{};
  PickerValues working_{};
  std::array<Part, 8> parts_{};
};

}  // namespace foyer
