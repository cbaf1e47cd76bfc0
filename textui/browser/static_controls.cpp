#include "textui/browser/static_controls.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/first_boot.h"
#include "engine/values/variable_cache.h"
#include "platform/uefi/ifr.h"
#include "textui/browser/application.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kTextForeground = 0x08;
// The value a SUPPRESS_IF compares with to mark an action that its driver refreshes.
constexpr uint16_t kActionRefreshCompareValue = 11;

// Enter, or a click mapped to Enter inside the control (anywhere when `anywhere`).
bool IsEnter(const Control& control, const ActionRecord& action, bool anywhere) {
  if (action.IsKey()) return MapKeyToAction(action.key) == ActionCode::kEnter;
  if (!action.IsPointer() || MapPointerToAction(action.pointer) != ActionCode::kEnter) return false;
  const PointerRecord& at = action.pointer;
  return anywhere || (at.column >= control.column && at.column < control.column + control.width &&
                      at.row >= control.row && at.row < control.row + std::max<uint16_t>(control.height, 1));
}

bool SuppressedForRefresh(const ControlRecord& record) {
  const uint8_t* chain = record.Condition();
  const uint8_t* question = record.Opcode();
  if (chain == nullptr || question == nullptr) return false;
  const ByteSpan package = PackageHolding(question);
  if (package.empty() || chain < package.data() || question < chain) return false;
  return FindSuppressIfCompareValue(package, static_cast<size_t>(chain - package.data()),
                                    static_cast<size_t>(question - package.data())) == kActionRefreshCompareValue;
}

Status InitializeLikeAction(Object* object, const void* record) {
  auto* control = static_cast<ActionCtrl*>(object);
  TRY(PasswordCtrlInitialize(object, record));
  // A help id of the record's own wins over the statement's.
  if (const auto* given = static_cast<const ControlRecord*>(record); given->help != 0)
    control->record.help = given->help;
  return EFI_SUCCESS;
}

}  // namespace

ControlMethods ActionCtrlClass = {
    {ActionCtrlCreate, PasswordCtrlDestroy, ActionCtrlInitialize, PasswordCtrlDraw, ActionCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ActionCtrlGetControlHeight,
};

ControlMethods ResetButtonCtrlClass = {
    {ResetButtonCtrlCreate, PasswordCtrlDestroy, InitializeLikeAction, PasswordCtrlDraw, ResetButtonCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ActionCtrlGetControlHeight,
};

Status ActionCtrlCreate(Object** control) {
  return CreateObjectOf<ActionCtrl>(control, ControlCreate, &ActionCtrlClass);
}

Status ResetButtonCtrlCreate(Object** control) {
  return CreateObjectOf<ActionCtrl>(control, ControlCreate, &ResetButtonCtrlClass);
}

Status ActionCtrlInitialize(Object* object, const void* record) {
  TRY(InitializeLikeAction(object, record));
  auto* control = static_cast<ActionCtrl*>(object);
  control->countdown = RefreshInterval(control->record);
  return EFI_SUCCESS;
}

Status ActionCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<ActionCtrl*>(object);
  const ActionRecord& action = source->pending;
  const bool interactive = (control->record.flags & control_flag::kCallback) != 0;
  if (action.IsTick()) {
    if (!RefreshCountdownExpired(control->countdown, control->record)) return EFI_UNSUPPORTED;
    // Only an action that the form hides under a comparison with the refresh value asks its driver.
    if (interactive && SuppressedForRefresh(control->record)) {
      return InvokeActionRefreshCallback(control->record, control->record.questionId);
    }
    return EFI_SUCCESS;
  }
  if (!IsEnter(*control, action, false)) return EFI_UNSUPPORTED;
  EvaluateControlConditions(control->record);
  if ((control->record.flags & control_flag::kResetRequired) != 0) ResetRequiredFlag = true;
  ApplyRefConfigString(control->record);
  if (interactive) {
    CapturePendingValue(nullptr);
    const ControlRecord before = control->record;
    InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
    FindControlAfterCallback(before, control);
  }
  return EFI_SUCCESS;
}

Status ActionCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  return PasswordCtrlGetControlHeight(object, frame, height);
}

Status ResetButtonCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<ActionCtrl*>(object);
  if (!IsEnter(*control, source->pending, true)) return EFI_UNSUPPORTED;
  const ByteSpan statement = OpcodeOf(control->record);
  const Result<uint16_t> defaultId = ReadAt<uint16_t>(statement, offsetof(IfrResetButtonOp, defaultId));
  if (StatementOpcode(control->record) != IfrOp::ResetButton || !defaultId) return EFI_UNSUPPORTED;
  const ControlRecord copy = control->record;
  return LoadFormDefaults(copy, *defaultId);
}

