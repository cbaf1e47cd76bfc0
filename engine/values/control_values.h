#pragma once

// Small services around the value of one control: whether it is a setup password, where a date or a time lives,
// which position it has on its page, and bringing its cached value back in line with storage.

#include "engine/forms/records.h"
#include "platform/uefi/types.h"

namespace foyer {

bool IsSetupPasswordControl(const ControlRecord& control);

// Whether a DATE or TIME lives in the real-time clock or the wake-up alarm rather than in a variable.
bool IsClockStored(const ControlRecord& control);

// A date or time from the clock, the alarm or its variable; only the fields it has are touched.
Status ReadDateTimeValue(const ControlRecord& control, Time& time);

// Stores a date or time; in a variable, a month, day or time field out of range keeps the current one.
Status WriteDateTimeValue(const ControlRecord& control, const Time& time);

// The position of the first control of the page with that question id, counting all but check records.
Status GetControlPosition(uint16_t page, uint16_t questionId, uint32_t& position);

// Brings the cached value back to the stored one, which a refresh or redraw asks for; an interactive question's
// driver is then asked for it too. An unsaved edit is replaced.
Status RefreshControlValue(const ControlRecord& control);

}  // namespace foyer
