/*
 * A box with a value label, a drop button and an option list, which report back through
 * OnButtonEvent and OnListEvent with the box as their bound item. The owner hands over a model
 * first and a value after it, since SetValue looks the value up in the model's rows to choose text
 * and colours. OpenList sizes, places and raises the list and CloseList undoes that; open_ tells
 * the input handlers which of the two applies. For a model that reorders, order_ holds the working
 * order from OpenList until KeepOrder takes it, and model_ itself is not changed by moving rows.
 */
#include "widgets/controls/combo_box.h"

#include <algorithm>

#include "platform/graphics/theme.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/listener.h"

namespace foyer {

namespace {

constexpr int32_t kLabelWidth = 300;
constexpr float kListGap = 2;    // between the box and its drop-down, before scaling
constexpr float kButtonGap = 8;  // between the value's text and the drop button, before scaling

// Starts at the parent, so a view that has an owner does not find itself. Null in gives null out,
// which lets OpenList nest two calls.
CView* NearestOwnedAncestor(CView* view) {
  for (CView* up = view != nullptr ? view->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (up->GetOwner() != nullptr) return up;
  }
  return nullptr;
}

}  // namespace

CComboBox::CComboBox(CView* parent) : CControl(parent) {
  valueLabel_ = Adopt(new CLabel(contentView));
  valueLabel_->textSize = ScaledY(theme::kControlValue);
  valueLabel_->verticalAlign = kLabelCenter;
  valueLabel_->multiLine = false;
  valueLabel_->wordBreak = false;
  CView* labelView = valueLabel_->GetView();
  labelView->SetAutoHeight(true);
  labelView->SetVAlign(kAlignCenter);  // a label as high as its text stands in the middle of the box
  labelView->SetWidth(kLabelWidth);
  labelView->SetColor(theme::kControlText);

  dropButton_ = Adopt(new CValueButton(contentView));
  dropButton_->SetBoundItem(this);
  dropButton_->SetChangeCallback(OnButtonEvent);

  // The list is a child of view_, not of contentView, and starts in the closed state: hidden, at
  // the back, and taking neither focus nor input.
  list_ = Adopt(new COptionList(view_));
  list_->SetBoundItem(this);
  list_->SetChangeCallback(OnListEvent);
  CView* listView = list_->GetView();
  listView->SetVisible(false);
  listView->SendToBack();
  listView->SetFocusable(false);
  listView->SetInteractive(false);
  listView->SetHeight(0);

  contentView->SetClipChildren(false);
  borderColor = theme::kControlLight;
  view_->SetShadow(true);
  view_->SetFill(true);
  view_->SetBorder(true);
}

CComboBox::~CComboBox() {
  // A listener that was told of the opening is told of the end too, so its calls stay paired.
  if (open_ && onListShown != nullptr) onListShown(false);
}

void CComboBox::OnClick(int32_t, int32_t, uint32_t, CView*) {
  if (state != kStateNormal) return;
  UpdateStateColors();
  if (open_) {
    CloseList();
  } else {
    OpenList();
  }
}

void CComboBox::OnClickOutside(int32_t, int32_t, uint32_t, CView* hit) {
  if (state != kStateNormal || !open_) return;
  // A click on the drop button is left to OnButtonEvent, which toggles: closing here first would
  // make it open the list again. A click on a row is left to the list, whose event has to find the
  // box still open for a new order to be kept.
  if (hit == dropButton_->GetView()) return;
  if (hit != nullptr && hit->GetParent() == list_->ListView()) return;
  CloseList();
}

bool CComboBox::HandleKey(ActionCode action) {
  // Keys of an open order are taken before the list can see them. Keys not handled here go on to
  // the code below, where Left and Right close the list without keeping the order.
  if (model_.reorders && state == kStateNormal) {
    if (!open_) {
      // An order steps through no value: + and - move its rows once the list is open.
      if (action == ActionCode::kPlus || action == ActionCode::kMinus) return true;
    } else if (action == ActionCode::kPlus || action == ActionCode::kMinus) {
      MoveRow(action == ActionCode::kPlus);
      return true;
    } else if (action == ActionCode::kEnter) {
      KeepOrder();
      return true;
    }
  }
  if (!open_) {
    // A greyed box keeps the focus that it may have, but neither opens nor steps.
    const bool opens = action == ActionCode::kEnter || action == ActionCode::kPlus || action == ActionCode::kMinus;
    if (opens && state != kStateNormal) return true;
    if (action == ActionCode::kEnter) {
      OpenList();
      return true;
    }
    // The closed list steps the value itself; a row it then activates comes back through
    // OnListEvent, which reports it without closing anything.
    if (action == ActionCode::kPlus || action == ActionCode::kMinus) return list_->HandleKey(action);
    return CControl::HandleKey(action);
  }
  if (action == ActionCode::kLeft || action == ActionCode::kRight) {
    CloseList();
    return true;
  }
  return list_->HandleKey(action);
}

void CComboBox::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CComboBox::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
}

