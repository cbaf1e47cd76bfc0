#include "guisetup/core/binding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/control_values.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/combo_model.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/core/mapping.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/upcalls.h"
#include "platform/base/text.h"
#include "strings/foyer/security.h"
#include "widgets/containers/flow_container.h"
#include "widgets/containers/horizontal_list_container.h"
#include "widgets/containers/page_container.h"
#include "widgets/containers/popup_container.h"
#include "widgets/containers/reorder_grid.h"
#include "widgets/containers/reorder_list.h"
#include "widgets/containers/setup_page_container.h"
#include "widgets/containers/slide_drawer.h"
#include "widgets/containers/tree_node_container.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/busy_spinner.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/image_box.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/image_fader.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/list_item.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/scale_gauge.h"
#include "widgets/controls/separator.h"
#include "widgets/controls/split_button.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/time_picker.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/timers.h"
#include "widgets/core/view.h"

namespace foyer::gui {

uint8_t GuiRefreshAllowed = 1;

namespace {

// Pages are told apart among the page layer's children by a number of their own; views start with id 0.
uint32_t nextPageIdentity = 1;
GuiNode* shownLast = nullptr;
bool focusRebuild = false;
int32_t pageTimer = -1;
constexpr uint32_t kPageTimerTicks = 10;  // one second

// Numbers that a value node's widget receives are 8 bytes wide.
BoundValue Number64(uint64_t value) { return BoundInteger(value, sizeof(uint64_t)); }

BoundValue TextValue(StringView text) { return BoundText(text); }

std::optional<BoundValue> OwnTextValue(StringId id) {
  if (id == 0) return std::nullopt;
  return TextValue(OwnText(id));
}

bool IsLocked(const ControlRecord& control) { return (control.flags & control_flag::kReadOnly) != 0; }

ControlType TypeOf(const ControlRecord& control) { return control.Type(); }

// The second text of a TEXT statement.
StringId TextTwoOf(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  if (OpOf(opcode) != IfrOp::Text) return 0;
  return ReadAt<StringId>(opcode, offsetof(IfrTextOp, textTwo)).ValueOr(0);
}

String QuestionPrompt(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  StringId id = control.prompt;
  if (control.Is(ControlType::Subtitle) && !opcode.empty())
    id = GetHeaderTitleId(opcode);
  else if (!opcode.empty() && GetQuestionPromptId(opcode) != 0)
    id = GetQuestionPromptId(opcode);
  return HiiText(reinterpret_cast<HiiHandle>(control.handle), id);
}

// A one-of's current value as an index into its options; the value is repaired when it matches none.
std::optional<BoundValue> OneOfIndex(GuiItem& item) {
  const ControlRecord& control = *item.control;
  const ConditionResult state = EvaluateControlConditions(control);
  if (state != ConditionResult::Shown && state != ConditionResult::GreyedOut) return std::nullopt;
  const uint16_t width = GetControlStorageWidth(control);
  const uint32_t offset = GetQuestionStorageOffset(control);
  uint64_t current = 0;
  if (width > sizeof(current)) return std::nullopt;
  GetVariableValue(control.variable, offset, width, &current);
  item.options.reset();
  BuildOptionVector(item);
  if (item.options == nullptr) return Number64(0);
  if (control.variable == kDeleteBootVariable || control.variable == kDeleteDriverVariable) return Number64(0);
  const auto& options = item.options->options;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i].value == current) return Number64(i);
  }
  if (control.variable == kBootOrderVariable || control.variable == kDriverOrderVariable || options.empty()) {
    return Number64(0);
  }
  // No option matches: the default when it is one of them, else the smallest; written at the question's width.
  size_t chosen = 0;
  bool found = false;
  if (control.defaultWidth != 0 && control.defaultWidth <= sizeof(uint64_t)) {
    uint64_t fallback = 0;
    if (Succeeded(GetVariableValue(control.variable, offset, width, &fallback, true))) {
      for (size_t i = 0; i < options.size() && !found; ++i) {
        if (options[i].value == fallback) chosen = i, found = true;
      }
    }
  }
  if (!found) {
    for (size_t i = 1; i < options.size(); ++i) {
      if (options[i].value < options[chosen].value) chosen = i;
    }
  }
  const uint64_t repaired = options[chosen].value;
  SetVariableValueNoHook(control.variable, offset, width, &repaired);
  return Number64(chosen);
}

// The text of the option that a read-only one-of holds, read afresh: its driver may rewrite it under the same id.
std::optional<BoundValue> ChoiceText(GuiItem& item) {
  const std::optional<BoundValue> index = OneOfIndex(item);
  if (!index || item.options == nullptr) return std::nullopt;
  uint64_t at = 0;
  std::memcpy(&at, index->data(), std::min(index->size(), sizeof(at)));
  const auto& options = item.options->options;
  if (at >= options.size()) return std::nullopt;
  return TextValue(HiiText(item.options->strings, options[at].text));
}

