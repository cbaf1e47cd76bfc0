#pragma once

// The addresses that a fixed-IP connection is made with: four rows of four octets as the user entered them, how
// they are checked before a connection is tried, and the station configuration made from them.

#include <array>
#include <cstdint>
#include <optional>

#include "boardtools/net/dns_message.h"
#include "platform/base/result.h"
#include "platform/protocols/network_station.h"

namespace foyer {

enum class AddressRow : uint8_t { kIpAddress, kSubnetMask, kGateway, kDnsServer };
inline constexpr size_t kAddressRows = 4, kOctetsPerRow = 4;

struct FixedAddressFields {
  // Each octet as its edit box handed it over, already cut to its limit.
  std::array<uint16_t, kAddressRows * kOctetsPerRow> octets{};

  Ipv4Address Row(AddressRow row) const;
};

// The first row that cannot make a working connection: an address that is not a host's (a first octet of 0, 127 or
// above 223, or the network's or broadcast address of its subnet), a mask whose ones do not stand together, a gateway
// outside the station's subnet or equal to the station, or a DNS server that is not a host. None when all hold.
std::optional<AddressRow> FirstInvalidAddressRow(const FixedAddressFields& fields);

// The station configuration of a fixed connection: the address and mask, and one default route through the gateway.
// The route table is pool memory that the configuration's holder frees; EFI_OUT_OF_RESOURCES leaves it unchanged.
Status FillFixedStationConfig(const FixedAddressFields& fields, NetworkStationConfig& config);

}  // namespace foyer
