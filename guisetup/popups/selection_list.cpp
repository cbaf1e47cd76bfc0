#include "guisetup/popups/selection_list.h"

#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/popups.h"
#include "guisetup/screens/confirm_dialog.h"
#include "platform/base/scope.h"
#include "platform/graphics/theme.h"
#include "strings/foyer/textconsole.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/separator.h"
#include "widgets/core/application.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {
namespace {

constexpr int32_t kRowHeight = 24;
// As many as the list itself shows before it scrolls, so that it never grows over the buttons below it.
constexpr size_t kShownRows = COptionList::kVisibleRows;
constexpr float kRowTextSize = theme::kListRow;

// The band across the screen: a column 512 wide in its middle, of the title, the legend under it, a rule, the list
// and "Cancel" in the middle of its row under the list. The rule follows the legend, however many lines that takes.
constexpr int32_t kColumnX = 256;
constexpr int32_t kColumnWidth = 512;
constexpr int32_t kColumnInset = 16;
constexpr int32_t kBandTop = 229;
constexpr int32_t kLowerTop = 300;
struct SelectionBand {
  BandLayout layout;
  BandLayout::Box separator;
  BandLayout::Box list;
};
constexpr BandLayout::Box kBandSeparator{kColumnX, kLowerTop, kColumnWidth, 10};
constexpr BandLayout::Box kBandList{kColumnX, kBandSeparator.y + kBandSeparator.height, kColumnWidth, 300};
constexpr int32_t kButtonRowY = kBandList.y + kBandList.height;
constexpr int32_t kButtonRowHeight = 60;
constexpr BandLayout::Box kBandCancel{kColumnX + (kColumnWidth - 130) / 2, kButtonRowY + (kButtonRowHeight - 35) / 2,
                                      130, 35};
const SelectionBand kSelectionBand{.layout = {.top = kBandTop,
                                              .height = kButtonRowY + kButtonRowHeight - kBandTop,
                                              .title = {kColumnX, kBandTop + kColumnInset, kColumnWidth},
                                              .titleSize = theme::kHeading,
                                              .message = {kColumnX, kBandTop + kColumnInset, kColumnWidth},
                                              .messageSize = theme::kBody,
                                              .lowerTop = kLowerTop,
                                              .stacked = true,
                                              .buttons = {kBandCancel}},
                                   .separator = kBandSeparator,
                                   .list = kBandList};

// The boot menu's column: the title, the rule right under it and the list fill a column 340 high, with "Cancel"
// under its right part.
constexpr int32_t kBootColumnY = 239;
constexpr int32_t kBootTitleHeight = 30;
constexpr BandLayout::Box kBootSeparator{kColumnX, kBootColumnY + kBootTitleHeight, kColumnWidth, 10};
const SelectionBand kBootMenuBand{.layout = {.top = kBandTop,
                                             .height = 410,
                                             .title = {kColumnX, kBootColumnY, kColumnWidth},
                                             .titleSize = theme::kHeading,
                                             .message = {kColumnX, kBootColumnY, kColumnWidth},
                                             .messageSize = theme::kBody,
                                             .lowerTop = kBootSeparator.y,
                                             .lowerGap = 0,
                                             .buttons = {{638, 594, 130, 35}}},
                                  .separator = kBootSeparator,
                                  .list = {kColumnX, kBootSeparator.y + kBootSeparator.height, kColumnWidth, 300}};

}  // namespace

SelectionList::~SelectionList() { Close(); }