// A read-out of one of the board's readings, read only while the tab it is shown under is the current one.
std::optional<BoundValue> ReadOutText(const GuiItem& item) {
  const GuiItemPayload* payload = item.payload.get();
  if (payload == nullptr || &FormatSensorText == nullptr || payload->formId != CurrentRun().currentTopFormId) {
    return std::nullopt;
  }
  String text = FormatSensorText(static_cast<uint16_t>(payload->text), static_cast<uint8_t>(payload->number));
  // The board pads numbers to a width of its own; the row aligns them itself.
  text.erase(0, std::min(text.find_first_not_of(u' '), text.size()));
  return TextValue(text);
}

std::optional<BoundValue> StoredBytes(const ControlRecord& control, bool text) {
  const uint16_t width = GetControlStorageWidth(control);
  BoundValue value(width);
  if (width != 0) GetVariableValue(control.variable, GetQuestionStorageOffset(control), width, value.data());
  // A string may fill its whole storage: the widget still gets a terminated text.
  if (text) value.insert(value.end(), {0, 0});
  return value;
}

// A number's stored bytes; a value outside the question's range (a store that never held the question) shows the
// optimal default instead, brought within the range, so that what is shown is what Enter takes.
std::optional<BoundValue> NumberValue(const ControlRecord& control) {
  const uint16_t width = GetControlStorageWidth(control);
  if (width == 0 || width > sizeof(uint64_t)) return StoredBytes(control, false);
  const ByteSpan opcode = OpcodeOf(control);
  const uint32_t offset = GetQuestionStorageOffset(control);
  const unsigned shift = 64 - 8 * width;
  const bool isSigned = NumericDisplayFlags(control) == kDisplaySigned;
  const auto widen = [&](uint64_t raw) -> __int128 {  // at the question's width, sign-extended when it is signed
    if (shift != 0) raw &= ~uint64_t{0} >> shift;
    if (!isSigned) return raw;
    return static_cast<int64_t>(raw << shift) >> shift;
  };
  const __int128 minimum = widen(GetQuestionMinimum(opcode)), maximum = widen(GetQuestionMaximum(opcode));
  const auto inRange = [&](uint64_t raw) { return widen(raw) >= minimum && widen(raw) <= maximum; };
  uint64_t current = 0;
  GetVariableValue(control.variable, offset, width, &current);
  if (minimum > maximum || inRange(current)) return StoredBytes(control, false);
  uint64_t fallback = current;
  if (control.defaultWidth != 0) GetVariableValue(control.variable, offset, width, &fallback, true);
  if (!inRange(fallback))
    fallback = widen(fallback) < minimum ? GetQuestionMinimum(opcode) : GetQuestionMaximum(opcode);
  BoundValue value(width);
  std::memcpy(value.data(), &fallback, width);
  return value;
}

// Whether a setup password is set, as the password row says it: only that its stored text is not empty is read.
std::optional<BoundValue> PasswordState(const ControlRecord& control) {
  std::optional<BoundValue> stored = StoredBytes(control, false);
  const bool installed = stored && std::any_of(stored->begin(), stored->end(), [](uint8_t byte) { return byte != 0; });
  if (stored) std::fill(stored->begin(), stored->end(), uint8_t{0});
  return OwnTextValue(installed ? str::kPasswordInstalled : str::kPasswordNotInstalled);
}

// An ordered list's entries by their option texts, in the stored order: "USB, NVMe, SATA".
std::optional<BoundValue> OrderText(const GuiItem& item) {
  const std::optional<StoredEntries> order = ReadStoredEntries(item);
  if (!order) return std::nullopt;
  String text;
  for (const size_t option : order->options) {
    if (!text.empty()) text += u", ";
    text += HiiText(item.options->strings, item.options->options[option].text);
  }
  return TextValue(text);
}

std::optional<BoundValue> QuestionValue(GuiItem& item) {
  const ControlRecord& control = *item.control;
  switch (item.kind) {
    case item_kind::kPrompt:
    case item_kind::kQuestionButton: return TextValue(QuestionPrompt(control));
    case item_kind::kHelp:
      if (control.help == kInvalidStringId || control.help == 0) return std::nullopt;
      return TextValue(HiiText(reinterpret_cast<HiiHandle>(control.handle), control.help));
    case item_kind::kListedQuestion: return ReadOutText(item);
    case item_kind::kValue: break;
    default: return std::nullopt;
  }
  switch (TypeOf(control)) {
    case ControlType::Text: return TextValue(HiiText(reinterpret_cast<HiiHandle>(control.handle), TextTwoOf(control)));
    case ControlType::OneOf: return IsReadOnlyChoice(control) ? ChoiceText(item) : OneOfIndex(item);
    case ControlType::Checkbox: return StoredBytes(control, false);
    case ControlType::OrderedList: return OrderText(item);
    case ControlType::Numeric: return NumberValue(control);
    case ControlType::String: return StoredBytes(control, true);
    case ControlType::Password:
      if (control.variable == kPasswordVariable) return PasswordState(control);
      return BoundValue(GetControlStorageWidth(control) + sizeof(char16_t), 0);
    case ControlType::Submenu:
      if (item.copy != nullptr && !item.copy->rowStatus.empty()) return TextValue(item.copy->rowStatus);
      return std::nullopt;
    case ControlType::Date:
    case ControlType::Time: {
      Time time{};
      ReadDateTimeValue(control, time);
      BoundValue value(sizeof(time));
      std::memcpy(value.data(), &time, sizeof(time));
      return value;
    }
    default: return std::nullopt;
  }
}

