#include "textui/browser/edit_control.h"

#include <algorithm>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/values/variable_cache.h"
#include "platform/uefi/ifr.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;
constexpr char16_t kMaskCharacter = u'*';

size_t Length(const EditCtrl& control) { return std::char_traits<char16_t>::length(control.text); }

void StartTyping(EditCtrl* control, bool clear) {
  if (control->typing != 0) return;
  std::memcpy(control->backup, control->text, sizeof(control->text));
  if (clear) std::memset(control->text, 0, sizeof(control->text));
  control->typing = 1;
  control->active = 1;
}

}  // namespace

ControlMethods EditCtrlClass = {
    {EditCtrlCreate, ControlDestroy, EditCtrlInitialize, EditCtrlDraw, EditCtrlHandleAction, ObjectSetCallback},
    EditCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    EditCtrlGetControlHeight,
};

Status EditCtrlCreate(Object** control) { return CreateObjectOf<EditCtrl>(control, ControlCreate, &EditCtrlClass); }

Status EditCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<EditCtrl*>(object);
  TRY(ControlInitialize(object, record));
  control->promptForeground = GetControlColor(11);
  control->promptFocusedForeground = GetControlColor(10);
  control->valueForeground = GetControlColor(8);
  control->valueBackground = GetControlColor(7);
  control->editForeground = GetControlColor(6);
  control->editBackground = GetControlColor(12);
  control->typingForeground = GetControlColor(13);
  control->background = control->valueBackground;
  control->foreground = control->promptForeground;
  control->valueColumn = PromptColumnWidth;
  const ByteSpan opcode = OpcodeOf(control->record);
  const uint16_t width = GetQuestionStorageWidth(opcode);
  if (control->maximumLength == 0) control->maximumLength = static_cast<uint16_t>(width < 2 ? 4 : 3u * width);
  control->maximumLength = std::min<uint16_t>(control->maximumLength, kEditTextRoom - 1);
  control->visibleCells = control->maximumLength;
  std::memset(control->text, 0, sizeof(control->text));
  control->mask = StatementOpcode(control->record) == IfrOp::Password ? kMaskCharacter : 0;
  // The stored bytes are the text, as far as the field holds them.
  const uint32_t stored = std::min<uint32_t>(width, sizeof(control->text) - sizeof(char16_t));
  if (stored != 0) {
    GetVariableValue(control->record.variable, GetQuestionStorageOffset(control->record), stored, control->text);
  }
  std::memcpy(control->backup, control->text, sizeof(control->text));
  control->typing = 0;
  return EFI_SUCCESS;
}

Status EditCtrlDraw(Object* object) {
  auto* control = static_cast<EditCtrl*>(object);
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const bool grey = shown == ConditionResult::GreyedOut;
  const bool focused = control->focus != 0 && !grey;
  uint8_t prompt =
      ControlAttribute(focused ? control->promptFocusedForeground : control->promptForeground, control->background);
  if (grey) prompt = ControlAttribute(kGreyForeground, control->background);
  WriteControlPrompt(*control, GetQuestionPromptId(OpcodeOf(control->record)), control->valueColumn, prompt);
  const size_t room = control->width > control->valueColumn + 2u ? control->width - control->valueColumn - 2u : 0;
  control->visibleCells = static_cast<uint16_t>(std::min<size_t>(control->maximumLength, room));
  uint8_t value = ControlAttribute(control->valueForeground, control->valueBackground);
  if (focused) {
    value = ControlAttribute(control->typing != 0 ? control->typingForeground : control->editForeground,
                             control->editBackground);
  }
  if (grey) value = ControlAttribute(kGreyForeground, control->valueBackground);
  const size_t column = control->column + control->valueColumn;
  if (control->visibleCells > 0) {
    WriteStringAt(column, control->row, String(control->visibleCells, u' '), value);
    String text(control->text);
    if (control->mask != 0) std::fill(text.begin(), text.end(), control->mask);
    if (text.size() > control->visibleCells) text.resize(control->visibleCells);
    WriteStringAt(column, control->row, text, value);
  }
  DirtyRows.Widen(control->row, control->row);
  FlushScreen();
  return grey ? static_cast<Status>(3) : EFI_SUCCESS;
}

void EditCtrlStopTyping(EditCtrl* control, bool restore) {
  if (restore) std::memcpy(control->text, control->backup, sizeof(control->text));
  control->typing = 0;
  control->active = 0;
}

Status EditCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<EditCtrl*>(object);
  const ActionRecord& action = source->pending;
  if (!action.IsKey()) return EFI_UNSUPPORTED;
  const size_t length = Length(*control);
  switch (MapKeyToAction(action.key)) {
    case ActionCode::kLeft:
    case ActionCode::kRight: return control->typing != 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case ActionCode::kUp:
    case ActionCode::kDown:
    case ActionCode::kEscape:
      if (control->typing == 0) return EFI_UNSUPPORTED;
      EditCtrlStopTyping(control, true);
      return MethodsOf(control).Draw(control);
    case ActionCode::kEnter:
      if (auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
          record != nullptr && control->callback != nullptr) {
        record->variable = control->record.variable;
        record->offset = GetQuestionStorageOffset(control->record);
        record->width = GetQuestionStorageWidth(OpcodeOf(control->record));
        record->value = control->text;
        control->callback(control->userData, control, record);
      }
      EditCtrlStopTyping(control, false);
      MethodsOf(control).Draw(control);
      return EFI_SUCCESS;
    case ActionCode::kBackspace:
      if (length == 0) return EFI_UNSUPPORTED;
      StartTyping(control, false);
      control->text[length - 1] = 0;
      MethodsOf(control).Draw(control);
      return EFI_SUCCESS;
    default: break;
  }
  const char16_t c = action.key.character;
  if (action.key.scanCode != 0 || c == 0) return EFI_UNSUPPORTED;
  // Only a numeric question takes typed characters.
  if (!control->record.Is(ControlType::Numeric)) return EFI_UNSUPPORTED;
  if (control->typing != 0 && length >= control->maximumLength) return EFI_UNSUPPORTED;
  StartTyping(control, true);
  const size_t now = Length(*control);
  if (now + 1 >= std::size(control->text)) return EFI_UNSUPPORTED;
  control->text[now] = c;
  MethodsOf(control).Draw(control);
  return EFI_SUCCESS;
}

Status EditCtrlSetFocus(Object* object, uint8_t focus) {
  auto* control = static_cast<EditCtrl*>(object);
  if (focus != 0) {
    if (EvaluateControlConditions(control->record) != ConditionResult::Shown) return EFI_UNSUPPORTED;
    control->focus = 1;
    return EFI_SUCCESS;
  }
  control->focus = 0;
  control->typing = 0;
  control->active = 0;
  return EFI_SUCCESS;
}

Status EditCtrlGetControlHeight(Object*, Object*, uint16_t*) { return EFI_UNSUPPORTED; }

}  // namespace foyer
