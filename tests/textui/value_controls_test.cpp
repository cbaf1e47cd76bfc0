#include <deque>

#include "engine/forms/records.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/system.h"
#include "strings/foyer/textconsole.h"
#include "tests/support/firmware_test.h"
#include "tests/textui/overridden_controls.h"
#include "textui/browser/date_time_controls.h"
#include "textui/browser/frame.h"
#include "textui/browser/ordered_list_control.h"
#include "textui/objects/action_source.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

constexpr uint16_t kScanDown = 2, kScanEsc = 0x17;
constexpr uint8_t kClockStored = 0x10;
constexpr uint16_t kOrderOffset = 2100;

uint8_t u8(uint32_t value) { return static_cast<uint8_t>(value); }

// A clock date, an ordered list of three entries in two containers and a clock time, in a control area of the
// 80-column screen.
class ValueControlTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    ScreenColumns = firmware.console.Columns();
    ScreenRows = firmware.console.Rows();
    ASSERT_EQ(AllocScreenBuffers(), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
    Object* made = nullptr;
    ASSERT_EQ(FrameCreate(&made), EFI_SUCCESS);
    frame = static_cast<Frame*>(made);
    frame->pageNumber = 1;
    FrameLayoutEntry area{FrameType::kControlArea, 1, 0, 0, 70, 10, 3, 1, 0x01, 0x70, {}};
    ASSERT_EQ(FrameInitialize(frame, &area), EFI_SUCCESS);

    const std::vector<uint8_t> date = {
        static_cast<uint8_t>(IfrOp::Date), 14, u8(str::kYes), 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, kClockStored};
    std::vector<uint8_t> order = {static_cast<uint8_t>(IfrOp::OrderedList),
                                  0x80 | 15,
                                  u8(str::kNo),
                                  0,
                                  0,
                                  0,
                                  4,
                                  0,
                                  1,
                                  0,
                                  u8(kOrderOffset),
                                  u8(kOrderOffset >> 8),
                                  0,
                                  2,
                                  0};
    for (uint8_t value = 0; value < 3; ++value) {
      const StringId text = value == 0 ? str::kOk : value == 1 ? str::kCancel : str::kYes;
      const uint8_t option[] = {0x09, 7, u8(text), u8(text >> 8), 0, 0, value};
      order.insert(order.end(), std::begin(option), std::end(option));
    }
    order.insert(order.end(), {0x29, 2});
    const std::vector<uint8_t> time = {
        static_cast<uint8_t>(IfrOp::Time), 14, u8(str::kNo), 0, 0, 0, 5, 0, 1, 0, 0, 0, 0, kClockStored};
    std::vector<uint8_t> package = date;
    package.insert(package.end(), order.begin(), order.end());
    package.insert(package.end(), time.begin(), time.end());
    FormSetRecord formSet;
    formSet.package = *Bytes::Copy(package);
    formSet.handle = 1;
    const uint8_t* copy = formSet.package.data();
    Forms().formSetRecords.insert(Forms().formSetRecords.begin(), std::move(formSet));
    // The stored order names the third entry first; a third byte after the two containers must stay.
    const uint8_t stored[] = {2, 0, 0x5A};
    ASSERT_EQ(SetVariableValue(kBoardSetupVariable, kOrderOffset, 3, stored), EFI_SUCCESS);
    Add(copy, ControlType::Date);
    Add(copy + date.size(), ControlType::OrderedList);
    Add(copy + date.size() + order.size(), ControlType::Time);
  }

  void TearDown() override {
    FrameDestroy(frame, true);
    Forms().formSetRecords.erase(Forms().formSetRecords.begin());
  }

  void Add(const uint8_t* statement, ControlType type) {
    ControlRecord record = MakeRecord(kOwnHiiHandle, statement, uint16_t(type));
    ASSERT_EQ(FrameAddControl(frame, &record), EFI_SUCCESS);
  }

  Status Key(uint16_t scanCode, char16_t character = 0) {
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.scanCode = scanCode;
    source.pending.key.character = character;
    return FrameHandleAction(frame, &source);
  }
  Status Type(char16_t character) { return Key(0, character); }

  String Row(size_t row) const {
    return String(ActiveScreen->characters + CellAt(0, row), ActiveScreen->characters + CellAt(0, row + 1));
  }
  Time Clock() const {
    Time time{};
    EXPECT_EQ(Runtime().GetTime(&time, nullptr), EFI_SUCCESS);
    return time;
  }
  void SetClock(uint16_t year, uint8_t month, uint8_t day) {
    Time time = Clock();
    time.year = year, time.month = month, time.day = day;
    ASSERT_EQ(Runtime().SetTime(&time), EFI_SUCCESS);
  }
  std::array<uint8_t, 3> StoredOrder() {
    std::array<uint8_t, 3> bytes{};
    EXPECT_EQ(GetVariableValue(kBoardSetupVariable, kOrderOffset, 3, bytes.data()), EFI_SUCCESS);
    return bytes;
  }

  Frame* frame = nullptr;
  ActionSource source{};
};