std::optional<BoundValue> CustomValue(GuiItem& item) {
  GuiItemPayload* payload = item.payload.get();
  if (payload != nullptr && payload->valueOf != nullptr) return payload->valueOf(item);
  switch (item.kind) {
    case item_kind::kMenuTab: {
      if (payload == nullptr) return std::nullopt;
      const PageRecord* page = FindPageByIndex(payload->pageNumber);
      if (page == nullptr) return std::nullopt;
      return TextValue(HiiText(reinterpret_cast<HiiHandle>(page->handle), page->title));
    }
    case item_kind::kPayloadText:
    case item_kind::kActivatable:
    case item_kind::kPlainText:
    case item_kind::kHeaderButton:
    case item_kind::kPopupText:
    case item_kind::kBbsMenuExit:
    case item_kind::kFanRow:
    case item_kind::kBootNowEntry:
      return payload != nullptr ? OwnTextValue(static_cast<StringId>(payload->text)) : std::nullopt;
    case item_kind::kNoValue:
    case item_kind::kNoValueItem:
    // The boot-order list's record belongs to the panel that shows it, which lists the numbers of its own rows.
    case item_kind::kBootOrderList: return std::nullopt;
    case item_kind::kPagePath:
      return payload != nullptr ? std::optional(TextValue(BuildPagePathText(payload->pageNumber))) : std::nullopt;
    case item_kind::kSelectionList:
    case item_kind::kEditBoxList: return TextValue(u"");
    case item_kind::kSetupText: return TextValue(u"Setup");
    case item_kind::kBootText: return TextValue(u"Boot ");
    case item_kind::kBootOrderText: return TextValue(u"Boot Order");
    case item_kind::kBbsPrioritiesText: return TextValue(u"BBS Priorities");
    case item_kind::kQuestionEntry:
      if (payload != nullptr && payload->record != nullptr) {
        return TextValue(StripColorCodes(static_cast<const char16_t*>(payload->record)));
      }
      return std::nullopt;
    default:
      if (item.kind == 0) return std::nullopt;
      return OwnTextValue(static_cast<StringId>(item.kind & 0xFFFF));
  }
}

bool IsRowState(uint32_t kind) {
  return kind == item_kind::kPrompt || kind == item_kind::kHelp || kind == item_kind::kValue ||
         kind == item_kind::kListedQuestion || kind == item_kind::kRowGroup || kind == item_kind::kQuestionButton;
}

template <typename T>
EditorRecord* Numeric(int32_t type, const ByteSpan opcode, uint8_t display) {
  auto* record = new NumericEditor<T>{};
  record->type = type;
  record->minimum = static_cast<T>(GetQuestionMinimum(opcode));
  record->maximum = static_cast<T>(GetQuestionMaximum(opcode));
  record->step = static_cast<T>(GetQuestionStep(opcode));
  record->displayFlags = display;
  return record;
}

EditorRecord* NumericRecord(int32_t editorType, const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  const uint8_t flags = NumericDisplayFlags(control);
  switch (editorType) {
    case kEditorSigned8: return Numeric<int8_t>(editorType, opcode, flags);
    case kEditorSigned16: return Numeric<int16_t>(editorType, opcode, flags);
    case kEditorSigned32: return Numeric<int32_t>(editorType, opcode, flags);
    case kEditorSigned64: return Numeric<int64_t>(editorType, opcode, flags);
    case kEditorUnsigned8: return Numeric<uint8_t>(editorType, opcode, flags);
    case kEditorUnsigned16: return Numeric<uint16_t>(editorType, opcode, flags);
    case kEditorUnsigned32: return Numeric<uint32_t>(editorType, opcode, flags);
    case kEditorUnsigned64: return Numeric<uint64_t>(editorType, opcode, flags);
    default: return nullptr;
  }
}

// Live values are not read again under an open drop-down, nor while a page slides in.
void HoldItemRefreshes(bool held) { GuiRefreshAllowed = held ? 0 : 1; }

CPageContainer* Sliding(CPageContainer* page) {
  page->onSlide = &HoldItemRefreshes;
  return page;
}

