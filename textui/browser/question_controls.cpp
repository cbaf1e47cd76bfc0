#include "textui/browser/question_controls.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/variable_cache.h"
#include "platform/base/format.h"
#include "strings/foyer/textconsole.h"
#include "textui/browser/application.h"
#include "textui/browser/frame.h"
#include "textui/browser/order_entries.h"
#include "textui/dialogs/message_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"
#include "textui/upcalls.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;
constexpr size_t kValueBufferSize = 16;

bool IsOrderVariable(uint32_t variable) {
  return variable == kBootOrderVariable || variable == kLegacyDevOrderVariable || variable == kDriverOrderVariable;
}

uint16_t StorageWidth(const Control& control) { return GetQuestionStorageWidth(OpcodeOf(control.record)); }

bool ReadStored(const Control& control, void* buffer, uint16_t width) {
  return Succeeded(GetVariableValue(control.record.variable, GetQuestionStorageOffset(control.record), width, buffer));
}

}  // namespace

uint8_t ControlAttribute(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(foreground | background);
}

void WriteControlPrompt(const Control& control, StringId prompt, uint16_t columnWidth, uint8_t attribute) {
  String text = RecordText(control.record, prompt);
  if (text.empty()) return;
  const size_t width = columnWidth > 1 ? columnWidth - 1 : 1;
  if (control.height < 2) {
    if (MeasureCells(text) > width) text.resize(CharsFittingWidth(text, width));
    WriteStringAt(control.column, control.row, text, attribute);
  } else {
    DrawTextInRect(control.column, control.row, width, control.height, text, attribute);
  }
}

void ShowInputError(StringId text) {
  MessageDescriptor descriptor;
  descriptor.title = str::kErrorTitle;
  descriptor.text = text;
  ShowMessageBoxWait(descriptor, kOkButton);
}

uint8_t RefreshInterval(const ControlRecord& record) {
  return static_cast<uint8_t>((record.flags & control_flag::kRefreshMask) >> control_flag::kRefreshShift);
}

bool RefreshCountdownExpired(uint8_t& countdown, const ControlRecord& record) {
  const uint8_t interval = RefreshInterval(record);
  if (interval == 0) return false;
  if (countdown == 0 || --countdown == 0) {
    countdown = interval;
    return true;
  }
  return false;
}

// ---- one-of and checkbox -------------------------------------------------------------------------------------

Status PopupSelCtrlRebuildOptions(PopupSelCtrl* control) {
  Result<OptionList> list = BuildOptionList(control->record);
  if (!list) return list.status();
  const size_t count = list->Count();
  auto* options = static_cast<PopupOption*>(AllocZeroPool(sizeof(PopupOption) * std::max<size_t>(count, 1)));
  if (options == nullptr) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < count; ++i) options[i] = {list->texts[i], list->values[i]};
  FreePool(control->options);
  control->options = options;
  control->optionCount = static_cast<uint16_t>(count);
  control->optionHandle = reinterpret_cast<uint64_t>(list->strings);
  if (list->callback) {
    control->sendCallback = 1;
    control->callbackQuestion = list->questionId;
  }
  if (control->selected >= control->optionCount) control->selected = 0;
  return EFI_SUCCESS;
}

void PopupSelCtrlCloseList(PopupSelCtrl* control) {
  Object* box = control->listBox;
  DestroyObject(box);
  control->listBox = nullptr;
  control->listDone = 0;
  control->listChose = 0;
  control->active = 0;
}

String PopupSelCtrlOptionText(const PopupSelCtrl* control, uint16_t index) {
  if (index >= control->optionCount) return {};
  return HiiText(reinterpret_cast<HiiHandle>(control->optionHandle), control->options[index].text);
}

