#pragma once

// The system date and time popup: a live clock that the user edits field by field and saves to the real-time clock.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer::gui {

enum class DateTimeField : uint8_t { kYear, kMonth, kDay, kHour, kMinute, kSecond };

inline constexpr uint16_t kFirstYear = 1998;
inline constexpr uint16_t kLastYear = 2097;

uint8_t DaysInMonth(uint16_t year, uint8_t month);

// Puts a typed value into one field, within what a clock can hold: the year within 1998 to 2097, the month and
// the day from 1 to their last, an hour of 24 or more as 0, a minute or second of 60 or more as 0. A new year or
// month lowers the day to the month's last where it was beyond it, so that February 29 never stands in a common
// year.
void SetDateTimeField(Time& time, DateTimeField field, uint32_t value);

// Opens the popup over the page shown and runs it until Save or Cancel. True when the clock was set.
bool OpenDateTimePopup();

}  // namespace foyer::gui
