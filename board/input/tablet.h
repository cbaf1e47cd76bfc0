#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// Installs the pointer protocol over the first USB tablet (or mouse) that appears; without one the position stays
// at the centre of the screen area.
Status InstallTabletPointer();

}  // namespace foyer::board
