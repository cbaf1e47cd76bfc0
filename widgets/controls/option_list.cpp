#include "widgets/controls/option_list.h"

#include <algorithm>

#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/listener.h"
#include "widgets/core/scroll_view.h"

namespace foyer {
namespace {

constexpr int32_t kRowIndent = 10;  // of the row's text from the list's left
constexpr int32_t kFrameExtra = 8;  // what the list adds to its rows' height
constexpr int32_t kScrollInsetX = 1;
constexpr int32_t kScrollNarrower = 4;
constexpr int32_t kEdgeStart = 1, kEdgeEnd = 2, kAxisVertical = 0;

// Which of the list's properties 1010 to 1015 set.
uint32_t* ListColour(CControl& control, uint32_t id) {
  switch (id) {
    case kPropListTextColor: return &control.colors.text.normal;
    case kPropListBackColor: return &control.colors.back.normal;
    case kPropListFocusedTextColor: return &control.colors.text.focused;
    case kPropListFocusedBackColor: return &control.colors.back.focused;
    case kPropListHoveredTextColor: return &control.colors.text.hovered;
    case kPropListHoveredBackColor: return &control.colors.back.hovered;
    default: return nullptr;
  }
}

// A row's colours in the order of the overrides 1016 to 1023: text and background, normal, focused, hovered,
// hovered and focused.
std::array<uint32_t*, 8> RowColours(CControl& row) {
  return {&row.colors.text.normal,         &row.colors.back.normal,        &row.colors.text.focused,
          &row.colors.back.focused,        &row.colors.text.hovered,       &row.colors.back.hovered,
          &row.colors.text.hoveredFocused, &row.colors.back.hoveredFocused};
}

}  // namespace

COptionList::COptionList(CView* parent) : CControl(parent) {
  scroll_ = Adopt(new CScrollView(contentView, kScrollVertical));
  listView_ = new CView(scroll_->GetView());
  scroll_->SetContent(listView_);
  auto* layout = new CLinearLayout(true);
  listView_->SetLayout(layout);
  layout->Release();
  listView_->SetAutoSize(true);
  listView_->SetAutoHeight(true);
  view_->SetShadow(true);
  view_->SetBorder(true);
  view_->SetFill(true);
  borderColor = theme::kControlLight;
  fillColor = theme::kControlDark;
}

const ChoicesEditor* COptionList::Choices() const {
  if (options == nullptr || options->type != kEditorChoices) return nullptr;
  return static_cast<const ChoicesEditor*>(options);
}

void COptionList::OnClickOutside(int32_t, int32_t, uint32_t, CView*) {
  if (cancelOnOutsideClick && view_->GetFocusable()) Report(kEventCancelled);
}

void COptionList::SetFocus() {
  CControl::SetFocus();
  if (rowCount_ > 0) Highlight(current_);
}

void COptionList::KillFocus() {
  CControl::KillFocus();
  if (rowCount_ > 0) Unhighlight(current_);
}

void COptionList::OnXChanged() {
  scroll_->GetView()->SetX(contentView->GetX() + kScrollInsetX);
  listView_->SetX(contentView->GetX() + kScrollInsetX);
}

// The scroll widget lies in the content view, which already stands at the padding, and the rows in the scroll
// widget: the padding is counted once, by the content view.
void COptionList::OnYChanged() {
  listView_->SetY(0);
  scroll_->GetView()->SetY(boxInset);
}

void COptionList::OnContentWidthChanged() {
  const int32_t width = contentView->GetWidth() - kScrollNarrower;
  if (!listView_->GetAutoWidth()) listView_->SetWidth(width);
  scroll_->GetView()->SetWidth(width);
  for (CListItem* row : rows_) FitRow(row);
}

void COptionList::FitRow(CListItem* row) const {
  const int32_t width = listView_->GetWidth();
  if (row->GetView()->GetWidth() == width) return;
  row->GetView()->SetWidth(width);
  row->Label()->GetView()->SetWidth(width - kRowIndent);
  if (row->value) row->SetValue(row->value);  // lays the text out again at the new width
}

void COptionList::OnContentHeightChanged() {
  if (!listView_->GetAutoHeight()) listView_->SetHeight(contentView->GetHeight());
  scroll_->GetView()->SetHeight(contentView->GetHeight() - 2 * boxInset);
}

void COptionList::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropListGrows) {
      listView_->SetAutoHeight(entry.Flag());
      listView_->SetAutoSize(entry.Flag());
    } else if (entry.id == kPropCancelOnOutsideClick) {
      cancelOnOutsideClick = entry.Flag();
    } else {
      SetListColour(entry.id, entry.Number());
    }
  });
}

