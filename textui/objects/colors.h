#pragma once

// The colours of the text dialogs and controls, as the handlers of HOOK_GET_COLORS give them.

#include <array>
#include <cstdint>
#include <initializer_list>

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

// While it lives, the default colours that controls take are replaced in the places it was given: a frame makes its
// controls under one so that they take its own background. The colours before it come back when it ends.
class ControlColorOverride {
 public:
  struct Place {
    size_t number;  // 1 to 15
    uint8_t color;
  };
  ControlColorOverride(std::initializer_list<Place> places);
  ~ControlColorOverride();
  ControlColorOverride(const ControlColorOverride&) = delete;
  ControlColorOverride& operator=(const ControlColorOverride&) = delete;
  void Set(size_t number, uint8_t color);

 private:
  std::array<int16_t, kControlColorCount> before_{};
};

}  // namespace foyer
