#include "boardtools/update/internet_update.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "strings/foyer.h"
#include "strings/foyer/update.h"
#include "tests/boardtools/fake_resolver.h"
#include "tests/boardtools/quiet_page.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/screen.h"

namespace foyer::test {
namespace {

constexpr VariableName kNetworkStack{u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid};

// The popup over a machine whose network stack is on, with one interface that takes a fixed address and has a
// resolver behind its UDP4 service, but neither DHCP nor TCP.
class InternetUpdateTest : public ValuesTest {
 protected:
  InternetUpdateTest() {
    LoadAssets(firmware);
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}};
    RecordMessageBoxes();
    ByteVector stack(8);
    stack[0] = 1;
    firmware.runtime.Set(kNetworkStack, kPersistentBoot, stack);
    EXPECT_EQ(InstallInterface(resolver.device, kUdp4ServiceBindingGuid, &resolver.binding), EFI_SUCCESS);
    mark.controller = resolver.device;
    EXPECT_EQ(InstallInterface(resolver.device, NetworkInterfaceMark::kGuid, &mark), EFI_SUCCESS);
    StartScreen(firmware);
  }
  ~InternetUpdateTest() override { StopScreen(); }

  void Open() {
    firmware.Start([this] { internet.OpenInternetUpdate(page); });
  }
  bool Logged(std::string_view text) const {
    const auto& lines = firmware.statusLog.debugLines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }
  void TypeRow(std::initializer_list<const char16_t*> octets) {
    for (const char16_t* octet : octets) {
      firmware.Type(octet);
      firmware.Press(Key::Tab);
    }
  }

  FakeResolver resolver;
  NetworkInterfaceMark mark{NetworkInterfaceMark::kRevision, nullptr};
  QuietPage page;
  InternetUpdate internet;
};

TEST_F(InternetUpdateTest, FixedAddressesAreCheckedKeptAndThenUsedForTheResolverAndTheRoute) {
  Open();
  // The first press only chooses; "Next" acts on the choice.
  firmware.Press(Key::Tab, Key::Enter);
  ASSERT_TRUE(firmware.Running());
  firmware.Press(Key::Tab, Key::Enter);
  TypeRow({u"192", u"168", u"5", u"20"});
  TypeRow({u"255", u"0", u"255", u"0"});
  TypeRow({u"192", u"168", u"5", u"1"});
  TypeRow({u"250", u"0", u"0", u"9"});   // a first octet beyond the unicast classes is cut to 223
  firmware.Press(Key::Tab, Key::Enter);  // past "Back" to "OK"

  // The mask is refused with a clear word, nothing is tried, and the panel keeps what was typed.
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].text, OwnText(str::kBadSubnetMask));
  EXPECT_EQ(resolver.children, 0);
  EXPECT_EQ(internet.FixedAddresses().octets[15], 9);
  EXPECT_EQ(internet.FixedAddresses().octets[12], 223);
  // The focus is on the mask's first octet now.
  firmware.Press(Key::Tab);
  firmware.Type(u"255");
  for (int i = 0; i < 12; ++i) firmware.Press(Key::Tab);
  firmware.Press(Key::Enter);

  EXPECT_EQ(shownBoxes.size(), 1u);
  EXPECT_TRUE(Logged("station 192.168.5.20, resolver 223.0.0.9"));
  EXPECT_EQ(resolver.configured.stationAddress.bytes[3], 20);
  EXPECT_EQ(resolver.configured.subnetMask.bytes[1], 255);
  EXPECT_EQ(resolver.configured.remoteAddress.bytes[0], 223);
  EXPECT_EQ(resolver.gateways, (std::vector<std::array<uint8_t, 4>>{{192, 168, 5, 1}}));
  // The name was resolved, but no TCP4 reaches the server: the error panel, whose OK closes the popup.
  EXPECT_TRUE(Logged("zelohttp->DeviceHandle = EFI_NOT_FOUND"));
  EXPECT_FALSE(internet.Online());
  ASSERT_TRUE(firmware.Running());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(resolver.children, 0);
}

TEST_F(InternetUpdateTest, WithoutAnInterfaceForFixedAddressesOkTriesNothingAndThePanelStays) {
  ASSERT_EQ(UninstallInterface(resolver.device, NetworkInterfaceMark::kGuid, &mark), EFI_SUCCESS);
  Open();
  firmware.Press(Key::Tab, Key::Enter, Key::Tab, Key::Enter);  // Fixed IP, then Next
  TypeRow({u"192", u"168", u"5", u"20"});
  TypeRow({u"255", u"255", u"255", u"0"});
  TypeRow({u"192", u"168", u"5", u"1"});
  TypeRow({u"192", u"168", u"5", u"9"});
  firmware.Press(Key::Tab, Key::Enter);
  EXPECT_TRUE(Logged("no network interface takes a fixed address: EFI_NOT_FOUND"));
  EXPECT_FALSE(Logged("the error panel tells"));
  EXPECT_TRUE(shownBoxes.empty());
  EXPECT_EQ(resolver.children, 0);
  EXPECT_EQ(internet.FixedAddresses().octets[3], 20);  // the panel is there again with what was typed
  ASSERT_TRUE(firmware.Running());
  firmware.Press(Key::Esc);
}

TEST_F(InternetUpdateTest, NextDoesNothingBeforeAChoiceAndDhcpWithoutACableTellsOfTheFailure) {
  Open();
  firmware.Press(Key::Tab, Key::Tab, Key::Enter);  // "Next"
  EXPECT_FALSE(Logged("zelocable"));
  firmware.Press(Key::Esc);
  EXPECT_FALSE(firmware.Running());

  Open();
  firmware.Press(Key::Enter, Key::Enter);  // DHCP, pressed twice
  EXPECT_TRUE(Logged("zelocable->DeviceHandle = EFI_NOT_FOUND"));
  EXPECT_EQ(internet.ConnectionMode(), InternetUpdate::Mode::kDhcp);
  firmware.Press(Key::Enter);
  EXPECT_FALSE(firmware.Running());
}

}  // namespace
}  // namespace foyer::test
