#include "guisetup/core/mapping.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/special_options.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/upcalls.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/health/driver_health.h"
#include "postboot/security/drive_security.h"
#include "widgets/core/codes.h"

namespace foyer::gui {
namespace {

constexpr size_t kPromptField = offsetof(IfrQuestionOp, question.prompt);
constexpr size_t kStorageOffsetField = offsetof(IfrQuestionOp, question.varStoreInfo);
constexpr uint8_t kPublishEntriesFlag = 0x08;
constexpr uint16_t kPublishQuestionId = 0xFFFE;
constexpr uint32_t kGotoArrowObject = 30792;
constexpr StringView kSeparatorPrompt = u":--:";
constexpr char16_t kNumberPlaceholder[] = u"%d";

// Special-table kinds that pick an option-list builder or a prompt.
enum SpecialKind : uint32_t {
  kBootEntry = 1,
  kDriverCallback = 3,
  kLanguage = 5,
  kLegacyGroup = 7,
  kDriveSecurity = 8,
  kDynamicPage = 14,
  kDriverHealth = 16,
  kControllerHealth = 17,
  kDriverOrder = 18,
};

bool IsSignedNumeric(const ControlRecord& control) { return NumericDisplayFlags(control) == kDisplaySigned; }

// Replaces the first number placeholder of a prompt with the number; the rest stays literal.
String NumberedPrompt(StringView text, uint32_t number) {
  String prompt(text.empty() ? StringView(u" ") : text);
  const size_t at = prompt.find(kNumberPlaceholder);
  const String digits = [number] {
    String out;
    uint32_t rest = number;
    do {
      out.insert(out.begin(), static_cast<char16_t>(u'0' + rest % 10));
      rest /= 10;
    } while (rest != 0);
    return out;
  }();
  // A prompt without a placeholder shows no number; the text is never read as a format beyond the first one.
  if (at != String::npos) prompt.replace(at, 2, digits);
  return prompt;
}

// Strings cannot be taken out of the database, so each numbered prompt is made once a boot and rewritten after.
struct NumberedPromptRecord {
  HiiHandle handle;
  StringId prompt;
  uint32_t number;
  StringId made;
};
std::vector<NumberedPromptRecord> numberedPrompts;

StringId& KnownNumberedPrompt(HiiHandle handle, StringId prompt, uint32_t number) {
  for (NumberedPromptRecord& record : numberedPrompts) {
    if (record.handle == handle && record.prompt == prompt && record.number == number) return record.made;
  }
  numberedPrompts.push_back({handle, prompt, number, 0});
  return numberedPrompts.back().made;
}

// The prompt of one entry, numbered in each language from that language's own text.
StringId NumberedPromptEveryLanguage(HiiHandle handle, StringId promptId, uint32_t number) {
  if (LanguageList.empty()) return kInvalidStringId;
  const auto numbered = [&](const std::string& language) {
    return NumberedPrompt(GetHiiString(handle, promptId, language).ValueOr({}), number);
  };
  StringId& known = KnownNumberedPrompt(handle, promptId, number);
  // A handle may come back for another package list: an id is reused only while it still holds this prompt.
  const std::string& first = LanguageList.front().code;
  StringId made = known != 0 && GetHiiString(handle, known, first).ValueOr({}) == numbered(first) ? known : 0;
  for (const LanguageRecord& language : LanguageList) {
    const StringId id = SetStringForLanguage(handle, made, language.code, numbered(language.code));
    if (made == 0 && id != kInvalidStringId) made = id;
  }
  if (made == 0) made = NewStringAllLanguages(handle, NumberedPrompt(HiiText(handle, promptId), number));
  if (made != kInvalidStringId) known = made;
  return made;
}

// The rows named by what they stand for (a drive, a driver, a controller) are renamed in place at each entry. An id
// is reused only while it still holds the name last written to it, as its handle may come back for another list.
struct NamedRowRecord {
  HiiHandle handle;
  uint32_t kind;
  uint16_t entry;
  StringId made;
  String text;
};
std::vector<NamedRowRecord> namedRows;

StringId NamedRowPrompt(HiiHandle handle, uint32_t kind, uint16_t entry, StringView text) {
  auto known = std::find_if(namedRows.begin(), namedRows.end(), [&](const NamedRowRecord& record) {
    return record.handle == handle && record.kind == kind && record.entry == entry;
  });
  if (known == namedRows.end()) known = namedRows.insert(namedRows.end(), {handle, kind, entry, 0, {}});
  if (known->made != 0 && !LanguageList.empty() &&
      GetHiiString(handle, known->made, LanguageList.front().code).ValueOr({}) == known->text &&
      SetStringAllLanguages(handle, known->made, text) != kInvalidStringId) {
    known->text = String(text);
    return known->made;
  }
  known->made = NewStringAllLanguages(handle, text);
  known->text = String(text);
  return known->made;
}

// A health line is the name, five blanks and the status: the row shows the name as its prompt and the status in its
// value column, alarmed unless the driver or controller is healthy.
String SplitHealthLine(const String& line, QuestionCopy& copy) {
  constexpr StringView kSeparator = u"     ";
  const size_t at = line.rfind(kSeparator);
  if (at == String::npos) return line;
  copy.rowStatus = line.substr(at + kSeparator.size());
  copy.rowAlarm = copy.rowStatus != HealthStatusText(kHealthy);
  String name = line.substr(0, at);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name;
}

std::shared_ptr<QuestionCopy> CopyQuestion(const ControlRecord& control, size_t optionRoom) {
  auto copy = std::make_shared<QuestionCopy>();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&control);
  copy->record.assign(bytes, bytes + control.Size());
  // The engine keeps the IFR copy with its parse, so that it evaluates the copy's conditions like the original's.
  if (control.opcode != 0 && GrowControlIfrCopy(optionRoom, copy->Control()) == nullptr) return nullptr;
  return copy;
}

void SetComparedValue(QuestionCopy& copy, uint16_t value) {
  uint32_t variable = 0;
  const uint8_t* op = GetSpecialConditionOp(copy.Control(), variable);
  if (op == nullptr) return;
  // An EQ_ID_VAL compares with its value; an EQ_ID_VAL_LIST with the first of its list.
  const ByteSpan compare = OpcodeAtAddress(op);
  WriteFieldOf(compare, OpOf(compare) == IfrOp::EqIdVal ? offsetof(IfrEqIdValOp, value) : sizeof(IfrEqIdValListOp),
               value);
}

uint32_t IndexVariableOf(const ControlRecord& control) {
  uint32_t variable = 0;
  GetSpecialConditionOp(control, variable);
  return variable;
}

GuiNode* AddChild(GuiNode* parent, std::unique_ptr<GuiItem> item) {
  GuiNode* node = NewNode(parent, std::move(item));
  NodeAppendChild(parent, node);
  node->dirty = kDirtyValue;
  return node;
}

// The forms whose one-of and string questions may stand for a live reading of the board, named by their prompt.
constexpr uint16_t kSensorForms[] = {kTuningFormId, kVoltagesFormId, kMemoryTimingsFormId, kOverclockProfilesFormId};
constexpr uint8_t kLastSensorKind = 3, kRailKind = 255;
constexpr uint8_t kReadOutTicks = 3;
constexpr uint32_t kFirstReadOutObject = 30785, kValueReadOutObject = 30789, kRailReadOutObject = 30790;
// The prompts of reading rows, by the reading's kind: sensors 0 to 3, then every other kind.
constexpr uint32_t kFirstSensorChoicePrompt = 65560, kOtherSensorChoicePrompt = 65564;
constexpr uint32_t kFirstSensorPrompt = 65555, kOtherSensorPrompt = 65559;

// The top-level form under which a row is shown: the favourites form for its rows, else the tab of the question.
uint16_t ShownUnderForm(const GuiNode* parent, const ControlRecord& control) {
  for (const GuiNode* node = parent; node != nullptr; node = node->parent) {
    if (HasItem(*node) && node->item->formId == kShortlistFormId) return kShortlistFormId;
  }
  return GetTopLevelFormId(control.page);
}

// The prompt of a reading row takes the look of its reading's kind: sensors 0 to 3, then every other kind.
void SetRowStyleByPosition(GuiNode* prompt, const ControlRecord& control, uint8_t kind) {
  const bool sensor = kind <= kLastSensorKind;
  if (control.Is(ControlType::OneOf))
    prompt->objectId = sensor ? kFirstSensorChoicePrompt + kind : kOtherSensorChoicePrompt;
  else
    prompt->objectId = sensor ? kFirstSensorPrompt + kind : kOtherSensorPrompt;
}

// Adds the read-outs of a question whose prompt names one of the board's readings, and styles its prompt by the
// reading's kind. A sensor has a read-out for each of its readings up to its kind; any other reading has one.
bool AddSensorReadOuts(GuiNode* group, GuiNode* prompt, const ControlRecord& control,
                       const std::shared_ptr<QuestionCopy>& copy) {
  if (!control.Is(ControlType::OneOf) && !control.Is(ControlType::String)) return false;
  const PageRecord* page = FindPageByIndex(control.page);
  if (page == nullptr ||
      std::find(std::begin(kSensorForms), std::end(kSensorForms), page->formId) == std::end(kSensorForms)) {
    return false;
  }
  uint8_t kind = 0;
  if (&ClassifySensorKey == nullptr || !ClassifySensorKey(control.prompt, &kind)) return false;
  const bool sensor = kind <= kLastSensorKind;
  SetRowStyleByPosition(prompt, control, kind);
  const uint16_t shownUnder = ShownUnderForm(group, control);
  const auto readOut = [&](uint8_t reading, uint32_t objectId) {
    auto item = NewQuestionItem(item_kind::kListedQuestion, &control);
    item->copy = copy;
    GuiItemPayload& payload = item->Payload();
    payload.text = control.prompt;
    payload.formId = shownUnder;
    payload.number = reading;
    item->refreshInterval = kReadOutTicks;
    item->refreshCountdown = kReadOutTicks;
    GuiNode* node = AddChild(group, std::move(item));
    node->kind = kImageWithTextNode;
    node->valueType = kValueText;
    node->objectId = objectId;
  };
  if (sensor) {
    for (uint8_t reading = 0; reading <= kind; ++reading) readOut(reading, kFirstReadOutObject + reading);
  } else {
    readOut(kind, kind == kRailKind ? kRailReadOutObject : kValueReadOutObject);
  }
  return true;
}

}  // namespace