EditorRecord* ChoicesFrom(GuiItem& item) {
  if (item.options == nullptr) BuildOptionVector(item);
  if (item.options == nullptr) return nullptr;
  const auto& options = item.options->options;
  // The texts are read again only when the options or the language changed.
  std::vector<StringId> ids;
  ids.reserve(options.size());
  for (const OptionEntry& option : options) ids.push_back(option.text);
  if (ids != item.optionTextIds || item.optionLanguage != CachedPlatformLang()) {
    item.optionTexts.clear();
    item.optionTexts.reserve(options.size());
    for (const OptionEntry& option : options) item.optionTexts.push_back(HiiText(item.options->strings, option.text));
    item.optionTextIds = std::move(ids);
    item.optionLanguage = CachedPlatformLang();
  }
  auto* record = new ChoicesEditor{};
  record->type = kEditorChoices;
  record->count = static_cast<uint16_t>(options.size());
  record->entries = new ChoiceEntry[options.size() == 0 ? 1 : options.size()];
  for (size_t i = 0; i < options.size(); ++i) {
    record->entries[i].type = kEditorChoice;
    record->entries[i].text = item.optionTexts[i].c_str();
  }
  record->title = nullptr;
  return record;
}

// The order ends at its first empty entry, and an entry that names no option is left out.
EditorRecord* OrderChoicesFrom(GuiItem& item) {
  EditorRecord* all = ChoicesFrom(item);
  const std::optional<StoredEntries> order = ReadStoredEntries(item);
  if (all == nullptr || !order) return all;
  auto* choices = static_cast<ChoicesEditor*>(all);
  auto* entries = new ChoiceEntry[order->options.empty() ? 1 : order->options.size()];
  for (size_t i = 0; i < order->options.size(); ++i) entries[i] = choices->entries[order->options[i]];
  delete[] choices->entries;
  choices->entries = entries;
  choices->count = static_cast<uint16_t>(order->options.size());
  return choices;
}

bool IsOrderedList(const GuiNode& node) {
  return HasItem(node) && node.item->IsQuestion() && node.item->kind == item_kind::kValue &&
         TypeOf(*node.item->control) == ControlType::OrderedList;
}

}  // namespace

std::optional<StoredEntries> ReadStoredEntries(const GuiItem& item) {
  const ControlRecord& control = *item.control;
  const ByteSpan opcode = OpcodeOf(control);
  const uint16_t width = GetControlStorageWidth(control);
  const size_t containers = ReadAt<uint8_t>(opcode, offsetof(IfrOrderedListOp, maxContainers)).ValueOr(0);
  if (item.options == nullptr || containers == 0 || width == 0) return std::nullopt;
  StoredEntries order;
  order.element = width / containers;
  if (order.element == 0 || order.element > sizeof(uint64_t)) return std::nullopt;
  const std::optional<BoundValue> stored = StoredBytes(control, false);
  if (!stored) return std::nullopt;
  const auto& options = item.options->options;
  for (size_t i = 0; i < containers && (i + 1) * order.element <= stored->size(); ++i) {
    uint64_t value = 0;
    std::memcpy(&value, stored->data() + i * order.element, order.element);
    if (value == 0) break;
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const OptionEntry& option) { return option.value == value; });
    if (found != options.end()) order.options.push_back(static_cast<size_t>(found - options.begin()));
  }
  return order;
}

CControl* WidgetCreateForNode(GuiNode* node, CView* parent) {
  switch (node->kind) {
    case kStaticTextNode: return new CStaticText(parent);
    case kValueButtonNode: return new CValueButton(parent);
    case kSwitchNode: return new CSwitch(parent);
    case kOptionListNode: return new COptionList(parent);
    case kImageBoxNode: return new CImageBox(parent);
    case kEditBoxNode: return new CEditBox(parent);
    case kComboBoxNode: {
      auto* box = new CComboBox(parent);
      box->onListShown = &HoldItemRefreshes;
      return box;
    }
    case kDatePickerNode: return new CDatePicker(parent);
    case kTimePickerNode: return new CTimePicker(parent);
    case kNumericBarNode: return new CNumericBar(parent);
    case kListItemNode: {
      auto* item = new CSelectableListItem(parent);
      item->GetView()->SetWidth(parent->GetWidth());
      return item;
    }
    case kCalendarNode: return new CCalendar(parent);
    case kImageWithTextNode: return new CImageWithText(parent);
    case kSeparatorNode: return new CSeparator(parent);
    case kImageButtonNode: return new CImageButton(parent);
    case kScaleGaugeNode: return new CScaleGauge(parent);
    case kLineGraphNode: return new CLineGraph(parent);
    case kBusySpinnerNode: return new CBusySpinner(parent);
    case kImageFaderNode: return new CImageFader(parent);
    case kSplitButtonNode: return new CSplitButton(parent);
    case kSlideDrawerNode: return new CSlideDrawer(parent);
    case kReorderGridNode: return new CReorderGrid(parent);
    case kReorderListNode: return new CReorderList(parent);
    case kTreeNode: return new CTreeNodeContainer(parent);
    case kPageNode: return Sliding(new CPageContainer(parent));
    case kVerticalListNode: return new CVerticalListContainer(parent);
    case kHorizontalListNode: return new CHorizontalListContainer(parent);
    case kFlowNode: return new CFlowContainer(parent);
    case kPopupNode: return Sliding(new CPopupContainer(parent));
    case kSetupPageNode: return Sliding(new CZeloSetupPageContainer(parent));
    case kFanCurveNode: return &CreateFanCurveEditor != nullptr ? CreateFanCurveEditor(parent) : nullptr;
    default: return nullptr;
  }
}

