#include "board/board.h"
#include "board/chipset/fan_chip.h"
#include "boardtools/fan/fan_data.h"
#include "platform/protocols/engine_service.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The engine's cached copy of the fan settings, which the fan tools edit in place.
FanSetupData cachedFans;

Status EFIAPI FindCachedVariable(const char16_t* name, const Guid* guid, void** value, size_t* size) {
  if (StringView(name) != kFanSetupVariable || *guid != kFanSetupGuid) return EFI_NOT_FOUND;
  *value = &cachedFans;
  *size = sizeof(cachedFans);
  return EFI_SUCCESS;
}

class FanTest : public FirmwareTest {
 protected:
  void SetUp() override {
    cachedFans = {};
    ASSERT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS);
    service_.ServiceFindVariable = FindCachedVariable;
    ASSERT_EQ(InstallProtocol(service_), EFI_SUCCESS);
  }

  static std::vector<uint8_t> CurveRegisters(uint8_t bank) {
    std::vector<uint8_t> values;
    for (uint8_t reg : {0x21, 0x22, 0x23, 0x24, 0x35, 0x27, 0x28, 0x29, 0x2A}) {
      values.push_back(board::MonitorRegister(bank, reg));
    }
    return values;
  }

  static FanSetupBlock& Setup(uint32_t fanId) { return cachedFans.fans[fanId - kFirstFanId]; }

  EngineServiceProtocol service_{};
};

TEST_F(FanTest, APresetProfileReachesTheFansMonitorBankAndTheCachedSettings) {
  tools::ReadFanSetupData();
  tools::ApplyFanProfile(14, kPwmCurve, kStandard, false, nullptr);
  EXPECT_THAT(CurveRegisters(2), ElementsAre(20, 65, 70, 100, 100, 51, 178, 255, 255));

  tools::ApplyFanProfile(16, kPwmCurve, kSilent, false, nullptr);
  EXPECT_THAT(CurveRegisters(3), ElementsAre(20, 70, 75, 100, 100, 51, 178, 255, 255));
  EXPECT_EQ(BytesOf(cachedFans)[48], FanSetupBlock::kPwm);
  EXPECT_EQ(BytesOf(cachedFans)[56], kSilent);
  EXPECT_EQ(tools::FanRecord(16)->profile, kSilent);

  tools::ApplyFanProfile(16, kDcCurve, kTurbo, false, nullptr);
  EXPECT_THAT(CurveRegisters(3), ElementsAre(30, 60, 60, 90, 100, 153, 255, 255, 255));
  tools::ApplyFanProfile(16, kPwmCurve, kFullSpeedProfile, false, nullptr);
  EXPECT_EQ(Setup(16).control, FanSetupBlock::kFullSpeed);
  EXPECT_THAT(CurveRegisters(3), ElementsAre(0, 100, 100, 100, 100, 255, 255, 255, 255));
}

TEST_F(FanTest, TheFansSpeedFollowsTheCurveItWasGiven) {
  tools::ReadFanSetupData();
  const uint32_t fullSpeed = board::ModelledFanRpm(1);
  EXPECT_EQ(fullSpeed, board::kModelledFans[1].maximumRpm);
  tools::ApplyFanProfile(15, kPwmCurve, kSilent, false, nullptr);
  const uint32_t silent = board::ModelledFanRpm(1);
  EXPECT_LT(silent, fullSpeed);
  tools::ApplyFanProfile(15, kPwmCurve, kTurbo, false, nullptr);
  EXPECT_GT(board::ModelledFanRpm(1), silent);
}

