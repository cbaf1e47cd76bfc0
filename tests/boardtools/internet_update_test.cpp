#include "boardtools/update/internet_update.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/progress_box.h"
#include "platform/base/byte_writer.h"
#include "platform/protocols/ip_configuration.h"
#include "platform/protocols/rest.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "strings/foyer.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/update.h"
#include "tests/boardtools/fake_resolver.h"
#include "tests/boardtools/quiet_page.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/guisetup/misfits.h"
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
  // The station 192.168.5.20 of mask 255.255.255.0, the gateway 192.168.5.1 and the resolver 192.168.5.9, then
  // "OK", past "Back".
  void TypeTheFixedAddresses() {
    TypeRow({u"192", u"168", u"5", u"20"});
    TypeRow({u"255", u"255", u"255", u"0"});
    TypeRow({u"192", u"168", u"5", u"1"});
    TypeRow({u"192", u"168", u"5", u"9"});
    firmware.Press(Key::Tab, Key::Enter);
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
  TypeRow({u"250", u"0", u"300", u"9"});  // a first octet beyond the unicast classes is cut to 223, others to 255
  firmware.Press(Key::Tab, Key::Enter);   // past "Back" to "OK"

  // The mask is refused with a clear word, nothing is tried, and the panel keeps what was typed.
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].text, OwnText(str::kBadSubnetMask));
  EXPECT_EQ(resolver.children, 0);
  EXPECT_EQ(internet.FixedAddresses().octets[15], 9);
  EXPECT_EQ(internet.FixedAddresses().octets[12], 223);
  EXPECT_EQ(internet.FixedAddresses().octets[14], 255);
  // The focus is on the mask's first octet now.
  firmware.Press(Key::Tab);
  firmware.Type(u"255");
  for (int i = 0; i < 12; ++i) firmware.Press(Key::Tab);
  firmware.Press(Key::Enter);

  EXPECT_EQ(shownBoxes.size(), 1u);
  EXPECT_TRUE(Logged("station 192.168.5.20, resolver 223.0.255.9"));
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
  // The DNS client keeps its one transport for the next lookup.
  EXPECT_EQ(resolver.children, 1);
}

