#pragma once

#include <cstdint>

namespace foyer {

// 1 while the setup may refresh its live values; an open drop-down or a sliding page holds it at 0.
extern uint8_t GuiRefreshAllowed;

}  // namespace foyer
