// Drawing bitmaps: copied or blended row by row when they land on whole pixels, sampled through the inverse
// transform otherwise.

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/pixel_loops.h"
#include "platform/graphics/raster.h"

namespace foyer::gfx {
namespace {

constexpr int32_t kFractionBits = 8;
constexpr int32_t kFractionOne = 1 << kFractionBits;

// The source area passed through the colour matrix, in a bitmap of its own.
Result<Bitmap> FilterThroughMatrix(const Bitmap& bitmap, const IntRect& area, const ColorMatrix& matrix) {
  Bitmap filtered = TRY(Bitmap::Allocate(area.Width(), area.Height()));
  for (int32_t y = 0; y < area.Height(); ++y) {
    const Pixel* from = bitmap.Row(area.top + y) + area.left;
    Pixel* to = filtered.Row(y);
    for (int32_t x = 0; x < area.Width(); ++x) to[x] = Premultiply(matrix.Apply(Unpremultiply(from[x])));
  }
  return filtered;
}

Pixel Lerp(Pixel a, Pixel b, uint32_t weight) {  // weight of b in 0-256
  const uint32_t keep = kFractionOne - weight;
  const uint32_t redBlue = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> kFractionBits & 0x00FF00FF;
  const uint32_t alphaGreen = ((a >> 8 & 0x00FF00FF) * keep + (b >> 8 & 0x00FF00FF) * weight) & 0xFF00FF00;
  return alphaGreen | redBlue;
}

// Samples the area of the bitmap at source coordinates (pixel centres at half values), clamping to the area.
class Sampler {
 public:
  Sampler(const Bitmap& bitmap, const IntRect& area, bool filter) : bitmap_(bitmap), area_(area), filter_(filter) {}

  Pixel At(float x, float y) const {
    if (!filter_) {
      return bitmap_.At(Clamp(static_cast<int32_t>(std::floor(x)), area_.left, area_.right),
                        Clamp(static_cast<int32_t>(std::floor(y)), area_.top, area_.bottom));
    }
    const float fx = x - 0.5f, fy = y - 0.5f;
    const auto x0 = static_cast<int32_t>(std::floor(fx)), y0 = static_cast<int32_t>(std::floor(fy));
    const auto wx = static_cast<uint32_t>((fx - x0) * kFractionOne),
               wy = static_cast<uint32_t>((fy - y0) * kFractionOne);
    const int32_t left = Clamp(x0, area_.left, area_.right), right = Clamp(x0 + 1, area_.left, area_.right);
    const int32_t top = Clamp(y0, area_.top, area_.bottom), bottom = Clamp(y0 + 1, area_.top, area_.bottom);
    const Pixel upper = Lerp(bitmap_.At(left, top), bitmap_.At(right, top), wx);
    const Pixel lower = Lerp(bitmap_.At(left, bottom), bitmap_.At(right, bottom), wx);
    return Lerp(upper, lower, wy);
  }

 private:
  static int32_t Clamp(int32_t value, int32_t low, int32_t end) { return std::clamp(value, low, end - 1); }

  const Bitmap& bitmap_;
  IntRect area_;
  bool filter_;
};

}  // namespace

void Canvas::DrawBitmapRect(const Bitmap& bitmap, const IntRect* source, const Rect& destination, const Paint* paint) {
  const State& now = state();
  IntRect area = source != nullptr ? source->Intersect(bitmap.Bounds()) : bitmap.Bounds();
  if (bitmap.IsEmpty() || area.IsEmpty() || destination.IsEmpty() || now.clipBounds.IsEmpty()) return;
  const uint8_t alpha = paint != nullptr ? paint->Alpha() : 0xFF;
  const bool replace = paint != nullptr && paint->blend == BlendMode::Source;
  if (alpha == 0 && !replace) return;

  const Bitmap* pixels = &bitmap;
  Bitmap filtered;
  if (paint != nullptr && paint->colorMatrix != nullptr) {
    auto made = FilterThroughMatrix(bitmap, area, *paint->colorMatrix);
    if (!made) return;
    filtered = std::move(*made);
    pixels = &filtered;
    area = filtered.Bounds();
  }
  const Matrix matrix = now.matrix.After(Matrix::Translation(destination.left, destination.top))
                            .After(Matrix::Scaling(destination.Width() / static_cast<float>(area.Width()),
                                                   destination.Height() / static_cast<float>(area.Height())))
                            .After(Matrix::Translation(static_cast<float>(-area.left), static_cast<float>(-area.top)));
  const uint8_t* maskRow = nullptr;
  std::vector<uint8_t> coverage;
  const auto maskAt = [&](int32_t y, int32_t x) -> const uint8_t* {
    return now.mask ? now.mask->image.Row(y) + (x - now.clipBounds.left) : nullptr;
  };

  if (matrix.IsTranslateOnly() && matrix.translateX == std::floor(matrix.translateX) &&
      matrix.translateY == std::floor(matrix.translateY)) {
    const auto dx = static_cast<int32_t>(matrix.translateX), dy = static_cast<int32_t>(matrix.translateY);
    const IntRect target = area.Offset(dx, dy).Intersect(now.clipBounds);
    const bool copy = !replace && alpha == 0xFF && pixels->IsOpaque();
    coverage.assign(static_cast<size_t>(std::max(target.Width(), 0)), 0xFF);
    for (int32_t y = target.top; y < target.bottom; ++y) {
      Pixel* to = target_.Row(y) + target.left;
      const Pixel* from = pixels->Row(y - dy) + (target.left - dx);
      maskRow = maskAt(y, target.left);
      if (replace) {
        LerpRow(to, from, maskRow != nullptr ? maskRow : coverage.data(), target.Width());
      } else if (maskRow != nullptr) {
        BlendMaskRow(to, from, maskRow, target.Width(), alpha);
      } else if (copy) {
        CopyRow(to, from, target.Width());
      } else {
        BlendRow(to, from, target.Width(), alpha);
      }
    }
    return;
  }

  Matrix inverse;
  if (!matrix.Invert(inverse)) return;
  const Sampler sampler(*pixels, area, paint == nullptr || paint->filterBitmap);
  Path outline;
  outline.AddRect(Rect::Of(area));
  CoverageRasterizer rasterizer(now.clipBounds, paint == nullptr || paint->antiAlias);
  rasterizer.Add(FlattenPath(outline, matrix));
  std::vector<Pixel> row;
  rasterizer.Sweep([&](int32_t y, int32_t x, int32_t count, const uint8_t* covers) {
    row.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const Point at = inverse.Map({static_cast<float>(x + i) + 0.5f, static_cast<float>(y) + 0.5f});
      row[i] = sampler.At(at.x, at.y);
    }
    if (const uint8_t* mask = maskAt(y, x)) {
      coverage.assign(covers, covers + count);
      MultiplyCoverage(coverage.data(), mask, count);
      covers = coverage.data();
    }
    if (replace) {
      LerpRow(target_.Row(y) + x, row.data(), covers, count);
    } else {
      BlendMaskRow(target_.Row(y) + x, row.data(), covers, count, alpha);
    }
  });
}

}  // namespace foyer::gfx