void SelectionList::BuildSelectionPopup(StringView title, StringView legend, std::vector<String> rows,
                                        size_t highlighted, const CView* below, SelectionLook look) {
  Close();
  rows_ = std::move(rows);
  answer_.reset();
  dialog_ = new PopupDialog;
  list_ = below != nullptr ? BuildDropDown(title, legend) : BuildBand(title, legend, look);
  PopupDialog::StyleList(list_, kRowTextSize);
  list_->SetValueType(kValueOptionIndex);
  auto* entries = new ChoiceEntry[rows_.size()];
  for (size_t i = 0; i < rows_.size(); ++i) entries[i] = {{kEditorChoice}, 0, kValueText, rows_[i].c_str()};
  list_->SetOptions(new ChoicesEditor{{kEditorChoices}, static_cast<uint16_t>(rows_.size()), entries, nullptr});
  list_->SetValue(BoundInteger(std::min(highlighted, rows_.empty() ? 0 : rows_.size() - 1), sizeof(uint16_t)));
  list_->SetBoundItem(this);
  list_->SetChangeCallback(&SelectionList::OnList);
  list_->SetState(kStateNormal);
  dialog_->AddFocusable(list_);
  CView* view = list_->GetView();
  CApplication::Instance().SetFocusView(view);
  if (below == nullptr) {
    // The list keeps its room whatever its rows need; more rows than fit scroll.
    view->SetHeight(ScaledY(static_cast<float>(kSelectionBand.list.height)));
    return;
  }
  // The list is as tall as its rows' text, which at a larger scale is less than the room kept for it: the button
  // row comes up to it and the panel stays centred.
  if (const int32_t spare = dropDownHeight_ - view->GetHeight(); spare > 0) {
    for (size_t i = 0; i < dialog_->ButtonCount(); ++i) {
      CView* button = dialog_->Button(i)->GetView();
      button->SetY(button->GetY() - spare);
    }
    CView* panel = dialog_->Panel();
    panel->SetHeight(panel->GetHeight() - spare);
    panel->SetY(panel->GetY() + spare / 2);
  }
  PlaceBelow(below);
}

COptionList* SelectionList::BuildBand(StringView title, StringView legend, SelectionLook look) {
  const SelectionBand& band = look == SelectionLook::kBootMenu ? kBootMenuBand : kSelectionBand;
  dialog_->OpenBand(band.layout, title, legend, {OwnText(str::kCancel)});
  dialog_->onAnswer = [this](int32_t) { return OnSelectionPopupCancel(); };
  CView* panel = dialog_->Panel();
  auto* separator = Adopt(new CSeparator(panel));
  CView* line = separator->GetView();
  line->SetX(PopupDialog::BandX(band.separator.x));
  line->SetWidth(PopupDialog::BandX(band.separator.width));
  line->SetHeight(ScaledY(static_cast<float>(band.separator.height)));
  line->SetY(dialog_->LowerY(band.separator.y));
  separator->Bar()->GetView()->SetColor(theme::kPopupSeparator);
  separator->SetState(kStateNormal);
  auto* list = Adopt(new COptionList(panel));
  CView* view = list->GetView();
  view->SetX(PopupDialog::BandX(band.list.x));
  view->SetY(dialog_->LowerY(band.list.y));
  view->SetWidth(PopupDialog::BandX(band.list.width));
  view->SetHeight(ScaledY(static_cast<float>(band.list.height)));
  return list;
}

COptionList* SelectionList::BuildDropDown(StringView title, StringView legend) {
  const auto shown = static_cast<int32_t>(std::clamp<size_t>(rows_.size(), 1, kShownRows));
  dropDownHeight_ = static_cast<int32_t>(static_cast<float>(shown * kRowHeight + 8) * UiScaleY);
  dialog_->Open(title, legend, {OwnText(str::kCancel)}, 0, dropDownHeight_);
  dialog_->onAnswer = [this](int32_t) { return OnSelectionPopupCancel(); };
  auto* list = Adopt(new COptionList(dialog_->Panel()));
  CView* view = list->GetView();
  view->SetX(dialog_->ContentX());
  view->SetY(dialog_->ContentY());
  view->SetWidth(dialog_->ContentWidth());
  view->SetHeight(dropDownHeight_);
  return list;
}

