// The BMP reader takes any bytes. Inputs that start with 1 are edits of a good 3 x 2 picture: pairs of (offset,
// byte) written over it, which reach the header checks and the pixel rows quickly.

#include <vector>

#include "platform/graphics/image_decode.h"

namespace {

std::vector<uint8_t> GoodBmp() {
  std::vector<uint8_t> file = {'B', 'M'};
  const auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(54 + 24, 4), put(0, 4), put(54, 4);
  put(40, 4), put(3, 4), put(static_cast<uint32_t>(-2), 4), put(1, 2), put(32, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int i = 0; i < 6; ++i) put(0x80FF4020u + i, 4);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  std::vector<uint8_t> input(data, data + size);
  if (size > 0 && data[0] == 1) {
    input = GoodBmp();
    for (size_t i = 1; i + 1 < size; i += 2) input[data[i] % input.size()] = data[i + 1];
  }
  if (auto picture = gfx::DecodeBmp(input)) {
    if (!gfx::IsAllowedBitmapSize(picture->Width(), picture->Height())) __builtin_trap();
  }
  return 0;
}
