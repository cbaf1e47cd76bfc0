#include "textui/browser/date_time_controls.h"

#include <algorithm>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_cache.h"
#include "platform/base/format.h"
#include "strings/foyer/controls.h"
#include "textui/browser/application.h"
#include "textui/browser/day_of_week.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/page.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;
constexpr uint16_t kLastYear = 9999;
constexpr uint8_t kLastMonth = 12, kLastDay = 31, kLastHour = 23, kLastMinute = 59;
constexpr uint8_t kLongMonthStart = 29;
constexpr uint16_t kNoUpperBound = 0xFFFF;
constexpr StringId kWeekdays[] = {str::kSunday,   str::kMonday, str::kTuesday, str::kWednesday,
                                  str::kThursday, str::kFriday, str::kSaturday};

bool IsTime(const DateTimeCtrl* control) { return control->methods == &TimeCtrlClass; }

DateTimeCtrl* AsDateTime(Object* object) { return static_cast<DateTimeCtrl*>(object); }

bool InVariable(const DateTimeCtrl* control) { return !IsClockStored(control->record); }

String TypedText(const DateTimeCtrl* control) { return String(control->typed); }

void SetTyped(DateTimeCtrl* control, uint32_t value, bool fourDigits) {
  constexpr uint32_t kFourDigits = 10000;
  std::memset(control->typed, 0, sizeof(control->typed));
  CopyTerminated(control->typed, Format(fourDigits ? u"%04d" : u"%d", value % kFourDigits));
}

void StartTyping(DateTimeCtrl* control) {
  control->typing = 1;
  control->active = 1;
}

void StopTyping(DateTimeCtrl* control) {
  control->typing = 0;
  control->active = 0;
  std::memset(control->typed, 0, sizeof(control->typed));
}

uint32_t FieldValue(const Time& time, uint8_t field, bool isTime) {
  if (isTime) return field == 0 ? time.hour : field == 1 ? time.minute : time.second;
  return field == 0 ? time.month : field == 1 ? time.day : time.year;
}

void SetFieldValue(Time& time, uint8_t field, bool isTime, uint32_t value) {
  if (isTime) {
    (field == 0 ? time.hour : field == 1 ? time.minute : time.second) = static_cast<uint8_t>(value);
  } else if (field == 2) {
    time.year = static_cast<uint16_t>(value);
  } else {
    (field == 0 ? time.month : time.day) = static_cast<uint8_t>(value);
  }
}

void MarkChanged(const DateTimeCtrl* control) {
  if (InVariable(control)) SettingsChangedFlag = true;
}

// The form set's driver hears of a typed value of an interactive question stored in a variable. It may rebuild the
// page: the answer is the control that shows the question afterwards, or null when it is gone.
DateTimeCtrl* TellDriver(DateTimeCtrl* control) {
  if ((control->record.flags & control_flag::kCallback) == 0 || !InVariable(control)) return control;
  const ControlRecord before = control->record;
  InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
  return static_cast<DateTimeCtrl*>(FindControlAfterCallback(before, control));
}

void NextField(DateTimeCtrl* control) { control->field = static_cast<uint8_t>((control->field + 1) % kDateTimeFields); }
void PreviousField(DateTimeCtrl* control) {
  control->field = static_cast<uint8_t>((control->field + kDateTimeFields - 1) % kDateTimeFields);
}

// A key's action code, or a click's when the pointer is on the control's row (and, unless `anyColumn`, in its
// columns).
ActionCode ActionCodeOf(const DateTimeCtrl* control, const ActionRecord& action, bool anyColumn) {
  if (action.IsKey()) return MapKeyToAction(action.key);
  if (!action.IsPointer() || MapPointerToAction(action.pointer) != ActionCode::kEnter) return ActionCode::kNone;
  const PointerRecord& pointer = action.pointer;
  const bool onRow = pointer.row == control->row;
  const bool inColumns = pointer.column >= control->column && pointer.column < control->column + control->width;
  return onRow && (anyColumn || inColumns) ? ActionCode::kEnter : ActionCode::kNone;
}

Status RunRefreshTick(DateTimeCtrl* control) {
  // The countdown stands while a control of the page has a popup open or an edit running.
  if (control->typing != 0 || CurrentPageHasActiveControl() ||
      !RefreshCountdownExpired(control->countdown, control->record)) {
    return EFI_UNSUPPORTED;
  }
  return RefreshControlValue(control->record);
}

