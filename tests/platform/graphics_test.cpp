#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/graphics/canvas.h"
#include "platform/graphics/image_decode.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/pixel_loops.h"
#include "platform/graphics/text.h"
#include "platform/graphics/typeface.h"
#include "tests/support/firmware_test.h"
#include "tests/support/sample_pictures.h"
#include "tests/support/test_files.h"

namespace foyer::test {
namespace {

using namespace gfx;

constexpr Pixel kRed = 0xFFFF0000;
constexpr Pixel kBlue = 0xFF0000FF;

Bitmap Blank(int32_t width, int32_t height, Pixel fill = kBlack) {
  Bitmap bitmap = *Bitmap::Allocate(width, height);
  bitmap.Clear(fill);
  return bitmap;
}

int CountPixels(const Bitmap& bitmap, Pixel value) {
  int count = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) count += bitmap.At(x, y) == value ? 1 : 0;
  }
  return count;
}

TEST(BitmapTest, RefusesSizesBeforeAllocating) {
  for (const auto& [width, height] : {std::pair{0, 10}, {10, -1}, {kLargestBitmapSide + 1, 1}, {8000, 8000}})
    EXPECT_EQ(Bitmap::Allocate(width, height).status(), EFI_INVALID_PARAMETER) << width << " x " << height;
  EXPECT_TRUE(Bitmap::Allocate(1, 1));
}

TEST(PixelLoopsTest, FourAtATimeMatchTheScalarBlend) {
  std::mt19937 random(7);
  std::vector<Pixel> source(37), destination(37), expected(37);
  std::vector<uint8_t> coverage(37);
  for (int round = 0; round < 50; ++round) {
    for (size_t i = 0; i < source.size(); ++i) {
      const uint8_t alpha = round % 5 == 0 ? 0xFF : static_cast<uint8_t>(random());
      source[i] = Premultiply(WithAlpha(random(), alpha));
      destination[i] = Premultiply(random());
      coverage[i] = static_cast<uint8_t>(round % 3 == 0 ? 0xFF : random());
    }
    const uint8_t alpha = static_cast<uint8_t>(round % 2 == 0 ? 0xFF : random());
    std::vector<Pixel> blended = destination;
    BlendRow(blended.data(), source.data(), 37, alpha);
    for (size_t i = 0; i < source.size(); ++i)
      expected[i] = BlendOver(alpha == 0xFF ? source[i] : ScalePixel(source[i], alpha), destination[i]);
    EXPECT_EQ(blended, expected);

    blended = destination;
    BlendSolidMaskRow(blended.data(), coverage.data(), 37, source[0]);
    for (size_t i = 0; i < source.size(); ++i)
      expected[i] = coverage[i] == 0 ? destination[i] : BlendOver(ScalePixel(source[0], coverage[i]), destination[i]);
    EXPECT_EQ(blended, expected);

    // Runs of one colour, as on a screen, changing inside a four and, now and then, starting with nothing.
    std::vector<Pixel> runs(37);
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = i < 4 && round % 2 == 1 ? 0 : destination[i / 9];
    blended = runs;
    BlendSolidRow(blended.data(), 37, source[0]);
    for (size_t i = 0; i < runs.size(); ++i) expected[i] = BlendOver(source[0], runs[i]);
    EXPECT_EQ(blended, expected);
  }
}

TEST(PixelLoopsTest, RowsTellWhereTheyHoldAnythingAndWhetherTheyAreOpaque) {
  // Every place of one or two painted pixels in a row of 37, across the four-pixel steps.
  for (int32_t first = 0; first < 37; ++first) {
    for (const int32_t last : {first, std::min(first + 5, 36), 36}) {
      std::vector<Pixel> row(37, 0);
      row[first] = 0x40102030;
      row[last] = 0xFF000000;
      const RowSpan span = PaintedSpan(row.data(), 37);
      EXPECT_EQ(span.first, first);
      EXPECT_EQ(span.end, last + 1);
      EXPECT_FALSE(IsOpaqueRow(row.data(), 37));
    }
  }
  std::vector<Pixel> row(37, 0);
  EXPECT_EQ(PaintedSpan(row.data(), 37).first, PaintedSpan(row.data(), 37).end);
  std::fill(row.begin(), row.end(), 0xFF12161C);
  EXPECT_TRUE(IsOpaqueRow(row.data(), 37));
  row[35] = 0xFE111111;
  EXPECT_FALSE(IsOpaqueRow(row.data(), 37));
}