void NodeTreeCreateWidgets(GuiNode* node) {
  if (node == nullptr) return;
  if (node->View() == nullptr) {
    CView* parentView = nullptr;
    if (node->parent == nullptr)
      parentView = CGuiRoot::Instance().PageLayer();
    else if (node->parent->kind == kPlainViewNode)
      parentView = node->parent->plainView;
    else if (node->parent->widget != nullptr)
      parentView = node->parent->widget->GetContainerView();
    if (parentView == nullptr) return;  // below a node without a widget nothing is made
    if (node->kind == kPlainViewNode) {
      auto* view = new CView(nullptr);
      view->SetWidth(ScreenWidth());
      view->SetHeight(ScreenHeight());
      parentView->AddChild(view);
      node->plainView = view;
    } else {
      CControl* widget = WidgetCreateForNode(node, parentView);
      if (widget == nullptr) return;
      node->widget = Adopt(widget);
      if (IsPageKind(node->kind)) widget->GetView()->SetId(nextPageIdentity++);
    }
  }
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    // A form page gets its widgets when it is opened: the frame does not make every tab's rows before one shows.
    if (child->objectId == object::kFormPage && child != CurrentRun().currentFormPage) continue;
    NodeTreeCreateWidgets(child);
  }
}

void NodeTreeApply(GuiNode* node, ApplyMode mode) {
  ForEachNode(node, [mode](GuiNode* each) {
    if (each->kind == kPlainViewNode || each->widget == nullptr) return;
    if (mode == ApplyMode::kBind)
      NodeApplyToWidget(each);
    else
      NodeRefreshValue(each);
  });
}

void NodeApplyToWidget(GuiNode* node) {
  CControl* widget = node->widget;
  if (widget == nullptr) return;
  widget->SetBoundItem(HasItem(*node) ? static_cast<void*>(node->item) : kNoBoundItem);
  if (node->properties != nullptr) widget->SetProperties(node->PropertyList());
  if (node->kind == kComboBoxNode) {
    // The drop-down button shows the toolkit's own arrow unless the style names another.
    CValueButton* drop = static_cast<CComboBox*>(widget)->DropButton();
    if (drop->stateImages[0].id == 0) drop->stateImages[0].id = pictures::kDropNormal;
    if (drop->stateImages[1].id == 0) drop->stateImages[1].id = pictures::kDropFocused;
    drop->UpdateStateColors();
  }
  const bool questionText = node->kind == kStaticTextNode && HasItem(*node) && node->item->IsQuestion();
  if (node->hasCallback || questionText) widget->SetChangeCallback(&GuiOnItemEvent);
}

void NodeRefreshValue(GuiNode* node) {
  CControl* widget = node->widget;
  if (widget == nullptr) return;
  if (node->editorType != 0) {
    widget->SetEditorType(node->editorType);
    EditorRecord* record = WidgetOptionsFromItem(node);
    // The escapes of option texts are the setup's to read: the two option controls are given what they show.
    if (node->kind == kComboBoxNode) {
      ComboModel model = ComboModelFrom(record);
      model.reorders = IsOrderedList(*node);
      static_cast<CComboBox*>(widget)->SetOptions(std::move(model));
    } else if (node->kind == kOptionListNode) {
      static_cast<COptionList*>(widget)->SetRows(ComboModelFrom(record).rows);
    } else {
      widget->SetOptions(record);
    }
  }
  NodeRefreshText(node);
  NodeRefreshSelectable(node);
  NodeRefreshState(node);
}

void NodeRefreshText(GuiNode* node) {
  CControl* widget = node->widget;
  if (widget == nullptr || node->valueType == 0) return;
  std::optional<BoundValue> value = HasItem(*node) ? ItemGetValueForWidget(node->item) : std::nullopt;
  widget->SetValueType(node->valueType);
  if (value && HasItem(*node)) node->item->valueText = value;
  widget->SetValue(value ? std::move(value) : std::optional<BoundValue>(BoundValue{}));
}

void NodeRefreshState(GuiNode* node) {
  CControl* widget = node->widget;
  if (widget == nullptr) return;
  const uint8_t state = HasItem(*node) ? ItemGetConditionState(node->item) : 0;
  if (HasItem(*node)) node->item->conditionState = state;
  widget->SetState(state);
  widget->RegisterFocus();
}