TEST_F(InternetUpdateTest, WithoutAnInterfaceForFixedAddressesOkTriesNothingAndThePanelStays) {
  ASSERT_EQ(UninstallInterface(resolver.device, NetworkInterfaceMark::kGuid, &mark), EFI_SUCCESS);
  Open();
  firmware.Press(Key::Tab, Key::Enter, Key::Tab, Key::Enter);  // Fixed IP, then Next
  TypeTheFixedAddresses();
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

// A one-member archive whose member is stored as it is.
ByteVector StoredArchive(std::string_view name, const ByteVector& contents) {
  ByteWriter out;
  out.Write<uint32_t>(0x04034B50).Write<uint16_t>(10).Write<uint16_t>(0).Write<uint16_t>(0).Write<uint32_t>(0);
  out.Write<uint32_t>(static_cast<uint32_t>(crc32(0, contents.data(), static_cast<uInt>(contents.size()))));
  out.Write<uint32_t>(static_cast<uint32_t>(contents.size())).Write<uint32_t>(static_cast<uint32_t>(contents.size()));
  out.Write<uint16_t>(static_cast<uint16_t>(name.size())).Write<uint16_t>(0);
  out.Append(ByteSpan(reinterpret_cast<const uint8_t*>(name.data()), name.size())).Append(contents);
  return out.Take();
}

// The whole way to a download: the server behind the firmware's REST driver, whose transfer of the archive takes a
// while and tells how far it got, and the update's own clients, of which another driver has layered the HTTP
// client's command connection and the DNS client's lookup (so each call through them is counted).
class InternetDownloadTest : public InternetUpdateTest {
 protected:
  static inline InternetDownloadTest* self = nullptr;
  static inline decltype(DnsClientInterface::DNS_GetIPbyName) lookUp = nullptr;
  static inline decltype(DownloadInterface::DownloadFileProgress) askProgress = nullptr;

  InternetDownloadTest() {
    self = this;
    EXPECT_EQ(InstallInterface(resolver.device, kTcp4ServiceBindingGuid, &resolver.binding), EFI_SUCCESS);
    // The server stands in for the board's own transport.
    for (Handle handle : LocateHandles(RestProtocol::kGuid)) {
      void* transport = nullptr;
      EXPECT_EQ(Boot().HandleProtocol(handle, &RestProtocol::kGuid, &transport), EFI_SUCCESS);
      EXPECT_EQ(UninstallInterface(handle, RestProtocol::kGuid, transport), EFI_SUCCESS);
    }
    EXPECT_EQ(InstallProtocol(rest), EFI_SUCCESS);
    NetworkInterfaces opened;
    EXPECT_EQ(InstallNetworkInterfaces(opened), EFI_SUCCESS);
    lookUp = opened.dns->DNS_GetIPbyName;
    opened.dns->DNS_GetIPbyName = Efi([](DnsClientInterface* dns, void* context, const char* host) -> Status {
      self->lookups.emplace_back(host);
      return lookUp(dns, context, host);
    });
    askProgress = opened.download->DownloadFileProgress;
    opened.download->DownloadFileProgress = Efi([](DownloadInterface* download, uint64_t* total, uint64_t* received) {
      const Status status = askProgress(download, total, received);
      self->progressAsked.emplace_back(*total, *received);
      return status;
    });
    opened.http->HTTPConnect = Efi([](HttpClientInterface*, Handle, const NetworkStationConfig*, void*) -> Status {
      ++self->connections;
      return EFI_SUCCESS;
    });
  }

  RestProtocol rest{Efi([](RestProtocol*, HttpMessage* request, HttpMessage* response) -> Status {
                      InternetDownloadTest& test = *self;
                      const String url = request->data.request->url;
                      test.urls.push_back(url);
                      ByteVector body;
                      if (url.ends_with(u".idx")) {
                        body.assign(test.index.begin(), test.index.end());
                      } else {
                        // Half way, the timer's moment passes three times while a key is typed.
                        auto* progress = LocateProtocol<RestProgressProtocol>();
                        progress->totalBytes = 400;
                        progress->receivedBytes = 100;
                        test.firmware.keyboard.Queue(Key::Esc);
                        (void)Boot().Stall(350000);
                        test.boxOpenMidway = gui::PopupDialog::AnyOpen();
                        test.keysMidway = test.firmware.keyboard.Waiting();
                        *progress = {};
                        body = StoredArchive("K90S3101.CAP", ByteVector(600, 0x5A));
                      }
                      response->data.response->statusCode =
                          body.empty() ? HttpStatusCode::NotFound : HttpStatusCode::Ok;
                      if (!body.empty()) std::memcpy(response->body, body.data(), body.size());
                      response->bodyLength = body.size();
                      return EFI_SUCCESS;
                    }),
                    nullptr};
  // The board's index file on the server: a release newer than the running one.
  std::string index = "<version>3101\r\n<release-date>01/03/2025\r\n<path>\\bios\\B.zip\r\n";
  std::vector<std::string> lookups;
  std::vector<String> urls;
  int connections = 0;
  bool boxOpenMidway = false;
  size_t keysMidway = 0;
  std::vector<std::pair<uint64_t, uint64_t>> progressAsked;
};

TEST_F(InternetDownloadTest, TheDownloadGoesThroughTheUpdatesOwnClientsAndItsTimerOnlyDrawsTheProgress) {
  Open();
  firmware.Press(Key::Tab, Key::Enter, Key::Enter);  // Fixed IP, pressed twice
  TypeTheFixedAddresses();
  ASSERT_TRUE(internet.Online());
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_EQ(connections, 1);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_TRUE(urls[0].ends_with(u"/Lumen-K90-STX.idx")) << testing::PrintToString(urls[0]);

  // "OK" of the download panel; a key typed during the transfer is left for after it.
  firmware.Press(Key::Enter);
  firmware.RunFor(Seconds(1));  // the transfer's own time
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_TRUE(urls[1].ends_with(u"/bios/B.zip")) << testing::PrintToString(urls[1]);
  EXPECT_TRUE(boxOpenMidway);
  // Each tick of the timer asked the download how far it got, and left the Esc typed meanwhile to wait.
  EXPECT_EQ(progressAsked, (std::vector<std::pair<uint64_t, uint64_t>>{{400, 100}, {400, 100}, {400, 100}}));
  EXPECT_EQ(keysMidway, 1u);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  // The unpacked member came to the update sequence, which refuses it as no BIOS, and the Esc closed that word.
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].text, OwnText(str::kNotUefiBios));
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_EQ(connections, 1);
  EXPECT_FALSE(firmware.Running());
}

