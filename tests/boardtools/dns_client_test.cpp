/*
 * Takes one DnsClient through its life against a fake UDP4 resolver: it connects with the
 * station's routes, then looks up names while the resolver answers, sends damage or stays silent.
 * DNSConnect comes before the lookups, and the inner scope destroys the client so that the child
 * count can be checked afterwards.
 */
#include "boardtools/net/dns_client.h"

#include "tests/boardtools/fake_resolver.h"

namespace foyer::test {
namespace {

class DnsClientTest : public FirmwareTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(InstallInterface(resolver.device, kUdp4ServiceBindingGuid, &resolver.binding), EFI_SUCCESS);
  }

  FakeResolver resolver;
};

TEST_F(DnsClientTest, AHostIsResolvedThroughTheRoutesOfTheStation) {
  StationRoute routes[] = {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 1}}};
  const NetworkStationConfig config{{10, 0, 0, 5}, {255, 0, 0, 0}, 2, routes};
  {
    DnsClient client({10, 0, 0, 5}, {255, 0, 0, 0}, {10, 0, 0, 53});
    ASSERT_EQ(client.DNSConnect(resolver.device, &config), EFI_SUCCESS);
    EXPECT_EQ(resolver.configured.remotePort, 53);
    EXPECT_EQ(resolver.gateways, (std::vector<std::array<uint8_t, 4>>{{10, 0, 0, 1}}));
    EXPECT_EQ(client.LastGateway(), (Ipv4Address{10, 0, 0, 1}));
    EXPECT_EQ(*client.DNS_GetIPbyName("bios.example"), (Ipv4Address{192, 0, 2, 80}));

    resolver.mode = FakeResolver::Mode::Damaged;
    EXPECT_EQ(client.DNS_GetIPbyName("bios.example").status(), EFI_NOT_FOUND);
    // A label of 40 bytes is refused as a bad parameter, not reported as a failed lookup.
    EXPECT_EQ(client.DNS_GetIPbyName(std::string(40, 'x')).status(), EFI_INVALID_PARAMETER);

    // Nothing comes back: the queued receive is taken back before its token goes.
    resolver.mode = FakeResolver::Mode::Silent;
    EXPECT_EQ(client.DNS_GetIPbyName("bios.example").status(), EFI_TIMEOUT);
    EXPECT_EQ(resolver.cancels, 1);
    EXPECT_EQ(resolver.pending, nullptr);
  }
  EXPECT_EQ(resolver.children, 0);
  DnsClient unplugged({}, {}, {});
  EXPECT_EQ(unplugged.DNSConnect(nullptr, nullptr), EFI_ABORTED);
}

}  // namespace
}  // namespace foyer::test
