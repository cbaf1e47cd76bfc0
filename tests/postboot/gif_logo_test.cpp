#include "postboot/post/gif_logo.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// 3 x 10, interlaced, row y in colour y (red y * 16), after a frame delay of 50 ms.
constexpr uint8_t kInterlacedGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x0A, 0x00, 0x83, 0x00, 0x00, 0x00, 0xFF, 0x07, 0x10, 0xEF,
    0x07, 0x20, 0xDF, 0x07, 0x30, 0xCF, 0x07, 0x40, 0xBF, 0x07, 0x50, 0xAF, 0x07, 0x60, 0x9F, 0x07, 0x70, 0x8F,
    0x07, 0x80, 0x7F, 0x07, 0x90, 0x6F, 0x07, 0xA0, 0x5F, 0x07, 0xB0, 0x4F, 0x07, 0xC0, 0x3F, 0x07, 0xD0, 0x2F,
    0x07, 0xE0, 0x1F, 0x07, 0xF0, 0x0F, 0x07, 0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x0A, 0x00, 0x00, 0x08, 0x19, 0x00, 0x01, 0x08, 0x0C, 0x40, 0x50, 0x80, 0xC1, 0x01,
    0x08, 0x09, 0x28, 0x2C, 0xC0, 0xD0, 0x80, 0xC3, 0x03, 0x10, 0x11, 0x48, 0x4C, 0x40, 0x31, 0x20, 0x00, 0x3B};
constexpr size_t kLzwStart = 81;  // the first data sub-block's length byte

class GifLogoTest : public FirmwareTest {};

TEST_F(GifLogoTest, AnInterlacedFrameFillsEveryRowAndTheDataRestartsAtItsEnd) {
  GifLogoState state;
  state.data = ByteSpan(kInterlacedGif, sizeof(kInterlacedGif));
  state.width = 3;
  state.height = 10;
  state.canvas.resize(30);
  // A short delay is raised to 100 ms; then the frame, then the last delay again at the trailer; then the end.
  for (const int64_t delay : {100, 100, 0}) {
    ASSERT_EQ(DecodeGifLogoFrame(state), EFI_SUCCESS);
    EXPECT_EQ(state.delay, delay);
  }
  for (size_t y = 0; y < 10; ++y) {
    for (size_t x = 0; x < 3; ++x) EXPECT_EQ(state.canvas[y * 3 + x].red, y * 16) << x << "," << y;
  }
}

TEST_F(GifLogoTest, AFrameLargerThanTheCanvasDrawsOnlyWhatFitsAndBadCodesFailTheFrame) {
  GifLogoState state;
  state.data = ByteSpan(kInterlacedGif, sizeof(kInterlacedGif));
  state.width = 2;
  state.height = 4;
  state.canvas.resize(8);
  ASSERT_EQ(DecodeGifLogoFrame(state), EFI_SUCCESS);
  ASSERT_EQ(DecodeGifLogoFrame(state), EFI_SUCCESS);
  EXPECT_EQ(state.canvas[7].red, 3 * 16);

  std::vector<uint8_t> broken(std::begin(kInterlacedGif), std::end(kInterlacedGif));
  broken[kLzwStart + 3] = 0xFF;  // codes far beyond the table
  GifLogoState bad;
  bad.data = ByteSpan(broken.data(), broken.size());
  bad.width = 3;
  bad.height = 10;
  bad.canvas.resize(30);
  ASSERT_EQ(DecodeGifLogoFrame(bad), EFI_SUCCESS);
  EXPECT_EQ(DecodeGifLogoFrame(bad), EFI_UNSUPPORTED);
  EXPECT_EQ(bad.delay, 0);
  broken[kLzwStart - 1] = 12;  // no such code size
  GifLogoState size = bad;
  size.position = 0;
  size.decoder = GifDecoder({});
  ASSERT_EQ(DecodeGifLogoFrame(size), EFI_SUCCESS);
  EXPECT_EQ(DecodeGifLogoFrame(size), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace foyer::test
