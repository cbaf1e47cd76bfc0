// A logo file is whatever the volume holds: any bytes go through the logo decoders, the placement and the scaling.
// The first input byte picks the file kind to start from (0 as it stands, 1 a small BMP and 2 the sample JPEG, both
// edited by (offset, byte) pairs); the next three pick the placement code and the position.

#include <vector>

#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "tests/support/firmware_test.h"
#include "tests/support/sample_pictures.h"
#include "textui/screen/graphics.h"

namespace {

std::vector<uint8_t> SmallBmp() {
  std::vector<uint8_t> bmp(54 + 1024 + 8 * 4, 0);
  const uint32_t fields[][2] = {{2, static_cast<uint32_t>(bmp.size())}, {10, 54 + 1024}, {14, 40}, {18, 5}, {22, 6}};
  bmp[0] = 'B', bmp[1] = 'M', bmp[26] = 1, bmp[28] = 8;
  for (const auto& field : fields) {
    for (int i = 0; i < 4; ++i) bmp[field[0] + i] = static_cast<uint8_t>(field[1] >> (8 * i));
  }
  return bmp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  uint8_t head[4] = {};
  for (size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
  std::vector<uint8_t> input(data + std::min<size_t>(size, 4), data + size);
  if (head[0] == 1 || head[0] == 2) {
    const std::vector<uint8_t> edits = input;
    input = head[0] == 1 ? SmallBmp() : std::vector<uint8_t>(std::begin(test::kJpeg420), std::end(test::kJpeg420));
    for (size_t i = 0; i + 2 < edits.size(); i += 3)
      input[(edits[i] << 8 | edits[i + 1]) % input.size()] = edits[i + 2];
  }
  FindGraphicsOutput();
  const uint32_t placement = head[1] % 10;
  const size_t x = static_cast<size_t>(head[2]) * 5;
  const size_t y = static_cast<size_t>(head[3]) * 4;
  const ByteSpan file(input.data(), input.size());
  StartLogoTracking();
  ForgetLogoScale();
  size_t width = 0, height = 0;
  if (Succeeded(DrawLogo(file, placement, x, y, false, &width, &height)) && (width == 0) != (height == 0)) {
    __builtin_trap();
  }
  DisplayLogoImage(file, placement, x, y, false, &width, &height);
  StopLogoTracking();
  const LogoRect rect = TrackedLogoRect();
  if (rect.left < 0 || rect.top < 0 || rect.right > 1024 || rect.bottom > 768) __builtin_trap();
  return 0;
}