uint8_t NumericDisplayFlags(const ControlRecord& control) {
  // The NUMERIC opcode keeps its size and display base in a byte of its own, after the question header.
  const ByteSpan opcode = OpcodeOf(control);
  const Result<IfrNumericOp> numeric = ReadAt<IfrNumericOp>(opcode, 0);
  if (OpOf(opcode) != IfrOp::Numeric || !numeric) return kDisplayHex;
  return static_cast<uint8_t>(numeric->flags & numeric_flag::kDisplayMask);
}

bool IsDynamicQuestion(const ControlRecord& control, const SpecialControlRecord** special) {
  const SpecialControlRecord* found = nullptr;
  const bool dynamic = GetConditionCompareValue(control, &found) == kNoCompareValue;
  if (special != nullptr) *special = found;
  return dynamic && found != nullptr;
}

Status BuildOptionVector(GuiItem& item) {
  if (!item.IsQuestion()) return EFI_INVALID_PARAMETER;
  auto list = BuildOptionList(*item.control);
  if (!list) return list.status();
  auto vector = std::make_unique<OptionVector>();
  vector->strings = list->strings;
  for (size_t i = 0; i < list->Count(); ++i) vector->options.push_back({list->texts[i], list->values[i]});
  item.options = std::move(vector);
  return EFI_SUCCESS;
}