void NodeRefreshSelectable(GuiNode* node) {
  CControl* widget = node->widget;
  if (widget == nullptr) return;
  bool focusable = false;
  if (HasItem(*node)) {
    const GuiItem& item = *node->item;
    if (item.source == kSourceCustom) {
      switch (node->kind) {
        case kValueButtonNode:
        case kSwitchNode:
        case kOptionListNode:
        case kEditBoxNode:
        case kComboBoxNode:
        case kListItemNode:
        case kCalendarNode:
        case kImageButtonNode:
        case kSplitButtonNode:
        // The path row above a sub-form's rows names the form, no setting: the pointer takes it back, the keys pass it.
        case kTreeNode:
          focusable = item.kind != item_kind::kNoValue && item.kind != item_kind::kPlainText &&
                      item.kind != item_kind::kPagePath;
          break;
        default: break;
      }
    } else if (item.IsQuestion()) {
      const ControlRecord& control = *item.control;
      const ControlType type = TypeOf(control);
      if (item.kind == item_kind::kPrompt) {
        focusable = !IsLocked(control) && (type == ControlType::Submenu || type == ControlType::Password ||
                                           type == ControlType::Action || type == ControlType::ResetButton);
      } else if (item.kind == item_kind::kValue) {
        // A goto's or a password's status only says something: the prompt takes the keys.
        focusable = !IsLocked(control) && type != ControlType::Text && type != ControlType::Subtitle &&
                    type != ControlType::Action && type != ControlType::Date && type != ControlType::Time &&
                    type != ControlType::Submenu && type != ControlType::Password;
      } else {
        focusable = item.kind == item_kind::kQuestionButton;
      }
    }
  }
  widget->SetFocusable(focusable);
}

void NodeTreeRefresh(GuiNode* node) {
  if (node == nullptr) return;
  const uint8_t level = node->dirty;
  node->dirty = kClean;
  switch (level) {
    case kDirtyState: NodeRefreshState(node); break;
    case kDirtyText:
      NodeRefreshText(node);
      NodeRefreshState(node);
      break;
    case kDirtyValue: NodeRefreshValue(node); break;
    case kDirtyRebuild:
      if (!focusRebuild) CApplication::Instance().ClearFocusChain();
      CApplication::Instance().ResetPointerHover();
      NodeTreeDestroyWidgets(node);
      NodeTreeCreateWidgets(node);
      NodeTreeApply(node, ApplyMode::kBind);
      NodeTreeApply(node, ApplyMode::kRefreshValue);
      ForEachNode(node, [](GuiNode* each) { each->dirty = kClean; });
      return;
    default:
      if (focusRebuild && node->widget != nullptr) node->widget->RegisterFocus();
      break;
  }
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) NodeTreeRefresh(child);
}

void NodeTreeClearWidgets(GuiNode* node) {
  ForEachNode(node, [](GuiNode* each) {
    each->widget = nullptr;
    each->plainView = nullptr;
  });
}

void NodeTreeDestroyWidgets(GuiNode* node) {
  if (node == nullptr) return;
  if (CView* view = node->View()) {
    for (GuiNode* walk = shownLast; walk != nullptr; walk = walk->parent) {
      if (walk == node) shownLast = nullptr;
    }
    if (CView* parent = view->GetParent())
      parent->RemoveChild(view);
    else
      view->Release();
  }
  NodeTreeClearWidgets(node);
}

uint8_t ItemGetConditionState(GuiItem* item) {
  if (item == nullptr || item == kNoItem) return kStateNormal;
  const ControlRecord* control = nullptr;
  if (item->IsQuestion() && IsRowState(item->kind)) control = item->control;
  if (item->source == kSourceCustom && item->kind == item_kind::kQuestionEntry && item->payload != nullptr) {
    control = static_cast<const ControlRecord*>(item->payload->record);
  }
  if (control == nullptr) return kStateNormal;
  switch (EvaluateControlConditions(*control)) {
    case ConditionResult::Shown:
      return IsLocked(*control) && !IsReadOnlyChoice(*control) ? kStateDisabled : kStateNormal;
    case ConditionResult::Suppressed:
    case ConditionResult::Disabled: return kStateHidden;
    case ConditionResult::GreyedOut: return kStateDisabled;
    default: return static_cast<uint8_t>(EvaluateControlConditions(*control)) == 2 ? kStateHidden : kStateNormal;
  }
}

std::optional<BoundValue> ItemGetValueForWidget(GuiItem* item) {
  if (item == nullptr || item == kNoItem) return std::nullopt;
  if (item->source == kSourceText) {
    return TextValue(OwnText(item->secondText != 0 ? item->secondText : item->titleText));
  }
  if (item->source == kSourceQuestion) return item->control != nullptr ? QuestionValue(*item) : std::nullopt;
  return CustomValue(*item);
}

