#pragma once

#include <cstdint>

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

}  // namespace foyer
