#pragma once

#include "platform/uefi/system_table.h"

namespace foyer::board {

// What board.efi does when the firmware starts it, which is before Foyer.
Status StartBoard(Handle image, SystemTable* systemTable);

}  // namespace foyer::board
