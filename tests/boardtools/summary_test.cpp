/*
 * Checks the summary texts against a made-up board. The sensor protocol reads a map that the tests
 * fill, and the engine service hands out two stores kept here as globals, since its entries are
 * plain functions that get no fixture. SetUp clears the readings and the fan store and installs
 * both protocols; a test then sets readings or limits and asks for an item's text by its number.
 */
#include <map>

#include "boardtools/hardware/board_info.h"
#include "platform/base/format.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/fan_control.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A board whose sensors read what the test says, and the engine's cached stores that the texts look up.
std::map<uint16_t, uint32_t> readings;
FanSetupData fanSetup;
uint8_t setupStore[16];

// A sensor without an entry reads 0, and asking contains first keeps operator[] from adding the id
// to the map.
uint32_t EFIAPI ReadReading(uint16_t id) { return readings.contains(id) ? readings[id] : 0; }

// The caller gets the address of the store itself, so a limit that a test writes after SetUp is
// what the next lookup sees.
Status EFIAPI FindCachedVariable(const char16_t* name, const Guid*, void** value, size_t* size) {
  if (StringView(name) == kFanSetupVariable) {
    *value = &fanSetup;
    *size = sizeof(fanSetup);
  } else if (StringView(name) == u"Setup") {
    *value = setupStore;
    *size = sizeof(setupStore);
  } else {
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

Status EFIAPI NoVariables(const char16_t*, const Guid*, void**, size_t*) { return EFI_NOT_FOUND; }

class SummaryTest : public FirmwareTest {
 protected:
  void SetUp() override {
    // The globals outlive a fixture, so without this reset a reading or a fan limit would leak
    // into the next test.
    readings.clear();
    fanSetup = {};
    service_.ServiceFindVariable = FindCachedVariable;
    ASSERT_EQ(InstallProtocol(service_), EFI_SUCCESS);
    ASSERT_EQ(InstallProtocol(sensors_), EFI_SUCCESS);
  }

  static String Text(uint32_t item) { return GetSummaryText(item, nullptr).value_or(u"(none)"); }

  EngineServiceProtocol service_{};
  BoardSensorProtocol sensors_{ReadReading};
};

constexpr char16_t kRed[] = u"\x1b[;42;m";

// Several cases sit right at a limit: 13200 is still plain and 13201 red, 74 degrees plain and 75
// red. Voltages are read in thousandths, so a reading of 5 must show as 0.005 V with its zeros
// kept.
TEST_F(SummaryTest, ReadingsOutsideTheirLimitsAreMarkedRed) {
  const struct {
    uint16_t sensor;
    uint32_t value;
    uint32_t item;
    String text;
  } cases[] = {
      {sensor::kPlus12, 13200, 15, u"13.200 V"},
      {sensor::kPlus12, 13201, 15, kRed + String(u"13.201 V")},
      {sensor::kPlus5, 5, 14, kRed + String(u"0.005 V")},
      {sensor::kPlus33, 3312, 13, u"3.312 V"},
      {sensor::kCoreVoltage, 1631, 5, kRed + String(u"1.631 V")},
      {sensor::kCpuTemperature, 74, 6, u"74\u00B0C"},
      {sensor::kCpuTemperature, 75, 6, kRed + String(u"75\u00B0C")},
      {sensor::kBoardTemperature, 60, 7, kRed + String(u"60\u00B0C")},
      {sensor::kDramVoltage, 999, 10, kRed + String(u"0.999 V")},
  };
  for (const auto& c : cases) {
    readings[c.sensor] = c.value;
    EXPECT_EQ(Text(c.item), c.text) << c.item << " at " << c.value;
  }
}

TEST_F(SummaryTest, AFanBelowItsLowerLimitIsRedAndAStillOneIsNotAvailable) {
  fanSetup.fans[1].unused[6] = 4;  // CHA1 FAN warns at 500 RPM
  readings[sensor::kFans[1]] = 500;
  uint64_t rpm = 0;
  // The limit itself counts as too slow: 500 is red and 501 is not. The second argument receives
  // the bare number, which the Text helper does without by passing null.
  EXPECT_EQ(GetSummaryText(17, &rpm), kRed + String(u"500 RPM"));
  EXPECT_EQ(rpm, 500u);
  readings[sensor::kFans[1]] = 501;
  EXPECT_EQ(Text(17), u"501 RPM");
  EXPECT_EQ(Text(16), u"\x1b[;37;mN/A");  // the CPU FAN reads 0
}

TEST_F(SummaryTest, TheBusClockShowsHundredthsOfAMegahertzAndTheClockFollowsTheRatio) {
  EXPECT_EQ(Text(3), u"100.00 MHz");  // no stored bus clock
  // The ratio depends on the processor that runs the test, so the expected text is computed: a
  // ratio of 42 gives 4200 MHz.
  EXPECT_EQ(Text(2), Format(u"%d MHz", tools::GetCpuInfoValue(tools::kCpuRatio) * 100));
}

TEST_F(SummaryTest, WithoutTheCachedStoresThereIsNoText) {
  // The protocol is already installed here, so the test relies on the lookup going through this
  // same object.
  service_.ServiceFindVariable = NoVariables;
  EXPECT_FALSE(GetSummaryText(15, nullptr));
}

}  // namespace
}  // namespace foyer::test
