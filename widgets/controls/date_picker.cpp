#include "widgets/controls/date_picker.h"

#include "engine/strings/strings.h"
#include "platform/graphics/theme.h"
#include "strings/foyer/controls.h"
#include "widgets/containers/flow_layout.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"

namespace foyer {
namespace {

constexpr int32_t kValueLabelWidth = 300;
constexpr int32_t kSetLabelX = 30, kCancelLabelX = 15;

// The image properties of each group of sub-buttons, in the order: normal, hovered and focused file; state image
// 1, 4 and 2 package; state image 1, 4 and 2 id.
struct ImageGroup {
  uint32_t ids[9];
};
constexpr ImageGroup kIncreaseImages{{kPropIncreaseNormalFile, kPropIncreaseHoveredFile, kPropIncreaseFocusedFile,
                                      kPropIncreaseNormalPackage, kPropIncreaseHoveredPackage,
                                      kPropIncreaseFocusedPackage, kPropIncreaseNormalId, kPropIncreaseHoveredId,
                                      kPropIncreaseFocusedId}};
constexpr ImageGroup kDecreaseImages{{kPropDecreaseNormalFile, kPropDecreaseHoveredFile, kPropDecreaseFocusedFile,
                                      kPropDecreaseNormalPackage, kPropDecreaseHoveredPackage,
                                      kPropDecreaseFocusedPackage, kPropDecreaseNormalId, kPropDecreaseHoveredId,
                                      kPropDecreaseFocusedId}};
constexpr ImageGroup kSetImages{{kPropSetNormalFile, kPropSetHoveredFile, kPropSetFocusedFile, kPropSetNormalPackage,
                                 kPropSetHoveredPackage, kPropSetFocusedPackage, kPropSetNormalId, kPropSetHoveredId,
                                 kPropSetFocusedId}};
constexpr ImageGroup kCancelImages{{kPropCancelNormalFile, kPropCancelHoveredFile, kPropCancelFocusedFile,
                                    kPropCancelNormalPackage, kPropCancelHoveredPackage, kPropCancelFocusedPackage,
                                    kPropCancelNormalId, kPropCancelHoveredId, kPropCancelFocusedId}};

void ApplyImage(CValueButton& button, size_t kind, const GuiPropertyEntry& entry) {
  constexpr size_t kFiles[] = {0, 2, 1};   // normal, hovered, focused
  constexpr size_t kImages[] = {0, 3, 1};  // state images 1, 4 and 2
  if (kind < 3) {
    button.imageFiles[kFiles[kind]] = GuidOf(entry);
  } else if (kind < 6) {
    StateImage& image = button.stateImages[kImages[kind - 3]];
    image.package = GuidOf(entry, image.package);
  } else {
    button.stateImages[kImages[kind - 6]].id = entry.ImageId();
  }
}

void LabelButton(CValueButton* button, StringView text, int32_t x) {
  button->SetText(text);
  // A text too long for its place, as some languages have, is centred in the button instead of cut off.
  CView* label = button->Label()->GetView();
  const int32_t room = button->GetView()->GetWidth() - label->GetWidth();
  label->SetX(x <= room ? x : std::max(room / 2, 0));
}

}  // namespace

CDatePicker::CDatePicker(CView* parent, PickerKind kind) : CControl(parent), kind_(kind) {
  valueLabel_ = Adopt(new CLabel(contentView));
  valueLabel_->textSize = ScaledY(theme::kControlValue);
  valueLabel_->verticalAlign = kLabelCenter;
  valueLabel_->multiLine = false;
  valueLabel_->wordBreak = false;
  CView* labelView = valueLabel_->GetView();
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kValueLabelWidth);
  labelView->SetColor(kind == PickerKind::kDate ? theme::kControlLight : theme::kControlText);

  panel_ = new CView(contentView);
  panel_->SetVisible(false);
  flow_ = new CFlowLayout();
  panel_->SetLayout(flow_);
  flow_->Release();

