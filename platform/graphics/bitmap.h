#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/result.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace foyer::gfx {

// Larger bitmaps are refused before anything is allocated; no screen or picture of ours comes near.
inline constexpr int32_t kLargestBitmapSide = 8192;
inline constexpr size_t kLargestBitmapPixels = size_t{4096} * 4096;

// True when a bitmap of that size may be made.
constexpr bool IsAllowedBitmapSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kLargestBitmapSide && height <= kLargestBitmapSide &&
         static_cast<size_t>(width) * static_cast<size_t>(height) <= kLargestBitmapPixels;
}

// Premultiplied 32-bit ARGB pixels, rows top first. It owns its pixels, or borrows a caller's memory.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();

  // New pixels, cleared to transparent. EFI_INVALID_PARAMETER for a size that IsAllowedBitmapSize refuses,
  // EFI_OUT_OF_RESOURCES when memory runs out.
  static Result<Bitmap> Allocate(int32_t width, int32_t height);
  // Borrows pixels that outlive the bitmap; a row is `stride` pixels apart from the next.
  static Bitmap Wrap(Pixel* pixels, int32_t width, int32_t height, int32_t stride);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  IntRect Bounds() const { return {0, 0, width_, height_}; }
  bool IsEmpty() const { return pixels_ == nullptr; }
  bool OwnsPixels() const { return owned_; }

  Pixel* Row(int32_t y) { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  const Pixel* Row(int32_t y) const { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  Pixel& At(int32_t x, int32_t y) { return Row(y)[x]; }
  Pixel At(int32_t x, int32_t y) const { return Row(y)[x]; }

  // A caller's promise that every pixel has alpha 255, which lets drawing copy rather than blend.
  bool IsOpaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }

  // Every pixel set to a premultiplied value (transparent by default).
  void Clear(Pixel value = 0);
  // Copies the overlapping part of `source` with its top left at (x, y); no blending.
  void CopyFrom(const Bitmap& source, int32_t x = 0, int32_t y = 0);

 private:
  Pixel* pixels_ = nullptr;
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  bool owned_ = false;
  bool opaque_ = false;
};

}  // namespace foyer::gfx