void SelectionList::PlaceBelow(const CView* button) {
  if (dialog_ == nullptr || button == nullptr) return;
  CView* panel = dialog_->Panel();
  const CView* frame = panel->GetParent();
  const int32_t frameX = frame != nullptr ? frame->ScreenX() : 0, frameY = frame != nullptr ? frame->ScreenY() : 0;
  const auto gap = static_cast<int32_t>(3 * UiScaleY);
  const auto margin = static_cast<int32_t>(16 * UiScaleX);
  // From the button's left edge, or, where that runs off the screen, ending at its right edge.
  int32_t x = button->ScreenX();
  if (x + panel->GetWidth() > ScreenWidth() - margin) x = button->ScreenX() + button->GetWidth() - panel->GetWidth();
  x = std::clamp(x, margin, std::max(margin, ScreenWidth() - panel->GetWidth() - margin));
  const int32_t y =
      std::clamp(button->ScreenY() + button->GetHeight() + gap, 0, std::max(0, ScreenHeight() - panel->GetHeight()));
  panel->SetX(x - frameX);
  panel->SetY(y - frameY);
}

std::optional<size_t> SelectionList::Run() {
  if (dialog_ == nullptr) return std::nullopt;
  if (!answer_) dialog_->RunModal();
  return answer_.value_or(std::nullopt);
}

void SelectionList::Close() {
  if (dialog_ == nullptr) return;
  list_ = nullptr;
  delete std::exchange(dialog_, nullptr);
}

bool SelectionList::OnSelectionPopupCancel() {
  answer_ = std::optional<size_t>();
  return true;
}

int64_t SelectionList::OnList(void* item, const ControlEvent& event, const void* value) {
  auto& self = *static_cast<SelectionList*>(item);
  if (event.code == kEventActivated && value != nullptr) {
    uint16_t index = 0;
    std::memcpy(&index, value, sizeof(index));
    if (index < self.rows_.size()) {
      self.answer_ = std::optional<size_t>(index);
      self.dialog_->Answer(0);
      self.answer_ = std::optional<size_t>(index);
    }
  } else if (event.code == kEventCancelled) {
    self.dialog_->Answer(PopupDialog::kEscape);
  }
  return 0;
}

std::optional<size_t> RunSelectionPopup(StringView title, StringView legend, std::vector<String> rows,
                                        size_t highlighted, const CView* below, SelectionLook look) {
  SelectionList list;
  list.BuildSelectionPopup(title, legend, std::move(rows), highlighted, below, look);
  const std::optional<size_t> chosen = list.Run();
  list.Close();
  return chosen;
}

Status GuiPostMenu(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                   uint16_t* selection) {
  if (items == nullptr || count == 0 || selection == nullptr) return EFI_INVALID_PARAMETER;
  // Ordinary items are listed in their order; hidden ones (text id 1, or a hidden or abort state) are not. A row
  // maps back to its item by position, so two items with one text stay apart.
  std::vector<String> rows;
  std::vector<uint16_t> itemOfRow;
  for (uint16_t i = 0; i < count; ++i) {
    const PostMenuItem& item = items[i];
    if (item.text == PostMenuItem::kHiddenText || item.IsSpecial()) continue;
    rows.push_back(HiiText(hii != nullptr ? hii : EngineHiiHandle, item.text));
    itemOfRow.push_back(i);
  }
  if (rows.empty()) {
    // Nothing to choose from: the user hears so, and the last choice stands.
    RunConfirmDialog(ConfirmDialogType::kNoEntries);
    return EFI_UNSUPPORTED;
  }
  size_t highlighted = 0;
  for (size_t row = 0; row < itemOfRow.size(); ++row) {
    if (itemOfRow[row] == *selection) highlighted = row;
  }
  const ScopedValue engine(EnginePopupActive, true);
  const HiiHandle strings = hii != nullptr ? hii : EngineHiiHandle;
  std::optional<size_t> chosen;
  while (true) {
    chosen = RunSelectionPopup(HiiText(strings, title), legend != 0 ? HiiText(strings, legend) : String(), rows,
                               highlighted);
    // A greyed item is shown but cannot be taken.
    if (!chosen || items[itemOfRow[*chosen]].state != PostMenuItemState::kGrey) break;
    highlighted = *chosen;
  }
  ShowBasePageAgain();
  if (!chosen) return EFI_UNSUPPORTED;
  *selection = itemOfRow[*chosen];
  return EFI_SUCCESS;
}

}  // namespace foyer::gui