  const auto makeButton = [&](int32_t index, int32_t width, int32_t height) {
    CValueButton* button = Adopt(new CValueButton(panel_));
    parts_[index] = {this, index};
    button->SetBoundItem(&parts_[index]);
    button->SetChangeCallback(OnPartEvent);
    button->GetView()->SetWidth(width);
    button->GetView()->SetHeight(height);
    button->GetView()->SetInteractive(true);
    button->SetState(kStateHidden);
    return button;
  };
  // The flow places the parts in the order they are made: increase buttons, columns, decrease buttons, the two.
  for (size_t i = 0; i < kColumns; ++i) spins_[i] = makeButton(static_cast<int32_t>(i), kSpinWidth, kSpinHeight);
  for (CLabel*& column : columns_) {
    column = Adopt(new CLabel(panel_));
    column->textSize = ScaledY(theme::kControlValue);
    column->verticalAlign = kLabelCenter;
    column->multiLine = false;
    column->GetView()->SetColor(theme::kControlText);
    column->GetView()->SetFocusable(true);
    column->GetView()->SetVisible(false);
    panel_->OnChildAdded(column->GetView());
  }
  for (size_t i = 0; i < kColumns; ++i) {
    spins_[kColumns + i] = makeButton(static_cast<int32_t>(kColumns + i), kSpinWidth, kSpinHeight);
  }
  set_ = makeButton(kSetIndex, kButtonWidth, kButtonHeight);
  cancel_ = makeButton(kCancelIndex, kButtonWidth, kButtonHeight);
}

std::array<size_t, 3> CDatePicker::Fields() const {
  if (kind_ == PickerKind::kDate) return {TimeLayout::kDay, TimeLayout::kMonth, TimeLayout::kYear};
  return {TimeLayout::kHour, TimeLayout::kMinute, TimeLayout::kSecond};
}

void CDatePicker::ShowColumns() {
  for (size_t i = 0; i < kColumns; ++i) {
    CLabel* column = columns_[i];
    column->SetText(FormatPickerColumn(kind_, working_, i));
    // Centred by its indent rather than its alignment, so that the mark of the current column sits under the text.
    const auto room = static_cast<float>(column->GetView()->GetWidth()) - column->MeasureWidth();
    column->leftIndent = std::max(0, static_cast<int32_t>(room / 2));
    column->Redraw();
  }
}

int32_t CDatePicker::ColumnOf(const CView* view) const {
  for (size_t i = 0; i < kColumns; ++i) {
    if (columns_[i]->GetView() == view) return static_cast<int32_t>(i);
  }
  return -1;
}

void CDatePicker::Open() {
  UpdateStateColors();
  open_ = true;
  Report(kEventTick, &kEditorOpened);
  valueLabel_->GetView()->SetVisible(false);
  for (CValueButton* button : spins_) button->SetState(kStateNormal);
  set_->SetState(kStateNormal);
  cancel_->SetState(kStateNormal);
  for (CLabel* column : columns_) column->GetView()->SetVisible(true);
  panel_->SetVisible(true);
  OnHeightChanged();
  view_->SetHeight(panel_->GetHeight() + 2 * contentPaddingY);

  const std::array<size_t, 3> fields = Fields();
  for (size_t i = 0; i < kColumns; ++i) {
    const size_t at = fields[i];
    working_[i] = at == TimeLayout::kYear ? static_cast<uint32_t>((*value)[at] | (*value)[at + 1] << 8) : (*value)[at];
  }
  ShowColumns();
  LabelButton(set_, OwnText(str::kPickerSet), kSetLabelX);
  LabelButton(cancel_, OwnText(str::kPickerCancel), kCancelLabelX);

  CView* views[kColumns] = {columns_[0]->GetView(), columns_[1]->GetView(), columns_[2]->GetView()};
  InsertFocusAfter(view_, views, kColumns);
  for (size_t i = 0; i < kColumns; ++i) {
    views[i]->SetShadow(i == 0);
    views[i]->SetColor(i == 0 && colors.text.focused != 0 ? colors.text.focused : colors.text.normal);
  }
  CApplication::Instance().SetFocusView(views[0]);
}

void CDatePicker::Close() {
  if (!open_) return;
  open_ = false;
  for (CValueButton* button : spins_) button->SetState(kStateHidden);
  set_->SetState(kStateHidden);
  cancel_->SetState(kStateHidden);
  for (CLabel* column : columns_) column->GetView()->SetVisible(false);
  panel_->SetVisible(false);
  CApplication::Instance().SetFocusView(view_);
  CView* views[kColumns] = {columns_[0]->GetView(), columns_[1]->GetView(), columns_[2]->GetView()};
  RemoveFocus(view_, views, kColumns);
  valueLabel_->GetView()->SetVisible(true);
  Report(kEventTick, &kEditorClosed);
}

void CDatePicker::Commit() {
  const DispatchScope keepAlive;
  if (value && value->size() >= TimeLayout::kSize) {
    const std::array<size_t, 3> fields = Fields();
    for (size_t i = 0; i < kColumns; ++i) {
      (*value)[fields[i]] = static_cast<uint8_t>(working_[i]);
      if (fields[i] == TimeLayout::kYear) (*value)[fields[i] + 1] = static_cast<uint8_t>(working_[i] >> 8);
    }
    const BoundValue written = *value;  // the owner may set a new value while it looks at this one
    Report(kEventActivated, written.data());
  }
  Close();
  SetValue(value);
}