namespace {

Status PopupSelListCallback(uint64_t userData, Object*, void* record) {
  auto* control = reinterpret_cast<PopupSelCtrl*>(userData);
  control->listDone = 1;
  if (record != nullptr) {
    control->listChose = 1;
    control->selected = *static_cast<uint16_t*>(record);
  }
  return EFI_SUCCESS;
}

Status OpenList(PopupSelCtrl* control) {
  if (control->optionCount == 0) return EFI_SUCCESS;
  Object* made = nullptr;
  if (Failed(ListBoxCreate(&made))) return EFI_SUCCESS;
  auto* box = static_cast<ListBox*>(made);
  // A list whose greyed marks cannot be read still offers the option texts.
  ListBoxInitialize(box, &control->record);
  if (box->count == 0) {
    DestroyObject(made);
    return EFI_SUCCESS;
  }
  if (box->width + 5u > ScreenColumns) box->width = static_cast<uint16_t>(ScreenColumns - 5);
  box->selection = control->selected;
  if (box->selection > box->last) {
    box->first = static_cast<uint16_t>(box->selection - box->last);
    box->last = box->selection;
  }
  ObjectSetCallback(box, reinterpret_cast<uint64_t>(control), PopupSelListCallback, nullptr);
  control->listBox = box;
  control->active = 1;
  ListBoxDraw(box);
  return EFI_SUCCESS;
}

void StoreOption(PopupSelCtrl* control) {
  const uint16_t width = std::min<uint16_t>(StorageWidth(*control), 8);
  if (width == 0 || control->selected >= control->optionCount) return;
  uint64_t value = control->options[control->selected].value;
  SetVariableValue(control->record.variable, GetQuestionStorageOffset(control->record), width, &value);
  RunWriteExpressions(control->record);
  RunReadExpressionsOfPage(BrowserCurrentPage);
}

}  // namespace

ControlMethods PopupSelCtrlClass = {
    {PopupSelCtrlCreate, PopupSelCtrlDestroy, PopupSelCtrlInitialize, PopupSelCtrlDraw, PopupSelCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PopupSelCtrlGetControlHeight,
};

Status PopupSelCtrlCreate(Object** control) {
  return CreateObjectOf<PopupSelCtrl>(control, ControlCreate, &PopupSelCtrlClass);
}

Status PopupSelCtrlDestroy(Object* object, bool free) {
  auto* control = static_cast<PopupSelCtrl*>(object);
  PopupSelCtrlCloseList(control);
  FreeAndNull(control->options);
  return ControlDestroy(object, free);
}

Status PopupSelCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<PopupSelCtrl*>(object);
  TRY(ControlInitialize(object, record));
  control->promptId = GetQuestionPromptId(OpcodeOf(control->record));
  TRY(PopupSelCtrlRebuildOptions(control));
  if ((control->record.flags & control_flag::kCallback) != 0) {
    control->sendCallback = 1;
    control->callbackQuestion = control->record.questionId;
  }
  control->valueColumn = PromptColumnWidth;
  control->countdown = RefreshInterval(control->record);
  control->promptForeground = GetControlColor(11);
  control->promptFocusedForeground = GetControlColor(10);
  control->valueForeground = GetControlColor(8);
  control->valueBackground = GetControlColor(1);
  control->selectedForeground = GetControlColor(6);
  control->selectedBackground = GetControlColor(5);
  control->background = GetControlColor(1);
  control->foreground = control->promptForeground;
  return EFI_SUCCESS;
}

std::optional<uint16_t> PopupSelCtrlStepOption(const PopupSelCtrl* control, uint64_t value, ActionCode code) {
  const std::vector<OptionState> states = ListOptionStates(control->record);
  const size_t count = states.size();
  size_t at = count;
  for (size_t i = 0; i < count && at == count; ++i) {
    if (states[i].value == value && states[i].hidden) at = i;
  }
  if (at == count) return std::nullopt;
  const bool forward = code != ActionCode::kMinus;
  for (size_t step = 1; step < count; ++step) {
    const OptionState& next = states[forward ? (at + step) % count : (at + count - step) % count];
    if (next.hidden) continue;
    for (uint16_t i = 0; i < control->optionCount; ++i) {
      if (control->options[i].value == next.value) return i;
    }
  }
  return std::nullopt;
}

Status PopupSelCtrlMoveOrderEntry(PopupSelCtrl* control, bool up) {
  const uint32_t variable = control->record.variable;
  const std::optional<uint16_t> neighbour =
      NeighbourOrderEntry(variable, GetQuestionStorageOffset(control->record), up);
  if (!neighbour) return EFI_SUCCESS;
  const uint16_t value = *neighbour;
  // The variable's own handling makes the move of the new value at this place.
  auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
  if (record == nullptr || control->callback == nullptr) return EFI_SUCCESS;
  control->committed = value;
  record->variable = variable;
  record->offset = GetQuestionStorageOffset(control->record);
  record->width = std::min<uint16_t>(StorageWidth(*control), 8);
  record->value = &control->committed;
  return control->callback(control->userData, control, record);
}

