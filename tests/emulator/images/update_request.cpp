// Asks, once per machine, for the BIOS update utility at the next setup, as a finished network-stack change would:
// "EnterQikUpdate" is set to 1 unless this driver has asked before.

#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr VariableName kAsked{u"UpdateRequestMade", "6A1F3C58-2D94-4E07-B8A1-93C5E0D27F46"_guid};

}  // namespace

Status ImageMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  if (VariableExists(kAsked)) return EFI_SUCCESS;
  (void)WriteVariableAs(kAsked, kPersistentBoot, uint8_t{1});
  return WriteVariableAs(kQuickUpdate, kPersistentBoot, uint8_t{1});
}

}  // namespace foyer
