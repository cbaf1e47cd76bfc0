#pragma once

#include "platform/uefi/system_table.h"

namespace foyer {

// What foyer.efi does when the firmware starts it.
Status StartFoyer(Handle image, SystemTable* systemTable);

}  // namespace foyer
