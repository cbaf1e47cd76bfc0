#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// The board's badge beside the quiet-boot logo: its mark at the bottom right of the screen.
Status InstallBoardBadge();

}  // namespace foyer::board