bool IsReadOnlyChoice(const ControlRecord& control) {
  return control.Is(ControlType::OneOf) && (control.flags & control_flag::kReadOnly) != 0;
}

void SetNodeTypesForQuestion(GuiNode& node, const ControlRecord& control) {
  const auto set = [&node](int32_t value, int32_t editor, int32_t kind, uint32_t object, bool callback) {
    node.valueType = value;
    node.editorType = editor;
    node.kind = kind;
    node.objectId = object;
    node.hasCallback = callback;
  };
  switch (control.Type()) {
    case ControlType::Submenu:
    case ControlType::Action: set(kValueText, kEditorText, kStaticTextNode, object::kGotoPrompt, true); break;
    case ControlType::Label: set(kValueText, kEditorText, kStaticTextNode, object::kPrompt, false); break;
    case ControlType::Text: set(kValueText, 0, kStaticTextNode, object::kTextValue, false); break;
    case ControlType::Date: set(kValueDate, kEditorText, kDatePickerNode, object::kDateValue, false); break;
    case ControlType::Time: set(kValueTime, kEditorText, kTimePickerNode, object::kTimeValue, false); break;
    case ControlType::OneOf:
      if (IsReadOnlyChoice(control)) {
        set(kValueText, 0, kStaticTextNode, object::kChoiceText, false);
        break;
      }
      set(kValueOptionIndex, kEditorChoices, kComboBoxNode, object::kOneOfValue, true);
      if (HasItem(node)) BuildOptionVector(*node.item);
      break;
    case ControlType::Checkbox: set(kValueBool, 0, kSwitchNode, object::kCheckboxValue, true); break;
    // An order is a box that reads it out, first to last, and whose list reorders it.
    case ControlType::OrderedList:
      set(kValueText, kEditorChoices, kComboBoxNode, object::kOneOfValue, true);
      if (HasItem(node)) BuildOptionVector(*node.item);
      break;
    case ControlType::Numeric: {
      const bool isSigned = IsSignedNumeric(control);
      switch (GetControlStorageWidth(control)) {
        case 1:
          set(isSigned ? kValueI8 : kValueU8, isSigned ? kEditorSigned8 : kEditorUnsigned8, kEditBoxNode,
              object::kEditValue, true);
          break;
        case 2:
          set(isSigned ? kValueI16 : kValueU16, isSigned ? kEditorSigned16 : kEditorUnsigned16, kEditBoxNode,
              object::kEditValue, true);
          break;
        case 4:
          set(isSigned ? kValueI32 : kValueU32, isSigned ? kEditorSigned32 : kEditorUnsigned32, kEditBoxNode,
              object::kEditValue, true);
          break;
        default:
          set(isSigned ? kValueI64 : kValueU64, isSigned ? kEditorSigned64 : kEditorUnsigned64, kEditBoxNode,
              object::kEditValue, true);
          break;
      }
      break;
    }
    case ControlType::Password: set(kValuePassword, kEditorText, kEditBoxNode, object::kPasswordValue, true); break;
    case ControlType::String: set(kValueText, kEditorText, kEditBoxNode, object::kEditValue, true); break;
    default: break;
  }
}

