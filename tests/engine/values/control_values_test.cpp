#include "engine/values/control_values.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "platform/services/ifr_builder.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

class ControlValuesTest : public ValuesTest {
 protected:
  static constexpr uint16_t kDateAt = 400, kTimeAt = 404;
  static constexpr uint16_t kDate = 0x50, kTime = 0x51, kNoStore = 0x52, kNumber = 0x53, kChoice = 0x54;

  ControlValuesTest() {
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D7E"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      ifr.Form(1, 4, [&] {
        ifr.Date(5, 6, {.questionId = kDate, .varStore = 1, .offset = kDateAt}, date_time_flag::kStorageNormal);
        ifr.Time(5, 6, {.questionId = kTime, .varStore = 1, .offset = kTimeAt}, date_time_flag::kStorageNormal);
        ifr.Date(5, 6, {.questionId = kNoStore, .varStore = 1, .offset = 410}, date_time_flag::kStorageMask);
        ifr.Numeric(5, 6, {.questionId = kNumber, .varStore = 1, .offset = 420}, numeric_flag::kSize1, 0, 9, 1,
                    [&] { ifr.InconsistentIf(7, [&] { ifr.Operator(IfrOp::False); }); });
        ifr.OneOf(5, 6, {.questionId = kChoice, .varStore = 1, .offset = 421}, numeric_flag::kSize1, [&] {
          ifr.Option(8, 0, option_flag::kDefault);
          ifr.Option(9, 1);
        });
      });
    });
    EXPECT_TRUE(AddHiiPackageList(MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D7F"_guid, {ifr.FormsPackage()}),
                                  board::SetupStoresHandle()));
    ByteVector setup(kSetupStore.size);
    const uint8_t date[] = {0xE7, 0x07, 5, 6}, time[] = {24, 0, 0};  // 2023-05-06, and an invalid 24:00:00
    std::copy(std::begin(date), std::end(date), setup.begin() + kDateAt);
    std::copy(std::begin(time), std::end(time), setup.begin() + kTimeAt);
    firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, setup);
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
  }

  const ControlRecord& Question(uint16_t id) {
    const ControlRecord* found = nullptr;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      if (control.questionId == id && control.Opcode() != nullptr && found == nullptr) found = &control;
    });
    if (found == nullptr) Panic("no such question");
    return *found;
  }
};

TEST_F(ControlValuesTest, ADateOrTimeOutOfRangeKeepsTheFieldsItCannotHold) {
  ASSERT_EQ(WriteDateTimeValue(Question(kDate), Time{.year = 2024, .month = 13, .day = 40}), EFI_SUCCESS);
  Time date{};
  ASSERT_EQ(ReadDateTimeValue(Question(kDate), date), EFI_SUCCESS);
  EXPECT_EQ((std::tuple{date.year, date.month, date.day}), (std::tuple<uint16_t, uint8_t, uint8_t>{2024, 5, 6}));

  ASSERT_EQ(WriteDateTimeValue(Question(kTime), Time{.hour = 25, .minute = 61, .second = 10}), EFI_SUCCESS);
  Time time{};
  ASSERT_EQ(ReadDateTimeValue(Question(kTime), time), EFI_SUCCESS);
  EXPECT_EQ((std::tuple{time.hour, time.minute, time.second}), (std::tuple<uint8_t, uint8_t, uint8_t>{0, 0, 10}));

  EXPECT_EQ(ReadDateTimeValue(Question(kNoStore), date), EFI_UNSUPPORTED);
  EXPECT_EQ(WriteDateTimeValue(Question(kNoStore), date), EFI_UNSUPPORTED);
}

TEST_F(ControlValuesTest, APositionCountsQuestionsButNotTheirChecks) {
  uint32_t position = 99;
  const uint16_t page = Question(kChoice).page;
  ASSERT_EQ(GetControlPosition(page, kChoice, position), EFI_SUCCESS);
  EXPECT_EQ(position, 4u);  // date, time, date, number, then the choice; the number's check is not counted
  EXPECT_EQ(GetControlPosition(page, 0x7777, position), EFI_NOT_FOUND);
}

TEST_F(ControlValuesTest, ARefreshBringsBackTheStoredValue) {
  const uint32_t setup = Question(kNumber).variable;
  SetVariableValueAs<uint8_t>(setup, 420, 7);
  ByteVector stored = firmware.runtime.Get({u"Setup", kSetupStore.guid});
  stored[420] = 3;
  firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, stored);
  ASSERT_EQ(RefreshControlValue(Question(kNumber)), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, 420), 3);
}

}  // namespace
}  // namespace foyer::test
