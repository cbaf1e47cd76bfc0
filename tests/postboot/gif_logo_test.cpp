#include "postboot/post/gif_logo.h"

#include "engine/entry/post_status.h"
#include "platform/services/system.h"
#include "postboot/post/post_screen.h"
#include "tests/support/firmware_test.h"
#include "textui/screen/graphics.h"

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

class GifTimerTest : public DriverTest {};

TEST_F(GifTimerTest, AnAnimatedLogoDrawsFrameAfterFrameInTheMiddleUntilTheBootThenTheScreenIsCleared) {
  FindGraphicsOutput();
  QuietBoot = 1;
  SetPostStatus(PostStatus::POST_STATUS_LOGO);
  ClearGraphicsScreen();
  // The platform reads its GIF up to the first frame and arms the frame timer.
  GifLogoState state;
  state.data = ByteSpan(kInterlacedGif, sizeof(kInterlacedGif));
  state.width = 3;
  state.height = 10;
  state.canvas.resize(30);
  state.placement = 8;
  while (!GifLogoAnimation.running) ASSERT_EQ(DecodeGifLogoFrame(state), EFI_SUCCESS);
  ASSERT_EQ(Boot().CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnGifLogoTimer, &state, &state.timer),
            EFI_SUCCESS);
  ASSERT_EQ(Boot().SetTimer(state.timer, TimerType::Relative, 0), EFI_SUCCESS);

  // 3 x 10 in the middle of 1024 x 768: from (510, 379); row 9 is (144, 111, 7).
  firmware.events.Advance(Milliseconds(1));
  EXPECT_EQ(firmware.display.PixelAt(512, 388), 0x906F07u);
  // The end of the data starts the loop again, and the timer keeps being armed.
  ClearGraphicsScreen();
  for (int tick = 0; tick < 5; ++tick) firmware.events.Advance(Milliseconds(100));
  EXPECT_EQ(firmware.display.PixelAt(512, 388), 0x906F07u);
  EXPECT_NE(state.timer, nullptr);

  // Once POST is over the next frame ends the animation, and the boot logo screen is dropped.
  SetPostStatus(PostStatus::POST_STATUS_SETUP);
  for (int tick = 0; tick < 3; ++tick) firmware.events.Advance(Milliseconds(100));
  EXPECT_FALSE(GifLogoAnimation.running);
  EXPECT_EQ(firmware.display.PixelAt(512, 388), 0u);
  if (state.timer != nullptr) Boot().CloseEvent(state.timer);
}

}  // namespace
}  // namespace foyer::test
