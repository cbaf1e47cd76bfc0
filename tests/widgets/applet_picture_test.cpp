#include "widgets/controls/applet_picture.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr BltPixel kInk{1, 2, 3, 0xFF};

TEST(AppletPictureTest, ABltIsClippedToThePicture) {
  AppletPicture picture{.left = 100, .top = 50};
  picture.Resize(4, 3);

  // A 3 x 3 rectangle that hangs over the top-left corner by one pixel each way.
  const std::vector<BltPixel> ink(9, kInk);
  CopyIntoPicture(picture, ink.data(), 99, 49, 3, 3);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(picture.pixels[y * 4 + x].blue, x < 2 && y < 2 ? 1 : 0) << x << "," << y;
    }
  }

  // Reading one back that hangs over the far corner leaves the buffer beyond the picture alone.
  std::vector<BltPixel> read(4, BltPixel{9, 9, 9, 9});
  picture.pixels[2 * 4 + 3] = kInk;
  CopyFromPicture(picture, read.data(), 103, 52, 2, 2);
  EXPECT_EQ(read[0].blue, 1);
  EXPECT_EQ(read[1].blue, 9);
  EXPECT_EQ(read[2].blue, 9);

  // Rectangles wholly outside, and huge ones, touch nothing out of bounds.
  CopyIntoPicture(picture, ink.data(), 5000, 10, 3, 3);
  CopyIntoPicture(picture, ink.data(), 0, 0, SIZE_MAX, 0);
  CopyFromPicture(picture, read.data(), SIZE_MAX, 0, SIZE_MAX, SIZE_MAX);
}

}  // namespace
}  // namespace foyer::test