// ---- text statements -------------------------------------------------------------------------------------------

TextCtrlMethods TextCtrlClass = {
    {{TextCtrlCreate, TextCtrlDestroy, TextCtrlInitialize, TextCtrlDraw, TextCtrlHandleAction, ObjectSetCallback},
     UnsupportedMethod,
     ControlSetPosition,
     ControlSetDimensions,
     ControlSetAttributes,
     TextCtrlGetControlHeight},
    TextCtrlSetTexts,
};

Status TextCtrlCreate(Object** control) { return CreateObjectOf<TextCtrl>(control, ControlCreate, &TextCtrlClass); }

Status TextCtrlDestroy(Object* object, bool free) {
  auto* control = static_cast<TextCtrl*>(object);
  FreeText(control->first);
  FreeText(control->second);
  return ControlDestroy(object, free);
}

namespace {

StringId TextTwoId(const TextCtrl& control) {
  if (StatementOpcode(control.record) != IfrOp::Text) return 0;
  return ReadAt<StringId>(OpcodeOf(control.record), offsetof(IfrTextOp, textTwo)).ValueOr(0);
}

Status ReadTexts(TextCtrl* control) {
  const String first = RecordText(control->record, StatementPromptId(control->record));
  const StringId twoId = TextTwoId(*control);
  const String second = twoId != 0 ? RecordText(control->record, twoId) : String();
  return TextCtrlSetTexts(control, first.c_str(), second.c_str());
}

size_t SecondWidth(const TextCtrl& control) {
  return control.width + 1u > control.promptColumn ? control.width + 1u - control.promptColumn : 1;
}

}  // namespace

Status TextCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<TextCtrl*>(object);
  TRY(ControlInitialize(object, record));
  control->background = GetControlColor(1);
  control->foreground = kTextForeground;
  control->record.help = StatementHelpId(control->record);
  control->countdown = RefreshInterval(control->record);
  control->promptColumn = PromptColumnWidth;
  return ReadTexts(control);
}

Status TextCtrlSetTexts(Object* object, const char16_t* first, const char16_t* second) {
  auto* control = static_cast<TextCtrl*>(object);
  if (first != nullptr) {
    char16_t* copy = DuplicateText(first);
    if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
    FreeText(control->first);
    control->first = copy;
  }
  if (second != nullptr) {
    char16_t* copy = DuplicateText(second);
    if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
    FreeText(control->second);
    control->second = copy;
  }
  return EFI_SUCCESS;
}

Status TextCtrlDraw(Object* object) {
  auto* control = static_cast<TextCtrl*>(object);
  TRY(ReadTexts(control));
  if (control->first == nullptr || control->first[0] == 0) return EFI_UNSUPPORTED;
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const uint8_t attribute = control->Attribute();
  const size_t height = std::max<uint16_t>(control->height, 1);
  const size_t firstWidth = control->promptColumn > 1 ? control->promptColumn - 1u : 1;
  DrawTextInRect(control->column, control->row, firstWidth, height, control->first, attribute);
  if (control->second != nullptr && control->second[0] != 0) {
    DrawTextInRect(control->column + control->promptColumn, control->row, SecondWidth(*control), height,
                   control->second, attribute);
  }
  DirtyRows.Widen(control->row, control->row + height - 1);
  return shown == ConditionResult::GreyedOut ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status TextCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<TextCtrl*>(object);
  // A tick that ends the countdown asks for a redraw, which reads the texts again.
  if (!source->pending.IsTick() || !RefreshCountdownExpired(control->countdown, control->record)) {
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

Status TextCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* control = static_cast<TextCtrl*>(object);
  ReadTexts(control);
  const uint16_t frameColumn = frame != nullptr ? static_cast<Control*>(frame)->column : 0;
  const int firstWidth = static_cast<int>(control->promptColumn) - frameColumn - FrameIndent;
  const size_t firstLines =
      control->first != nullptr ? WrapText(control->first, static_cast<size_t>(std::max(firstWidth, 1))).lineCount : 1;
  const size_t secondLines = control->second != nullptr && control->second[0] != 0
                                 ? WrapText(control->second, SecondWidth(*control)).lineCount
                                 : 1;
  *height = static_cast<uint16_t>(std::max<size_t>({firstLines, secondLines, 1}));
  return EFI_SUCCESS;
}

}  // namespace foyer