void ResetTimeBounds(DateTimeCtrl* control) {
  control->lowerBound = 0;
  control->upperBound = kNoUpperBound;
}

Status FocusCommon(DateTimeCtrl* control, uint8_t focus) {
  if (focus != 0) {
    if (EvaluateControlConditions(control->record) != ConditionResult::Shown) return EFI_UNSUPPORTED;
    // A control that keeps the focus keeps its field; a new take starts at the first.
    if (control->focus == 0) control->field = 0;
    control->focus = 1;
  } else {
    control->focus = 0;
    control->field = 0;
  }
  return EFI_SUCCESS;
}

}  // namespace

ControlMethods DateCtrlClass = {
    {DateCtrlCreate, ControlDestroy, DateCtrlInitialize, DateCtrlDraw, DateCtrlHandleAction, UnsupportedMethod},
    DateCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    DateCtrlGetControlHeight,
};

ControlMethods TimeCtrlClass = {
    {TimeCtrlCreate, ControlDestroy, DateCtrlInitialize, DateCtrlDraw, TimeCtrlHandleAction, UnsupportedMethod},
    TimeCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    DateCtrlGetControlHeight,
};

Status DateCtrlCreate(Object** control) { return CreateObjectOf<DateTimeCtrl>(control, ControlCreate, &DateCtrlClass); }
Status TimeCtrlCreate(Object** control) { return CreateObjectOf<DateTimeCtrl>(control, ControlCreate, &TimeCtrlClass); }

Status DateCtrlInitialize(Object* object, const void* record) {
  DateTimeCtrl* control = AsDateTime(object);
  TRY(ControlInitialize(object, record));
  control->focus = 0;
  StopTyping(control);
  control->record.help = StatementHelpId(control->record);
  control->countdown = RefreshInterval(control->record);
  control->promptColumn = PromptColumnWidth;
  control->field = 0;
  control->promptForeground = GetControlColor(11);
  control->promptFocusedForeground = GetControlColor(10);
  control->valueForeground = GetControlColor(8);
  control->valueBackground = GetControlColor(7);
  control->selectedForeground = GetControlColor(6);
  control->selectedBackground = GetControlColor(5);
  control->foreground = control->promptForeground;
  control->background = GetControlColor(7);
  ResetTimeBounds(control);
  return EFI_SUCCESS;
}

Status DateCtrlDraw(Object* object) {
  DateTimeCtrl* control = AsDateTime(object);
  const bool isTime = IsTime(control);
  Time time{};
  if (isTime) {
    if (control->typing == 0) ReadDateTimeValue(control->record, control->time);
    time = control->time;
  } else {
    ReadDateTimeValue(control->record, time);
  }
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const bool grey = shown == ConditionResult::GreyedOut;
  const bool focused = control->focus != 0 && !grey;
  const uint8_t promptForeground = grey      ? kGreyForeground
                                   : focused ? control->promptFocusedForeground
                                             : control->promptForeground;
  WriteControlPrompt(*control, StatementPromptId(control->record), control->promptColumn,
                     ControlAttribute(promptForeground, control->background));

  const uint8_t value = ControlAttribute(grey ? kGreyForeground : control->valueForeground, control->valueBackground);
  const uint8_t selected = ControlAttribute(control->selectedForeground, control->selectedBackground);
  const size_t start = control->column + control->promptColumn;
  size_t fieldColumns[kDateTimeFields];
  uint32_t values[kDateTimeFields];
  if (isTime) {
    WriteStringAt(start, control->row, u"[  :  :  ]", value);
    for (uint8_t i = 0; i < kDateTimeFields; ++i) fieldColumns[i] = start + 1 + 3u * i;
  } else {
    String weekday = OwnText(kWeekdays[GetDayOfWeek(time.year, time.month, time.day)]);
    if (weekday.empty()) weekday.push_back(u' ');
    const size_t nameCells = MeasureCells(weekday);
    WriteStringAt(start, control->row, u"[" + weekday + u" XX/XX/XXXX]", value);
    for (uint8_t i = 0; i < kDateTimeFields; ++i) fieldColumns[i] = start + nameCells + 2 + 3u * i;
  }
  for (uint8_t i = 0; i < kDateTimeFields; ++i) {
    values[i] = FieldValue(time, i, isTime);
    const bool year = !isTime && i == 2;
    String text = Format(year ? u"%04d" : u"%02d", values[i] % (year ? 10000u : 100u));
    const bool isSelected = focused && i == control->field;
    if (isSelected && control->typing != 0) {
      text = TypedText(control);
      text.resize(year ? 4 : 2, u' ');
    }
    WriteStringAt(fieldColumns[i], control->row, text, isSelected ? selected : value);
  }
  DirtyRows.Widen(control->row, control->row);
  return grey ? static_cast<Status>(3) : EFI_SUCCESS;
}