void CComboBox::SetFocus() {
  CControl::SetFocus();
  UpdateStateColors();
}

void CComboBox::KillFocus() {
  CControl::KillFocus();
  // Losing the focus closes the list without a report, so an order that was being changed is
  // dropped.
  if (open_) CloseList();
  UpdateStateColors();
}

void CComboBox::OnContentWidthChanged() {
  // A label that sizes itself to its text is left alone; otherwise it follows the content view.
  // The constructor turns on automatic height, so normally the width is what changes here.
  if (!valueLabel_->GetView()->GetAutoWidth()) valueLabel_->GetView()->SetWidth(contentView->GetWidth());
}

void CComboBox::OnContentHeightChanged() {
  if (!valueLabel_->GetView()->GetAutoHeight()) valueLabel_->GetView()->SetHeight(contentView->GetHeight());
}

void CComboBox::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  CView* labelView = valueLabel_->GetView();
  CView* buttonView = dropButton_->GetView();
  // A second pass over the list, after the base class has taken its own properties: it hands the
  // entries that concern the label, the button or the drop-down to those parts.
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropFont: list_->fontRecord.assign(entry.value, entry.value + entry.size); break;
      case kPropTextSize: list_->textSize = entry.Number(); break;
      case kPropTextAlign:
        valueLabel_->verticalAlign = entry.value[0];
        labelView->SetVAlign(entry.value[0]);
        break;
      case kPropNormalImageFile: dropButton_->imageFiles[0] = GuidOf(entry); break;
      case kPropDisabledTextColor: list_->colors.text.disabled = entry.Number(); break;
      case kPropFocusedImageFile: dropButton_->imageFiles[1] = GuidOf(entry); break;
      case kPropHoveredImageFile: dropButton_->imageFiles[2] = GuidOf(entry); break;
      case kPropTextX: labelView->SetX(static_cast<int32_t>(entry.Number())); break;
      case kPropTextRightInset: valueLabel_->rightInset = static_cast<int32_t>(entry.Number()); break;
      case kPropFocusable:
        if (entry.Flag()) {
          buttonView->SetFocusable(true);
          list_->GetView()->SetFocusable(true);
        }
        break;
      case kPropOpenUpwards: openUpwards = entry.Flag(); break;
      case kPropButtonHeight: buttonView->SetHeight(static_cast<int32_t>(entry.Number())); break;
      case kPropButtonWidth: buttonView->SetWidth(static_cast<int32_t>(entry.Number())); break;
      // Every id not named above goes to the list, along with its number.
      default: list_->SetListColour(entry.id, entry.Number()); break;
    }
  });
  if (const auto font = FontOf(*this)) valueLabel_->SetFont(&*font);
  if (textSize != 0) valueLabel_->textSize = static_cast<int32_t>(textSize);
  if (colors.back.normal != 0) labelView->SetBackgroundColor(colors.back.normal);

  const int32_t width = view_->GetWidth(), height = view_->GetHeight();
  const int32_t marginX = view_->GetMarginX(), marginY = view_->GetMarginY();
  // With width 300, marginX 4 and a button 20 wide, the label gets 300 - 24 - 20 = 256 and the
  // button starts at 300 - 12 - 20 = 268.
  labelView->SetWidth(width - 6 * marginX - buttonView->GetWidth());
  buttonView->SetX(width - 3 * marginX - buttonView->GetWidth());
  buttonView->SetY((height - buttonView->GetHeight()) / 2 - marginY);
  ShowValueText();
  dropButton_->UpdateStateColors();
  CView* listView = list_->GetView();
  // The outset is added on both sides: an outset of 10 on a box 300 wide starts the list at -10
  // and makes it 320 wide.
  listView->SetX(-listOutset);
  listView->SetY(height + ScaledY(kListGap));
  listView->SetWidth(width + 2 * listOutset);
  // A first estimate that takes every row to be as high as the label; OpenList measures the rows
  // themselves.
  const int32_t rows = std::min<int32_t>(static_cast<int32_t>(model_.rows.size()), kMaximumShownRows);
  listView->SetHeight(rows * labelView->GetHeight());
  // Saved once the style's colours are in, because these are what EndDisplay brings back after a
  // display or a coloured row has replaced them.
  SaveColours();
}

