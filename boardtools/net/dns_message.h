#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/base/byte_writer.h"
#include "platform/base/result.h"
#include "platform/base/span.h"

namespace foyer {

using Ipv4Address = std::array<uint8_t, 4>;

constexpr size_t kDnsLabelLength = 31;
constexpr size_t kDnsQueryLength = 128;
constexpr uint16_t kDnsPort = 53;

// A standard query for the A record of the host, recursion desired. EFI_INVALID_PARAMETER for an empty label, a label
// longer than 31 characters, or a query longer than 128 bytes.
Result<ByteVector> BuildDnsQuery(uint16_t transactionId, std::string_view host);

// The address a reply gives to the query, or nothing when the reply fails a check: it must be a response to this
// query's id and question, and give an A record of class IN with four data bytes. Every read stays inside the reply.
std::optional<Ipv4Address> ParseDnsResponse(ByteSpan query, ByteSpan response);

// The transaction id made from the firmware's clock.
uint16_t DnsTransactionId(uint16_t year, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                          uint32_t nanosecond);

}  // namespace foyer
