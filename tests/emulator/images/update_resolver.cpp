// Points the update's name lookups at the host beside the emulated machine (10.0.2.2), where a test's own
// resolver answers: "DnsAddress" is the resolver that a DHCP connection asks.

#include <array>

#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr VariableName kDnsAddress{u"DnsAddress", "519FBE61-6F75-4417-AC06-427AA426DFFF"_guid};
constexpr std::array<uint8_t, 4> kHostBeside{10, 0, 2, 2};

}  // namespace

Status ImageMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  return WriteVariableAs(kDnsAddress, kPersistentBoot, kHostBeside);
}

}  // namespace foyer