void CComboBox::ShowValueText() {
  if (valueText_.empty()) return;
  const CView* labelView = valueLabel_->GetView();
  const int32_t start = valueLabel_->marginX + valueLabel_->leftIndent;
  // For a label at x 20, 250 wide, with margins of 4 and no indent or inset, the room is 250 - 4 -
  // 4 = 242. A visible button at x 268 with a gap of 8 lowers it to 268 - 8 - 20 - 4 = 236.
  int32_t room = labelView->GetWidth() - start - valueLabel_->marginX - valueLabel_->rightInset;
  // A label moved right by its text offset reaches under the drop button: the text stops short of it.
  if (const CView* button = dropButton_->GetView(); button->GetVisible() && button->GetX() > labelView->GetX())
    room = std::min(room, button->GetX() - ScaledX(kButtonGap) - labelView->GetX() - start);
  valueLabel_->SetTextWithin(valueText_, static_cast<float>(room));
}

void CComboBox::SaveColours() {
  savedColours_ = {colors.text.normal, colors.text.focused, colors.text.disabled, colors.text.hovered};
}

void CComboBox::RestoreColours() {
  colors.text.normal = savedColours_[0];
  colors.text.focused = savedColours_[1];
  colors.text.disabled = savedColours_[2];
  colors.text.hovered = savedColours_[3];
}

void CComboBox::SetValueType(int32_t type) {
  CControl::SetValueType(type);
  list_->SetValueType(type);
}

void CComboBox::SetEditorType(int32_t type) {
  CControl::SetEditorType(type);
  list_->SetEditorType(type);
}

void CComboBox::SetOptions(ComboModel model) {
  // The list gets its rows before the model is moved from; the other way round it would get none.
  // The old order goes as well, since its positions refer to the rows of the previous model.
  list_->SetRows(model.rows);
  model_ = std::move(model);
  order_.clear();
}

void CComboBox::ShowOrder() {
  std::vector<OptionRow> rows;
  rows.reserve(order_.size());
  // Each entry is a position in the model: with rows A, B, C, an order of 2, 0, 1 shows C, A, B.
  for (const uint16_t position : order_) rows.push_back(model_.rows[position]);
  list_->SetRows(std::move(rows));
}

void CComboBox::MoveRow(bool up) {
  const int32_t from = list_->CurrentIndex();
  const int32_t to = up ? from - 1 : from + 1;
  // Nothing moves when no row is highlighted, or when the first row would go up or the last one
  // down.
  if (from < 0 || to < 0 || static_cast<size_t>(from) >= order_.size() || static_cast<size_t>(to) >= order_.size())
    return;
  std::swap(order_[static_cast<size_t>(from)], order_[static_cast<size_t>(to)]);
  ShowOrder();
  // The highlight follows the moved row, so that pressing the key again moves the same row
  // further: row 2 moved up becomes row 1 and stays chosen.
  list_->ChooseRow(to);
}