void ShiftTypedDigit(DateTimeCtrl* control, char16_t digit, bool isTime) {
  const bool year = !isTime && control->field == static_cast<uint8_t>(DateField::kYear);
  if (control->typing == 0) {
    Time time = control->time;
    if (!isTime) ReadDateTimeValue(control->record, time);
    SetTyped(control, FieldValue(time, control->field, isTime), year);
    StartTyping(control);
  }
  char16_t* typed = control->typed;
  const size_t length = std::char_traits<char16_t>::length(typed);
  if (year) {
    // Four places: the second to fourth move left and the digit comes in last.
    if (length >= 2) typed[0] = typed[1];
    typed[1] = length > 2 ? typed[2] : u'0';
    typed[2] = length > 3 ? typed[3] : u'0';
    typed[3] = digit;
    typed[4] = 0;
  } else {
    if (length >= 2) typed[0] = typed[1];
    typed[1] = digit;
    typed[2] = 0;
  }
}

void DateCtrlIncrementField(DateTimeCtrl* control) {
  Time time{};
  ReadDateTimeValue(control->record, time);
  switch (static_cast<DateField>(control->field)) {
    case DateField::kMonth: time.month = time.month >= kLastMonth ? 1 : time.month + 1; break;
    case DateField::kDay: time.day = time.day >= kLastDay ? 1 : time.day + 1; break;
    case DateField::kYear: time.year = time.year >= kLastYear ? 0 : time.year + 1; break;
  }
  SetTyped(control, FieldValue(time, control->field, false), control->field == 2);
  MarkChanged(control);
  if (Succeeded(WriteDateTimeValue(control->record, time))) return;
  // A day past the month's end becomes the first; failing that, the year before is tried.
  time.day = 1;
  if (Failed(WriteDateTimeValue(control->record, time))) {
    --time.year;
    WriteDateTimeValue(control->record, time);
  }
}

void DateCtrlDecrementField(DateTimeCtrl* control) {
  Time time{};
  ReadDateTimeValue(control->record, time);
  switch (static_cast<DateField>(control->field)) {
    case DateField::kMonth: time.month = time.month <= 1 ? kLastMonth : time.month - 1; break;
    case DateField::kDay: time.day = time.day <= 1 ? kLastDay : time.day - 1; break;
    case DateField::kYear: time.year = time.year == 0 ? kLastYear : time.year - 1; break;
  }
  SetTyped(control, FieldValue(time, control->field, false), control->field == 2);
  MarkChanged(control);
  // A day the month lacks comes down until one is taken.
  while (Failed(WriteDateTimeValue(control->record, time))) {
    if (time.day >= kLongMonthStart) {
      --time.day;
      if (control->field == static_cast<uint8_t>(DateField::kDay)) SetTyped(control, time.day, false);
      continue;
    }
    ++time.year;
    WriteDateTimeValue(control->record, time);
    break;
  }
}

namespace {

void StepTime(DateTimeCtrl* control, bool up) {
  ReadDateTimeValue(control->record, control->time);
  const uint32_t top = control->field == static_cast<uint8_t>(TimeField::kHour) ? kLastHour : kLastMinute;
  const uint32_t now = FieldValue(control->time, control->field, true);
  uint32_t next = 0;
  if (up) {
    next = now >= top ? 0 : now + 1;
  } else {
    next = now <= control->lowerBound ? top : now - 1;
  }
  SetFieldValue(control->time, control->field, true, next);
  SetTyped(control, next, false);
  MarkChanged(control);
  WriteDateTimeValue(control->record, control->time);
}

// Stores the typed field of the value just read; `flagChange` sets the settings-changed mark. The answer is the
// control to go on with, null when the driver's callback took the question away.
DateTimeCtrl* StoreTyped(DateTimeCtrl* control, bool flagChange) {
  if (control->typing == 0) return control;
  const bool isTime = IsTime(control);
  Time time = control->time;
  if (!isTime) ReadDateTimeValue(control->record, time);
  SetFieldValue(time, control->field, isTime, static_cast<uint32_t>(ParseNumber(TypedText(control), 10)));
  if (isTime) control->time = time;
  CapturePendingValue(&control->record);
  if (flagChange) MarkChanged(control);
  WriteDateTimeValue(control->record, time);
  StopTyping(control);
  return TellDriver(control);
}

Status Redraw(DateTimeCtrl* control) { return MethodsOf(control).Draw(control); }

}  // namespace

