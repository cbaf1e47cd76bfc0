#include "postboot/health/driver_health.h"

#include "engine/forms/form_parser.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/ifr.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr VariableName kControllerCount{u"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid};
constexpr VariableName kProbeSettings{u"ThermalProbeSetup", "0B35697D-6D40-461D-9ADF-7D4BC554E7D5"_guid};

class DriverHealthTest : public DriverTest {};

TEST_F(DriverHealthTest, TheBoardsMonitorListsItsControllersAndARepairMakesOneHealthy) {
  EXPECT_EQ(GetDriverHealthText(0), String(u"Foyer Health Monitor     Repair Required"));
  EXPECT_FALSE(GetDriverHealthText(1));

  SaveDriverHealthControllerCount(0);
  EXPECT_EQ(ReadVariableAs<uint64_t>(kControllerCount).ValueOr(0), 6u);
  std::vector<String> lines;
  for (size_t i = 0; i < ReadVariableAs<uint64_t>(kControllerCount).ValueOr(0); ++i)
    lines.push_back(GetControllerHealthText(i).value_or(u""));
  EXPECT_THAT(lines, testing::ElementsAre(u"Sensor hub     Repair Required", u"Sensor hub: fan header     Healthy",
                                          u"Sensor hub: pump header     Reconnect Required",
                                          u"Thermal probe     Configuration Required", u"Voltage monitor     Failed",
                                          u"Firmware store     Reboot Required"));
  EXPECT_EQ(RunDriverHealthAction(nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(GetControllerHealthText(0), String(u"Sensor hub     Healthy"));
  EXPECT_EQ(GetDriverHealthText(0), String(u"Foyer Health Monitor     Healthy"));
  EXPECT_EQ(RunDriverHealthAction(nullptr, 99), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HealthStatusText(9), u"Failed");
}

TEST_F(DriverHealthTest, TheThermalProbeLeadsToTheMonitorsFormAndIsHealthyOnceItsPlacementIsStored) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  PageRecord* form = nullptr;
  for (uint16_t number = 1; PageRecord* page = Forms().pages.Page(number); ++number) {
    const FormSetGuidEntry* entry = Forms().formSets.Entry(page->formSetIndex);
    if (page->ServesForm() && entry != nullptr && entry->guid == DriverHealthClassGuid) form = page;
  }
  // Nothing leads to the monitor's form until its controller asks for it.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel), page_flag::kTopLevel);

  SaveDriverHealthControllerCount(0);
  constexpr size_t kProbe = 3;
  ControlRecord control{};
  control.page = 7;
  control.destinationPage = kNoPage;
  EXPECT_EQ(RunDriverHealthAction(&control, kProbe), EFI_SUCCESS);
  EXPECT_EQ(control.destinationPage, form->pageNumber);
  EXPECT_EQ(form->flags & page_flag::kTopLevel, 0u);
  EXPECT_EQ(form->parentPage, 7);

  // The form's question stores the placement; from then on the probe is healthy and its row opens nothing.
  ASSERT_EQ(WriteVariableAs(kProbeSettings, kPersistentBoot, uint8_t{2}), EFI_SUCCESS);
  EXPECT_EQ(GetControllerHealthText(kProbe), String(u"Thermal probe     Healthy"));
  ControlRecord again{};
  again.destinationPage = kNoPage;
  EXPECT_EQ(RunDriverHealthAction(&again, kProbe), EFI_SUCCESS);
  EXPECT_EQ(again.destinationPage, kNoPage);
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