TEST(CanvasTest, ClipsSaveAndRestoreTransformsAndClips) {
  Bitmap target = Blank(40, 30);
  Canvas canvas(target);
  Paint red;
  red.color = kRed;

  const int outer = canvas.Save();
  Path square;
  square.AddRect({10, 10, 20, 20});
  canvas.ClipPath(square, false);
  canvas.DrawColor(kRed);
  canvas.RestoreToCount(outer);
  EXPECT_EQ(CountPixels(target, kRed), 100);
  EXPECT_EQ(canvas.DeviceClipBounds(), target.Bounds());

  // A quarter turn about the centre of a 10 x 2 bar stands it upright around that centre.
  target.Clear(kBlack);
  canvas.Save();
  canvas.RotateAbout(90, 15, 15);
  canvas.DrawRect({10, 14, 20, 16}, red);
  canvas.Restore();
  EXPECT_EQ(CountPixels(target, kRed), 20);
  EXPECT_EQ(target.At(14, 10), kRed);
  EXPECT_EQ(target.At(15, 19), kRed);
  EXPECT_EQ(target.At(12, 15), kBlack);

  // A half-pixel edge is half covered, and a round clip keeps drawing inside the circle.
  target.Clear(kBlack);
  canvas.DrawRect({0.5f, 0, 2, 1}, red);
  EXPECT_EQ(target.At(1, 0), kRed);
  EXPECT_NEAR(RedOf(target.At(0, 0)), 128, 2);
  Path circle;
  circle.AddRoundRect({0, 0, 30, 30}, 15, 15);
  canvas.ClipPath(circle);
  canvas.DrawColor(kBlue);
  EXPECT_EQ(target.At(15, 15), kBlue);
  EXPECT_EQ(target.At(1, 29), kBlack);
}

TEST(CanvasTest, DrawsBitmapsCopiedScaledAndThroughAlpha) {
  Bitmap picture = Blank(2, 2, kRed);
  picture.At(1, 1) = kBlue;
  picture.SetOpaque(true);
  Bitmap target = Blank(8, 8);
  Canvas canvas(target);
  canvas.DrawBitmap(picture, 1, 1);
  EXPECT_EQ(target.At(1, 1), kRed);
  EXPECT_EQ(target.At(2, 2), kBlue);

  Paint half;
  half.color = WithAlpha(kWhite, 0x80);
  half.filterBitmap = false;
  canvas.DrawBitmapRect(picture, nullptr, {4, 4, 8, 8}, &half);
  EXPECT_EQ(target.At(7, 7), BlendOver(ScalePixel(kBlue, 0x80), kBlack));
  EXPECT_EQ(target.At(4, 4), BlendOver(ScalePixel(kRed, 0x80), kBlack));
}

TEST(CanvasTest, StrokesBlursAndColourMatrices) {
  Bitmap target = Blank(40, 40);
  Canvas canvas(target);
  Paint line;
  line.color = kRed;
  line.style = PaintStyle::Stroke;
  // A hairline frame on pixel centres covers exactly the ring of pixels.
  canvas.DrawRect({10.5f, 10.5f, 19.5f, 19.5f}, line);
  EXPECT_EQ(CountPixels(target, kRed), 36);
  EXPECT_EQ(target.At(10, 15), kRed);
  EXPECT_EQ(target.At(15, 15), kBlack);

  // An outer blur leaves the box itself alone and fades outside it.
  target.Clear(kBlack);
  Paint glow;
  glow.color = kWhite;
  glow.blur = BlurStyle::Outer;
  glow.blurRadius = 4;
  canvas.DrawRect({10, 10, 30, 30}, glow);
  EXPECT_EQ(target.At(20, 20), kBlack);
  EXPECT_GT(RedOf(target.At(9, 20)), RedOf(target.At(5, 20)));
  EXPECT_GT(RedOf(target.At(5, 20)), 0);
  EXPECT_EQ(target.At(0, 0), kBlack);

  // A colour matrix that keeps only green, through a quarter turn about the picture's own centre.
  Bitmap picture = Blank(4, 2, 0xFF204080);
  picture.At(3, 0) = kRed;
  const ColorMatrix greenOnly{{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}};
  Paint filtered;
  filtered.colorMatrix = &greenOnly;
  filtered.filterBitmap = false;
  target.Clear(kBlack);
  canvas.RotateAbout(90, 22, 21);
  canvas.DrawBitmap(picture, 20, 20, &filtered);
  EXPECT_EQ(target.At(22, 19), 0xFF004000u);  // the top left corner turns to the top right
  EXPECT_EQ(target.At(22, 22), kBlack);       // the red corner, with its red gone
  EXPECT_EQ(target.At(21, 22), 0xFF004000u);
  EXPECT_EQ(target.At(20, 20), kBlack);
  EXPECT_EQ(CountPixels(target, 0xFF004000u), 7);
}

