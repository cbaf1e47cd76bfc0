/*
 * Drives the date and time pickers, the calendar, the numeric bar and the image controls on a
 * simulated screen, then reads back their labels, geometry and the events their owner recorded. In
 * the picker tests a time record goes in, the open editor steps its working values, and a record
 * goes back to the owner only when the edit is confirmed. Recorded events are cleared before a
 * step whose own events are to be judged. The calendar follows the clock instead, and takes a new
 * reading on a timer tick.
 */
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/image_box.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/controls/time_picker.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"
#include "widgets/core/ui_scale.h"

namespace foyer::test {
namespace {

// Builds a record of the full size with zeros wherever nothing is set. The year takes two bytes,
// low byte first: 2024 is 0x07E8, stored as E8 and then 07.
BoundValue TimeRecord(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
  BoundValue value(TimeLayout::kSize, 0);
  value[TimeLayout::kYear] = static_cast<uint8_t>(year);
  value[TimeLayout::kYear + 1] = static_cast<uint8_t>(year >> 8);
  value[TimeLayout::kMonth] = month;
  value[TimeLayout::kDay] = day;
  value[TimeLayout::kHour] = hour;
  value[TimeLayout::kMinute] = minute;
  value[TimeLayout::kSecond] = second;
  return value;
}

class PickerTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    owner.widths[9] = TimeLayout::kSize;
  }

  template <typename P>
  P* MakePicker(int32_t valueType) {
    auto* picker = Make<P>(PageLayer(), 100, 100, 300, 36);
    picker->SetValueType(valueType);
    picker->SetProperties(
        Properties().Set(kPropAutoHeight, 1).Set(kPropColumnWidth, 80).Set(kPropColumnHeight, 32).List());
    // The start values sit at the ends of their columns, so a single step wraps: day 31 up, hour 0
    // down, second 59 up.
    picker->SetValue(TimeRecord(2024, 1, 31, 0, 7, 59));
    return picker;
  }

  // Collects the numbers of the tick events in the order they came and passes over other events.
  // Comparing with a list of one therefore also proves that no second notice was sent.
  std::vector<uint32_t> TickValues() const {
    std::vector<uint32_t> values;
    for (const Owner::Event& event : owner.events) {
      if (event.code == kEventTick) values.push_back(static_cast<uint32_t>(event.Number()));
    }
    return values;
  }
};

TEST_F(PickerTest, EnterOpensTheEditorAndSetWritesTheRecord) {
  auto* picker = MakePicker<CDatePicker>(kValueDate);
  EXPECT_EQ(picker->ValueLabel()->Text(), u"01/31/2024");
  Focus(picker);
  owner.Clear();
  Press(Key::Enter);
  ASSERT_TRUE(picker->IsOpen());
  EXPECT_EQ(TickValues(), (std::vector<uint32_t>{kEditorOpened}));
  // Opening moves the focus from the picker to its first column, which is why the keys below act
  // on columns.
  EXPECT_EQ(CPointerDispatcher::Instance().FocusManager().CurrentView(), picker->Column(0)->GetView());

  Press(Key::Up);     // day 31 of January wraps to 1
  Press(Key::Left);   // from the first column to the last
  Press(Key::Down);   // 2024 down to 2023
  Press(Key::Right);  // back to the day
  Press(Key::Right);  // on to the month
  Press(Key::Up);     // January up to February
  // The working values keep the order day, month, year, whatever order the label shows. Day 1
  // exists in February, so the step of the month leaves it alone.
  EXPECT_EQ(picker->Working(), (PickerValues{1, 2, 2023}));
  owner.Clear();
  Press(Key::Enter);
  EXPECT_FALSE(picker->IsOpen());
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->value[TimeLayout::kMonth], 2);
  // The two year bytes are joined again, low byte first: 0xE7 + (0x07 << 8) = 231 + 1792 = 2023.
  EXPECT_EQ(owner.Last(kEventActivated)->value[TimeLayout::kYear] |
                owner.Last(kEventActivated)->value[TimeLayout::kYear + 1] << 8,
            2023);
  EXPECT_EQ(TickValues(), (std::vector<uint32_t>{kEditorClosed}));
  // The label puts the month first, so this is 1 February.
  EXPECT_EQ(picker->ValueLabel()->Text(), u"02/01/2023");
}

TEST_F(PickerTest, EscapeAndAClickOutsideCloseWithoutWriting) {
  auto* picker = MakePicker<CTimePicker>(kValueTime);
  Focus(picker);
  Press(Key::Enter, Key::Down);  // hour 0 down to 23
  EXPECT_EQ(picker->Working()[0], 23u);
  owner.Clear();
  Press(Key::Esc);
  EXPECT_FALSE(picker->IsOpen());
  // Leaving with Escape still sends the closing tick, but no activation, which is the event that
  // carries a record.
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
  EXPECT_EQ(TickValues(), (std::vector<uint32_t>{kEditorClosed}));

  Press(Key::Enter);
  // The button's place is taken only after Enter has opened the editor. Column 2 of a time is the
  // seconds.
  const auto [sx, sy] = Centre(picker->Increase(2)->GetView());
  Click(sx, sy);  // its own spin button: seconds 59 up to 0, and the editor stays
  EXPECT_TRUE(picker->IsOpen());
  EXPECT_EQ(picker->Working()[2], 0u);
  owner.Clear();
  // This point is well away from the picker, which starts at 100, 100 and is 300 wide.
  Click(900, 700);
  EXPECT_FALSE(picker->IsOpen());
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);

  picker->SetState(kStateDisabled);
  Press(Key::Enter);
  EXPECT_FALSE(picker->IsOpen());
}

