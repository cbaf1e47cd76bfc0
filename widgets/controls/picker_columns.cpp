#include "widgets/controls/picker_columns.h"

#include "platform/base/format.h"

namespace foyer {
namespace {

constexpr size_t kDayColumn = 0, kMonthColumn = 1, kYearColumn = 2;
constexpr uint32_t kMonthsPerYear = 12;
constexpr uint32_t kLastHour = 23, kLastMinute = 59;

uint32_t Wrap(uint32_t value, uint32_t first, uint32_t last, bool up) {
  if (up) return value >= last ? first : value + 1;
  return value <= first ? last : value - 1;
}

void StepDate(PickerValues& values, size_t column, bool up) {
  uint32_t& day = values[kDayColumn];
  uint32_t& month = values[kMonthColumn];
  uint32_t& year = values[kYearColumn];
  switch (column) {
    case kDayColumn:
      if (const uint32_t last = DaysInMonth(year, month); last != 0) {
        day = Wrap(day, 1, last, up);
      } else {
        day = up ? day + 1 : (day > 0 ? day - 1 : 0);  // without a month there is no last day to wrap at
      }
      return;
    case kMonthColumn: month = Wrap(month, 1, kMonthsPerYear, up); break;
    case kYearColumn: year = Wrap(year, kFirstPickerYear, kLastPickerYear, up); break;
    default: return;
  }
  if (const uint32_t last = DaysInMonth(year, month); last != 0 && day > last) day = last;
}

}  // namespace

bool IsLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t DaysInMonth(uint32_t year, uint32_t month) {
  constexpr uint8_t kDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > kMonthsPerYear) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

void StepPickerColumn(PickerKind kind, PickerValues& values, size_t column, bool up) {
  if (kind == PickerKind::kDate) {
    StepDate(values, column, up);
  } else if (column < values.size()) {
    values[column] = Wrap(values[column], 0, column == 0 ? kLastHour : kLastMinute, up);
  }
}

String FormatPickerColumn(PickerKind kind, const PickerValues& values, size_t column) {
  if (column >= values.size()) return {};
  if (column == 2) return Format(kind == PickerKind::kDate ? u"%04d" : u"%02d", values[column]);
  return Format(u" %02d ", values[column]);
}

}  // namespace foyer

namespace foyer {

uint32_t Weekday(uint32_t year, uint32_t month, uint32_t day) {
  // March counts as the first month, so that February's leap day ends the year.
  if (month < 3) {
    month += 12;
    year -= 1;
  }
  const uint32_t inCentury = year % 100, century = year / 100;
  const uint32_t march = month - 2;  // 1 for March ... 12 for February
  return (day + (13 * march - 1) / 5 + inCentury + inCentury / 4 + century / 4 + 5 * century) % 7;
}

}  // namespace foyer