void CComboBox::KeepOrder() {
  // Taken out of order_ before the list closes, so that nothing called while closing can change
  // what is reported.
  const std::vector<uint16_t> order = std::move(order_);
  CloseList();
  bool moved = false;
  for (size_t i = 0; i < order.size(); ++i) moved = moved || order[i] != i;
  // An order left as it was, such as 0, 1, 2, is not reported; 1, 0, 2 is. The report passes a
  // bare pointer without a length: the receiver has to know the number of rows and read them
  // during the call, as the vector ends with this method.
  if (moved) Report(kEventActivated, order.data());
}

void CComboBox::SetOptions(EditorRecord* record) { DeleteEditorRecord(record); }

void CComboBox::EndDisplay() {
  RestoreColours();
  displayOnly_ = false;
  view_->SetShadow(true);
  view_->SetBorder(true);
  dropButton_->GetView()->SetVisible(true);
}

void CComboBox::SetValue(std::optional<BoundValue> newValue) {
  list_->SetValue(newValue);
  CControl::SetValue(std::move(newValue));
  size_t index = 0;
  if (valueType == kValueOptionIndex && value && value->size() >= sizeof(uint16_t)) {
    // Two bytes, low one first: 2 followed by 1 means 2 + 256 = 258. A missing or short value, or
    // one of another type, leaves index 0, the first row.
    index = static_cast<size_t>((*value)[0] | (*value)[1] << 8);
  }
  if (const auto& marker = model_.display) {
    // A display shows its own text, whichever option the value names.
    valueText_ = marker->text;
    colors.text.normal = colors.text.focused = colors.text.hovered = marker->colour;
    view_->SetShadow(false);
    view_->SetBorder(false);
    dropButton_->GetView()->SetVisible(false);
    displayOnly_ = true;
  } else {
    // An index past the last row, or a model without rows, leaves the text and colours as they
    // are.
    if (index >= model_.rows.size()) return;
    const OptionRow& row = model_.rows[index];
    valueText_ = model_.title ? *model_.title : row.text;
    // An order without a title is read out whole, whatever the index, as in "A, B, C".
    if (model_.reorders && !model_.title) {
      valueText_.clear();
      for (const OptionRow& each : model_.rows) valueText_ += (valueText_.empty() ? u"" : u", ") + each.text;
    }
    // The style's look comes back first, and the row's colours go on top of it; in the reverse
    // order they would be overwritten at once.
    if (model_.styleColours || displayOnly_) EndDisplay();
    if (const auto& prefix = row.colours; prefix && !model_.styleColours) {
      // A coloured row shows its own text even when the model has a title.
      valueText_ = row.text;
      colors.text.normal = colors.text.focused = colors.text.hovered = colors.text.hoveredFocused = prefix->textColour;
      colors.fill.normal = colors.fill.focused = colors.fill.hoveredFocused = prefix->backgroundColour;
    }
  }
  ShowValueText();
  UpdateStateColors();
}

void CComboBox::SetState(int32_t newState) {
  CControl::SetState(newState);
  CView* listView = list_->GetView();
  if (newState == kStateHidden) {
    // Closed properly rather than just hidden, so that the listener and the containing control
    // hear of it.
    if (open_) CloseList();
    valueLabel_->GetView()->SetVisible(false);
    dropButton_->GetView()->SetVisible(false);
    listView->SetVisible(false);
    listView->SendToBack();
    listView->SetFocusable(false);
    return;
  }
  valueLabel_->GetView()->SetVisible(true);
  dropButton_->GetView()->SetVisible(true);
  listView->BringToFront();
  listView->SetFocusable(true);
  UpdateStateColors();
  // The lines above made the drop button visible again, which a read-only display must not have,
  // so that case takes it, the shadow and the border away once more.
  if (!displayOnly_) {
    dropButton_->SetState(newState);
    view_->SetShadow(true);
    view_->SetBorder(true);
  } else {
    view_->SetShadow(false);
    view_->SetBorder(false);
    dropButton_->SetState(kStateHidden);
  }
}

void CComboBox::ShowLook(ControlLook look) { ApplyColor(valueLabel_->GetView(), colors.text.For(look)); }

