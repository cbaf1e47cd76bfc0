#pragma once

// Control type 1004: a bordered, scrollable list of the options of a one-of question. The keys move a highlight
// through the rows; the chosen row's index goes to the owner. A combo box keeps one as its drop-down.

#include <array>
#include <optional>
#include <vector>

#include "widgets/controls/list_item.h"
#include "widgets/core/control.h"

namespace foyer {

class CLinearLayout;
class CScrollView;

// A row as the list shows it: its text, and its own colours where its option gives it some.
struct OptionRow {
  struct Colours {
    uint32_t textColour;
    uint32_t backgroundColour;
  };
  String text;
  std::optional<Colours> colours;
};

class COptionList : public CControl {
 public:
  static constexpr int16_t kVisibleRows = 10;

  explicit COptionList(CView* parent);

  void OnClick(int32_t, int32_t, uint32_t, CView*) override {}
  void OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  // The record's texts become the rows, as they stand.
  void SetOptions(EditorRecord* record) override;
  // Rows that the owner has made itself; without rows the list shows none.
  void SetRows(std::vector<OptionRow> rows);
  CView* GetContainerView() override { return listView_; }

  // The target of every row's delegate.
  void OnItemSelected(int32_t index);

  int16_t ChosenIndex() const { return chosen_; }
  int16_t CurrentIndex() const { return current_; }
  int16_t VisibleRows() const { return visibleRows_; }
  int32_t RowCount() const { return rowCount_; }
  CListItem* Row(int32_t index) const { return index >= 0 && index < rowCount_ ? rows_[index] : nullptr; }
  CView* ListView() const { return listView_; }
  const ChoicesEditor* Choices() const;
  // Properties 1010 to 1023, which a combo box passes on to its drop-down.
  bool SetListColour(uint32_t id, uint32_t colour);
  // Moves the highlight to the chosen row, where the list opens.
  void HighlightChosen();
  // Makes the row chosen and highlights it, as after a step, without reporting it.
  void ChooseRow(int32_t index);

  bool cancelOnOutsideClick = false;

 protected:
  ~COptionList() override = default;

 private:
  void Highlight(int32_t index);
  void Unhighlight(int32_t index);
  void MoveTo(int32_t index, int32_t edge);
  bool RowAbove(int32_t index) const;
  bool RowBelow(int32_t index) const;
  void ScrollToRow(int32_t index, int32_t edge);
  void Step(bool forward);
  CListItem* MakeRow(int32_t index);
  void FitRow(CListItem* row) const;
  void ColourRow(CListItem* row) const;

  int16_t chosen_ = 0;
  int16_t current_ = 0;
  int16_t visibleRows_ = kVisibleRows;
  int32_t rowCount_ = 0;
  CView* listView_ = nullptr;
  CScrollView* scroll_ = nullptr;
  std::vector<CListItem*> rows_;
  std::array<uint32_t, 8> rowOverrides_{};
};

}  // namespace foyer