void PopupSelCtrlSyncValue(PopupSelCtrl* control) {
  if (control->optionCount == 0) return;
  const uint16_t width = std::min<uint16_t>(StorageWidth(*control), 8);
  uint8_t buffer[kValueBufferSize] = {};
  if (width == 0 || !ReadStored(*control, buffer, width)) return;
  uint64_t stored = 0;
  std::memcpy(&stored, buffer, sizeof(stored));
  for (uint16_t i = 0; i < control->optionCount; ++i) {
    if (control->options[i].value == stored) {
      control->selected = i;
      return;
    }
  }
  // The stored option is hidden now: the next option shown after it takes its place.
  if (const std::optional<uint16_t> next = PopupSelCtrlStepOption(control, stored, ActionCode::kPlus)) {
    control->selected = *next;
    StoreOption(control);
    return;
  }
  if (control->record.variable == kBootOrderVariable || control->record.variable == kDriverOrderVariable) {
    control->selected = 0;
    return;
  }
  if (control->record.defaultWidth != 0) {
    const ByteSpan optimal = control->record.OptimalDefault();
    uint16_t first16 = 0;
    std::memcpy(&first16, optimal.data(), std::min<size_t>(optimal.size(), 2));
    for (uint16_t i = 0; i < control->optionCount; ++i) {
      if (static_cast<uint16_t>(control->options[i].value) == first16) {
        control->selected = i;
        StoreOption(control);
        return;
      }
    }
    if (const std::optional<uint16_t> next = PopupSelCtrlStepOption(control, first16, ActionCode::kPlus)) {
      control->selected = *next;
      StoreOption(control);
      return;
    }
  }
  uint16_t smallest = 0;
  for (uint16_t i = 1; i < control->optionCount; ++i) {
    if (control->options[i].value < control->options[smallest].value) smallest = i;
  }
  control->selected = smallest;
  StoreOption(control);
}