TEST(DecodeTest, ReadsBmpAndPngAndRefusesWhatRunsPastTheData) {
  // A 2 x 2 bottom-up 24-bit BMP: red and green in the bottom row, blue and white above.
  std::vector<uint8_t> bmp = {'B', 'M'};
  const auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(70, 4), put(0, 4), put(54, 4);
  put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  put(0xFF0000, 3), put(0x00FF00, 3), put(0, 2);  // rows are padded to four bytes
  put(0x0000FF, 3), put(0xFFFFFF, 3), put(0, 2);
  auto decoded = DecodeImage(bmp);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->At(0, 1), kRed);
  EXPECT_EQ(decoded->At(1, 1), 0xFF00FF00);
  EXPECT_EQ(decoded->At(0, 0), kBlue);
  EXPECT_EQ(decoded->At(1, 0), kWhite);
  EXPECT_TRUE(decoded->IsOpaque());
  EXPECT_FALSE(DecodeImage(ByteSpan(bmp).first(bmp.size() - 1)));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0};
  std::vector<uint8_t> png(256);
  png_alloc_size_t size = png.size();
  ASSERT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba, 0, nullptr), 0);
  png.resize(size);
  decoded = DecodeImage(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->At(0, 0), kRed);
  EXPECT_EQ(decoded->At(1, 0), Premultiply(0x800000FF));
  EXPECT_FALSE(decoded->IsOpaque());

  // The same picture claiming to be 100000 pixels wide is refused from its header alone.
  std::vector<uint8_t> huge = png;
  huge[16] = 0;
  huge[17] = 1;
  EXPECT_FALSE(DecodeImage(huge));
  EXPECT_FALSE(DecodeImage(ByteSpan(png).first(40)));
}

constexpr uint8_t kStartOfFrame[] = {0xFF, 0xC0};

// The sample with one segment replaced, inserted or cut.
std::vector<uint8_t> Edited(ByteSpan picture, size_t at, std::vector<uint8_t> insert, size_t remove = 0) {
  std::vector<uint8_t> edited(picture.begin(), picture.end());
  edited.erase(edited.begin() + static_cast<ptrdiff_t>(at), edited.begin() + static_cast<ptrdiff_t>(at + remove));
  edited.insert(edited.begin() + static_cast<ptrdiff_t>(at), insert.begin(), insert.end());
  return edited;
}

// The decoder's buffers come from the firmware's pool.

// PNG files that PIL and ImageMagick wrote decode as PIL reads them: 16-bit samples without a gAMA chunk are sRGB
// as they stand, not linear light.
TEST(DecodeTest, PngFilesOfOtherWritersDecodeAsTheirOwnReaderShowsThem) {
  for (const char* name : {"pil_rgb8", "pil_rgba8", "pil_grey8", "pil_palette", "pil_grey16", "magick_rgb16",
                           "magick_rgba16", "magick_grey16", "magick_adam7", "magick_palette"}) {
    const std::vector<uint8_t> file = test::ReadTestFile(std::string("pictures/") + name + ".png");
    const std::vector<uint8_t> expected = test::ReadTestFile(std::string("pictures/") + name + ".rgba");
    ASSERT_FALSE(file.empty() || expected.empty()) << name;
    const Result<Bitmap> decoded = DecodeImage({file.data(), file.size()});
    ASSERT_TRUE(decoded) << name;
    ASSERT_EQ(static_cast<size_t>(decoded->Width() * decoded->Height() * 4), expected.size()) << name;
    int largest = 0;
    for (int32_t y = 0; y < decoded->Height(); ++y) {
      for (int32_t x = 0; x < decoded->Width(); ++x) {
        const uint8_t* want = &expected[static_cast<size_t>(y * decoded->Width() + x) * 4];
        const Pixel wanted = Premultiply(Argb(want[3], want[0], want[1], want[2]));
        const Pixel shown = decoded->Row(y)[x];
        for (const int shift : {0, 8, 16, 24}) {
          largest = std::max(largest, std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                                               static_cast<int>((wanted >> shift) & 0xFF)));
        }
      }
    }
    EXPECT_LE(largest, 1) << name;
  }
}

class JpegTest : public FirmwareTest {};

