/*
 * Checks that Cable_Init turns a DHCP lease into the station's address, mask and route, and leaves
 * the configuration alone when no lease comes. FakeDhcp plays the card's DHCP4 service: a child is
 * created through the binding, configured and started, its lease is read with GetModeData, and it
 * is destroyed again. A test chooses the server's behaviour and the state a child starts in, then
 * reads the counters; the static callbacks reach all this through `self`.
 */
#include "boardtools/net/cable.h"

#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/network.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A network card's DHCP4 service: each child leases, or not, as the test says.
struct FakeDhcp {
  static inline FakeDhcp* self = nullptr;

  // Silent accepts the start and never signals. Declines signals at once with the state back at
  // Init, so the exchange ends without a lease.
  enum class Server { Answers, Silent, Declines };
  Server server = Server::Answers;
  Status childRefusal = EFI_SUCCESS;
  Dhcp4State startState = Dhcp4State::Init;
  Dhcp4State state = Dhcp4State::Init;
  int children = 0;
  int starts = 0;
  int stops = 0;
  std::vector<uint8_t> requested;

  ServiceBindingProtocol binding{CreateChild, DestroyChild};
  // Four entries are filled; calling any of the null ones would crash the test.
  Dhcp4Protocol dhcp{GetModeData, Configure, Start, nullptr, nullptr, Stop, nullptr, nullptr, nullptr};
  Handle device = nullptr;
  Handle child = nullptr;

  FakeDhcp() { self = this; }

  static Status EFIAPI CreateChild(ServiceBindingProtocol*, Handle* child) {
    // A refused child is not counted, so `children` stays in step with DestroyChild.
    if (self->childRefusal != EFI_SUCCESS) return self->childRefusal;
    ++self->children;
    // A new child does not inherit the lease of the one before.
    self->state = self->startState;
    *child = nullptr;
    TRY(InstallProtocol(*child, self->dhcp));
    self->child = *child;
    return EFI_SUCCESS;
  }
  static Status EFIAPI DestroyChild(ServiceBindingProtocol*, Handle child) {
    // This is a count of live children, so 0 after Cable_Init means that what was created was also
    // destroyed.
    --self->children;
    return UninstallProtocol(child, self->dhcp);
  }
  static Status EFIAPI GetModeData(Dhcp4Protocol*, Dhcp4ModeData* mode) {
    *mode = {};
    mode->state = self->state;
    if (self->state == Dhcp4State::Bound) {
      mode->clientAddress = {{192, 168, 7, 20}};
      mode->subnetMask = {{255, 255, 255, 0}};
      mode->routerAddress = {{192, 168, 7, 1}};
    }
    return EFI_SUCCESS;
  }
  static Status EFIAPI Configure(Dhcp4Protocol*, const Dhcp4ConfigData* config) {
    EXPECT_EQ(config->optionCount, 1u);
    // Option 55 is DHCP's parameter request list. The test expects 1, 3 and 6 in it: subnet mask,
    // router and name servers.
    const Dhcp4PacketOption* option = config->options[0];
    EXPECT_EQ(option->code, 55);
    self->requested.assign(option->data, option->data + option->length);
    return EFI_SUCCESS;
  }
  static Status EFIAPI Start(Dhcp4Protocol*, EventHandle done) {
    ++self->starts;
    if (self->server == Server::Silent) return EFI_SUCCESS;
    self->state = self->server == Server::Answers ? Dhcp4State::Bound : Dhcp4State::Init;
    return Boot().SignalEvent(done);
  }
  static Status EFIAPI Stop(Dhcp4Protocol*) {
    ++self->stops;
    return EFI_SUCCESS;
  }
};

class CableTest : public FirmwareTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(InstallInterface(dhcp.device, kDhcp4ServiceBindingGuid, &dhcp.binding), EFI_SUCCESS);
  }

  FakeDhcp dhcp;
  NetworkStationConfig config{};
};

TEST_F(CableTest, ALeaseGivesTheAddressMaskAndOneRouteThroughTheRouter) {
  ASSERT_EQ(CableDeviceHandle(), std::vector<Handle>{dhcp.device});
  ASSERT_EQ(Cable_Init(dhcp.device, config), EFI_SUCCESS);
  EXPECT_EQ(dhcp.requested, (std::vector<uint8_t>{1, 3, 6}));
  EXPECT_EQ(ToVector(BytesOf(config.stationAddress)), (ByteVector{192, 168, 7, 20}));
  EXPECT_EQ(ToVector(BytesOf(config.subnetMask)), (ByteVector{255, 255, 255, 0}));
  ASSERT_EQ(config.routeCount, 1u);
  EXPECT_EQ(ToVector(BytesOf(*config.routes)), (ByteVector{0, 0, 0, 0, 0, 0, 0, 0, 192, 168, 7, 1}));
  EXPECT_EQ(dhcp.children, 0);
  // The caller owns the route array, and it must be freed before the next call puts a new pointer
  // in its place.
  FreePool(config.routes);

  // A child that is bound already answers at once.
  dhcp.startState = Dhcp4State::Bound;
  ASSERT_EQ(Cable_Init(dhcp.device, config), EFI_SUCCESS);
  // The count runs over both calls: the first made the one start, the second none.
  EXPECT_EQ(dhcp.starts, 1);
  FreePool(config.routes);
}

TEST_F(CableTest, NoLeaseLeavesTheConfigurationAsItWas) {
  for (const auto server : {FakeDhcp::Server::Silent, FakeDhcp::Server::Declines}) {
    dhcp.server = server;
    // A marker that no lease here would give, since a lease sets the count to 1.
    config.routeCount = 7;
    EXPECT_EQ(Cable_Init(dhcp.device, config), EFI_TIMEOUT);
    EXPECT_EQ(config.routeCount, 7u);
    EXPECT_EQ(config.stationAddress[0], 0);
    EXPECT_EQ(dhcp.children, 0);
  }
  // Two rounds make one stop: the declining server had already signalled the end of its exchange.
  EXPECT_EQ(dhcp.stops, 1);  // the silent server's exchange was stopped before its event closed
  EXPECT_EQ(Cable_Init(nullptr, config), EFI_INVALID_PARAMETER);

  // No child, for whatever reason the binding gives, is a load error.
  dhcp.childRefusal = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ(Cable_Init(dhcp.device, config), EFI_LOAD_ERROR);
  EXPECT_EQ(config.routeCount, 7u);
}

}  // namespace
}  // namespace foyer::test
