#pragma once

// The board's IPv4 configuration for the update's transfers. The update's own clients run DHCP and the port-80 probe
// on children of their own; the firmware's HTTP layer, which the REST transport sends through, needs the interface's
// IPv4 stack itself to hold the address, the gateway and the resolvers. The update hands them over here.

#include "platform/uefi/types.h"

namespace foyer {

struct BoardIpConfigurationProtocol {
  static constexpr Guid kGuid = "9E88D0A4-C5AF-49B6-84D2-6F0B3822278C"_guid;

  enum Action : uint32_t {
    kRestore = 0,  // each interface gets back the configuration it had before the first kApply
    kApply = 1,    // the texts and resolvers below become the interfaces' static configuration
  };
  static constexpr uint64_t kAllInterfaces = ~uint64_t{0};
  static constexpr size_t kMaxResolvers = 8;
  struct Resolvers {
    // In order of preference; an all-zero entry ends the list. An empty list leaves the choice to the board: the
    // resolver in "DnsAddress" when it is set, else the build's fallback resolver.
    uint8_t addresses[kMaxResolvers][4];
  };

  // `interfaceIndex` counts the interfaces that carry the board's network mark, or is kAllInterfaces. The three
  // texts are dotted addresses; `keep` false means the configuration holds only until the update is over: until
  // kRestore, a boot or a reset, whichever comes first. Applying waits until the address has taken.
  Status(EFIAPI* Configure)(Action action, const uint64_t* interfaceIndex, const char16_t* station,
                            const char16_t* mask, const char16_t* gateway, Boolean keep, const Resolvers* resolvers);
};
static_assert(sizeof(BoardIpConfigurationProtocol::Resolvers) == 32);

}  // namespace foyer
