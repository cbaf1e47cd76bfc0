#pragma once

// The three columns that a date or a time picker edits, and how each steps up and down.

#include <array>
#include <cstdint>

#include "platform/base/text.h"

namespace foyer {

enum class PickerKind : uint8_t { kDate, kTime };

// Date: day, month, year. Time: hour, minute, second.
using PickerValues = std::array<uint32_t, 3>;

inline constexpr uint32_t kFirstPickerYear = 1990;
inline constexpr uint32_t kLastPickerYear = 2100;

bool IsLeapYear(uint32_t year);

// The last day of the month, or 0 for a month outside 1 to 12.
uint32_t DaysInMonth(uint32_t year, uint32_t month);

// Steps one column up or down with wrap-around. A day past the month's last after a month or year step is lowered
// to the last, so that the picker never offers a date that does not exist.
void StepPickerColumn(PickerKind kind, PickerValues& values, size_t column, bool up);

// The column's value in its own format: " 05 " for most, "2024" for the year, "07" for the seconds.
String FormatPickerColumn(PickerKind kind, const PickerValues& values, size_t column);

}  // namespace foyer

namespace foyer {

// 0 for Sunday to 6 for Saturday, in the Gregorian calendar.
uint32_t Weekday(uint32_t year, uint32_t month, uint32_t day);

}  // namespace foyer
