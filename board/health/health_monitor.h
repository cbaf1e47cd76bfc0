#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// A driver that reports the health of the board's sensor controllers through Driver Health, with names through
// Component Name 2: one controller with two children and three more, between them every status there is. A repair
// makes a controller that asks for one healthy until the next power-on; the thermal probe asks to be configured in
// the monitor's own form until its placement is saved.
Status InstallHealthMonitor();

}  // namespace foyer::board
