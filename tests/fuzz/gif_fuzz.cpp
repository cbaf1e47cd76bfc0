// An animated logo's GIF data is whatever the platform supplies: any bytes are played frame by frame into a small
// canvas until the data ends or breaks.

#include <vector>

#include "postboot/post/gif_logo.h"
#include "tests/support/firmware_test.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  GifLogoState state;
  state.data = ByteSpan(data, size);
  state.width = 37;
  state.height = 23;
  state.canvas.resize(state.width * state.height);
  for (int frame = 0; frame < 64; ++frame) {
    if (Failed(DecodeGifLogoFrame(state))) break;
    if (state.canvas.size() != state.width * state.height) __builtin_trap();
    if (state.delay == 0) break;
  }
  return 0;
}
