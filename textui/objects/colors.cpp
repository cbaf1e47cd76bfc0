#include "textui/objects/colors.h"

#include "engine/hooks/hooks.h"

namespace foyer {

Status GetControlColors(ControlColors& colors) { return RunHook(HOOK_GET_COLORS, colors); }

uint8_t GetControlColor(size_t number) {
  std::array<uint8_t, kControlColorCount> values{};
  ControlColors colors;
  for (size_t index = 0; index < kControlColorCount; ++index) colors.slots[index] = &values[index];
  GetControlColors(colors);
  return number >= 1 && number <= kControlColorCount ? values[number - 1] : 0;
}

}  // namespace foyer
