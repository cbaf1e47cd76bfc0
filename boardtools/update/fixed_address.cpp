#include "boardtools/update/fixed_address.h"

#include <algorithm>

#include "platform/services/pool.h"

namespace foyer {
namespace {

constexpr uint8_t kLoopbackNetwork = 127, kLastUnicastFirstOctet = 223;
// Subnets this small have no network or broadcast address of their own.
constexpr int kLongestPrefixWithBroadcast = 30;

uint32_t Number(const Ipv4Address& address) {
  return uint32_t{address[0]} << 24 | uint32_t{address[1]} << 16 | uint32_t{address[2]} << 8 | address[3];
}

bool IsHostClass(const Ipv4Address& address) {
  return address[0] != 0 && address[0] != kLoopbackNetwork && address[0] <= kLastUnicastFirstOctet;
}

// The prefix length of a mask whose ones stand together, none for any other mask and for 0.0.0.0.
std::optional<int> PrefixLength(const Ipv4Address& mask) {
  const uint32_t bits = Number(mask);
  if (bits == 0 || (~bits & (~bits + 1)) != 0) return std::nullopt;
  return __builtin_popcount(bits);
}

bool IsHostOf(const Ipv4Address& address, uint32_t mask, int prefix) {
  if (!IsHostClass(address)) return false;
  if (prefix > kLongestPrefixWithBroadcast) return true;
  const uint32_t host = Number(address) & ~mask;
  return host != 0 && host != ~mask;
}

}  // namespace

Ipv4Address FixedAddressFields::Row(AddressRow row) const {
  Ipv4Address address{};
  const size_t first = static_cast<size_t>(row) * kOctetsPerRow;
  for (size_t i = 0; i < kOctetsPerRow; ++i)
    address[i] = static_cast<uint8_t>(std::min<uint16_t>(octets[first + i], UINT8_MAX));
  return address;
}

std::optional<AddressRow> FirstInvalidAddressRow(const FixedAddressFields& fields) {
  const Ipv4Address station = fields.Row(AddressRow::kIpAddress), gateway = fields.Row(AddressRow::kGateway);
  if (!IsHostClass(station)) return AddressRow::kIpAddress;
  const auto prefix = PrefixLength(fields.Row(AddressRow::kSubnetMask));
  if (!prefix) return AddressRow::kSubnetMask;
  const uint32_t mask = Number(fields.Row(AddressRow::kSubnetMask));
  if (!IsHostOf(station, mask, *prefix)) return AddressRow::kIpAddress;
  if (!IsHostOf(gateway, mask, *prefix) || (Number(gateway) & mask) != (Number(station) & mask) || gateway == station) {
    return AddressRow::kGateway;
  }
  if (!IsHostClass(fields.Row(AddressRow::kDnsServer))) return AddressRow::kDnsServer;
  return std::nullopt;
}

Status FillFixedStationConfig(const FixedAddressFields& fields, NetworkStationConfig& config) {
  auto* route = static_cast<StationRoute*>(AllocZeroPool(sizeof(StationRoute)));
  if (route == nullptr) return EFI_OUT_OF_RESOURCES;
  const Ipv4Address station = fields.Row(AddressRow::kIpAddress), mask = fields.Row(AddressRow::kSubnetMask);
  const Ipv4Address gateway = fields.Row(AddressRow::kGateway);
  std::copy(gateway.begin(), gateway.end(), route->gateway);  // subnet and mask 0.0.0.0: the default route
  if (config.routes != nullptr) FreePool(config.routes);
  std::copy(station.begin(), station.end(), config.stationAddress);
  std::copy(mask.begin(), mask.end(), config.subnetMask);
  config.routeCount = 1;
  config.routes = route;
  return EFI_SUCCESS;
}

}  // namespace foyer