void TimeCtrlIncrementField(DateTimeCtrl* control) { StepTime(control, true); }
void TimeCtrlDecrementField(DateTimeCtrl* control) { StepTime(control, false); }
DateTimeCtrl* DateCtrlCommitTyped(DateTimeCtrl* control) { return StoreTyped(control, true); }
DateTimeCtrl* TimeCtrlApplyTyped(DateTimeCtrl* control) { return StoreTyped(control, true); }
DateTimeCtrl* TimeCtrlCommitTyped(DateTimeCtrl* control) { return StoreTyped(control, false); }

namespace {

// The control's own key handling, shared by both classes.
Status HandleDateTimeAction(DateTimeCtrl* control, ActionSource* source) {
  const ActionRecord& action = source->pending;
  const bool isTime = IsTime(control);
  if (action.IsTick()) {
    if (control->active != 0) return EFI_UNSUPPORTED;
    return RunRefreshTick(control);
  }
  if (control->focus == 0 || (!action.IsKey() && !action.IsPointer()) ||
      (control->record.flags & control_flag::kReadOnly) != 0) {
    return EFI_UNSUPPORTED;
  }
  if (isTime && control->typing == 0) ReadDateTimeValue(control->record, control->time);
  const ActionCode code = ActionCodeOf(control, action, false);
  const auto commit = [&control, isTime] {
    return (control = isTime ? TimeCtrlApplyTyped(control) : DateCtrlCommitTyped(control)) != nullptr;
  };
  switch (code) {
    case ActionCode::kTab:
      if (commit()) NextField(control);
      return EFI_SUCCESS;
    case ActionCode::kShiftTab:
      if (commit()) PreviousField(control);
      return EFI_SUCCESS;
    case ActionCode::kEnter:
      // A click only picks the control; the Enter key takes the field and moves on.
      if (!action.IsKey()) return EFI_SUCCESS;
      if (commit()) NextField(control);
      return EFI_SUCCESS;
    case ActionCode::kPlus:
    case ActionCode::kMinus: {
      if (!commit()) return EFI_SUCCESS;
      const bool up = code == ActionCode::kPlus;
      if (isTime) {
        up ? TimeCtrlIncrementField(control) : TimeCtrlDecrementField(control);
      } else {
        up ? DateCtrlIncrementField(control) : DateCtrlDecrementField(control);
      }
      StartTyping(control);
      return EFI_SUCCESS;
    }
    case ActionCode::kEscape:
      if (control->typing == 0) return EFI_UNSUPPORTED;
      StopTyping(control);
      return EFI_SUCCESS;
    case ActionCode::kDigit: ShiftTypedDigit(control, action.key.character, isTime); return Redraw(control);
    default: return commit() ? EFI_UNSUPPORTED : EFI_SUCCESS;
  }
}

}  // namespace

Status DateCtrlHandleAction(Object* object, ActionSource* source) {
  return HandleDateTimeAction(AsDateTime(object), source);
}

Status TimeCtrlHandleAction(Object* object, ActionSource* source) {
  DateTimeCtrl* control = AsDateTime(object);
  const Status status = HandleDateTimeAction(control, source);
  if (!source->pending.IsTick()) ResetTimeBounds(control);
  return status;
}

Status DateCtrlSetFocus(Object* object, uint8_t focus) { return FocusCommon(AsDateTime(object), focus); }

Status TimeCtrlSetFocus(Object* object, uint8_t focus) {
  DateTimeCtrl* control = AsDateTime(object);
  ResetTimeBounds(control);
  return FocusCommon(control, focus);
}

Status DateCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* control = AsDateTime(object);
  const uint16_t frameColumn = frame != nullptr ? static_cast<Control*>(frame)->column : 0;
  const int width = static_cast<int>(control->promptColumn) - frameColumn - PromptGap;
  const String prompt = RecordText(control->record, StatementPromptId(control->record));
  *height =
      static_cast<uint16_t>(std::max<size_t>(WrapText(prompt, static_cast<size_t>(std::max(width, 1))).lineCount, 1));
  return EFI_SUCCESS;
}

// ---- the overrides ---------------------------------------------------------------------------------------------

