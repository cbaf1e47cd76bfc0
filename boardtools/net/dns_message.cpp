#include "boardtools/net/dns_message.h"

#include "platform/base/byte_reader.h"
#include "platform/services/status_code.h"

namespace foyer {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr uint16_t kStandardQuery = 0x0100;  // recursion desired
constexpr uint16_t kTypeA = 1;
constexpr uint16_t kClassIn = 1;
constexpr uint8_t kResponseBit = 0x80;            // of the flags' first byte
constexpr uint8_t kRecursionAvailableBit = 0x80;  // of the second
constexpr uint8_t kPointerBits = 0xC0;
constexpr uint8_t kLabelLengthMask = 0x3F;

// Steps over a name as it is encoded: labels up to the zero byte, or up to a two-byte pointer.
Status SkipName(ByteReader& in) {
  for (;;) {
    const uint8_t length = TRY(in.Read<uint8_t>());
    if (length == 0) return EFI_SUCCESS;
    if ((length & kPointerBits) == kPointerBits) return in.Skip(1);
    if ((length & kPointerBits) != 0) return EFI_VOLUME_CORRUPTED;
    TRY(in.Skip(length & kLabelLengthMask));
  }
}

Result<Ipv4Address> FindAddress(ByteSpan query, ByteSpan response) {
  ByteReader asked(query);
  ByteReader in(response);
  const uint16_t id = TRY(in.ReadBigEndian<uint16_t>());
  if (id != TRY(asked.ReadBigEndian<uint16_t>())) {
    DebugPrint(u"Transaction ID wrong!\n");
    return EFI_NOT_FOUND;
  }
  const uint8_t flagsHigh = TRY(in.Read<uint8_t>());
  const uint8_t flagsLow = TRY(in.Read<uint8_t>());
  if ((flagsHigh & kResponseBit) == 0 || (flagsLow & kRecursionAvailableBit) == 0) {
    DebugPrint(u"Query error: not standard query!\n");
    return EFI_NOT_FOUND;
  }
  TRY(asked.Skip(2));
  if (TRY(in.ReadBigEndian<uint16_t>()) != TRY(asked.ReadBigEndian<uint16_t>())) {
    DebugPrint(u"question count wrong!\n");
    return EFI_NOT_FOUND;
  }
  const uint16_t answers = TRY(in.ReadBigEndian<uint16_t>());
  TRY(in.Seek(kHeaderSize));
  TRY(asked.Seek(kHeaderSize));

  // The query holds the name, its type and its class; the reply must repeat them byte for byte.
  const ByteSpan question = asked.Rest().first(asked.Remaining() - 2 * sizeof(uint16_t));
  if (!SameBytes(TRY(in.Take(question.size())), question)) {
    DebugPrint(u"question query wrong!\n");
    return EFI_NOT_FOUND;
  }
  if (TRY(in.ReadBigEndian<uint16_t>()) != kTypeA || TRY(in.ReadBigEndian<uint16_t>()) != kClassIn) {
    DebugPrint(u"Not Type A,Class IN!\n");
    return EFI_NOT_FOUND;
  }

  for (uint16_t answer = 0; answer < answers; ++answer) {
    TRY(SkipName(in));
    const uint16_t type = TRY(in.ReadBigEndian<uint16_t>());
    const uint16_t dataClass = TRY(in.ReadBigEndian<uint16_t>());
    TRY(in.Skip(sizeof(uint32_t)));  // time to live
    const uint16_t length = TRY(in.ReadBigEndian<uint16_t>());
    const ByteSpan data = TRY(in.Take(length));
    if (type == kTypeA && dataClass == kClassIn && data.size() == sizeof(Ipv4Address)) {
      Ipv4Address address;
      CopyBytes(address, data);
      return address;
    }
  }
  DebugPrint(u"no IP answer!\n");
  return EFI_NOT_FOUND;
}

}  // namespace

Result<ByteVector> BuildDnsQuery(uint16_t transactionId, std::string_view host) {
  ByteWriter query;
  query.WriteBigEndian(transactionId).WriteBigEndian(kStandardQuery);
  query.WriteBigEndian<uint16_t>(1).WriteBigEndian<uint16_t>(0).WriteBigEndian<uint16_t>(0).WriteBigEndian<uint16_t>(0);
  for (;;) {
    const size_t dot = host.find('.');
    const std::string_view label = host.substr(0, dot);
    if (label.empty() || label.size() > kDnsLabelLength) return EFI_INVALID_PARAMETER;
    query.Write(static_cast<uint8_t>(label.size())).Append(ElementBytes(label));
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  query.Write(uint8_t{0}).WriteBigEndian(kTypeA).WriteBigEndian(kClassIn);
  if (query.Size() > kDnsQueryLength) return EFI_INVALID_PARAMETER;
  return query.Take();
}

std::optional<Ipv4Address> ParseDnsResponse(ByteSpan query, ByteSpan response) {
  if (query.size() < kHeaderSize + 2 * sizeof(uint16_t)) return std::nullopt;
  Result<Ipv4Address> address = FindAddress(query, response);
  if (!address) return std::nullopt;
  return *address;
}

uint16_t DnsTransactionId(uint16_t year, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                          uint32_t nanosecond) {
  uint32_t clock = static_cast<uint8_t>(~hour);
  clock = clock << 8 | day;
  clock = clock << 8 | minute;
  clock = clock << 8 | second;
  return static_cast<uint16_t>(clock ^ (uint32_t{year} << 7) ^ nanosecond);
}

}  // namespace foyer
