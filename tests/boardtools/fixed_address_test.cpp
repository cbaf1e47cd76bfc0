/*
 * Checks how typed network addresses are validated and turned into a station configuration. Fields
 * packs four addresses into the flat octet array, a table of cases goes through
 * FirstInvalidAddressRow, and a second test fills one NetworkStationConfig twice and looks at its
 * route table.
 */
#include "boardtools/update/fixed_address.h"

#include "platform/services/pool.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// Octets lie row after row as address, mask, gateway and DNS server: with four to a row, the
// gateway's last octet lands at 2 * 4 + 3 = 11. The order of `rows` has to match the rows the
// validation reads.
FixedAddressFields Fields(Ipv4Address ip, Ipv4Address mask, Ipv4Address gateway, Ipv4Address dns) {
  FixedAddressFields fields;
  const Ipv4Address rows[] = {ip, mask, gateway, dns};
  for (size_t row = 0; row < kAddressRows; ++row)
    for (size_t i = 0; i < kOctetsPerRow; ++i) fields.octets[row * kOctetsPerRow + i] = rows[row][i];
  return fields;
}

TEST(FixedAddressRowsTest, TheFirstRowThatCannotWorkIsNamed) {
  constexpr Ipv4Address kMask{255, 255, 255, 0}, kGateway{192, 168, 5, 1}, kDns{8, 8, 4, 4};
  struct Case {
    FixedAddressFields fields;
    std::optional<AddressRow> bad;
  };
  const Case cases[] = {
      {Fields({192, 168, 5, 20}, kMask, kGateway, kDns), std::nullopt},
      {Fields({10, 0, 2, 15}, {255, 0, 0, 0}, {10, 0, 2, 2}, {10, 0, 2, 2}), std::nullopt},
      {Fields({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}), AddressRow::kIpAddress},  // nothing typed
      {Fields({127, 0, 0, 5}, kMask, kGateway, kDns), AddressRow::kIpAddress},
      {Fields({192, 168, 5, 0}, kMask, kGateway, kDns), AddressRow::kIpAddress},    // the network itself
      {Fields({192, 168, 5, 255}, kMask, kGateway, kDns), AddressRow::kIpAddress},  // its broadcast
      {Fields({192, 168, 5, 20}, {255, 0, 255, 0}, kGateway, kDns), AddressRow::kSubnetMask},
      {Fields({192, 168, 5, 20}, {0, 0, 0, 0}, kGateway, kDns), AddressRow::kSubnetMask},
      {Fields({192, 168, 5, 20}, kMask, {192, 168, 6, 1}, kDns), AddressRow::kGateway},   // another subnet
      {Fields({192, 168, 5, 20}, kMask, {192, 168, 5, 20}, kDns), AddressRow::kGateway},  // the station itself
      {Fields({192, 168, 5, 20}, kMask, kGateway, {0, 0, 0, 0}), AddressRow::kDnsServer},
      {Fields({192, 168, 5, 20}, kMask, kGateway, {223, 255, 255, 255}), std::nullopt},
      // A point-to-point subnet has no broadcast address to avoid.
      {Fields({192, 168, 5, 255}, {255, 255, 255, 254}, {192, 168, 5, 254}, kDns), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstInvalidAddressRow(c.fields), c.bad) << testing::PrintToString(c.fields.octets);
  }
}

using FixedAddressTest = FirmwareTest;

TEST_F(FixedAddressTest, TheStationGetsTheAddressTheMaskAndOneDefaultRouteThroughTheGateway) {
  const FixedAddressFields fields = Fields({192, 168, 5, 20}, {255, 255, 255, 0}, {192, 168, 5, 1}, {8, 8, 4, 4});
  NetworkStationConfig config{};
  ASSERT_EQ(FillFixedStationConfig(fields, config), EFI_SUCCESS);
  ASSERT_EQ(FillFixedStationConfig(fields, config), EFI_SUCCESS);  // the earlier route table goes
  EXPECT_THAT(config.stationAddress, testing::ElementsAre(192, 168, 5, 20));
  EXPECT_THAT(config.subnetMask, testing::ElementsAre(255, 255, 255, 0));
  // Still one after two fills: the second replaces the route instead of adding another.
  ASSERT_EQ(config.routeCount, 1u);
  // A zero mask compares no bits, so this route matches any destination.
  EXPECT_THAT(config.routes[0].subnet, testing::ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(config.routes[0].mask, testing::ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(config.routes[0].gateway, testing::ElementsAre(192, 168, 5, 1));
  // The filled route table is pool memory that the caller has to free.
  FreePool(config.routes);
}

}  // namespace
}  // namespace foyer::test