void CDatePicker::Cancel() {
  const DispatchScope keepAlive;
  Report(kEventActivated);
  Close();
}

void CDatePicker::SpinColumn(size_t column, bool up) {
  StepPickerColumn(kind_, working_, column, up);
  ShowColumns();
}

void CDatePicker::MoveColumn(size_t from, size_t to) {
  CView* old = columns_[from]->GetView();
  CView* next = columns_[to]->GetView();
  old->SetShadow(false);
  old->SetColor(colors.text.normal);
  next->SetShadow(true);
  if (colors.text.focused != 0) next->SetColor(colors.text.focused);
  CApplication::Instance().SetFocusView(next);
}

bool CDatePicker::HandleKey(ActionCode action) {
  if (!open_) {
    if (action == ActionCode::kEnter) {
      if (state == kStateNormal && value && value->size() >= TimeLayout::kSize) Open();
      return true;
    }
    if (action == ActionCode::kEscape) return false;
    return CControl::HandleKey(action);
  }
  CView* current = nullptr;
  QueryFocus(kFocusCurrent, &current);
  const int32_t column = ColumnOf(current);
  const bool onButtons = current == set_->GetView() || current == cancel_->GetView();
  const auto other = [&] {
    CApplication::Instance().SetFocusView(current == set_->GetView() ? cancel_->GetView() : set_->GetView());
  };
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kRight:
      if (column >= 0) {
        const size_t to = action == ActionCode::kLeft ? (column + kColumns - 1) % kColumns : (column + 1) % kColumns;
        MoveColumn(static_cast<size_t>(column), to);
      } else if (onButtons) {
        other();
      }
      return true;
    case ActionCode::kUp:
    case ActionCode::kDown:
      if (column >= 0) {
        SpinColumn(static_cast<size_t>(column), action == ActionCode::kUp);
      } else if (onButtons) {
        other();
      }
      return true;
    case ActionCode::kEnter: Commit(); return true;
    case ActionCode::kEscape: Close(); return true;
    default: return false;
  }
}

int64_t CDatePicker::OnPartEvent(void* item, const ControlEvent& event, const void*) {
  const Part& part = *static_cast<const Part*>(item);
  CDatePicker& picker = *part.picker;
  if (event.code == kEventCancelled && part.index >= kSetIndex) {
    picker.Close();
  } else if (event.code == kEventActivated) {
    if (part.index == kSetIndex) {
      picker.Commit();
    } else if (part.index == kCancelIndex) {
      picker.Cancel();
    } else {
      picker.SpinColumn(static_cast<size_t>(part.index) % kColumns, part.index < static_cast<int32_t>(kColumns));
    }
  }
  return 0;
}

void CDatePicker::OnClickOutside(int32_t, int32_t, uint32_t, CView* hit) {
  if (state != kStateNormal || hit == nullptr || view_->IsAncestorOf(hit)) return;
  Close();
}

void CDatePicker::SetFocus() {
  CControl::SetFocus();
  UpdateStateColors();
}

void CDatePicker::KillFocus() {
  CControl::KillFocus();
  UpdateStateColors();
}

void CDatePicker::OnContentWidthChanged() {
  if (!valueLabel_->GetView()->GetAutoWidth()) {
    valueLabel_->GetView()->SetWidth(contentView->GetWidth());
    panel_->SetWidth(contentView->GetWidth());
  }
}

void CDatePicker::OnHeightChanged() {
  const int32_t inner = view_->GetHeight() - 2 * contentPaddingY;
  if (open_ && panel_->GetAutoHeight()) {
    flow_->PlaceChildren(panel_);
    const int32_t height = flow_->ContentHeight();
    if (height != lastPanelHeight_) {
      contentView->SetHeight(std::max(height, 0));
      panel_->SetHeight(std::max(height, 0));
      lastPanelHeight_ = height;
    }
  } else if (open_) {
    contentView->SetHeight(inner);
    valueLabel_->GetView()->SetHeight(inner);
    panel_->SetHeight(inner);
  } else {
    contentView->SetHeight(inner);
    if (!valueLabel_->GetView()->GetAutoHeight()) valueLabel_->GetView()->SetHeight(inner);
  }
}