GuiNode* BuildQuestionRow(GuiNode* parent, const ControlRecord& control, std::shared_ptr<QuestionCopy> copy) {
  const ControlType type = control.Type();
  const ByteSpan opcode = OpcodeOf(control);
  const bool subtitle = OpOf(opcode) == IfrOp::Subtitle || type == ControlType::Subtitle;
  const auto question = [&](uint32_t kind) {
    auto item = NewQuestionItem(kind, &control);
    item->copy = copy;
    return item;
  };

  auto groupItem = question(item_kind::kRowGroup);
  groupItem->rowHandler = &ShowRowHelp;
  switch (EvaluateControlConditions(control)) {
    case ConditionResult::Suppressed:
    case ConditionResult::Disabled: groupItem->conditionState = kStateHidden; break;
    case ConditionResult::GreyedOut: groupItem->conditionState = kStateDisabled; break;
    default: break;
  }
  GuiNode* group = AddChild(parent, std::move(groupItem));
  group->kind = kFlowNode;
  group->hasCallback = true;
  // A text, and a reading that no one can change, are information: their rows take no highlight.
  group->objectId = subtitle || type == ControlType::Text || IsReadOnlyChoice(control) ? object::kHeadingRow
                    : type == ControlType::Date || type == ControlType::Time           ? object::kDateTimeRow
                                                                                       : object::kRowGroup;
  // A row that opens a form or acts when chosen is marked in front of its prompt, so that all such rows line up.
  if (type == ControlType::Submenu || type == ControlType::Action || type == ControlType::ResetButton) {
    GuiNode* arrow = AddChild(group, question(0));
    arrow->kind = kImageBoxNode;
    arrow->objectId = kGotoArrowObject;
    group->objectId = object::kGotoRow;
  }

  GuiNode* prompt = AddChild(group, question(item_kind::kPrompt));
  prompt->valueType = kValueText;
  prompt->editorType = kEditorText;
  prompt->kind = kStaticTextNode;
  bool separator = false;
  switch (type) {
    case ControlType::Submenu:
    case ControlType::Password:
    case ControlType::Action:
      prompt->kind = kValueButtonNode;
      prompt->hasCallback = true;
      prompt->objectId = object::kGotoPrompt;
      break;
    case ControlType::Subtitle: prompt->objectId = object::kLabelPrompt; break;
    case ControlType::Text: prompt->objectId = object::kTextPrompt; break;
    case ControlType::Checkbox: prompt->objectId = object::kCheckboxPrompt; break;
    case ControlType::OneOf:
      prompt->objectId = IsReadOnlyChoice(control) ? object::kTextPrompt : object::kOneOfPrompt;
      break;
    default: prompt->objectId = object::kPrompt; break;
  }
  if (OpOf(opcode) == IfrOp::Subtitle) prompt->objectId = object::kSubtitlePrompt;
  if (type == ControlType::Text) {
    const String text = GetHiiString(reinterpret_cast<HiiHandle>(control.handle), control.prompt).ValueOr({});
    if (text == kSeparatorPrompt) {
      separator = true;
      prompt->kind = kSeparatorNode;
      prompt->valueType = 0;
      prompt->editorType = 0;
      prompt->objectId = object::kSeparator;
      group->objectId = object::kHeadingRow;
    }
  }

  // A setup password says whether one is set, and a health row how its driver is, in the value column.
  const bool statusShown = (type == ControlType::Password && control.variable == kPasswordVariable) ||
                           (type == ControlType::Submenu && copy != nullptr && !copy->rowStatus.empty());
  if (statusShown) {
    prompt->objectId = type == ControlType::Submenu ? object::kNamedGotoPrompt : object::kStatusPrompt;
    GuiNode* status = AddChild(group, question(item_kind::kValue));
    status->kind = kStaticTextNode;
    status->valueType = kValueText;
    status->editorType = kEditorText;
    status->objectId = copy != nullptr && copy->rowAlarm ? object::kAlarmValue : object::kStatusValue;
    return group;
  }
  const bool readOuts = !subtitle && AddSensorReadOuts(group, prompt, control, copy);
  if (subtitle || separator || type == ControlType::Submenu || type == ControlType::Password) return group;
  // A reading that no one can change is shown by its read-outs alone.
  if (readOuts && IsReadOnlyChoice(control)) return group;
  GuiNode* value = AddChild(group, question(item_kind::kValue));
  SetNodeTypesForQuestion(*value, control);
  value->item->refreshInterval = RefreshCountdownFor(control);
  // The monitor form's live readings are interactive one-ofs without REFRESH: their driver answers each tick.
  constexpr uint8_t kReadingTicks = 3;
  const PageRecord* page = FindPageByIndex(control.page);
  if (value->item->refreshInterval == 0 && type == ControlType::OneOf &&
      (control.flags & control_flag::kCallback) != 0 && page != nullptr && page->formId == kMonitorFormId) {
    value->item->refreshInterval = kReadingTicks;
  }
  value->item->refreshCountdown = value->item->refreshInterval;
  return group;
}

