// The JPEG reader takes any bytes. Inputs that start with 1 are edits of a good picture, so that the fuzzer reaches
// the entropy decoder quickly: pairs of (offset, byte) written over it.

#include <vector>

#include "platform/graphics/image_decode.h"
#include "tests/support/firmware_test.h"
#include "tests/support/sample_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  std::vector<uint8_t> input(data, data + size);
  if (size > 0 && data[0] == 1) {
    input.assign(std::begin(test::kJpeg420), std::end(test::kJpeg420));
    for (size_t i = 1; i + 2 < size; i += 3) input[(data[i] << 8 | data[i + 1]) % input.size()] = data[i + 2];
  }
  if (auto picture = gfx::DecodeJpeg(input)) {
    if (!gfx::IsAllowedBitmapSize(picture->Width(), picture->Height())) __builtin_trap();
  }
  return 0;
}
