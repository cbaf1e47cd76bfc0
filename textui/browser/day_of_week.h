#pragma once

#include <cstdint>

namespace foyer {

// 0 for Sunday to 6 for Saturday, of a date of the Gregorian calendar.
uint8_t GetDayOfWeek(uint16_t year, uint8_t month, uint8_t day);

}  // namespace foyer
