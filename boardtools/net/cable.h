#pragma once

#include <vector>

#include "platform/base/result.h"
#include "platform/protocols/network_station.h"
#include "platform/uefi/types.h"

namespace foyer {

// The handles that offer DHCP4.
std::vector<Handle> CableDeviceHandle();

// Leases an address by DHCP on the device and fills the station configuration with it and one route through the
// router. EFI_TIMEOUT when no lease is bound within about ten seconds, EFI_LOAD_ERROR without a DHCP4 instance;
// on any failure the configuration stays as it was.
Status Cable_Init(Handle device, NetworkStationConfig& config);

}  // namespace foyer
