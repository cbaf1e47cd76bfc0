#include "textui/objects/colors.h"

#include "engine/hooks/hooks.h"

namespace foyer {
namespace {

constexpr int16_t kNotReplaced = -1;

std::array<int16_t, kControlColorCount>& Replaced() {
  static std::array<int16_t, kControlColorCount> replaced = [] {
    std::array<int16_t, kControlColorCount> none{};
    none.fill(kNotReplaced);
    return none;
  }();
  return replaced;
}

}  // namespace

Status GetControlColors(ControlColors& colors) {
  const Status status = RunHook(HOOK_GET_COLORS, colors);
  for (size_t index = 0; index < kControlColorCount; ++index) {
    const int16_t color = Replaced()[index];
    if (color != kNotReplaced && colors.slots[index] != nullptr) *colors.slots[index] = static_cast<uint8_t>(color);
  }
  return status;
}

uint8_t GetControlColor(size_t number) {
  std::array<uint8_t, kControlColorCount> values{};
  ControlColors colors;
  for (size_t index = 0; index < kControlColorCount; ++index) colors.slots[index] = &values[index];
  GetControlColors(colors);
  return number >= 1 && number <= kControlColorCount ? values[number - 1] : 0;
}

ControlColorOverride::ControlColorOverride(std::initializer_list<Place> places) : before_(Replaced()) {
  for (const Place& place : places) Set(place.number, place.color);
}

ControlColorOverride::~ControlColorOverride() { Replaced() = before_; }

void ControlColorOverride::Set(size_t number, uint8_t color) {
  if (number >= 1 && number <= kControlColorCount) Replaced()[number - 1] = color;
}

}  // namespace foyer
