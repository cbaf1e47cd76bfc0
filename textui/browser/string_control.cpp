#include "textui/browser/string_control.h"

#include <algorithm>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/strings/text_width.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/variable_cache.h"
#include "strings/foyer/textconsole.h"
#include "textui/browser/application.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;

StringCtrl* AsString(Object* object) { return static_cast<StringCtrl*>(object); }

uint16_t StorageBytes(const StringCtrl& control) { return GetQuestionStorageWidth(OpcodeOf(control.record)); }

void ReadValue(StringCtrl* control) {
  const uint16_t bytes = std::min<uint16_t>(StorageBytes(*control), control->maximumLength * sizeof(char16_t));
  std::memset(control->value, 0, (control->maximumLength + 1u) * sizeof(char16_t));
  GetVariableValue(control->record.variable, GetQuestionStorageOffset(control->record), bytes, control->value);
}

size_t ValueWidth(const StringCtrl& control) {
  return control.width > control.promptColumn ? control.width - control.promptColumn : 1;
}

}  // namespace

ControlMethods StringCtrlClass = {
    {StringCtrlCreate, StringCtrlDestroy, StringCtrlInitialize, StringCtrlDraw, StringCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    StringCtrlGetControlHeight,
};

Status StringCtrlCreate(Object** control) {
  return CreateObjectOf<StringCtrl>(control, ControlCreate, &StringCtrlClass);
}

Status StringCtrlDestroy(Object* object, bool free) {
  StringCtrl* control = AsString(object);
  FreeAndNull(control->value);
  FreeAndNull(control->copy);
  return ControlDestroy(object, free);
}

Status StringCtrlInitialize(Object* object, const void* record) {
  StringCtrl* control = AsString(object);
  TRY(ControlInitialize(object, record));
  control->selectedBackground = GetControlColor(5);
  control->selectedForeground = GetControlColor(6);
  control->background = GetControlColor(7);
  control->foreground = GetControlColor(8);
  control->promptFocused = ControlAttribute(GetControlColor(10), control->background);
  control->promptNormal = ControlAttribute(GetControlColor(11), control->background);
  control->record.help = StatementHelpId(control->record);
  control->countdown = RefreshInterval(control->record);
  control->promptColumn = PromptColumnWidth;
  if (control->maximumLength == 0) control->maximumLength = StorageBytes(*control) / sizeof(char16_t);
  const int visible = static_cast<int>(control->width) - control->promptColumn - 2;
  control->visibleLength = static_cast<uint16_t>(std::clamp<int>(visible, 0, control->maximumLength));
  const size_t bytes = (control->maximumLength + 1u) * sizeof(char16_t);
  FreeAndNull(control->value);
  FreeAndNull(control->copy);
  control->value = static_cast<char16_t*>(AllocZeroPool(bytes));
  control->copy = static_cast<char16_t*>(AllocZeroPool(bytes));
  if (control->value == nullptr || control->copy == nullptr) return EFI_OUT_OF_RESOURCES;
  return EFI_SUCCESS;
}

Status StringCtrlDraw(Object* object) {
  StringCtrl* control = AsString(object);
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const bool grey = shown == ConditionResult::GreyedOut;
  const bool focused = control->focus != 0;
  ReadValue(control);
  const uint8_t selected = ControlAttribute(control->selectedForeground, control->selectedBackground);
  uint8_t prompt = focused ? (control->value[0] == 0 ? selected : control->promptFocused) : control->promptNormal;
  if (grey) prompt = ControlAttribute(kGreyForeground, control->background);
  WriteControlPrompt(*control, StatementPromptId(control->record), control->promptColumn, prompt);
  if (control->value[0] != 0) {
    String value(control->value);
    const size_t room = ValueWidth(*control);
    const uint8_t attribute = grey ? prompt : focused ? selected : control->promptNormal;
    if (control->height < 2) {
      if (MeasureCells(value) > room && room > 3) value = value.substr(0, CharsFittingWidth(value, room - 3)) + u"...";
      WriteStringAt(control->column + control->promptColumn, control->row, value, attribute);
    } else {
      DrawTextInRect(control->column + control->promptColumn, control->row, room, control->height, value, attribute);
    }
  }
  DirtyRows.Widen(control->row, control->row);
  return grey ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status StringCtrlHandleAction(Object* object, ActionSource* source) {
  StringCtrl* control = AsString(object);
  const ActionRecord& action = source->pending;
  if (action.IsTick()) {
    if (control->active != 0 || !RefreshCountdownExpired(control->countdown, control->record)) return EFI_UNSUPPORTED;
    return RefreshControlValue(control->record);
  }
  if ((control->record.flags & control_flag::kReadOnly) != 0) return EFI_UNSUPPORTED;
  ActionCode code = ActionCode::kNone;
  if (action.IsKey()) {
    code = MapKeyToAction(action.key);
  } else if (action.IsPointer()) {
    const PointerRecord& at = action.pointer;
    const bool inside = at.column >= control->column && at.column < control->column + control->width &&
                        at.row >= control->row && at.row < control->row + std::max<uint16_t>(control->height, 1);
    if (inside) code = MapPointerToAction(at);
  }
  if (code != ActionCode::kEnter) return EFI_UNSUPPORTED;

  ReadValue(control);
  const size_t bytes = (control->maximumLength + 1u) * sizeof(char16_t);
  std::memcpy(control->copy, control->value, bytes);
  String text(control->value);
  const ByteSpan statement = OpcodeOf(control->record);
  TRY(EditStringValue(*control, control->record.handle, GetQuestionPromptId(statement), text, EditType::kPlain));
  const size_t length = std::min<size_t>(text.size(), control->maximumLength);
  if (length < GetQuestionMinimum(statement) || length > GetQuestionMaximum(statement)) {
    ShowInputError(str::kInvalidInputRange);
    return EFI_ABORTED;
  }
  std::memset(control->value, 0, bytes);
  std::copy_n(text.begin(), length, control->value);
  if (control->callback != nullptr && control->callbackRecord != nullptr) {
    auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
    record->variable = control->record.variable;
    record->offset = GetQuestionStorageOffset(control->record);
    record->width = StorageBytes(*control);
    record->value = control->value;
    CapturePendingValue(&control->record);
    control->callback(control->userData, control, record);
  }
  if ((control->record.flags & control_flag::kCallback) == 0) return EFI_SUCCESS;
  const ControlRecord before = control->record;
  const ByteVector previous = ToVector(BytesAt(control->copy, bytes));
  const Status answer = InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
  // The driver may have rebuilt the page; the control that shows the question now is the one to mend.
  auto* shown = static_cast<StringCtrl*>(FindControlAfterCallback(before, control));
  if (Failed(answer) && shown != nullptr) {
    // The driver refused the text: the one before comes back.
    SetVariableValue(shown->record.variable, GetQuestionStorageOffset(shown->record),
                     std::min<uint16_t>(StorageBytes(*shown), static_cast<uint16_t>(previous.size())), previous.data());
  }
  return Failed(answer) ? EFI_ABORTED : EFI_SUCCESS;
}

Status StringCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  StringCtrl* control = AsString(object);
  const uint16_t frameColumn = frame != nullptr ? static_cast<Control*>(frame)->column : 0;
  const uint16_t frameWidth = frame != nullptr ? static_cast<Control*>(frame)->width : control->width;
  const int valueWidth = static_cast<int>(frameWidth) - control->promptColumn - FrameIndent - 2;
  const int promptWidth = static_cast<int>(control->promptColumn) - frameColumn - PromptGap;
  if (control->value != nullptr) ReadValue(control);
  const size_t valueLines = control->value != nullptr && control->value[0] != 0
                                ? WrapText(control->value, static_cast<size_t>(std::max(valueWidth, 1))).lineCount
                                : 1;
  const String prompt = RecordText(control->record, StatementPromptId(control->record));
  const size_t promptLines = WrapText(prompt, static_cast<size_t>(std::max(promptWidth, 1))).lineCount;
  *height = static_cast<uint16_t>(std::max<size_t>({valueLines, promptLines, 1}));
  return EFI_SUCCESS;
}

}  // namespace foyer