// What the update hands the board for the firmware's transfers, once connected: this station's addresses and an empty
// resolver list, which leaves the board to pick one; never the resolver that the update's own lookup used.
TEST_F(InternetDownloadTest, TheBoardsIpConfigurationTakesTheStationsAddressesAndNoResolver) {
  struct Applied {
    std::vector<String> texts;
    ByteVector resolvers;
    bool keep = true;
  };
  static std::vector<Applied> applied;
  applied.clear();
  for (Handle handle : LocateHandles(BoardIpConfigurationProtocol::kGuid)) {
    void* board = HandleInterface(handle, BoardIpConfigurationProtocol::kGuid).ValueOr(nullptr);
    ASSERT_EQ(UninstallInterface(handle, BoardIpConfigurationProtocol::kGuid, board), EFI_SUCCESS);
  }
  static BoardIpConfigurationProtocol board{
      Efi([](BoardIpConfigurationProtocol::Action action, const uint64_t* index, const char16_t* station,
             const char16_t* mask, const char16_t* gateway, Boolean keep,
             const BoardIpConfigurationProtocol::Resolvers* resolvers) {
        if (action != BoardIpConfigurationProtocol::kApply) return EFI_SUCCESS;
        EXPECT_EQ(*index, BoardIpConfigurationProtocol::kAllInterfaces);
        const auto* bytes = reinterpret_cast<const uint8_t*>(resolvers);
        applied.push_back({{station, mask, gateway}, ByteVector(bytes, bytes + sizeof(*resolvers)), keep != 0});
        return EFI_SUCCESS;
      })};
  ASSERT_EQ(InstallProtocol(board), EFI_SUCCESS);

  Open();
  firmware.Press(Key::Tab, Key::Enter, Key::Enter);  // Fixed IP, pressed twice
  TypeTheFixedAddresses();
  ASSERT_TRUE(internet.Online());
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_THAT(applied[0].texts, testing::ElementsAre(u"192.168.5.20", u"255.255.255.0", u"192.168.5.1"));
  EXPECT_EQ(applied[0].resolvers, ByteVector(sizeof(BoardIpConfigurationProtocol::Resolvers), 0));
  EXPECT_FALSE(applied[0].keep);
  firmware.Press(Key::Esc);
}

// Each panel of the popup, reached by the keys a user presses, in every language: the connection type, the fixed
// addresses, the question before the download, and the error panel of each way the update can stop short.
TEST_F(InternetDownloadTest, EveryPanelFitsItsBoxInEveryLanguage) {
  Misfits misfits;
  const auto check = [&](const std::string& where) {
    EXPECT_TRUE(gui::PopupDialog::AnyOpen()) << where;
    misfits.Check(where);
  };
  const auto message = [] {
    const gui::PopupDialog* dialog = gui::PopupDialog::Innermost();
    return dialog != nullptr && dialog->Message() != nullptr ? dialog->Message()->Text() : String();
  };
  const std::string newer = index;
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    SetCachedPlatformLang(language);
    const std::string in = std::string(language) + " ";
    index = newer;
    InternetUpdate popup;
    firmware.Start([&] { popup.OpenInternetUpdate(page); });
    check(in + "connection type");
    firmware.Press(Key::Tab, Key::Enter, Key::Enter);  // Fixed IP, pressed twice
    check(in + "fixed addresses");
    TypeRow({u"192", u"168", u"5", u"20"});
    TypeRow({u"255", u"255", u"255", u"0"});
    TypeRow({u"192", u"168", u"5", u"1"});
    TypeRow({u"192", u"168", u"5", u"9"});
    firmware.Press(Key::Tab, Key::Enter);
    ASSERT_TRUE(popup.Online());
    EXPECT_NE(message().find(OwnText(str::kDownloadQuestion)), String::npos) << Narrow(message());
    check(in + "download and update?");
    firmware.Press(Key::Esc);
    ASSERT_FALSE(firmware.Running());

    // The connection stays up: the next opening goes straight to the index, which offers nothing newer, then none.
    struct Stop {
      const char* name;
      std::string index;
      StringId text;
    };
    for (const Stop& stop :
         {Stop{"up to date", "<version>3001\r\n<release-date>01/03/2024\r\n<path>\\bios\\A.zip\r\n", str::kUpToDate},
          Stop{"no index", "", str::kServerFailed}}) {
      index = stop.index;
      firmware.Start([&] { popup.OpenInternetUpdate(page); });
      EXPECT_EQ(Narrow(message()), Narrow(OwnText(stop.text))) << stop.name;
      check(in + stop.name);
      firmware.Press(Key::Enter);
      ASSERT_FALSE(firmware.Running()) << stop.name;
    }
    // Without a connection now, DHCP over no cable.
    firmware.Start([&] { popup.OpenInternetUpdate(page); });
    firmware.Press(Key::Enter, Key::Enter);
    EXPECT_EQ(Narrow(message()), Narrow(OwnText(str::kCheckConnection)));
    check(in + "no cable");
    firmware.Press(Key::Enter);
    ASSERT_FALSE(firmware.Running());
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

}  // namespace
}  // namespace foyer::test