bool COptionList::SetListColour(uint32_t id, uint32_t colour) {
  if (uint32_t* own = ListColour(*this, id)) {
    *own = colour;
  } else if (id >= kPropRowColors && id < kPropRowColors + rowOverrides_.size()) {
    rowOverrides_[id - kPropRowColors] = colour;
  } else {
    return false;
  }
  for (CListItem* row : rows_) {
    ColourRow(row);
    row->UpdateStateColors();
  }
  return true;
}

void COptionList::HighlightChosen() {
  if (rowCount_ == 0 || colors.text.focused == 0) return;
  Unhighlight(current_);
  current_ = chosen_;
  Highlight(current_);
}

void COptionList::ChooseRow(int32_t index) {
  if (index < 0 || index >= rowCount_) return;
  Unhighlight(current_);
  chosen_ = current_ = static_cast<int16_t>(index);
  Highlight(current_);
}

void COptionList::ColourRow(CListItem* row) const {
  const std::array<uint32_t, 8> own = {colors.text.normal,         colors.back.normal,        colors.text.focused,
                                       colors.back.focused,        colors.text.hovered,       colors.back.hovered,
                                       colors.text.hoveredFocused, colors.back.hoveredFocused};
  const std::array<uint32_t*, 8> colours = RowColours(*row);
  for (size_t i = 0; i < colours.size(); ++i) {
    if (rowOverrides_[i] != 0) {
      *colours[i] = rowOverrides_[i];
    } else if (own[i] != 0) {
      *colours[i] = own[i];
    }
  }
  row->colors.text.disabled = colors.text.disabled;
  if (textSize != 0) {
    row->textSize = textSize;
    row->Label()->textSize = static_cast<int32_t>(textSize);
  }
  row->fontRecord = fontRecord;
  if (const auto font = FontOf(*this)) row->Label()->SetFont(&*font);
}

CListItem* COptionList::MakeRow(int32_t index) {
  CListItem* row = Adopt(new CListItem(listView_, listView_->GetWidth()));
  row->Label()->GetView()->SetAutoHeight(true);
  row->Label()->GetView()->SetWidth(listView_->GetWidth() - kRowIndent);
  ColourRow(row);
  CDelegate* delegate = CDelegate::For<COptionList, &COptionList::OnItemSelected>(this);
  row->SetSelectCallback(delegate, index);
  delegate->Release();
  return row;
}

void COptionList::SetOptions(EditorRecord* record) {
  CControl::SetOptions(record);
  const ChoicesEditor* choices = Choices();
  if (choices == nullptr || choices->count == 0 || choices->entries == nullptr) return;
  std::vector<OptionRow> rows(choices->count);
  for (size_t j = 0; j < rows.size(); ++j) rows[j].text = String(ViewOf(choices->entries[j].text));
  SetRows(std::move(rows));
}

void COptionList::SetRows(std::vector<OptionRow> rows) {
  rowCount_ = static_cast<int32_t>(rows.size());
  visibleRows_ = static_cast<int16_t>(std::min<int32_t>(kVisibleRows, rowCount_));
  int32_t total = 0;
  for (int32_t j = 0; j < rowCount_; ++j) {
    if (static_cast<size_t>(j) == rows_.size()) rows_.push_back(MakeRow(j));
    CListItem* row = rows_[j];
    row->SetState(kStateNormal);
    row->SetValueType(kValueText);
    CView* labelView = row->Label()->GetView();
    labelView->SetAutoHeight(true);
    FitRow(row);
    const OptionRow& entry = rows[j];
    if (entry.colours) {
      row->colors.text.normal = entry.colours->textColour;
      row->colors.back.normal = entry.colours->backgroundColour;
      row->SetValue(BoundText(entry.text));
      row->UpdateStateColors();
    } else {
      row->SetValue(BoundText(entry.text));
    }
    if (j < visibleRows_) total += labelView->GetHeight();
    labelView->SetX(kRowIndent);
  }
  // Rows of an earlier, longer list stay for later use, out of sight and out of reach.
  for (size_t j = rowCount_; j < rows_.size(); ++j) rows_[j]->SetState(kStateHidden);
  chosen_ = static_cast<int16_t>(std::clamp<int32_t>(chosen_, 0, std::max(rowCount_ - 1, 0)));
  current_ = static_cast<int16_t>(std::clamp<int32_t>(current_, 0, std::max(rowCount_ - 1, 0)));

  if (listView_->GetAutoHeight() && total > 0) {
    view_->SetHeight(total + kFrameExtra);
  } else if (!listView_->GetAutoHeight()) {
    view_->SetHeight(contentView->GetHeight() + kFrameExtra);
  }
}

