#pragma once

// Control type 1008, the control of one-of questions: a box that shows the chosen option, a drop button at its
// right edge, and a drop-down option list that opens below the box, or above it where it does not fit. The owner
// hands it a model of rows and the look it takes, a coloured read-only display among them, and an option index as
// its value; choosing a row reports event 9 with the row's index.

#include <array>
#include <optional>
#include <vector>

#include "widgets/controls/label.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/value_button.h"

namespace foyer {

// What a combo box offers, and how the box itself looks whichever row is chosen.
struct ComboModel {
  struct Display {
    String text;
    uint32_t colour;
  };
  std::vector<OptionRow> rows;
  std::optional<String> title;  // shown in place of the chosen row's text
  // The box keeps the colours of its style, not those of the chosen row.
  bool styleColours = false;
  // Set, the box is a read-only display of this text in this colour, without border, shadow or drop button.
  std::optional<Display> display;
  // The rows are an order, first to last, which the box reads out. With the list open, + moves the highlighted row
  // up and - down; Enter, or a click on a row, keeps the new order and reports event 9 with the rows' positions in
  // the model, one u16 each, in their new order; Esc and the arrows aside drop it.
  bool reorders = false;
};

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
  // The value is an option index (value type 106): the row that the box shows and its drop-down starts from.
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  // The rows and the look; the box keeps them and gives the rows to its drop-down. Without rows it opens empty.
  void SetOptions(ComboModel model);
  // The box reads no editor record: its owner decodes the options into a model. A record given here is freed.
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
  // How far the drop-down reaches past the view's sides, so that it covers texts that start there.
  int32_t listOutset = 0;
  // Told when the drop-down opens (true) and when it closes (false), also when the box goes with its list open.
  void (*onListShown)(bool shown) = nullptr;

 protected:
  // The value is a label of its own, so its colour follows the look here.
  void ShowLook(ControlLook look) override;
  ~CComboBox() override;

 private:
  static int64_t OnButtonEvent(void* item, const ControlEvent& event, const void* value);
  static int64_t OnListEvent(void* item, const ControlEvent& event, const void* value);
  // Moves the highlighted row of an open order one place up or down.
  void MoveRow(bool up);
  void ShowOrder();
  void KeepOrder();
  void SaveColours();
  // The chosen option in the value label, cut short where it is wider than the label.
  void ShowValueText();
  void RestoreColours();
  void EndDisplay();

  CLabel* valueLabel_ = nullptr;
  CValueButton* dropButton_ = nullptr;
  COptionList* list_ = nullptr;
  ComboModel model_;
  std::vector<uint16_t> order_;  // of an open order: the model's rows by their positions, as now shown
  String valueText_;
  bool open_ = false;
  bool displayOnly_ = false;
  std::array<uint32_t, 4> savedColours_{};  // properties 305, 314, 315 and 316
};

}  // namespace foyer
