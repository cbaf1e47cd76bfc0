#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// What the setup's summary panels learn about the machine: sensor readings by id (from the modelled chips and the
// rails), the memory modules and the total memory (from the SMBIOS tables), the processor's own brand text, and the
// memory profile that the modules offer, whose choice the board keeps in a variable of its own.
Status InstallBoardInfo();

}  // namespace foyer::board