TEST_F(FanTest, AManualDcCurveWithFanOffDrivesThePinLowAndStoresItsPointsAsPercent) {
  tools::ReadFanSetupData();
  tools::SetFanCurveMode(15, kDcCurve);
  EXPECT_FALSE(board::SuperIoPinLevel(50));
  EXPECT_EQ(tools::FanRecord(15)->curveType, kDcCurve);

  const FanCurve manual{{0, 40, 55, 70, 100}, {153, 178, 204, 300, 255}};
  tools::ApplyFanProfile(15, kDcCurve, kManual, true, &manual);
  EXPECT_EQ(board::MonitorRegister(1, 0x67), 10);
  EXPECT_THAT(CurveRegisters(1), ElementsAre(40, 55, 70, 100, 125, 178, 204, 255, 255));  // 300 is capped
  const FanSetupBlock& setup = Setup(15);
  EXPECT_EQ(setup.control, FanSetupBlock::kDc);
  EXPECT_EQ(setup.fanOff, 1);
  EXPECT_THAT(setup.dcPoints, ElementsAre(ElementsAre(70, 100), ElementsAre(55, 80), ElementsAre(40, 70)));
  EXPECT_EQ(tools::FanRecord(15)->fanOff, 1);

  tools::SetFanCurveMode(15, kPwmCurve);
  EXPECT_TRUE(board::SuperIoPinLevel(50));
  tools::ApplyFanProfile(15, kPwmCurve, kManual, true, &manual);
  EXPECT_EQ(board::MonitorRegister(1, 0x67), 0);
}

TEST_F(FanTest, TheRecordsComeFromTheSettingsAndAreSharedWithOtherDrivers) {
  Setup(14) = {.control = FanSetupBlock::kFullSpeed, .profile = kSilent};
  Setup(15) = {.control = FanSetupBlock::kAutomatic, .profile = kManual, .pwmPoints = {{40, 90}, {50, 60}, {60, 30}}};
  Setup(17).control = FanSetupBlock::kAutomatic;  // its header asks for DC
  tools::ReadFanSetupData();

  EXPECT_EQ(tools::FanRecord(14)->profile, kFullSpeedProfile);
  EXPECT_EQ(tools::FanRecord(15)->curveType, kPwmCurve);
  EXPECT_EQ(tools::FanRecord(17)->curveType, kDcCurve);
  const FanCurve& manual = tools::FanRecord(15)->manual;
  EXPECT_THAT(manual.temperatures, ElementsAre(0, 30, 35, 40, 100));
  EXPECT_THAT(manual.duties, ElementsAre(51, 77, 153, 230, 255));

  const auto* shared = LocateProtocol<FanRecordsProtocol>();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->records[2].fanId, 16u);
  EXPECT_EQ(BytesOf(shared->records[3]).size(), 224u);
}

TEST_F(FanTest, WithoutTheFeaturesVariableNothingIsRebuilt) {
  ASSERT_EQ(DeleteVariable({kFanFeaturesVariable, kFanSetupGuid}), EFI_SUCCESS);
  tools::ReadFanSetupData();
  EXPECT_EQ(LocateProtocol<FanRecordsProtocol>(), nullptr);
}

TEST(FanCurveTest, ManualTemperaturesKeepTheirOrderAndGaps) {
  const struct {
    std::array<uint32_t, 5> in, out;
  } cases[] = {
      {{9, 60, 50, 40, 100}, {0, 30, 35, 40, 100}},
      {{0, 0, 0, 0, 0}, {0, 0, 5, 10, 15}},
      {{0, 120, 130, 140, 150}, {0, 90, 95, 100, 100}},
  };
  for (const auto& c : cases) {
    FanCurve curve{};
    std::copy(c.in.begin(), c.in.end(), curve.temperatures);
    tools::ClampManualTemperatures(curve, 0);
    EXPECT_THAT(curve.temperatures, ElementsAreArray(c.out));
  }
}

TEST(FanCurveTest, PlotUnitsPassThroughWholePercents) {
  FanCurve curve{{20, 65, 70, 100, 0}, {178, 51, 255, 0, 153}};
  tools::FanCurveToPixels(curve, tools::kFanPlotWidth, tools::kFanPlotHeight);
  EXPECT_THAT(curve.temperatures, ElementsAre(99, 322, 347, 495, 0));
  EXPECT_THAT(curve.duties, ElementsAre(74, 197, 0, 246, 98));
  tools::PixelsToFanCurve(curve);
  EXPECT_THAT(curve.temperatures, ElementsAre(20, 65, 70, 100, 0));
  EXPECT_THAT(curve.duties, ElementsAre(179, 51, 255, 0, 153));
}

}  // namespace
}  // namespace foyer::test