TEST_F(PickerTest, LongerNamesOfOtherLanguagesStayWhole) {
  // The language is set before the controls are made, so that they are built with its names.
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("ru-RU")));
  Time monday{.year = 2024, .month = 3, .day = 4, .hour = 9};
  Runtime().SetTime(&monday);
  auto* calendar = Make<CCalendar>(PageLayer(), 100, 300, 180, 64);
  // The calendar reads the clock on the tick. Without it the label would not yet show the Monday
  // set above.
  CTimerService::Instance().Tick();
  CLabel* weekday = calendar->WeekdayLabel();
  EXPECT_EQ(weekday->Text(), u"Понедельник");
  EXPECT_LE(weekday->MeasureWidth(), static_cast<float>(weekday->GetView()->GetWidth()));

  auto* picker = MakePicker<CDatePicker>(kValueDate);
  Focus(picker);
  Press(Key::Enter);
  const CView* set = picker->SetButton()->GetView();
  const CView* text = picker->SetButton()->Label()->GetView();
  EXPECT_EQ(picker->SetButton()->Label()->Text(), u"Установить");
  // The label's x counts from the button's left edge, so this sum is the text's right edge inside
  // the button.
  EXPECT_LE(text->GetX() + text->GetWidth(), set->GetWidth());
}

TEST_F(PickerTest, TheCalendarShowsItsFirstDateUntilTheClockIsRead) {
  auto* calendar = Make<CCalendar>(PageLayer(), 100, 100, 180, 64);
  calendar->SetProperties(Properties().Set(kPropTextColor, 0xFFFFFFFF).List());
  EXPECT_EQ(calendar->DateLabel()->Text(), u"20130101");
  Time now{};
  // The expected date comes from the same runtime clock that the calendar reads, so the test holds
  // on whatever day that clock stands.
  Runtime().GetTime(&now, nullptr);
  CTimerService::Instance().Tick();
  EXPECT_EQ(calendar->DateLabel()->Text(), Format(u"%02d/%02d/%04d", now.month, now.day, now.year));
  EXPECT_FALSE(calendar->WeekdayLabel()->Text().empty());
}

TEST_F(PickerTest, TheCalendarsButtonKeepsItsPictureThroughItsStateChanges) {
  auto* calendar = Make<CCalendar>(PageLayer(), 100, 100, 180, 64);
  calendar->SetProperties(Properties().Set(kPropTextColor, 0xFFFFFFFF).Set(kPropStateImageId6, 2627).List());
  CValueButton* button = calendar->Button();
  EXPECT_TRUE(button->TextArea()->GetShowImage());
  button->SetState(kStateNormal);
  button->UpdateStateColors();
  EXPECT_TRUE(button->TextArea()->GetShowImage());
}

TEST_F(PickerTest, ANumericBarMeasuresInSixtyFourBitsAndAnImageTextCentresItself) {
  auto* bar = Make<CNumericBar>(PageLayer(), 100, 100, 202, 16);
  bar->SetProperties(Properties().Set(kPropBackColor, 0xFF00FF00).List());
  const struct {
    uint32_t value, scale;
    int32_t width;
  } cases[] = {{50, 100, 100}, {150, 100, 300}, {50, 0, 100}, {3000000000u, 4000000000u, 150}};
  for (const auto& c : cases) {
    bar->SetValue(BoundInteger(c.value, 4), c.scale);
    EXPECT_EQ(bar->Bar()->GetWidth(), c.width) << c.value << "/" << c.scale;
  }
  // The back colour given in the properties does not reach the filled part, which keeps its own.
  EXPECT_EQ(bar->Bar()->GetBackgroundColor(), 0xFFF08040u);

  // On a taller screen the page description has scaled the size already; only the default is scaled here.
  UiScaleY = 1.5f;
  auto* unsized = Make<CImageWithText>(PageLayer(), 300, 100, 64, 64);
  unsized->SetProperties(Properties().List());
  EXPECT_EQ(unsized->Label()->textSize, 13);
  auto* centred = Make<CImageWithText>(PageLayer(), 400, 100, 64, 64);
  centred->SetProperties(Properties().Set(kPropTextSize, 14).List());
  EXPECT_EQ(centred->Label()->textSize, 14);
  // The scale is a global, so it must go back to 1 before the positions below are checked and
  // before another test runs.
  UiScaleY = 1.0f;
  centred->SetValue(BoundText(u"42%"));
  const CView* label = centred->Label()->GetView();
  // Each division drops its remainder: (64 - 3) / 2 is 30, so a label 20 wide would start at 30 -
  // 10 = 20.
  EXPECT_EQ(label->GetX(), (64 - 3) / 2 - label->GetWidth() / 2);
  auto* placed = Make<CImageWithText>(PageLayer(), 500, 100, 64, 64);
  placed->SetProperties(Properties().Set(kPropImageLabelX, 10).Set(kPropImageLabelY, 5).List());
  placed->SetValue(BoundText(u"7"));
  EXPECT_EQ(std::pair(placed->Label()->GetView()->GetX(), placed->Label()->GetView()->GetY()), std::pair(10, 5));

  // Without a hover picture nothing shows over the picture when the pointer is on it.
  auto* plain = Make<CImageBox>(PageLayer(), 600, 100, 64, 64);
  plain->SetProperties(Properties().Set(kPropStateImageId1, 2617).List());
  const auto [x, y] = Centre(plain->GetView());
  pointer.MoveTo(x, y);
  Settle();
  EXPECT_EQ(plain->Hover()->GetAlpha(), 0);
}

}  // namespace
}  // namespace foyer::test
