/*
 * Checks the stepping and formatting of picker columns as plain function calls, with no screen or
 * control behind them. A table gives three column values, one step in one column and the values
 * expected afterwards. A date stands as day, month, year and a time as hour, minute, second.
 */
#include "widgets/controls/picker_columns.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

TEST(PickerColumnsTest, EachColumnWrapsAtItsOwnEnds) {
  struct Case {
    PickerKind kind;
    PickerValues before;
    size_t column;
    bool up;
    PickerValues after;
  };
  const Case cases[] = {
      {PickerKind::kDate, {31, 1, 2024}, 0, true, {1, 1, 2024}},
      {PickerKind::kDate, {1, 2, 2023}, 0, false, {28, 2, 2023}},
      {PickerKind::kDate, {1, 2, 2024}, 0, false, {29, 2, 2024}},
      {PickerKind::kDate, {1, 2, 2000}, 0, false, {29, 2, 2000}},
      {PickerKind::kDate, {1, 2, 2100}, 0, false, {28, 2, 2100}},
      {PickerKind::kDate, {5, 12, 2024}, 1, true, {5, 1, 2024}},
      {PickerKind::kDate, {5, 1, 2024}, 1, false, {5, 12, 2024}},
      {PickerKind::kDate, {5, 3, 2100}, 2, true, {5, 3, 1990}},
      {PickerKind::kDate, {5, 3, 1990}, 2, false, {5, 3, 2100}},
      // A day that the new month lacks comes down to its last.
      {PickerKind::kDate, {31, 3, 2024}, 1, true, {30, 4, 2024}},
      {PickerKind::kDate, {29, 2, 2024}, 2, true, {28, 2, 2025}},
      // Without a real month there is no end to wrap at.
      {PickerKind::kDate, {40, 13, 2024}, 0, true, {41, 13, 2024}},
      {PickerKind::kTime, {0, 0, 0}, 0, false, {23, 0, 0}},
      {PickerKind::kTime, {23, 0, 0}, 0, true, {0, 0, 0}},
      {PickerKind::kTime, {9, 59, 0}, 1, true, {9, 0, 0}},
      {PickerKind::kTime, {9, 7, 59}, 2, true, {9, 7, 0}},
      {PickerKind::kTime, {9, 7, 0}, 2, false, {9, 7, 59}},
  };
  for (const Case& c : cases) {
    PickerValues values = c.before;
    StepPickerColumn(c.kind, values, c.column, c.up);
    // The whole triple is compared, so a step that should change one column also fails if it
    // disturbs another.
    EXPECT_EQ(values, c.after) << c.before[0] << "/" << c.before[1] << "/" << c.before[2] << " column " << c.column;
  }
}

TEST(PickerColumnsTest, ColumnsShowInTheirOwnFormats) {
  // The format depends on kind and column together: column 2 gives "2024" for a date but "05" for
  // a time. Only the day is checked with a space on each side.
  EXPECT_EQ(FormatPickerColumn(PickerKind::kDate, {5, 3, 2024}, 0), u" 05 ");
  EXPECT_EQ(FormatPickerColumn(PickerKind::kDate, {5, 3, 2024}, 2), u"2024");
  EXPECT_EQ(FormatPickerColumn(PickerKind::kTime, {9, 7, 5}, 2), u"05");
}

}  // namespace
}  // namespace foyer::test