TEST_F(JpegTest, DecodesBothSamplingsAndRefusesWhatItCannotShow) {
  for (const ByteSpan sample : {ByteSpan(kJpeg420), ByteSpan(kJpeg444)}) {
    auto picture = DecodeImage(sample);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 17);
    EXPECT_EQ(picture->Height(), 9);
    EXPECT_TRUE(picture->IsOpaque());
    // Lossy, the fixed-point steps round down, and the chroma of 4:2:0 is shared by four pixels: close on the whole,
    // never far anywhere.
    int total = 0, largest = 0;
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 17; ++x) {
        for (const int shift : {0, 8, 16}) {
          const int difference =
              std::abs(int(picture->At(x, y) >> shift & 0xFF) - int(SampleColor(x, y) >> shift & 0xFF));
          total += difference;
          largest = std::max(largest, difference);
        }
      }
    }
    EXPECT_LT(total / (17 * 9 * 3), 9);
    EXPECT_LT(largest, 40);
  }
  // The APP0 segment starts at 2 and is 18 bytes long; the scan's data runs to the end.
  const size_t size = std::size(kJpeg420);
  const size_t kFrameHeader = std::distance(
      std::begin(kJpeg420),
      std::search(std::begin(kJpeg420), std::end(kJpeg420), std::begin(kStartOfFrame), std::end(kStartOfFrame)));
  const std::pair<const char*, std::vector<uint8_t>> refused[] = {
      {"4:2:2", {std::begin(kJpeg422), std::end(kJpeg422)}},
      {"restart intervals", Edited(kJpeg420, 20, {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01})},
      {"no JFIF", Edited(kJpeg420, 2, {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0}, 18)},
      {"cut in the scan", Edited(kJpeg420, size - 60, {}, 60)},
      {"12-bit samples", Edited(kJpeg420, kFrameHeader + 4, {12}, 1)},
      {"one component", Edited(kJpeg420, kFrameHeader + 9, {1}, 1)},
      {"cut in a table", Edited(kJpeg420, 30, {}, size - 30)},
  };
  for (const auto& [what, data] : refused) EXPECT_FALSE(DecodeJpeg(data)) << what;
  // A header that claims 4096 x 4096 over a scan of a few hundred bytes is refused before the pixels are allocated.
  const size_t before = firmware.memory.PeakBytes();
  EXPECT_FALSE(DecodeJpeg(Edited(kJpeg420, kFrameHeader + 5, {0x10, 0x00, 0x10, 0x00}, 4)));
  EXPECT_LT(firmware.memory.PeakBytes() - before, size_t{1} << 20);
  // An APP segment whose payload holds an end marker is skipped whole.
  EXPECT_TRUE(DecodeJpeg(Edited(kJpeg420, 20, {0xFF, 0xE2, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD8})));
}

TEST_F(JpegTest, TheSharedStepsKeepTheirFixedPoint) {
  int16_t dc[8] = {64, 0, 0, 0, 0, 0, 0, 0};
  JpegIdct1D(dc, 1);
  for (const int16_t value : dc) EXPECT_EQ(value, 22);  // 64 x 11585 >> 14 = 45, halved
  EXPECT_EQ(JpegYCbCrToRgb(128, 0, 0), 0x808080u);
  EXPECT_EQ(JpegYCbCrToRgb(300, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(JpegYCbCrToRgb(-5, 0, 0), 0u);
  EXPECT_EQ(JpegYCbCrToRgb(128, 0, 100), 0xFF3880u);
}

TEST(TextTest, DrawsMeasuresAndFallsBack) {
  std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(data.empty());
  RefPtr<Typeface> face = Typeface::FromData(data);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->FamilyName(), "DejaVu Sans");
  EXPECT_FALSE(Typeface::FromData(ByteSpan(data).first(100)));

  Paint paint;
  paint.typeface = face;
  paint.textSize = 20;
  paint.color = kWhite;
  const FontMetrics metrics = GetFontMetrics(paint);
  EXPECT_LT(metrics.ascent, -15);
  EXPECT_GT(metrics.descent, 3);
  const float width = MeasureText(u"Hello", paint);
  EXPECT_GT(width, 40);
  EXPECT_EQ(MeasureText(u"HelloHello", paint), 2 * width);

  Bitmap target = Blank(80, 30);
  Canvas canvas(target);
  canvas.DrawText(u"Hello", 2, 22, paint);
  EXPECT_GT(CountPixels(target, kWhite), 40);
  // Nothing lands right of the measured width.
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = static_cast<int32_t>(width) + 4; x < 80; ++x) EXPECT_EQ(target.At(x, y), kBlack);
  }
  const uint32_t id = face->UniqueId();
  EXPECT_EQ(FallbackChain::At(FallbackChain::Count() - 1), id);
  face = nullptr;
  paint.typeface = nullptr;
  for (size_t i = 0; i < FallbackChain::Count(); ++i) EXPECT_NE(FallbackChain::At(i), id);
}

}  // namespace
}  // namespace foyer::test
