#include "postboot/health/driver_health.h"

#include "engine/forms/form_parser.h"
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
  EXPECT_EQ(RunDriverHealthAction(nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(GetControllerHealthText(0), String(u"Sensor hub     Healthy"));
  EXPECT_EQ(GetDriverHealthText(0), String(u"Foyer Health Monitor     Healthy"));
  EXPECT_EQ(RunDriverHealthAction(nullptr, 99), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HealthStatusText(9), u"Failed");
}

// A driver with one controller that asks to be configured in the form set of the given page.
struct ConfigurationRequest {
  static inline Handle controller = nullptr;
  static inline HiiHandle form = nullptr;
  DriverHealthProtocol protocol{Get, Repair};
  static Status EFIAPI Get(DriverHealthProtocol*, Handle asked, Handle child, uint32_t* status,
                           DriverHealthHiiMessage** messages, HiiHandle* formHii) {
    if (messages != nullptr) *messages = nullptr;
    if (formHii != nullptr) *formHii = nullptr;
    if (asked == nullptr) return *status = 0, EFI_SUCCESS;
    if (asked != controller || child != nullptr) return EFI_UNSUPPORTED;
    *status = 2;
    if (formHii != nullptr) *formHii = form;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Repair(DriverHealthProtocol*, Handle, Handle, void*) { return EFI_UNSUPPORTED; }
};

TEST_F(DriverHealthTest, AControllerThatAsksToBeConfiguredLeadsToItsFormSetsFirstPage) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  PageRecord* first = nullptr;
  for (uint16_t number = 1; PageRecord* page = Forms().pages.Page(number); ++number) {
    if (page->ServesForm()) {
      first = page;
      break;
    }
  }
  ASSERT_NE(first, nullptr);
  first->flags |= page_flag::kTopLevel;
  static const uint8_t marker = 0;
  ASSERT_EQ(InstallInterface(ConfigurationRequest::controller, "5E6F7A8B-1C2D-4E3F-9A0B-1C2D3E4F5A6B"_guid, &marker),
            EFI_SUCCESS);
  ConfigurationRequest::form = reinterpret_cast<HiiHandle>(first->handle);
  ConfigurationRequest driver;
  Handle handle = nullptr;
  ASSERT_EQ(InstallInterface(handle, DriverHealthProtocol::kGuid, &driver.protocol), EFI_SUCCESS);

  SaveDriverHealthControllerCount(1);  // after the board's monitor
  ASSERT_EQ(ControllerHealthList().size(), 1u);
  EXPECT_EQ(GetControllerHealthText(0).value_or(u"").ends_with(u"     Configuration Required"), true);
  ControlRecord control{};
  control.page = 7;
  control.destinationPage = kNoPage;
  EXPECT_EQ(RunDriverHealthAction(&control, 0), EFI_SUCCESS);
  EXPECT_EQ(control.destinationPage, first->pageNumber);
  EXPECT_EQ(first->flags & page_flag::kTopLevel, 0u);
  EXPECT_EQ(first->parentPage, 7);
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