EditorRecord* WidgetOptionsFromItem(GuiNode* node) {
  if (!HasItem(*node)) return nullptr;
  GuiItem& item = *node->item;
  if (item.IsQuestion()) {
    const ControlRecord& control = *item.control;
    const ControlType type = TypeOf(control);
    const bool textRecord = type == ControlType::Password || type == ControlType::String;
    if (item.kind == item_kind::kValue) {
      if (type == ControlType::OneOf && node->editorType == kEditorChoices) return ChoicesFrom(item);
      if (type == ControlType::OrderedList && node->editorType == kEditorChoices) return OrderChoicesFrom(item);
      if (type == ControlType::Numeric) return NumericRecord(node->editorType, control);
    }
    if (textRecord && (item.kind == item_kind::kValue || item.kind == item_kind::kPrompt)) {
      const ByteSpan opcode = OpcodeOf(control);
      auto* record = new TextEditor{};
      record->type = kEditorText;
      record->minimumLength = static_cast<uint16_t>(GetQuestionMinimum(opcode));
      record->maximumLength = static_cast<uint16_t>(GetQuestionMaximum(opcode));
      return record;
    }
    return nullptr;
  }
  if (node->editorType == kEditorChoices && item.options != nullptr) return ChoicesFrom(item);
  if (node->editorType == kEditorText && item.payload != nullptr) {
    // A text box of the setup's own: the payload's number is its most characters.
    auto* record = new TextEditor{};
    record->type = kEditorText;
    record->maximumLength = static_cast<uint16_t>(item.payload->number);
    return record;
  }
  return nullptr;
}

void NodeTreeSyncValues(GuiNode* node) {
  // Only what changed is drawn again: a value, its options, or the state that the conditions give.
  ForEachNode(node, [](GuiNode* each) {
    if (each->kind == kSetupPageNode && each->dirty == kClean) each->dirty = kDirtyState;
    if (!HasItem(*each)) return;
    GuiItem& item = *each->item;
    const uint8_t state = ItemGetConditionState(&item);
    if (state != item.conditionState) each->dirty = std::max<uint8_t>(each->dirty, kDirtyState);
    if (each->valueType == 0) return;
    std::vector<OptionEntry> before;
    if (item.options != nullptr) before = item.options->options;
    std::optional<BoundValue> value = ItemGetValueForWidget(&item);
    const bool optionsChanged =
        item.options != nullptr && (before.size() != item.options->options.size() ||
                                    !std::equal(before.begin(), before.end(), item.options->options.begin(),
                                                [](const OptionEntry& a, const OptionEntry& b) {
                                                  return a.text == b.text && a.value == b.value;
                                                }));
    if (optionsChanged && each->editorType != 0) each->dirty = std::max<uint8_t>(each->dirty, kDirtyValue);
    if (value && !value->empty() && value != item.valueText) {
      item.valueText = std::move(value);
      each->dirty = std::max<uint8_t>(each->dirty, each->editorType != 0 ? kDirtyValue : kDirtyText);
    }
  });
}

void NodeTreeMarkOneOfDirty(GuiNode* node) {
  ForEachNode(node, [](GuiNode* each) {
    if (each->editorType != 0 && each->objectId == object::kOneOfValue) each->dirty = kDirtyValue;
  });
}

void NodeTreeMarkNumericDirty(GuiNode* node) {
  ForEachNode(node, [](GuiNode* each) {
    if (each->editorType == 0 || each->objectId != object::kEditValue) return;
    each->dirty = kDirtyValue;
    if (each->parent != nullptr) each->parent->dirty = std::max<uint8_t>(each->parent->dirty, kDirtyText);
  });
}

void NodeGroupSyncState(GuiNode* group, bool reread) {
  if (group == nullptr || !HasItem(*group)) return;
  const uint8_t state = ItemGetConditionState(group->item);
  const bool changed = state != group->item->conditionState;
  if (changed) {
    group->item->conditionState = state;
    group->dirty = std::max<uint8_t>(group->dirty, kDirtyState);
  }
  for (GuiNode* child = group->firstChild; child != nullptr; child = child->nextSibling) {
    if (!HasItem(*child)) continue;
    GuiItem& item = *child->item;
    if (item.conditionState != state) {
      item.conditionState = state;
      child->dirty = std::max<uint8_t>(child->dirty, kDirtyState);
    }
    const bool read = item.kind == item_kind::kValue || (reread && item.kind == item_kind::kPrompt);
    if (!read || child->valueType == 0) continue;
    std::optional<BoundValue> value = ItemGetValueForWidget(&item);
    if (child->objectId == object::kOneOfValue) child->dirty = kDirtyValue;
    if (value == item.valueText) continue;
    item.valueText = std::move(value);
    child->dirty = std::max<uint8_t>(child->dirty, kDirtyText);
  }
}

GuiNode* NodeFindActiveSubpage(GuiNode* node) {
  GuiNode* found = nullptr;
  ForEachNode(node, [&found](GuiNode* each) {
    if (found != nullptr || !HasItem(*each) || each->item->kind != item_kind::kSubPage) return;
    if (each->View() == nullptr || each->View()->GetVisible()) found = each;
  });
  return found;
}

void PageSyncGroups(GuiNode* page) {
  if (page == nullptr) return;
  if (HasItem(*page) && page->item->kind == item_kind::kTabPage) {
    if (GuiNode* active = NodeFindActiveSubpage(page)) page = active;
  }
  ForEachNode(page, [](GuiNode* each) {
    if (HasItem(*each) && each->item->kind == item_kind::kRowGroup && each->item->control != nullptr) {
      NodeGroupSyncState(each, true);
    }
  });
}

