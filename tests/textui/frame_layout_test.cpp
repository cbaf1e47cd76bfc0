// The frames' places at each screen size, and the weekday of the date controls.

#include "textui/browser/frame_layout.h"

#include "tests/support/firmware_test.h"
#include "textui/browser/day_of_week.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

struct Box {
  uint16_t width, height, top, left;
  bool operator==(const Box&) const = default;
};

Box BoxOf(FrameType type) {
  const FrameLayoutEntry* entry = FindFrameLayout(type);
  if (entry == nullptr) return {};
  return {entry->width, entry->height, entry->top, entry->left};
}

class SelectedLayoutTest : public DriverTest {};

TEST_F(SelectedLayoutTest, EachScreenSizeGetsItsFrames) {
  struct Case {
    size_t columns, rows;
    Status status;
    Box control, help, navigation;
    uint16_t statusRow, prompt;
  } cases[] = {
      {80, 25, EFI_UNSUPPORTED, {51, 20, 3, 1}, {25, 9, 3, 54}, {25, 9, 13, 54}, 23, 24},
      {100, 31, EFI_UNSUPPORTED, {64, 26, 3, 1}, {32, 11, 3, 67}, {32, 13, 16, 67}, 30, 37},
      // The console has no such mode, so the screen falls back to 80 x 24, which is not a standard size.
      {128, 40, EFI_SUCCESS, {51, 19, 3, 1}, {25, 8, 3, 54}, {25, 9, 13, 54}, 23, 25},
  };
  for (const Case& c : cases) {
    ScreenColumns = c.columns;
    ScreenRows = c.rows;
    EXPECT_EQ(SelectFrameLayout(), c.status) << c.columns;
    EXPECT_EQ(BoxOf(FrameType::kControlArea), c.control) << c.columns;
    EXPECT_EQ(BoxOf(FrameType::kHelpArea), c.help) << c.columns;
    EXPECT_EQ(BoxOf(FrameType::kNavigationHelp), c.navigation) << c.columns;
    EXPECT_EQ(BoxOf(FrameType::kStatusLine).top, c.statusRow) << c.columns;
    EXPECT_EQ(PromptColumnWidth, c.prompt) << c.columns;
  }
}

TEST_F(SelectedLayoutTest, AWideScreenSplitsTwoThirdsForTheControls) {
  ASSERT_EQ(ComputeFrameLayout(40, 128), EFI_SUCCESS);
  ScreenColumns = 100;
  ScreenRows = 31;
  // A standard 100-column size takes the 100-column table, which now holds the computed layout.
  EXPECT_EQ(SelectFrameLayout(), EFI_UNSUPPORTED);
  EXPECT_EQ(BoxOf(FrameType::kControlArea), (Box{83, 35, 3, 1}));
  EXPECT_EQ(BoxOf(FrameType::kHelpArea), (Box{41, 16, 3, 86}));
  EXPECT_EQ(BoxOf(FrameType::kNavigationHelp), (Box{41, 17, 21, 86}));
  EXPECT_EQ(BoxOf(FrameType::kStatusLine).top, 39);
}

TEST(DayOfWeekTest, GaussFormula) {
  EXPECT_EQ(GetDayOfWeek(2000, 1, 1), 6);
  EXPECT_EQ(GetDayOfWeek(2024, 2, 29), 4);
  EXPECT_EQ(GetDayOfWeek(2024, 3, 1), 5);
  EXPECT_EQ(GetDayOfWeek(2026, 12, 29), 2);
}

}  // namespace
}  // namespace foyer::test
