#include "platform/graphics/color.h"

#include <algorithm>

namespace foyer::gfx {

Color ColorMatrix::Apply(Color color) const {
  const float in[] = {static_cast<float>(RedOf(color)), static_cast<float>(GreenOf(color)),
                      static_cast<float>(BlueOf(color)), static_cast<float>(AlphaOf(color))};
  uint8_t out[4];
  for (int row = 0; row < 4; ++row) {
    const float* m = values + row * 5;
    const float value = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4];
    out[row] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
  }
  return Argb(out[3], out[0], out[1], out[2]);
}

}  // namespace foyer::gfx