void SyncMainPageTrees(GuiNode* page) {
  if (page == nullptr) return;
  NodeTreeSyncValues(page);
  ForEachNode(page, [](GuiNode* each) {
    if (HasItem(*each) && each->item->kind == item_kind::kRowGroup) NodeGroupSyncState(each, true);
  });
}

void MarkLanguageTextsStale() {
  const GuiRun& run = CurrentRun();
  for (GuiNode* page : {run.basePage, run.advancedPage, run.easyPage}) {
    ForEachNode(page, [](GuiNode* node) {
      if (node->kind == kComboBoxNode || node->kind == kSwitchNode) {
        node->dirty = std::max<uint8_t>(node->dirty, kDirtyValue);
      }
    });
  }
}

void GuiSyncAllPages() {
  GuiRun& run = CurrentRun();
  for (GuiNode* panel : {run.popups.frontPanel, run.popups.bootOrderPanel, run.popups.bbsMenu}) {
    if (panel != nullptr && panel->View() != nullptr) NodeTreeSyncValues(panel);
  }
  SyncMainPageTrees(run.advancedPage);
  if (run.easyPage != nullptr && run.easyPage->View() != nullptr) NodeTreeSyncValues(run.easyPage);
  // A switch's value stays when the language changes, but its own texts are read again.
  if (run.languageChanged) MarkLanguageTextsStale();
}

void RefreshCurrentPage() {
  GuiRun& run = CurrentRun();
  if (run.languageChanged) {
    GuiSyncAllPages();
    run.languageChanged = false;
  } else if (run.basePage == run.advancedPage && run.currentFormPage != nullptr) {
    PageSyncGroups(run.currentFormPage);
  } else if (run.basePage != nullptr) {
    PageSyncGroups(run.basePage->firstChild);
  }
  NodeTreeRefresh(run.basePage);
}

String BuildPagePathText(uint16_t pageIndex) {
  if (pageIndex == 0) return {};
  const PageRecord* page = FindPageByIndex(pageIndex);
  if (page == nullptr) return {};
  String path;
  constexpr uint16_t kFirstSubPage = 2;
  // A page's own parent link never leads back to itself; the depth bounds a damaged chain all the same.
  static int depth = 0;
  if (page->parentPage >= kFirstSubPage && page->parentPage != pageIndex && depth < 16) {
    ++depth;
    path = BuildPagePathText(page->parentPage);
    --depth;
    if (!path.empty()) path += u"\\";
  }
  path += HiiText(reinterpret_cast<HiiHandle>(page->handle), page->title);
  return path;
}

GuiNode* ShownPage() { return shownLast; }

void ResetBindingState() {
  shownLast = nullptr;
  focusRebuild = false;
  if (pageTimer >= 0) {
    CTimerService::ViewTimer& timer = CTimerService::Instance().ViewEntry(static_cast<size_t>(pageTimer));
    timer.active = false;
    timer.view = nullptr;
    pageTimer = -1;
  }
}

void GuiShowPage(GuiNode* page, GuiItem* focus) {
  if (page == nullptr) return;
  if (CGuiRoot::Instance().tooltipWidget != nullptr) {
    CView* tip = CGuiRoot::Instance().tooltipWidget->GetView();
    tip->SetVisible(false);
    tip->SendToBack();
  }
  focusRebuild = false;
  CApplication& application = CApplication::Instance();
  CView* layer = CGuiRoot::Instance().PageLayer();
  CView* view = page->View();
  const bool built = view != nullptr && view->GetParent() == layer;
  if (!built) {
    NodeTreeCreateWidgets(page);
    NodeTreeApply(page, ApplyMode::kBind);
    focusRebuild = true;
    view = page->View();
    if (view == nullptr) return;
  } else {
    view->BringToFront();
    focusRebuild = page != shownLast;
  }
  view->SetVisible(true);
  if (focusRebuild) {
    application.CancelPointerCaptures();
    application.ClearFocusChain();
  }
  NodeTreeRefresh(page);
  CTimerService& timers = CTimerService::Instance();
  if (pageTimer < 0) {
    pageTimer = timers.AddViewTimer(view, kPageTimerTicks, 0);
  } else {
    timers.ViewEntry(static_cast<size_t>(pageTimer)).view = view;
    timers.ViewEntry(static_cast<size_t>(pageTimer)).active = true;
  }
  bool focused = false;
  if (focus != nullptr) {
    if (GuiNode* target = NodeFindByItem(focus, page); target != nullptr && target->View() != nullptr) {
      focused = application.SetFocusView(target->View());
    }
  }
  // The item asked for takes the focus; without one (or when it cannot take it) a page shown again keeps the focus it
  // had, and only a page without any focuses its first control.
  if (!focused) application.EnsureFocus();
  if (built && !focusRebuild) view->Invalidate();
  CCompositor::Instance().SetDefaultKeyView(view);
  shownLast = page;
  CurrentRun().shownPage = page;
  focusRebuild = false;
}

}  // namespace foyer::gui
