// The PNG wrapper takes any bytes. Inputs that start with 1 are edits of a good 5 x 4 picture: pairs of (offset,
// byte) written over it, so that the fuzzer reaches the header checks and the library's own quickly.

#include <png.h>

#include <vector>

#include "platform/graphics/image_decode.h"

namespace {

std::vector<uint8_t> GoodPng() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 5;
  image.height = 4;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(5 * 4 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> file(1024);
  png_alloc_size_t size = file.size();
  png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  file.resize(size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static const std::vector<uint8_t> good = GoodPng();
  std::vector<uint8_t> input(data, data + size);
  if (size > 0 && data[0] == 1) {
    input = good;
    for (size_t i = 1; i + 2 < size; i += 3) input[(data[i] << 8 | data[i + 1]) % input.size()] = data[i + 2];
  }
  if (auto picture = gfx::DecodePng(input)) {
    if (!gfx::IsAllowedBitmapSize(picture->Width(), picture->Height())) __builtin_trap();
  }
  return 0;
}