Status PopupSelCtrlDraw(Object* object) {
  auto* control = static_cast<PopupSelCtrl*>(object);
  if (control->listBox != nullptr) return ListBoxDraw(control->listBox), EFI_SUCCESS;
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  TRY(PopupSelCtrlRebuildOptions(control));
  PopupSelCtrlSyncValue(control);
  const bool grey = shown == ConditionResult::GreyedOut;
  const bool focused = control->focus != 0 && !grey;
  uint8_t prompt =
      ControlAttribute(focused ? control->promptFocusedForeground : control->promptForeground, control->background);
  if (grey) prompt = ControlAttribute(kGreyForeground, control->background);
  WriteControlPrompt(*control, control->promptId, control->valueColumn, prompt);

  const size_t valueColumn = control->column + control->valueColumn;
  const size_t end = control->column + control->width;
  const size_t room = end > valueColumn ? end - valueColumn : 0;
  String option = PopupSelCtrlOptionText(control, control->selected);
  const bool wraps = control->height > 1 && room > 0 && WrapText(u"[" + option + u"]", room).lineCount > 1;
  if (!wraps && room > 5 && MeasureCells(option) + 2 > room) {
    option.resize(CharsFittingWidth(option, room - 5));
    option += u"...";
  }
  const String value = u"[" + option + u"]";
  uint8_t valueAttribute = focused ? ControlAttribute(control->selectedForeground, control->selectedBackground)
                                   : ControlAttribute(control->valueForeground, control->valueBackground);
  if (grey) valueAttribute = ControlAttribute(kGreyForeground, control->valueBackground);
  if (room > 0) {
    WriteStringAt(valueColumn, control->row, String(room, u' '),
                  ControlAttribute(control->valueForeground, control->valueBackground));
    // A taller control wraps a long value into its rows.
    if (wraps) {
      DrawTextInRect(valueColumn, control->row, room, control->height, value, valueAttribute);
    } else {
      WriteStringAt(valueColumn, control->row, value, valueAttribute);
    }
  }
  DirtyRows.Widen(control->row, control->row + control->height);
  return grey ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status PopupSelCtrlCommit(PopupSelCtrl* control) {
  if (control->selected >= control->optionCount) return EFI_SUCCESS;
  control->committed = control->options[control->selected].value;
  if (control->callbackRecord != nullptr && control->callback != nullptr) {
    auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
    record->variable = control->record.variable;
    record->offset = GetQuestionStorageOffset(control->record);
    record->width = std::min<uint16_t>(StorageWidth(*control), 8);
    record->value = &control->committed;
    CapturePendingValue(&control->record);
    control->callback(control->userData, control, record);
  }
  if (control->sendCallback != 0) {
    // The driver may rebuild the page; what shows the question afterwards is drawn with the next page draw.
    const ControlRecord before = control->record;
    InvokeQuestionCallback(before, control->callbackQuestion, EngineAction::Changed);
    if (FindControlAfterCallback(before, control) == nullptr) return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

Status PopupSelCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<PopupSelCtrl*>(object);
  const ActionRecord& action = source->pending;
  if (action.IsTick()) {
    if (control->listBox != nullptr || CurrentPageHasActiveControl() ||
        !RefreshCountdownExpired(control->countdown, control->record)) {
      return EFI_UNSUPPORTED;
    }
    return RefreshControlValue(control->record);
  }
  if (control->focus == 0 || (control->record.flags & control_flag::kReadOnly) != 0) return EFI_UNSUPPORTED;
  if (control->listBox != nullptr) {
    const Status status = ListBoxHandleAction(control->listBox, source);
    if (control->listDone == 0) {
      if (control->listBox != nullptr) ListBoxDraw(control->listBox);
      return status;
    }
    const bool chose = control->listChose != 0;
    PopupSelCtrlCloseList(control);
    if (chose) PopupSelCtrlCommit(control);
    return EFI_SUCCESS;
  }
  if (!action.IsKey()) return EFI_UNSUPPORTED;
  const ActionCode code = MapKeyToAction(action.key);
  switch (code) {
    case ActionCode::kEnter: return OpenList(control);
    case ActionCode::kPlus:
    case ActionCode::kMinus: {
      // An entry of a boot, driver or legacy order moves up ('+') or down ('-') instead.
      if (IsOrderVariable(control->record.variable)) {
        PopupSelCtrlMoveOrderEntry(control, code == ActionCode::kPlus);
        return EFI_SUCCESS;
      }
      if (control->optionCount == 0) return EFI_SUCCESS;
      const uint16_t count = control->optionCount;
      control->selected = code == ActionCode::kPlus ? static_cast<uint16_t>((control->selected + 1) % count)
                                                    : static_cast<uint16_t>((control->selected + count - 1) % count);
      PopupSelCtrlCommit(control);
      return EFI_SUCCESS;
    }
    default: return EFI_UNSUPPORTED;
  }
}

Status PopupSelCtrlGetControlHeight(Object* object, Object*, uint16_t* height) {
  auto* control = static_cast<PopupSelCtrl*>(object);
  TRY(PopupSelCtrlRebuildOptions(control));
  const size_t valueWidth = control->width > control->valueColumn ? control->width - control->valueColumn : 1;
  const size_t valueLines =
      WrapText(u"[" + PopupSelCtrlOptionText(control, control->selected) + u"]", valueWidth).lineCount;
  const size_t promptWidth = control->valueColumn > 1 ? control->valueColumn - 1 : 1;
  const size_t promptLines = WrapText(RecordText(control->record, control->promptId), promptWidth).lineCount;
  *height = static_cast<uint16_t>(std::max<size_t>({valueLines, promptLines, 1}));
  return EFI_SUCCESS;
}

// ---- numeric -------------------------------------------------------------------------------------------------

namespace {

uint64_t WidthMask(uint16_t width) { return width >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * width)) - 1; }

int64_t SignExtend(uint64_t value, uint16_t width) {
  if (width >= 8) return static_cast<int64_t>(value);
  if (width == 0) return 0;
  const unsigned bits = 8u * width;
  const uint64_t sign = uint64_t{1} << (bits - 1);
  value &= WidthMask(width);
  return static_cast<int64_t>((value ^ sign) - sign);
}

bool SignedWidth(uint16_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

uint32_t Radix(NumericBase base) { return base == NumericBase::kHexadecimal ? 16 : 10; }

bool FitsBase(NumericBase base, char16_t c) {
  if (c >= u'0' && c <= u'9') return true;
  return base == NumericBase::kHexadecimal && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

void LoadValue(NumericCtrl* control) {
  uint8_t buffer[kValueBufferSize] = {};
  uint64_t value = 0;
  if (control->valueWidth != 0 && ReadStored(*control, buffer, control->valueWidth)) {
    std::memcpy(&value, buffer, sizeof(value));
    value &= WidthMask(control->valueWidth);
  }
  if (control->valueWidth != 0 && !IsNumericInRange(*control, value)) {
    std::memset(buffer, 0, sizeof(buffer));
    GetVariableValue(control->record.variable, GetQuestionStorageOffset(control->record), control->valueWidth, buffer,
                     true);
    std::memcpy(&value, buffer, sizeof(value));
    value &= WidthMask(control->valueWidth);
    // Clamped in the question's own signedness.
    if (control->base == NumericBase::kSigned && SignedWidth(control->valueWidth)) {
      const int64_t v = SignExtend(value, control->valueWidth);
      const int64_t low = SignExtend(control->minimum, control->valueWidth);
      const int64_t high = SignExtend(control->maximum, control->valueWidth);
      value = static_cast<uint64_t>(std::clamp(v, low, std::max(low, high))) & WidthMask(control->valueWidth);
    } else {
      value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
    }
  }
  control->value = value;
  const String text = FormatNumericValue(*control, value);
  std::memset(control->text, 0, sizeof(control->text));
  std::copy_n(text.begin(), std::min<size_t>(text.size(), std::size(control->text) - 1), control->text);
}

void StopTyping(NumericCtrl* control, bool restore) { EditCtrlStopTyping(control, restore); }

// The answer is the control to go on with, null when the driver's callback took the question away.
NumericCtrl* CommitValue(NumericCtrl* control, uint64_t value) {
  control->value = value & WidthMask(control->valueWidth);
  if (control->callbackRecord != nullptr && control->callback != nullptr) {
    auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
    record->variable = control->record.variable;
    record->offset = GetQuestionStorageOffset(control->record);
    record->width = control->valueWidth;
    record->value = &control->value;
    CapturePendingValue(&control->record);
    control->callback(control->userData, control, record);
  }
  if ((control->record.flags & control_flag::kCallback) != 0) {
    const ControlRecord before = control->record;
    InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
    return static_cast<NumericCtrl*>(FindControlAfterCallback(before, control));
  }
  return control;
}

// Takes the typed text: an out-of-range or unreadable number is refused with a message and nothing is stored.
// The answer is the control to go on with, or null.
NumericCtrl* CommitTyped(NumericCtrl* control) {
  // An empty field, or a sign alone, stands for the minimum.
  const StringView shown(control->text);
  if (shown.empty() || (control->base == NumericBase::kSigned && shown == u"-")) {
    const String minimum = FormatNumericValue(*control, control->minimum);
    std::memset(control->text, 0, sizeof(control->text));
    std::copy_n(minimum.begin(), std::min<size_t>(minimum.size(), std::size(control->text) - 1), control->text);
  }
  const std::optional<uint64_t> typed = ParseNumericText(*control, control->text);
  if (!typed || !IsNumericInRange(*control, *typed)) {
    StopTyping(control, true);
    ShowInputError(str::kInvalidInputRange);
    return control;
  }
  StopTyping(control, false);
  if ((control = CommitValue(control, *typed)) != nullptr) LoadValue(control);
  return control;
}

}  // namespace

bool IsNumericInRange(const NumericCtrl& control, uint64_t value) {
  if (control.base == NumericBase::kSigned) {
    if (!SignedWidth(control.valueWidth)) return false;
    const int64_t v = SignExtend(value, control.valueWidth);
    return v >= SignExtend(control.minimum, control.valueWidth) && v <= SignExtend(control.maximum, control.valueWidth);
  }
  return value >= control.minimum && value <= control.maximum;
}

String FormatNumericValue(const NumericCtrl& control, uint64_t value) {
  const uint64_t bits = value & WidthMask(control.valueWidth);
  if (control.base == NumericBase::kHexadecimal) return Format(u"%lx", bits);
  if (control.base == NumericBase::kSigned) return Format(u"%ld", SignExtend(value, control.valueWidth));
  // The formatter's decimals are signed: a number past the signed range takes its last digit apart.
  constexpr uint64_t kTen = 10;
  if (bits > static_cast<uint64_t>(INT64_MAX)) return Format(u"%ld%d", bits / kTen, bits % kTen);
  return Format(u"%ld", bits);
}

std::optional<uint64_t> ParseNumericText(const NumericCtrl& control, StringView text) {
  bool negative = false;
  if (!text.empty() && text[0] == u'-' && control.base == NumericBase::kSigned) {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const uint32_t radix = Radix(control.base);
  unsigned __int128 magnitude = 0;
  for (const char16_t c : text) {
    if (!FitsBase(control.base, c)) return std::nullopt;
    const uint32_t digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
    magnitude = magnitude * radix + digit;
    if (magnitude > UINT64_MAX) return std::nullopt;
  }
  if (control.base != NumericBase::kSigned) {
    if (magnitude > WidthMask(control.valueWidth)) return std::nullopt;
    return static_cast<uint64_t>(magnitude);
  }
  if (!SignedWidth(control.valueWidth)) return std::nullopt;
  const unsigned __int128 limit = (unsigned __int128){1} << (8 * control.valueWidth - 1);
  if (negative ? magnitude > limit : magnitude >= limit) return std::nullopt;
  const uint64_t bits = negative ? ~static_cast<uint64_t>(magnitude) + 1 : static_cast<uint64_t>(magnitude);
  return bits & WidthMask(control.valueWidth);
}

bool NumericStepValue(const NumericCtrl& control, uint64_t& value, bool up) {
  if (control.step == 0) return false;
  if (control.base == NumericBase::kSigned) {
    if (!SignedWidth(control.valueWidth)) return false;
    const __int128 v = SignExtend(value, control.valueWidth);
    const __int128 next = up ? v + static_cast<__int128>(control.step) : v - static_cast<__int128>(control.step);
    if (next > SignExtend(control.maximum, control.valueWidth) ||
        next < SignExtend(control.minimum, control.valueWidth))
      return false;
    value = static_cast<uint64_t>(static_cast<int64_t>(next)) & WidthMask(control.valueWidth);
    return true;
  }
  const unsigned __int128 v = value;
  if (up) {
    const unsigned __int128 next = v + control.step;
    if (next > control.maximum) return false;
    value = static_cast<uint64_t>(next);
  } else {
    if (v < control.step || v - control.step < control.minimum) return false;
    value = static_cast<uint64_t>(v - control.step);
  }
  return true;
}

ControlMethods NumericCtrlClass = {
    {NumericCtrlCreate, ControlDestroy, NumericCtrlInitialize, NumericCtrlDraw, NumericCtrlHandleAction,
     InheritSetCallback<EditCtrlClass>},
    PasswordCtrlSetFocus,
    InheritSetPosition<EditCtrlClass>,
    InheritSetDimensions<EditCtrlClass>,
    InheritSetAttributes<EditCtrlClass>,
    NumericCtrlGetControlHeight,
};

Status NumericCtrlCreate(Object** control) {
  return CreateObjectOf<NumericCtrl>(control, EditCtrlCreate, &NumericCtrlClass);
}

Status NumericCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* control = static_cast<NumericCtrl*>(object);
  const auto* owner = static_cast<const Frame*>(frame);
  const size_t left = owner != nullptr ? owner->layout.left : 0;
  const size_t width = control->valueColumn > left + PromptGap ? control->valueColumn - left - PromptGap : 1;
  const String prompt = RecordText(control->record, GetQuestionPromptId(OpcodeOf(control->record)));
  *height = static_cast<uint16_t>(std::max<size_t>(WrapText(prompt, width).lineCount, 1));
  return EFI_SUCCESS;
}

Status NumericCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<NumericCtrl*>(object);
  const auto* given = static_cast<const ControlRecord*>(record);
  const uint16_t width = given != nullptr ? GetQuestionStorageWidth(OpcodeOf(*given)) : 0;
  control->maximumLength = static_cast<uint16_t>(width < 2 ? 4 : std::min<size_t>(3u * width, 24));
  TRY(EditCtrlInitialize(object, record));
  control->mask = 0;
  const ByteSpan opcode = OpcodeOf(control->record);
  control->valueWidth = std::min<uint16_t>(width, 8);
  control->minimum = GetQuestionMinimum(opcode);
  control->maximum = GetQuestionMaximum(opcode);
  control->step = GetQuestionStep(opcode);
  const uint8_t display =
      ReadAt<uint8_t>(opcode, offsetof(IfrNumericOp, flags)).ValueOr(0) & numeric_flag::kDisplayMask;
  if (StatementOpcode(control->record) != IfrOp::Numeric || display == numeric_flag::kDisplayHex) {
    control->base = NumericBase::kHexadecimal;
  } else if (display == numeric_flag::kDisplayUnsigned || display == numeric_flag::kDisplayMask) {
    control->base = NumericBase::kDecimal;
  } else {
    control->base = NumericBase::kSigned;
  }
  control->countdown = RefreshInterval(control->record);
  LoadValue(control);
  return EFI_SUCCESS;
}

Status NumericCtrlDraw(Object* object) {
  auto* control = static_cast<NumericCtrl*>(object);
  if (control->typing == 0) {
    const ConditionResult shown = EvaluateControlConditions(control->record);
    if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
    LoadValue(control);
  }
  return EditCtrlDraw(control);
}

Status NumericCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<NumericCtrl*>(object);
  const ActionRecord& action = source->pending;
  if (action.IsTick()) {
    if (control->typing != 0 || CurrentPageHasActiveControl() ||
        !RefreshCountdownExpired(control->countdown, control->record)) {
      return EFI_UNSUPPORTED;
    }
    return RefreshControlValue(control->record);
  }
  if (!action.IsKey()) return EFI_UNSUPPORTED;
  if (control->focus == 0 || (control->record.flags & control_flag::kReadOnly) != 0) return EFI_UNSUPPORTED;
  const ActionCode code = MapKeyToAction(action.key);
  switch (code) {
    case ActionCode::kLeft:
    case ActionCode::kRight:
    case ActionCode::kUp:
    case ActionCode::kDown:
      // The frame moves the focus; what was typed is taken first.
      if (control->typing != 0) CommitTyped(control);
      return EFI_UNSUPPORTED;
    case ActionCode::kEnter:
      // The value shown is taken, typed or not.
      if ((control = CommitTyped(control)) == nullptr) return EFI_SUCCESS;
      NumericCtrlDraw(control);
      return EFI_SUCCESS;
    case ActionCode::kPlus:
    case ActionCode::kMinus: {
      if (control->typing != 0 || control->step == 0) {
        // Without a step only a signed number being typed takes a sign.
        if (control->typing == 0 || control->base != NumericBase::kSigned) return EFI_UNSUPPORTED;
        const size_t length = std::char_traits<char16_t>::length(control->text);
        const bool negative = control->text[0] == u'-';
        if (code == ActionCode::kMinus && !negative && length + 1 < std::size(control->text)) {
          std::memmove(control->text + 1, control->text, sizeof(char16_t) * (std::size(control->text) - 1));
          control->text[0] = u'-';
        } else if (code == ActionCode::kPlus && negative) {
          std::memmove(control->text, control->text + 1, sizeof(char16_t) * (std::size(control->text) - 1));
        }
        NumericCtrlDraw(control);
        return EFI_SUCCESS;
      }
      uint64_t value = control->value;
      if (NumericStepValue(*control, value, code == ActionCode::kPlus) && IsNumericInRange(*control, value)) {
        if ((control = CommitValue(control, value)) == nullptr) return EFI_SUCCESS;
        LoadValue(control);
      }
      return NumericCtrlDraw(control);
    }
    case ActionCode::kBackspace: return EditCtrlHandleAction(control, source);
    case ActionCode::kLetter:
    case ActionCode::kDigit:
      if (!FitsBase(control->base, action.key.character)) return EFI_UNSUPPORTED;
      return EditCtrlHandleAction(control, source);
    default: break;
  }
  if (control->typing != 0 && (control = CommitTyped(control)) == nullptr) return EFI_SUCCESS;
  if (action.key.scanCode == 0) return EFI_UNSUPPORTED;
  return EditCtrlHandleAction(control, source);
}

}  // namespace foyer
