#include "widgets/controls/applet_picture.h"

#include <algorithm>

namespace foyer {
namespace {

// The part of a rectangle, in picture coordinates, that lies on the picture; empty when none does.
struct Overlap {
  int64_t firstColumn, lastColumn, firstRow, lastRow;  // last ones excluded
  bool Empty() const { return firstColumn >= lastColumn || firstRow >= lastRow; }
};

// Keeps the sums below in range; no real screen or buffer comes near it.
constexpr size_t kLongest = INT32_MAX;

int64_t Offset(size_t screen, int32_t origin) { return static_cast<int64_t>(std::min(screen, kLongest)) - origin; }

Overlap OverlapOf(const AppletPicture& picture, size_t x, size_t y, size_t width, size_t height) {
  const int64_t left = Offset(x, picture.left), top = Offset(y, picture.top);
  return {
      .firstColumn = std::max<int64_t>(left, 0),
      .lastColumn = std::min<int64_t>(left + static_cast<int64_t>(std::min(width, kLongest)), picture.width),
      .firstRow = std::max<int64_t>(top, 0),
      .lastRow = std::min<int64_t>(top + static_cast<int64_t>(std::min(height, kLongest)), picture.height),
  };
}

}  // namespace

void AppletPicture::Resize(uint32_t newWidth, uint32_t newHeight) {
  width = newWidth;
  height = newHeight;
  pixels.assign(size_t{width} * height, BltPixel{});
}

void CopyIntoPicture(AppletPicture& picture, const BltPixel* buffer, size_t x, size_t y, size_t width, size_t height) {
  const Overlap overlap = OverlapOf(picture, x, y, width, height);
  if (buffer == nullptr || overlap.Empty()) return;
  const int64_t left = Offset(x, picture.left), top = Offset(y, picture.top);
  for (int64_t row = overlap.firstRow; row < overlap.lastRow; ++row) {
    const BltPixel* from = buffer + (row - top) * static_cast<int64_t>(width) + (overlap.firstColumn - left);
    std::copy(from, from + (overlap.lastColumn - overlap.firstColumn),
              &picture.pixels[row * picture.width + overlap.firstColumn]);
  }
}

void CopyFromPicture(const AppletPicture& picture, BltPixel* buffer, size_t x, size_t y, size_t width, size_t height) {
  const Overlap overlap = OverlapOf(picture, x, y, width, height);
  if (buffer == nullptr || overlap.Empty()) return;
  const int64_t left = Offset(x, picture.left), top = Offset(y, picture.top);
  for (int64_t row = overlap.firstRow; row < overlap.lastRow; ++row) {
    const BltPixel* from = &picture.pixels[row * picture.width + overlap.firstColumn];
    std::copy(from, from + (overlap.lastColumn - overlap.firstColumn),
              buffer + (row - top) * static_cast<int64_t>(width) + (overlap.firstColumn - left));
  }
}

}  // namespace foyer