void COptionList::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (valueType != kValueOptionIndex || !value || value->size() < sizeof(uint16_t)) return;
  chosen_ = static_cast<int16_t>((*value)[0] | (*value)[1] << 8);
  // The chosen row becomes the current one wherever it lies, so that the keys start from it.
  if (chosen_ >= 0 && chosen_ < rowCount_) {
    if (chosen_ != current_) {
      Unhighlight(current_);
      current_ = chosen_;
      if (focused) Highlight(current_);
    }
  }
}

void COptionList::Highlight(int32_t index) {
  if (CListItem* row = Row(index)) row->SetFocus();
}

void COptionList::Unhighlight(int32_t index) {
  if (CListItem* row = Row(index)) row->KillFocus();
}

bool COptionList::RowAbove(int32_t index) const {
  const CListItem* row = Row(index);
  return row != nullptr && row->Label()->GetView()->ScreenY() < contentView->ScreenY();
}

bool COptionList::RowBelow(int32_t index) const {
  const CListItem* row = Row(index);
  if (row == nullptr) return false;
  const CView* label = row->Label()->GetView();
  return label->ScreenY() + label->GetHeight() > contentView->ScreenY() + contentView->GetHeight();
}

void COptionList::ScrollToRow(int32_t index, int32_t edge) {
  if (CListItem* row = Row(index)) {
    AnimateScrollTo(listView_, row->Label()->GetView(), contentView, ScaledY(static_cast<float>(boxInset)),
                    kAxisVertical, edge);
  }
}

void COptionList::MoveTo(int32_t index, int32_t edge) {
  Unhighlight(current_);
  current_ = static_cast<int16_t>(index);
  Highlight(current_);
  if (edge == kEdgeStart ? RowAbove(current_) : RowBelow(current_)) ScrollToRow(current_, edge);
}

void COptionList::Step(bool forward) {
  int32_t index = current_;
  if (forward) {
    index = index + 1 >= rowCount_ ? 0 : index + 1;
  } else {
    index = index <= 0 ? rowCount_ - 1 : index - 1;
  }
  chosen_ = current_ = static_cast<int16_t>(index);
  // Choosing by plus and minus reports at once, also from a list that does not take the focus itself.
  const bool wasFocusable = view_->GetFocusable();
  view_->SetFocusable(true);
  CListItem* row = Row(index);
  row->OnActivate();
  if (!wasFocusable) view_->SetFocusable(false);
}

bool COptionList::HandleKey(ActionCode action) {
  if (action == ActionCode::kTab) return CControl::HandleKey(action);
  switch (action) {
    case ActionCode::kEnter:
    case ActionCode::kUp:
    case ActionCode::kDown:
    case ActionCode::kPageUp:
    case ActionCode::kPageDown:
    case ActionCode::kPlus:
    case ActionCode::kMinus:
    case ActionCode::kEscape:
    case ActionCode::kHome:
    case ActionCode::kEnd: break;
    default: return false;
  }
  if (action == ActionCode::kEscape) {
    if (view_->GetFocusable()) Report(kEventCancelled);
    // The highlight goes back to the chosen row; a chosen index without a row leaves it where it is.
    if (Row(chosen_) != nullptr) {
      Unhighlight(current_);
      current_ = chosen_;
      Highlight(current_);
    }
    return true;
  }
  if (rowCount_ == 0) return true;
  const int32_t last = rowCount_ - 1;
  switch (action) {
    case ActionCode::kEnter:
      if (CListItem* row = Row(current_)) row->OnActivate();
      break;
    case ActionCode::kUp: MoveTo(std::max(current_ - 1, 0), kEdgeStart); break;
    case ActionCode::kDown: MoveTo(std::min<int32_t>(current_ + 1, last), kEdgeEnd); break;
    case ActionCode::kPageUp:
      for (int32_t i = current_; i >= 0; --i) {
        if (!RowAbove(i)) continue;
        MoveTo(std::max(i - visibleRows_ + 1, 0), kEdgeStart);
        ScrollToRow(current_, kEdgeStart);
        break;
      }
      break;
    case ActionCode::kPageDown:
      for (int32_t i = current_; i <= last; ++i) {
        if (!RowBelow(i)) continue;
        MoveTo(std::min(i + visibleRows_ - 1, last), kEdgeEnd);
        ScrollToRow(current_, kEdgeEnd);
        break;
      }
      break;
    case ActionCode::kPlus: Step(true); break;
    case ActionCode::kMinus: Step(false); break;
    case ActionCode::kHome: MoveTo(0, kEdgeStart); break;
    case ActionCode::kEnd: MoveTo(last, kEdgeEnd); break;
    default: break;
  }
  return true;
}

void COptionList::OnItemSelected(int32_t index) {
  if (changeCallback == nullptr || !view_->GetFocusable()) return;
  const uint16_t chosen = static_cast<uint16_t>(index);
  Report(kEventActivated, &chosen);
}

}  // namespace foyer
