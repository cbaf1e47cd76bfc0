/*
 * Checks, without a network, how a DNS query is built and how an IPv4 address is found in a reply.
 * Reply() makes a server's answer out of the query's own bytes, and ParseDnsResponse compares a
 * reply with that same query, so a test can change one flag, id, question byte or record at a time
 * and see the address or nothing come back.
 */
#include "boardtools/net/dns_message.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr uint16_t kId = 0x5A17;

// A reply as a server writes it: the question repeated, then the answers, each with a name pointer to the question.
struct Answer {
  uint16_t type = 1;
  uint16_t dataClass = 1;
  ByteVector data = {192, 0, 2, 7};
  bool labelName = false;
};

ByteVector Reply(const ByteVector& query, const std::vector<Answer>& answers, uint8_t flagsHigh = 0x81,
                 uint8_t flagsLow = 0x80, uint16_t id = kId) {
  ByteWriter reply;
  reply.WriteBigEndian(id).Write(flagsHigh).Write(flagsLow).WriteBigEndian<uint16_t>(1);
  reply.WriteBigEndian(static_cast<uint16_t>(answers.size())).WriteBigEndian<uint16_t>(0).WriteBigEndian<uint16_t>(0);
  // The query's header is 12 bytes; what follows is the question, repeated as it was sent.
  reply.Append(ByteSpan(query).subspan(12));
  for (const Answer& answer : answers) {
    if (answer.labelName) {
      // The bytes 0xC0 and 12 are a pointer to offset 12, where the question's name starts. Here a
      // label comes before it, so the parser has to walk labels as well as pointers.
      reply.Write(uint8_t{3}).Append(ElementBytes(std::string_view("www"))).Write<uint8_t>(0xC0).Write<uint8_t>(12);
    } else {
      reply.Write<uint8_t>(0xC0).Write<uint8_t>(12);
    }
    reply.WriteBigEndian(answer.type).WriteBigEndian(answer.dataClass).WriteBigEndian<uint32_t>(300);
    reply.WriteBigEndian(static_cast<uint16_t>(answer.data.size())).Append(answer.data);
  }
  return reply.Take();
}

class DnsMessageTest : public FirmwareTest {};

TEST_F(DnsMessageTest, AQueryNamesTheHostInLabels) {
  const ByteVector expected = {0x5A, 0x17, 1, 0,   0,   1,   0,   0,   0,   0,   0, 0, 4, 'b', 'i',
                               'o',  's',  7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0, 0, 1, 0,   1};
  EXPECT_EQ(*BuildDnsQuery(kId, "bios.example"), expected);
  // The name takes 11 bytes: a length byte, nine letters and the closing 0. Type and class add the
  // last 4.
  EXPECT_EQ(BuildDnsQuery(kId, "localhost")->size(), 12u + 11 + 4);  // one label

  const std::string longest(kDnsLabelLength, 'a');
  EXPECT_TRUE(BuildDnsQuery(kId, longest + ".example"));
  std::string tooLong;
  for (int i = 0; i < 4; ++i) tooLong += longest + ".";  // 128 bytes of labels, beyond the query's 128
  // The first name has a label one byte too long; the next three have an empty label in the
  // middle, alone and at the end, so a trailing dot is refused too.
  for (const std::string& host :
       {longest + "a.example", std::string("a..b"), std::string(""), std::string("a."), tooLong + "b"}) {
    EXPECT_EQ(BuildDnsQuery(kId, host).status(), EFI_INVALID_PARAMETER) << host;
  }
}

TEST_F(DnsMessageTest, TheFirstARecordGivesTheAddress) {
  const ByteVector query = *BuildDnsQuery(kId, "bios.example");
  const Answer alias{5, 1, ByteVector(140, 'c')};  // a long CNAME before the record
  // The alias must be skipped by its data length, and the default record after the wanted one must
  // not win.
  EXPECT_EQ(ParseDnsResponse(query, Reply(query, {alias, {1, 1, {10, 0, 0, 9}, true}, {}})),
            (Ipv4Address{10, 0, 0, 9}));
}

TEST_F(DnsMessageTest, ARepliesThatFailACheckGiveNoAddress) {
  const ByteVector query = *BuildDnsQuery(kId, "bios.example");
  ByteVector otherQuestion = Reply(query, {{}});
  // Byte 12 is the length of the first label and 13 its 'b', so this turns the 'i' of "bios" into
  // 'h'.
  otherQuestion[14] ^= 1;
  ByteVector typeOnly = Reply(query, {{}});
  // The name takes 14 bytes after the header and the type 2, which puts the class at 28 and its
  // low byte at 29.
  typeOnly[12 + 14 + 3] = 3;  // the question's class
  const ByteVector good = Reply(query, {{}});
  // High flags of 0x01 lack the response bit, low flags of 0x00 the recursion-available bit. The
  // bad records have class 3, type 28 or three address bytes, and the last two replies end inside
  // the address and inside the header.
  const ByteVector cases[] = {
      Reply(query, {{}}, 0x81, 0x80, kId + 1),
      Reply(query, {{}}, 0x01),  // not a response
      Reply(query, {{}}, 0x81, 0x00),
      otherQuestion,
      typeOnly,
      Reply(query, {}),
      Reply(query, {{1, 3}}),
      Reply(query, {{28, 1, ByteVector(16)}}),
      Reply(query, {{1, 1, {1, 2, 3}}}),
      ByteVector(good.begin(), good.end() - 1),
      ByteVector(good.begin(), good.begin() + 5),
  };
  for (const ByteVector& reply : cases) EXPECT_EQ(ParseDnsResponse(query, reply), std::nullopt);
  // The unchanged reply parses, so the refusals above come from the changes and not from how
  // Reply() writes.
  EXPECT_TRUE(ParseDnsResponse(query, good));
}

TEST_F(DnsMessageTest, TheTransactionIdComesFromTheClock) {
  // ((~23 << 8 | 29) << 8 | 59) << 8 | 58, XOR 2026 << 7, XOR the nanoseconds; the low 16 bits.
  EXPECT_EQ(DnsTransactionId(2026, 29, 23, 59, 58, 0x1234), static_cast<uint16_t>(0x3B3A ^ (2026 << 7) ^ 0x1234));
}

}  // namespace
}  // namespace foyer::test
