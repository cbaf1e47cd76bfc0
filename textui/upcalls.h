#pragma once

// What the text screens need of the POST code, which defines it.

#include <cstdint>

namespace foyer {

// The one comparison of a key's shift state with a wanted one, for every key list and hot key.
bool MatchKeyShiftState(uint32_t keyState, uint32_t wantedState);

}  // namespace foyer