void SetDynamicQuestionPrompt(QuestionCopy& copy, const SpecialControlRecord& special, uint16_t entry) {
  ControlRecord& control = copy.Control();
  if (!control.Is(ControlType::Submenu)) return;
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  StringId prompt = 0;
  switch (special.kind) {
    case kBootEntry:
      if (const String* name = GetPopupEntryName(entry)) prompt = SharedStringId(handle, *name);
      break;
    case kDriverCallback: {
      const Bytes list = ReadVariableByIndex(kPromptListVariable);
      constexpr size_t kEntrySize = 12;
      const size_t at = sizeof(uint16_t) + size_t{entry} * kEntrySize;
      if (list.size() >= at + kEntrySize) {
        uint64_t owner = 0;
        std::memcpy(&owner, list.data() + at, sizeof(owner));
        const String text =
            HiiText(reinterpret_cast<HiiHandle>(owner), static_cast<StringId>(list[at + 8] | list[at + 9] << 8));
        prompt = SharedStringId(handle, text);
      }
      break;
    }
    case kDynamicPage: {
      // The n-th top-level form of another driver.
      uint16_t seen = 0;
      const PageList& pages = Forms().pages;
      for (uint32_t number = 0; number < pages.Count(); ++number) {
        const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
        if (page == nullptr || !page->ServesForm() || (page->flags & page_flag::kDynamicTopLevel) == 0) continue;
        if (seen++ != entry) continue;
        StringId titleId = page->title;
        GetFormSetTitleAndHelp(reinterpret_cast<HiiHandle>(page->handle), &titleId, nullptr);
        const String title = HiiText(reinterpret_cast<HiiHandle>(page->handle), titleId);
        prompt = SharedStringId(handle, title);
        control.destinationPage = page->pageNumber;
        control.help = prompt;
        break;
      }
      break;
    }
    case kLegacyGroup:
      // The n-th shown legacy option, named by the kind of device its group holds.
      if (const BootOptionRecord* option = NthLegacyOption(entry)) {
        prompt = CopyStringEveryLanguage(EngineHiiHandle, LegacyGroupPrompt(*option), handle);
      }
      break;
    case kDriveSecurity:
      // The drive's name; the page variable takes that drive's state first.
      RefreshHddSecurityPage(entry);
      if (const StringId name = SaveHddSecurityDevice(entry); name != 0) {
        prompt = NamedRowPrompt(handle, special.kind, entry, OwnText(name));
      }
      break;
    case kDriverHealth:
      if (const std::optional<String> line = GetDriverHealthText(entry)) {
        prompt = NamedRowPrompt(handle, special.kind, entry, SplitHealthLine(*line, copy));
      }
      break;
    case kControllerHealth:
      if (const std::optional<String> line = GetControllerHealthText(entry)) {
        prompt = NamedRowPrompt(handle, special.kind, entry, SplitHealthLine(*line, copy));
      }
      break;
    default: return;
  }
  if (prompt == 0 || prompt == kInvalidStringId) return;
  if (special.kind == kDriveSecurity || special.kind == kDriverHealth || special.kind == kControllerHealth) {
    copy.rowKind = special.kind;
    copy.rowEntry = entry;
  }
  control.prompt = prompt;
  const ByteSpan opcode = OpcodeOf(control);
  if (IsValueQuestionOp(OpOf(opcode))) WriteFieldOf(opcode, kPromptField, prompt);
}

