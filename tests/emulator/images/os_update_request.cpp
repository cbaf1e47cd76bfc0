// Asks for the BIOS update utility at every start as an operating system could: "EnterQikUpdate" = 1, written with
// runtime access.

#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/image.h"

namespace foyer {

Status ImageMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
  constexpr uint32_t kFromTheSystem = kPersistentBoot | EFI_VARIABLE_RUNTIME_ACCESS;
  return WriteVariableAs(kQuickUpdate, kFromTheSystem, uint8_t{1});
}

}  // namespace foyer