Status NumericCtrlHandleTick(Object* object, ActionSource* source) {
  auto* control = static_cast<NumericCtrl*>(object);
  if (!source->pending.IsTick() || control->typing != 0 || CurrentPageHasActiveControl()) return EFI_UNSUPPORTED;
  if (!RefreshCountdownExpired(control->countdown, control->record)) return EFI_UNSUPPORTED;
  return RefreshControlValue(control->record);
}

namespace {

Status HandleTickOrInput(DateTimeCtrl* control, ActionSource* source, Status (*input)(DateTimeCtrl*, ActionSource*)) {
  const ActionRecord& action = source->pending;
  if (action.IsTick()) return RunRefreshTick(control);
  if (!action.IsKey() && !action.IsPointer()) return EFI_UNSUPPORTED;
  if (control->focus == 0) return EFI_UNSUPPORTED;
  return input(control, source);
}

}  // namespace

Status DateCtrlHandleTick(Object* object, ActionSource* source) {
  return HandleTickOrInput(AsDateTime(object), source, DateCtrlProcessInput);
}

Status TimeCtrlHandleTick(Object* object, ActionSource* source) {
  return HandleTickOrInput(AsDateTime(object), source, TimeCtrlProcessInput);
}

Status DateCtrlProcessInput(DateTimeCtrl* control, ActionSource* source) {
  if ((control->record.flags & control_flag::kReadOnly) != 0) return EFI_UNSUPPORTED;
  const ActionRecord& action = source->pending;
  // Here typed digits are never stored: a date changes only through '+' and '-'.
  switch (const ActionCode code = ActionCodeOf(control, action, true)) {
    case ActionCode::kTab:
    case ActionCode::kEnter: NextField(control); return EFI_SUCCESS;
    case ActionCode::kShiftTab: PreviousField(control); return EFI_SUCCESS;
    case ActionCode::kPlus:
    case ActionCode::kMinus:
      code == ActionCode::kPlus ? DateCtrlIncrementField(control) : DateCtrlDecrementField(control);
      StartTyping(control);
      return EFI_SUCCESS;
    case ActionCode::kEscape:
      if (control->typing == 0) return EFI_UNSUPPORTED;
      StopTyping(control);
      return EFI_SUCCESS;
    case ActionCode::kDigit: ShiftTypedDigit(control, action.key.character, false); return Redraw(control);
    default: return EFI_UNSUPPORTED;
  }
}

Status TimeCtrlProcessInput(DateTimeCtrl* control, ActionSource* source) {
  if ((control->record.flags & control_flag::kReadOnly) != 0) return EFI_UNSUPPORTED;
  const ActionRecord& action = source->pending;
  if (control->typing == 0) ReadDateTimeValue(control->record, control->time);
  Status status = EFI_SUCCESS;
  // A click anywhere on the row is taken like Enter.
  switch (const ActionCode code = ActionCodeOf(control, action, true)) {
    case ActionCode::kTab:
    case ActionCode::kEnter:
      if ((control = TimeCtrlCommitTyped(control)) == nullptr) return EFI_SUCCESS;
      NextField(control);
      break;
    case ActionCode::kShiftTab:
      if ((control = TimeCtrlCommitTyped(control)) == nullptr) return EFI_SUCCESS;
      PreviousField(control);
      break;
    case ActionCode::kPlus:
    case ActionCode::kMinus:
      if ((control = TimeCtrlCommitTyped(control)) == nullptr) return EFI_SUCCESS;
      code == ActionCode::kPlus ? TimeCtrlIncrementField(control) : TimeCtrlDecrementField(control);
      StartTyping(control);
      break;
    case ActionCode::kEscape:
      if (control->typing == 0) {
        status = EFI_UNSUPPORTED;
        break;
      }
      StopTyping(control);
      break;
    case ActionCode::kDigit:
      ShiftTypedDigit(control, action.key.character, true);
      status = Redraw(control);
      break;
    default:
      if ((control = TimeCtrlCommitTyped(control)) == nullptr) return EFI_SUCCESS;
      status = EFI_UNSUPPORTED;
      break;
  }
  ResetTimeBounds(control);
  return status;
}

void InstallControlOverrides() {
  DateCtrlClass.Draw = UnsupportedMethod;
  DateCtrlClass.HandleAction = DateCtrlHandleTick;
  TimeCtrlClass.HandleAction = TimeCtrlHandleTick;
  NumericCtrlClass.Draw = UnsupportedMethod;
  NumericCtrlClass.HandleAction = NumericCtrlHandleTick;
}

}  // namespace foyer
