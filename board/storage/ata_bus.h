#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// The ATA bus interface over the emulator's SATA disk, which it presents as a solid-state drive: IDENTIFY comes
// from the disk and says "not rotating", and the security commands act on the drive's security state (the same
// one that the drive security interface shows). ERASE UNIT, after ERASE PREPARE and with the right password,
// overwrites every block with zeros and clears the password, as a drive does.
Status InstallAtaBus();

// Marks each NVMe controller that the firmware's pass-through drives as one that the erase tool may format.
Status MarkNvmeControllers();

}  // namespace foyer::board
