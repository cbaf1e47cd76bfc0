#include "textui/browser/day_of_week.h"

namespace foyer {

uint8_t GetDayOfWeek(uint16_t year, uint8_t month, uint8_t day) {
  // Gauss's formula counts months from March, so January and February belong to the year before.
  int32_t m = month - 2, y = year;
  if (month <= 2) {
    m = month + 10;
    y = year - 1;
  }
  const int32_t c = y / 100, k = y % 100;
  const int32_t sum = day + (13 * m - 1) / 5 + k + k / 4 + c / 4 + 5 * c;
  return static_cast<uint8_t>(((sum % 7) + 7) % 7);
}

}  // namespace foyer
