#pragma once

// The date and time controls of the text page browser: three fields edited one at a time, stepped with '+' and
// '-' or typed digit by digit, and stored in the clock, the wake-up alarm or a variable as the question says.

#include "textui/browser/control_overrides.h"
#include "textui/objects/object.h"

namespace foyer {

enum class DateField : uint8_t { kMonth = 0, kDay = 1, kYear = 2 };
enum class TimeField : uint8_t { kHour = 0, kMinute = 1, kSecond = 2 };
inline constexpr uint8_t kDateTimeFields = 3;

struct DateTimeCtrl : Control {
  uint16_t promptColumn;
  uint8_t field;  // DateField or TimeField
  uint8_t countdown;
  uint8_t promptForeground, promptFocusedForeground, valueForeground, valueBackground, selectedForeground,
      selectedBackground;
  uint8_t typing;
  char16_t typed[6];                // a year's four digits, or two
  Time time;                        // a time control's fields while it is typed or stepped
  uint16_t lowerBound, upperBound;  // of a time control's decrement
};
extern ControlMethods DateCtrlClass;
extern ControlMethods TimeCtrlClass;

Status DateCtrlCreate(Object** control);
Status TimeCtrlCreate(Object** control);
Status DateCtrlInitialize(Object* control, const void* record);
Status DateCtrlDraw(Object* control);
Status DateCtrlHandleAction(Object* control, ActionSource* source);
Status TimeCtrlHandleAction(Object* control, ActionSource* source);
Status DateCtrlSetFocus(Object* control, uint8_t focus);
Status TimeCtrlSetFocus(Object* control, uint8_t focus);
Status DateCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

// Step the selected field, wrapping at its ends, and store the value; the typed buffer shows the new field.
void DateCtrlIncrementField(DateTimeCtrl* control);
void DateCtrlDecrementField(DateTimeCtrl* control);
void TimeCtrlIncrementField(DateTimeCtrl* control);
void TimeCtrlDecrementField(DateTimeCtrl* control);
// Store the typed field, while typing; the control to go on with, or null when a callback took it away.
DateTimeCtrl* DateCtrlCommitTyped(DateTimeCtrl* control);
DateTimeCtrl* TimeCtrlApplyTyped(DateTimeCtrl* control);
// Shifts a typed digit into the selected field's buffer from the right, starting from the field's value.
void ShiftTypedDigit(DateTimeCtrl* control, char16_t digit, bool isTime);

// The replacements that InstallControlOverrides puts into the method tables.
Status NumericCtrlHandleTick(Object* control, ActionSource* source);
Status DateCtrlHandleTick(Object* control, ActionSource* source);
Status TimeCtrlHandleTick(Object* control, ActionSource* source);
Status DateCtrlProcessInput(DateTimeCtrl* control, ActionSource* source);
Status TimeCtrlProcessInput(DateTimeCtrl* control, ActionSource* source);
DateTimeCtrl* TimeCtrlCommitTyped(DateTimeCtrl* control);

}  // namespace foyer