void ExpandDynamicQuestion(GuiNode* parent, GuiNode*& cursor, const ControlRecord& control,
                           const SpecialControlRecord& special, bool build) {
  if ((special.flags & kPublishEntriesFlag) != 0) {
    InvokeConfigAccessCallback(reinterpret_cast<HiiHandle>(control.handle), kPublishQuestionId, 0);
  }
  const uint32_t indexVariable = IndexVariableOf(control);
  RefreshVariable(kPromptListVariable);
  const VariableRecord* record = FindVariableRecord(indexVariable);
  if (record == nullptr) return;
  uint16_t count = 1;
  if (!record->HasName(u"PlatformLangCodes")) {
    if (Failed(GetVariableValue(indexVariable, 0, sizeof(count), &count))) return;
  }
  const bool oneOf = OpOf(OpcodeOf(control)) == IfrOp::OneOf;
  const bool indexed = indexVariable == kBootOptionCountVariable || indexVariable == kBootMenuEntryCountVariable ||
                       indexVariable == kDriverOptionCountVariable;
  const bool deleteList = control.variable == kDeleteBootVariable || control.variable == kDeleteDriverVariable ||
                          control.variable == kDeleteListVariable10 || control.variable == kDeleteListVariable24;
  // A delete list is one row that offers the options, not a row per option.
  const bool deletes = oneOf && (control.variable == kDeleteBootVariable || control.variable == kDeleteDriverVariable);
  const BootOptionList& deletable = control.variable == kDeleteDriverVariable ? DriverOptions : BootOptions;
  if (deletes) count = std::min<uint16_t>(count, 1);
  uint16_t skipped = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (control.condition == 0 || control.opcode == 0) break;
    if ((indexVariable == kBootOptionCountVariable || indexVariable == kBootMenuEntryCountVariable) && !oneOf &&
        IsPopupEntryHidden(i, EntryWalk::List, false)) {
      continue;
    }
    if (indexed && !deleteList) {
      const BootOptionList& list = indexVariable == kDriverOptionCountVariable ? DriverOptions : BootOptions;
      if (i < list.Count() && list.records[i].IsHidden()) {
        ++skipped;
        continue;
      }
    }
    std::shared_ptr<QuestionCopy> copy = CopyQuestion(control, 0);
    if (copy == nullptr) continue;  // no memory for this entry: it is left out
    const uint16_t compared =
        oneOf && (indexVariable == kBootOptionCountVariable || indexVariable == kDriverOptionCountVariable)
            ? static_cast<uint16_t>(i - skipped)
            : i;
    SetComparedValue(*copy, compared);
    ControlRecord& question = copy->Control();
    if (oneOf) {
      const auto handle = reinterpret_cast<HiiHandle>(control.handle);
      const StringId prompt = NumberedPromptEveryLanguage(handle, control.prompt, i - skipped + 1u);
      if (prompt != kInvalidStringId) {
        question.prompt = prompt;
        WriteFieldOf(OpcodeOf(question), kPromptField, prompt);
      }
      if (special.kind != kLanguage) {
        WriteFieldOf(OpcodeOf(question), kStorageOffsetField, static_cast<uint16_t>(2 * compared));
      }
      if (special.kind == kBootEntry && control.variable == kBootOrderVariable) BuildBootOrderOptions(question, i);
      if (special.kind == kLanguage && !LanguageList.empty()) BuildLanguageOptions(question);
      if (special.kind == kDriverOrder && control.variable == kDriverOrderVariable) {
        BuildDriverOrderOptions(question, i);
      }
      if (special.kind == kLegacyGroup) BuildLegacyGroupOptions(question, i);
      if (deletes) BuildDeleteOptions(question, TemplateOptionText(control), deletable);
    }
    SetDynamicQuestionPrompt(*copy, special, i);
    if (build) {
      BuildQuestionRow(parent, copy->Control(), copy);
      continue;
    }
    if (cursor == nullptr) break;
    ForEachNode(cursor, [&copy](GuiNode* each) {
      if (!HasItem(*each) || each->item->source != kSourceQuestion) return;
      each->item->control = &copy->Control();
      each->item->copy = copy;
    });
    cursor = cursor->nextSibling;
  }
}

}  // namespace foyer::gui