void CDatePicker::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  CView* labelView = valueLabel_->GetView();
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    const uint32_t id = entry.id, number = entry.Number();
    for (CValueButton* button : {set_, cancel_}) {
      switch (id) {
        case kPropTextColor: button->colors.text.normal = number; break;
        case kPropBackColor: button->colors.back.normal = number; break;
        case kPropFont:
          button->fontRecord.assign(entry.value, entry.value + entry.size);
          if (const auto font = FontOf(*button)) button->Label()->SetFont(&*font);
          break;
        case kPropTextSize: button->Label()->textSize = static_cast<int32_t>(number); break;
        case kPropFocusedTextColor: button->colors.text.focused = number; break;
        case kPropDisabledTextColor: button->colors.text.disabled = number; break;
        case kPropHoveredTextColor: button->colors.text.hovered = number; break;
        default: break;
      }
    }
    switch (id) {
      case kPropTextAlign: valueLabel_->verticalAlign = entry.value[0]; break;
      case kPropTextX: labelView->SetX(static_cast<int32_t>(number)); break;
      case kPropTextRightInset: valueLabel_->rightInset = static_cast<int32_t>(number); break;
      case kPropColumnWidth:
        for (CLabel* column : columns_) column->GetView()->SetWidth(static_cast<int32_t>(number));
        break;
      case kPropColumnHeight:
        for (CLabel* column : columns_) column->GetView()->SetHeight(static_cast<int32_t>(number));
        break;
      default: break;
    }
    const std::pair<const ImageGroup*, std::vector<CValueButton*>> groups[] = {
        {&kIncreaseImages, {spins_[0], spins_[1], spins_[2]}},
        {&kDecreaseImages, {spins_[3], spins_[4], spins_[5]}},
        {&kSetImages, {set_}},
        {&kCancelImages, {cancel_}},
    };
    for (const auto& [group, buttons] : groups) {
      for (size_t kind = 0; kind < std::size(group->ids); ++kind) {
        if (group->ids[kind] != id) continue;
        for (CValueButton* button : buttons) ApplyImage(*button, kind, entry);
      }
    }
  });
  for (CValueButton* button : spins_) button->UpdateStateColors();
  // "Set" and "Cancel" are boxed as the picker itself is, so that they read as buttons.
  for (CValueButton* button : {set_, cancel_}) {
    button->colors.border = colors.border;
    button->colors.fill = colors.fill;
    button->GetView()->SetBorder(view_->GetBorder());
    button->GetView()->SetFill(view_->GetFill());
    button->UpdateStateColors();
  }

  if (const auto font = FontOf(*this)) valueLabel_->SetFont(&*font);
  if (textSize != 0) valueLabel_->textSize = static_cast<int32_t>(textSize);
  if (colors.back.normal != 0) {
    labelView->SetBackgroundColor(colors.back.normal);
    for (CLabel* column : columns_) column->GetView()->SetBackgroundColor(colors.back.normal);
  }
  labelView->SetWidth(view_->GetWidth());
  flow_->SetLeftMargin(ScaledX(static_cast<float>(layoutWords.leftMargin)));
  flow_->SetTopMargin(ScaledY(static_cast<float>(layoutWords.topMargin)));
  flow_->SetHorizontalSpacing(ScaledX(static_cast<float>(layoutWords.columnGap)));
  flow_->SetVerticalSpacing(ScaledY(static_cast<float>(layoutWords.rowGap)));
  panel_->SetWidth(contentView->GetWidth());
  flow_->PlaceChildren(panel_);
  if (view_->GetAutoHeight()) {
    panel_->SetAutoHeight(true);
    OnHeightChanged();
  } else {
    contentView->SetHeight(view_->GetHeight());
    panel_->SetHeight(view_->GetHeight());
  }
  UpdateStateColors();
}

void CDatePicker::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (!value) return;
  valueText_ = FormatBoundValue(*value, valueType, kDisplaySigned).value_or(String());
  valueLabel_->SetText(valueText_);
  CView* labelView = valueLabel_->GetView();
  if (labelView->GetAutoHeight() && !open_) {
    view_->SetHeight(valueText_.empty() ? 0 : labelView->GetHeight() + 2 * contentPaddingY);
  }
  FitWidthToLabel(labelView, valueText_.empty());
}

void CDatePicker::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState != kStateHidden) UpdateStateColors();
}

void CDatePicker::ShowLook(ControlLook look) {
  if (open_) return;  // the open picker marks the column being set instead
  const uint32_t colour = colors.text.For(look);
  ApplyColor(valueLabel_->GetView(), colour);
  for (CLabel* column : columns_) ApplyColor(column->GetView(), colour);
}

}  // namespace foyer