TEST_F(ValueControlTest, ADateStepsPastTheMonthsEndToTheFirstAndTakesTypedDigitsFromTheRight) {
  SetClock(2024, 4, 30);
  ASSERT_TRUE(FrameSetFocus(frame, 0));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Row(3).find(u"[Tuesday 04/30/2024]"), String::npos) << "30 April 2024 was a Tuesday";

  // The day field: 31 April is refused by the clock, so the day becomes the first.
  ASSERT_EQ(Type(u'\t'), EFI_SUCCESS);
  ASSERT_EQ(Type(u'+'), EFI_SUCCESS);
  EXPECT_EQ(std::pair(Clock().month, Clock().day), std::pair(uint8_t{4}, uint8_t{1}));

  // The month: 1 then 2 typed over 4 read as 41, then 12; Tab stores it and moves on.
  ASSERT_EQ(Type(u'\t'), EFI_SUCCESS);
  ASSERT_EQ(Type(u'\t'), EFI_SUCCESS);
  ASSERT_EQ(Type(u'1'), EFI_SUCCESS);
  EXPECT_EQ(String(static_cast<DateTimeCtrl*>(frame->controls[0])->typed), u"41");
  ASSERT_EQ(Type(u'2'), EFI_SUCCESS);
  ASSERT_EQ(Type(u'\t'), EFI_SUCCESS);
  EXPECT_EQ(std::tuple(Clock().year, Clock().month, Clock().day), std::tuple(uint16_t{2024}, uint8_t{12}, uint8_t{1}));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Row(3).find(u"[Sunday 12/01/2024]"), String::npos);

  // Esc while typing drops the digits.
  ASSERT_EQ(Type(u'7'), EFI_SUCCESS);
  ASSERT_EQ(Key(kScanEsc), EFI_SUCCESS);
  EXPECT_EQ(Clock().day, 1);
}

TEST_F(ValueControlTest, AfterTheOverridesTypedDatesAreNeverStoredAndOnlyStepsChangeTheClock) {
  const OverriddenControls overridden;
  SetClock(2024, 5, 5);
  ASSERT_TRUE(FrameSetFocus(frame, 0));
  EXPECT_EQ(MethodsOf(frame->controls[0]).Draw(frame->controls[0]), EFI_UNSUPPORTED);
  ASSERT_EQ(Type(u'1'), EFI_UNSUPPORTED);  // the digit goes to a draw that refuses
  ASSERT_EQ(Type(u'\t'), EFI_SUCCESS);
  EXPECT_EQ(Clock().month, 5);
  ASSERT_EQ(Type(u'+'), EFI_SUCCESS);  // the day field
  EXPECT_EQ(Clock().day, 6);

  // A time control takes a click anywhere on its row like Enter: the next field. Frames keep pointer actions for
  // the page's click areas, so the click goes to the control's table as a page would hand it on.
  ASSERT_TRUE(FrameSetFocus(frame, 2));
  auto* time = static_cast<DateTimeCtrl*>(frame->controls[2]);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  ASSERT_EQ(time->field, 0);
  for (const uint32_t column : {0u, 75u}) {
    SCOPED_TRACE(column);
    const uint8_t before = time->field;
    source.pending = {};
    source.pending.kind = ActionKind::kPointer;
    source.pending.pointer = {time->row, column, kPointerEventSelect};
    EXPECT_EQ(MethodsOf(time).HandleAction(time, &source), EFI_SUCCESS);
    EXPECT_EQ(time->field, before + 1);
  }
}

TEST_F(ValueControlTest, AnOrderedListShowsTheStoredOrderAndStoresNoMoreEntriesThanItHasContainers) {
  ASSERT_TRUE(FrameSetFocus(frame, 1));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Row(4).find(u"[Yes]"), String::npos);
  EXPECT_NE(Row(5).find(u"[Ok]"), String::npos);
  EXPECT_NE(Row(6).find(u"[Cancel]"), String::npos);

  // Open the list, move its second entry up, and close it with Esc: the order shown is kept.
  ASSERT_EQ(Type(u'\r'), EFI_SUCCESS);
  ASSERT_EQ(frame->Current()->active, 1);
  ASSERT_EQ(Key(kScanDown), EFI_SUCCESS);
  ASSERT_EQ(Type(u'+'), EFI_SUCCESS);
  ASSERT_EQ(Key(kScanEsc), EFI_SUCCESS);
  EXPECT_EQ(frame->Current()->active, 0);
  EXPECT_EQ(StoredOrder(), (std::array<uint8_t, 3>{0, 2, 0x5A}));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Row(4).find(u"[Ok]"), String::npos);
  EXPECT_NE(Row(5).find(u"[Yes]"), String::npos);
}

}  // namespace
}  // namespace foyer::test