void CComboBox::OpenList() {
  CView* listView = list_->GetView();
  // At most ten rows, in a frame that holds just them: the list's inset above and below. Rows not laid out yet count
  // the value's own height.
  const int32_t rows = std::min<int32_t>(list_->RowCount(), kMaximumShownRows);
  int32_t height = 0;
  for (int32_t index = 0; index < rows; ++index) {
    const int32_t row = list_->Row(index)->GetView()->GetHeight();
    height += row > 0 ? row : valueLabel_->GetView()->GetHeight();
  }
  // Three rows of 24 with an inset of 3 give 72 + 6 = 78. Without rows the list keeps the height
  // it had.
  if (height > 0) listView->SetHeight(height + 2 * list_->boxInset);
  listView->SetX(-listOutset);
  listView->SetWidth(view_->GetWidth() + 2 * listOutset);
  listView->SetY(view_->GetHeight() + ScaledY(kListGap));
  if (model_.reorders) {
    // An order opens as it stands, on its first row.
    order_.resize(model_.rows.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint16_t>(i);
    ShowOrder();
    list_->ChooseRow(0);
  }
  listView->SetVisible(true);
  listView->BringToFront();
  list_->HighlightChosen();
  listView->SetFocusable(true);
  listView->SetInteractive(true);
  // The drop-down lies outside the box, so the box and its container come to the front to be drawn and hit on top.
  if (CView* container = NearestOwnedAncestor(view_)) container->BringToFront();
  view_->BringToFront();

  // The second owned view above the box bounds the drop-down. If there is none, the list stays
  // below.
  CView* page = NearestOwnedAncestor(NearestOwnedAncestor(view_));
  if (openUpwards && page != nullptr) {
    // A box at screen y 500, 40 high, with a gap of 2 and a list 240 high ends at 782. On a page
    // that ends at 720 the list goes above instead, at -240 - 2 = -242 relative to the box.
    const int32_t bottom = view_->ScreenY() + view_->GetHeight() + ScaledY(kListGap) + listView->GetHeight();
    if (bottom > page->ScreenY() + page->GetHeight()) {
      listView->SetY(-listView->GetHeight() - ScaledY(kListGap));
    }
  }
  // Set before the listener is called, so that IsOpen() already agrees with what it is told.
  open_ = true;
  if (onListShown != nullptr) onListShown(true);
}

void CComboBox::CloseList() {
  // Cleared first, so that a focus loss or outside click arriving during the steps below finds the
  // box closed and does not close it twice. The method itself does not test open_: its callers do,
  // as closing a closed box would call the listener again.
  open_ = false;
  CView* listView = list_->GetView();
  listView->SetVisible(false);
  listView->SendToBack();
  listView->SetFocusable(false);
  listView->SetInteractive(false);
  // Opening restacked the box among its siblings; the layout's order puts it back.
  RelayoutOrPassUp(view_);
  if (CView* up = OwnedAncestor(view_)) up->HandleEvent(kOverlayClosed);
  if (onListShown != nullptr) onListShown(false);
}

int64_t CComboBox::OnButtonEvent(void* item, const ControlEvent& event, const void*) {
  auto* box = static_cast<CComboBox*>(item);
  if (event.code != kEventActivated) return 0;
  if (box->open_) {
    box->CloseList();
  } else {
    // The box takes the focus before it opens, so that KillFocus can close the list when the focus
    // moves elsewhere.
    CApplication::Instance().SetFocusView(box->view_);
    box->OpenList();
  }
  return 0;
}

int64_t CComboBox::OnListEvent(void* item, const ControlEvent& event, const void* value) {
  auto* box = static_cast<CComboBox*>(item);
  // For an order, activating a row means keeping the arrangement; which row it was does not
  // matter, and the list's own value is not passed on.
  if (event.code == kEventActivated && box->model_.reorders) {
    if (box->open_) box->KeepOrder();
    return 0;
  }
  if (event.code == kEventActivated) {
    // The list is closed before the report, so the owner may replace the options or the value in
    // its handler without an open list in the way.
    if (box->open_) box->CloseList();
    return box->Report(kEventActivated, value);
  }
  // A cancel closes the list and reports nothing, so the value stays, and a changed order is not
  // kept.
  if (event.code == kEventCancelled && box->open_) box->CloseList();
  return 0;
}

}  // namespace foyer
