#include "postboot/health/driver_health.h"

#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr VariableName kControllerCount{u"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid};

class DriverHealthTest : public DriverTest {};

TEST_F(DriverHealthTest, TheBoardsMonitorListsItsControllersAndARepairMakesOneHealthy) {
  EXPECT_EQ(GetDriverHealthText(0), String(u"Foyer Health Monitor     Repair Required"));
  EXPECT_FALSE(GetDriverHealthText(1));

  SaveDriverHealthControllerCount(0);
  EXPECT_EQ(ReadVariableAs<uint64_t>(kControllerCount).ValueOr(0), 6u);
  std::vector<String> lines;
  for (size_t i = 0; i < ControllerHealthList().size(); ++i) lines.push_back(GetControllerHealthText(i).value_or(u""));
  EXPECT_THAT(lines, testing::ElementsAre(u"Sensor hub     Repair Required", u"Sensor hub: fan header     Healthy",
                                          u"Sensor hub: pump header     Reconnect Required",
                                          u"Thermal probe     Configuration Required", u"Voltage monitor     Failed",
                                          u"Firmware store     Reboot Required"));
  EXPECT_EQ(RunDriverHealthAction(0), EFI_SUCCESS);
  EXPECT_EQ(GetControllerHealthText(0), String(u"Sensor hub     Healthy"));
  EXPECT_EQ(GetDriverHealthText(0), String(u"Foyer Health Monitor     Healthy"));
  EXPECT_EQ(RunDriverHealthAction(99), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HealthStatusText(9), u"Failed");
}

TEST_F(DriverHealthTest, AgentsThatOpenedEachOthersProtocolsEndTheSearch) {
  constexpr Guid kThing = "0B3C9F0E-1A55-4C1B-9D6E-2F7A8B9C0D1E"_guid;
  static const uint8_t marker = 0;
  Handle a = nullptr, b = nullptr, c = nullptr;
  ASSERT_EQ(InstallInterface(a, kThing, &marker), EFI_SUCCESS);
  ASSERT_EQ(InstallInterface(b, kThing, &marker), EFI_SUCCESS);
  ASSERT_EQ(InstallInterface(c, kThing, &marker), EFI_SUCCESS);
  void* interface = nullptr;
  ASSERT_EQ(Boot().OpenProtocol(a, &kThing, &interface, b, a, OpenAttribute::ByDriver), EFI_SUCCESS);
  ASSERT_EQ(Boot().OpenProtocol(b, &kThing, &interface, a, b, OpenAttribute::ByDriver), EFI_SUCCESS);
  EXPECT_FALSE(IsControllerChild(a, c));
  EXPECT_TRUE(IsControllerChild(a, b));
}

}  // namespace
}  // namespace foyer::test
