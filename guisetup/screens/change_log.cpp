#include "guisetup/screens/change_log.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/page_access.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/front_panel.h"
#include "platform/base/format.h"
#include "platform/graphics/theme.h"
#include "platform/services/system.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "strings/foyer/values.h"
#include "widgets/controls/option_list.h"
#include "widgets/core/application.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {

String ChangeLogText;
bool ChangeLogEnabled = true;

namespace {

// Forms of other drivers whose values are theirs to log.
constexpr uint16_t kUnloggedForms[] = {kShortlistFormId, 10287, 11239};

uint64_t LittleEndian(ByteSpan bytes, uint32_t offset, uint32_t width) {
  uint64_t value = 0;
  for (uint32_t i = 0; i < width && i < sizeof(value) && offset + i < bytes.size(); ++i) {
    value |= uint64_t{bytes[offset + i]} << (8 * i);
  }
  return value;
}

uint64_t Masked(uint64_t value, uint32_t width) {
  return width >= sizeof(uint64_t) ? value : value & ((uint64_t{1} << (8 * width)) - 1);
}

size_t OptionIndex(const OptionList& options, uint64_t value, uint32_t width) {
  if (width == 0) return 0;
  for (size_t i = 0; i < options.values.size(); ++i) {
    if (Masked(options.values[i], width) == Masked(value, width)) return i;
  }
  return 0;
}

// The option that holds the question's value now, or that held it at setup entry; 0 when none does.
size_t GetCurrentOptionIndex(const ControlRecord& control, const OptionList& options, uint32_t offset, uint32_t width) {
  uint64_t current = 0;
  if (width > 0 && width <= sizeof(current)) GetVariableValue(control.variable, offset, width, &current);
  return OptionIndex(options, current, width);
}

size_t GetSnapshotOptionIndex(ByteSpan snapshot, const OptionList& options, uint32_t offset, uint32_t width) {
  return OptionIndex(options, LittleEndian(snapshot, offset, width), width);
}

// Trailing, then leading blanks.
String TrimLeadingBlanks(String text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

String FormatNumberText(uint8_t display, uint64_t value, uint32_t width) {
  if ((display & numeric_flag::kDisplayMask) == numeric_flag::kDisplayHex) return Format(u"%lx", value);
  if ((display & numeric_flag::kDisplayMask) == numeric_flag::kDisplaySigned && width < sizeof(uint64_t) && width > 0) {
    const uint64_t sign = uint64_t{1} << (8 * width - 1);
    if ((value & sign) != 0) return Format(u"%ld", static_cast<int64_t>(value | ~((sign << 1) - 1)));
  }
  return Format(u"%ld", static_cast<int64_t>(value));
}

String TextOf(ByteSpan bytes, uint32_t offset, uint32_t width) {
  String text;
  for (uint32_t at = offset; at + 1 < offset + width && at + 1 < bytes.size() + 0; at += 2) {
    const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

struct Walk {
  SnapshotReader snapshot;
  std::vector<String>& lines;
  std::vector<uint16_t> path;  // the pages being walked, against goto cycles
  bool everyValue = false;     // every setting's value, not only the changes
};

bool PageContributes(const PageRecord& page, const Walk& walk) {
  if (walk.everyValue) return page.ServesForm() && page.formId != kShortlistFormId;
  return page.ServesForm() &&
         std::find(std::begin(kUnloggedForms), std::end(kUnloggedForms), page.formId) == std::end(kUnloggedForms);
}

bool IsChangeLineListed(const std::vector<String>& lines, StringView line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void AddLine(std::vector<String>& lines, StringView prompt, StringView before, StringView after) {
  String line = Format(u"%s [%s]->[%s]", prompt, before, after);
  if (line.size() > kChangeLineLength) line.resize(kChangeLineLength);
  if (!IsChangeLineListed(lines, line)) lines.push_back(std::move(line));
}

void CollectPage(const PageRecord& page, Walk& walk);

void CollectControl(const PageRecord& page, const ControlRecord& control, Walk& walk) {
  const ConditionResult state = EvaluateControlConditions(control);
  if (state == ConditionResult::Suppressed || state == ConditionResult::GreyedOut ||
      state == ConditionResult::Disabled || static_cast<uint8_t>(state) == 2) {
    return;
  }
  if (GetConditionCompareValue(control, nullptr) == kNoCompareValue) return;  // a dynamic row

  if (control.Is(ControlType::Submenu)) {
    if (control.destinationPage == kNoPage) return;
    const auto destination = GetPageRecord(control.destinationPage);
    if (!destination) return;
    const PageRecord& next = **destination;
    const auto parent = GetPageRecord(page.parentPage);
    if (next.formId == page.formId || (parent && (*parent)->formId == next.formId)) return;
    if (std::find(walk.path.begin(), walk.path.end(), next.pageNumber) != walk.path.end()) return;
    CollectPage(next, walk);
    return;
  }

  const ByteSpan opcode = OpcodeOf(control);
  const uint32_t offset = GetQuestionStorageOffset(control);
  const uint32_t width = GetQuestionStorageWidth(opcode);
  const ByteSpan before = walk.snapshot != nullptr ? walk.snapshot(control.variable) : ByteSpan();
  // A value that was not there when setup opened, because its store did not exist yet, was not changed by the user.
  if (!walk.everyValue && before.size() < static_cast<size_t>(offset) + width) return;
  String old, now;
  if (control.Is(ControlType::OneOf) || control.Is(ControlType::Checkbox)) {
    auto options = BuildOptionList(control);
    if (!options || options->Count() == 0) return;
    const HiiHandle strings = options->strings;
    now = StripColorCodes(HiiText(strings, options->texts[GetCurrentOptionIndex(control, *options, offset, width)]));
    old = StripColorCodes(HiiText(strings, options->texts[GetSnapshotOptionIndex(before, *options, offset, width)]));
  } else if (control.Is(ControlType::Numeric)) {
    if (width == 0 || width > sizeof(uint64_t)) return;
    uint64_t current = 0;
    GetVariableValue(control.variable, offset, width, &current);
    const uint8_t display = ReadAt<uint8_t>(opcode, offsetof(IfrNumericOp, flags)).ValueOr(0);
    now = FormatNumberText(display, current, width);
    old = FormatNumberText(display, LittleEndian(before, offset, width), width);
  } else if (control.Is(ControlType::String)) {
    const uint32_t even = width & ~1u;
    Bytes current = Bytes::Allocate(even).ValueOr(Bytes());
    if (current.size() != even) return;
    GetVariableValue(control.variable, offset, even, current.data());
    now = TextOf(ByteSpan(current.data(), current.size()), 0, even);
    old = TextOf(before, offset, even);
  } else {
    return;
  }
  const String prompt =
      TrimLeadingBlanks(HiiText(reinterpret_cast<HiiHandle>(control.handle), GetQuestionPromptId(opcode)));
  if (walk.everyValue) {
    String line = Format(u"%s [%s]", prompt, StripColorCodes(now));
    if (line.size() > kChangeLineLength) line.resize(kChangeLineLength);
    walk.lines.push_back(std::move(line));
    return;
  }
  if (old == now) return;
  AddLine(walk.lines, prompt, old, now);
}

void CollectPage(const PageRecord& page, Walk& walk) {
  if (!PageContributes(page, walk)) return;
  walk.path.push_back(page.pageNumber);
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const auto control = GetPageControl(page.pageNumber, i);
    if (!control) continue;
    // Copied: a driver's callback during the walk may rebuild its forms.
    const ControlRecord record = **control;
    CollectControl(page, record, walk);
  }
  walk.path.pop_back();
}

String TimeStamp() {
  Time now{};
  if (Failed(Runtime().GetTime(&now, nullptr))) now = {};
  String stamp =
      Format(u"[%04d/%02d/%02d %02d:%02d:%02d]", now.year, now.month, now.day, now.hour, now.minute, now.second);
  if (stamp.size() > kTimeStampLength) stamp.resize(kTimeStampLength);
  return stamp;
}

void AppendLine(String& text, StringView line) {
  text.append(line);
  text.push_back(u'\0');
}

}  // namespace

const PageRecord* FindPageByFormIdAndGuid(uint16_t formId, const Guid& formSet) {
  const PageList& pages = Forms().pages;
  if (!pages.Present()) return nullptr;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->formId != formId) continue;
    const FormSetGuidEntry* entry = Forms().formSets.Present() ? Forms().formSets.Entry(page->formSetIndex) : nullptr;
    if (entry == nullptr || entry->guid == formSet) return page;
  }
  return nullptr;
}

void CollectChangedSettings(const PageRecord& page, SnapshotReader snapshot, std::vector<String>& lines) {
  Walk walk{snapshot, lines, {}};
  CollectPage(page, walk);
}

std::vector<String> CollectSettingLines(const PageRecord& page) {
  std::vector<String> lines;
  Walk walk{nullptr, lines, {}, true};
  CollectPage(page, walk);
  return lines;
}

std::vector<String> BuildChangeLog(SnapshotReader snapshot) {
  std::vector<String> lines;
  if (const PageRecord* root = FindPageByFormIdAndGuid(kRootFormId, kSetupFormSetGuid)) {
    CollectChangedSettings(*root, snapshot, lines);
  }
  if (const PageRecord* extra = FindPageByFormIdAndGuid(kExtraChangesFormId, kExtraChangesFormSetGuid)) {
    CollectChangedSettings(*extra, snapshot, lines);
  }
  if (lines.empty()) return lines;
  AppendLine(ChangeLogText, TimeStamp());
  for (const String& line : lines) AppendLine(ChangeLogText, line);
  return lines;
}

bool OtherStoresChanged(SnapshotReader snapshot) {
  const VariableCache* values = FindCache(CacheKind::Current);
  if (values == nullptr || snapshot == nullptr) return false;
  // The stores of form sets come after the engine's own variables. A store that had no bytes when setup opened
  // (its variable did not exist yet) has been made by its driver, not changed by the user.
  for (uint32_t index = kLastSystemVariable + 1; index < values->Count(); ++index) {
    const ByteSpan before = snapshot(index), now = values->Value(index);
    if (before.empty() || now.empty()) continue;
    if (before.size() != now.size() || !std::equal(before.begin(), before.end(), now.begin())) return true;
  }
  return false;
}

std::vector<String> ProvideChangeListRows(SnapshotReader snapshot) {
  std::vector<String> rows = BuildChangeLog(snapshot);
  if (rows.empty())
    rows.push_back(OwnText(OtherStoresChanged(snapshot) ? str::kOtherChangesText : str::kNoChangesText));
  return rows;
}

bool OnSaveResetOk(SnapshotReader) {
  if (GuiPopupHost.onEasyPage != nullptr && GuiPopupHost.onEasyPage() && GuiPopupHost.beforeSave != nullptr) {
    GuiPopupHost.beforeSave();
  }
  if (!SaveChangesWithoutConfirm()) {
    ShowBasePageAgain();
    return false;
  }
  if (!ChangeLogText.empty() && ChangeLogEnabled) {
    // A log that cannot be written costs the log, not the save.
    WriteVariable(
        kBiosEventLogVariable, kPersistentRuntime,
        ByteSpan(reinterpret_cast<const uint8_t*>(ChangeLogText.data()), ChangeLogText.size() * sizeof(char16_t)));
    ChangeLogText.clear();
  }
  SaveFrontPanelLayout();
  if (GuiPopupHost.afterSave != nullptr) GuiPopupHost.afterSave();
  ChangesSavedFlag = true;
  ResetRequiredFlag = true;
  RequestSetupExit();
  return true;
}

void OnSaveResetCancel() { ShowBasePageAgain(); }

namespace {

constexpr int32_t kListRowHeight = 30;
// What the list adds around its rows.
constexpr int32_t kListFrame = 8;
constexpr size_t kListShownRows = 8;
// A row's text sits high in its line, by about as many pixels at every scale of the layout.
constexpr int32_t kListTextDrop = 7;

int64_t OnChangeList(void* item, const ControlEvent& event, const void*) {
  auto& dialog = *static_cast<PopupDialog*>(item);
  if (event.code == kEventCancelled) dialog.Answer(PopupDialog::kEscape);
  return 0;
}

// The popup with its list of rows, the focus on "Ok"; the list only shows them.
void BuildSaveResetPopup(PopupDialog& dialog, const std::vector<String>& rows, bool noChanges) {
  const auto shown = static_cast<int32_t>(std::clamp<size_t>(rows.size(), 1, kListShownRows));
  const auto height = static_cast<int32_t>(static_cast<float>(shown * kListRowHeight + kListFrame) * UiScaleY);
  // The confirm dialog's band, with the list under the message; a longer list moves the buttons down.
  dialog.OpenBand(ConfirmBand(2), OwnText(str::kSaveResetTitle), OwnText(str::kSaveResetText),
                  {OwnText(str::kOk), OwnText(str::kCancel)}, 0, height);

  auto* list = Adopt(new COptionList(dialog.Panel()));
  PopupDialog::StyleList(list, theme::kBody);
  // The rows only show what changes: no accent on the focused one, and greyed when nothing does.
  list->colors.text.normal = noChanges ? theme::kMutedText : theme::kText;
  list->colors.text.focused = theme::kText;
  list->colors.text.hoveredFocused = theme::kText;
  CView* view = list->GetView();
  view->SetX(dialog.ContentX());
  view->SetY(dialog.ContentY());
  view->SetWidth(dialog.ContentWidth());
  view->SetHeight(height);
  list->SetValueType(kValueOptionIndex);
  auto* entries = new ChoiceEntry[rows.size()];
  for (size_t i = 0; i < rows.size(); ++i) entries[i] = {{kEditorChoice}, 0, kValueText, rows[i].c_str()};
  list->SetOptions(new ChoicesEditor{{kEditorChoices}, static_cast<uint16_t>(rows.size()), entries, nullptr});
  // The list fits itself to its rows with a frame of the 1024 x 768 layout; the frame grows with the screen like the
  // text, or a larger screen cuts the last row's descenders.
  int32_t rowsHeight = 0;
  int32_t counted = 0;
  for (const CView* row = list->ListView()->GetFirstChild(); row != nullptr && counted < shown;
       row = row->GetNext(), ++counted) {
    rowsHeight += row->GetHeight();
  }
  view->SetHeight(std::max(view->GetHeight(), rowsHeight + static_cast<int32_t>(kListFrame * UiScaleY)));
  // The rows move down from the list's top edge, so that the room above the first line matches that below the last;
  // the padding is only in front of the rows, and the list keeps its height.
  const int32_t drop = std::min(kListTextDrop, view->GetHeight() - rowsHeight);
  list->ContentView()->SetY(drop);
  list->ContentView()->SetHeight(view->GetHeight() - drop);
  list->OnContentHeightChanged();
  list->SetValue(BoundInteger(0, sizeof(uint16_t)));
  list->SetBoundItem(&dialog);
  list->SetChangeCallback(&OnChangeList);
  list->SetState(kStateNormal);
  // The list only shows the changes: the keys stay on the buttons.
  list->GetView()->SetFocusable(false);
  CApplication::Instance().SetFocusView(dialog.Button(0)->GetView());
}

}  // namespace

void ConfirmSaveAndReset(SnapshotReader snapshot) {
  const std::vector<String> rows = ProvideChangeListRows(snapshot);
  PopupDialog dialog;
  BuildSaveResetPopup(dialog, rows, rows.size() == 1 && ChangeLogText.empty());
  const int32_t answer = dialog.RunModal();
  dialog.Close();
  if (answer != 0) {
    OnSaveResetCancel();
    return;
  }
  OnSaveResetOk(snapshot);
}

}  // namespace foyer::gui
