#include "platform/graphics/bitmap.h"

#include <cstdlib>
#include <utility>

#include "platform/graphics/pixel_loops.h"

namespace foyer::gfx {

Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    if (owned_) free(pixels_);
    pixels_ = std::exchange(other.pixels_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    owned_ = std::exchange(other.owned_, false);
    opaque_ = std::exchange(other.opaque_, false);
  }
  return *this;
}

Bitmap::~Bitmap() {
  if (owned_) free(pixels_);
}

Result<Bitmap> Bitmap::Allocate(int32_t width, int32_t height) {
  if (!IsAllowedBitmapSize(width, height)) return EFI_INVALID_PARAMETER;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = static_cast<Pixel*>(calloc(count, sizeof(Pixel)));
  if (pixels == nullptr) return EFI_OUT_OF_RESOURCES;
  Bitmap bitmap = Wrap(pixels, width, height, width);
  bitmap.owned_ = true;
  return bitmap;
}

Bitmap Bitmap::Wrap(Pixel* pixels, int32_t width, int32_t height, int32_t stride) {
  Bitmap bitmap;
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) return bitmap;
  bitmap.pixels_ = pixels;
  bitmap.width_ = width;
  bitmap.height_ = height;
  bitmap.stride_ = stride;
  return bitmap;
}

void Bitmap::Clear(Pixel value) {
  for (int32_t y = 0; y < height_; ++y) FillRow(Row(y), width_, value);
}

void Bitmap::CopyFrom(const Bitmap& source, int32_t x, int32_t y) {
  const IntRect area = Bounds().Intersect(source.Bounds().Offset(x, y));
  for (int32_t row = area.top; row < area.bottom; ++row)
    CopyRow(Row(row) + area.left, source.Row(row - y) + (area.left - x), area.Width());
}

}  // namespace foyer::gfx
