#pragma once

// The colours of the text dialogs and controls, as the handlers of HOOK_GET_COLORS give them.

#include <array>
#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

inline constexpr size_t kControlColorCount = 15;

// Fifteen places for a text attribute each, numbered from 1; a null place is skipped.
struct ControlColors {
  std::array<uint8_t*, kControlColorCount> slots{};
};

// Fills the places through the handlers of HOOK_GET_COLORS; the last handler's result.
Status GetControlColors(ControlColors& colors);
// Colour `number` (1 to 15).
uint8_t GetControlColor(size_t number);

}  // namespace foyer
