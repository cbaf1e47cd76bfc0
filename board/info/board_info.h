#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// What the setup's summary panels learn about the machine beside the sensors: the memory modules and the total
// memory (from the SMBIOS tables), the processor's own brand text, the memory profile that the modules offer, whose
// choice the board keeps in a variable of its own, and which setup items the board offers.
Status InstallBoardInfo();

}  // namespace foyer::board
