#include "board/net/ip_configuration.h"

#include <array>
#include <cstring>
#include <optional>

#include "boardtools/net/http_client.h"
#include "platform/protocols/firmware_http.h"
#include "platform/protocols/network_station.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"
#include "update_settings.h"

namespace foyer::test {
namespace {

constexpr VariableName kDnsAddress{u"DnsAddress", "519FBE61-6F75-4417-AC06-427AA426DFFF"_guid};

// An interface's IPv4 stack that takes every item and shows the manual address as the interface's own at once.
struct Ip4Stack {
  static inline Ip4Stack* self = nullptr;
  Ip4Config2Protocol config{
      Efi([](Ip4Config2Protocol*, Ip4ConfigDataType type, size_t size, const void* data) -> Status {
        if (type == Ip4ConfigDataType::ManualAddress && size == sizeof(Ip4ManualAddress))
          std::memcpy(&self->manual, data, size);
        if (type == Ip4ConfigDataType::DnsServer) {
          self->resolvers.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        }
        return EFI_SUCCESS;
      }),
      Efi([](Ip4Config2Protocol*, Ip4ConfigDataType type, size_t* size, void* data) -> Status {
        if (type != Ip4ConfigDataType::InterfaceInfo) return EFI_NOT_FOUND;
        if (data == nullptr || *size < sizeof(Ip4InterfaceInfo)) {
          *size = sizeof(Ip4InterfaceInfo);
          return EFI_BUFFER_TOO_SMALL;
        }
        Ip4InterfaceInfo info{};
        info.stationAddress = self->manual.address;
        std::memcpy(data, &info, sizeof(info));
        return EFI_SUCCESS;
      }),
      nullptr, nullptr};
  Ip4ManualAddress manual{};
  std::vector<uint8_t> resolvers;
  Handle device = nullptr;
  NetworkInterfaceMark mark{NetworkInterfaceMark::kRevision, nullptr};

  Ip4Stack() {
    self = this;
    EXPECT_EQ(InstallInterface(device, Ip4Config2Protocol::kGuid, &config), EFI_SUCCESS);
    mark.controller = device;
    EXPECT_EQ(InstallInterface(device, NetworkInterfaceMark::kGuid, &mark), EFI_SUCCESS);
  }
};

// The update hands over its station's addresses with no resolver: the board gives the interface the chosen one,
// else the build's fallback, never the address that the update's own lookup used.
TEST(IpConfigurationTest, TheBoardPicksTheResolverOfTheUpdatesTransfers) {
  const std::array<uint8_t, 4> fallback{settings::kFallbackResolver[0], settings::kFallbackResolver[1],
                                        settings::kFallbackResolver[2], settings::kFallbackResolver[3]};
  struct Case {
    std::optional<std::array<uint8_t, 4>> chosen;
    std::array<uint8_t, 4> expected;
  };
  for (const Case& c : {Case{std::nullopt, fallback}, Case{std::array<uint8_t, 4>{}, fallback},
                        Case{std::array<uint8_t, 4>{10, 0, 2, 2}, {10, 0, 2, 2}}}) {
    Firmware firmware;
    if (c.chosen) ASSERT_EQ(WriteVariableAs(kDnsAddress, kPersistentBoot, *c.chosen), EFI_SUCCESS);
    ASSERT_EQ(board::InstallIpConfiguration(), EFI_SUCCESS);
    Ip4Stack stack;
    EXPECT_EQ(ConfigureIP({10, 0, 2, 15}, {255, 255, 255, 0}, {10, 0, 2, 1}, {9, 9, 9, 9}), EFI_SUCCESS);
    EXPECT_EQ(stack.manual.address.bytes[3], 15);
    EXPECT_EQ(stack.resolvers, std::vector<uint8_t>(c.expected.begin(), c.expected.end()));
    ReleaseIPConfiguration();
  }
}

}  // namespace
}  // namespace foyer::test
