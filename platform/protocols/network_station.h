#pragma once

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

#pragma pack(push, 1)
struct StationRoute {
  uint8_t subnet[4];
  uint8_t mask[4];
  uint8_t gateway[4];
};

// The address, mask and routes that the update's network clients are set up with.
struct NetworkStationConfig {
  uint8_t stationAddress[4];
  uint8_t subnetMask[4];
  uint32_t routeCount;
  StationRoute* routes;  // pool memory, the holder's to free
};
#pragma pack(pop)
static_assert(sizeof(StationRoute) == 12);
static_assert(sizeof(NetworkStationConfig) == 20);

// The board's mark on each network interface that can be given a fixed address, one per interface in the order the
// interfaces came up. The update's fixed-address connection is tried on the first, then on the second when there
// are exactly two.
struct [[gnu::packed]] NetworkInterfaceMark {
  static constexpr Guid kGuid = "3B95AA31-3793-434B-8667-C8070892E05E"_guid;
  static constexpr uint32_t kRevision = 1;
  uint32_t revision;
  Handle controller;  // the interface's own handle, which the mark is installed on
};
static_assert(sizeof(NetworkInterfaceMark) == 12);

}  // namespace foyer
