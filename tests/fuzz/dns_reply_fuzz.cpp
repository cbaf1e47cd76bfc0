// A DNS reply as a hostile resolver would send it, to a fixed query.

#include "boardtools/net/dns_message.h"
#include "tests/support/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  static const ByteVector kQuery = *BuildDnsQuery(0x1234, "bios.example");
  // The query's header and question lead, so that the walk reaches the answers: the input is laid over them and
  // lengthens them.
  ByteVector reply(kQuery);
  reply[2] = 0x81;
  reply[3] = 0x80;
  for (size_t i = 0; i < size; ++i) {
    if (i < reply.size()) {
      reply[i] ^= data[i];
    } else {
      reply.push_back(data[i]);
    }
  }
  (void)ParseDnsResponse(kQuery, reply);
  (void)ParseDnsResponse(kQuery, ByteSpan(data, size));
  return 0;
}
