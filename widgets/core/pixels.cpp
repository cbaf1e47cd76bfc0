/*
 * Draws one bitmap onto another, either upright or turned about a point. Upright drawing first
 * clips to both bitmaps and then picks a copy, a blend or a colour-matrix pass for whole rows.
 * Turned drawing walks the destination and looks up the nearest source pixel for each position, so
 * the result has no holes.
 */
#include "widgets/core/pixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/pixel_loops.h"

namespace foyer {
namespace {

gfx::Pixel Prepared(gfx::Pixel pixel, uint8_t alpha, const gfx::ColorMatrix* matrix) {
  // The matrix works on straight colour, so the pixel is unpremultiplied for it and premultiplied
  // again for blending.
  if (matrix != nullptr) pixel = gfx::Premultiply(matrix->Apply(gfx::Unpremultiply(pixel)));
  return alpha == 255 ? pixel : gfx::ScalePixel(pixel, alpha);
}

}  // namespace

void DrawPixels(gfx::Bitmap& to, int32_t toX, int32_t toY, const gfx::Bitmap& from, const gfx::IntRect& area,
                uint8_t alpha, const gfx::ColorMatrix* matrix) {
  // Cut the area to both bitmaps.
  gfx::IntRect source = area.Intersect(from.Bounds());
  // Cutting the source's left or top edge moves the destination by as much: an area starting at -5
  // is cut to 0, so toX 10 becomes 15.
  toX += source.left - area.left;
  toY += source.top - area.top;
  const gfx::IntRect target = gfx::IntRect::OfSize(toX, toY, source.Width(), source.Height()).Intersect(to.Bounds());
  if (target.IsEmpty()) return;
  // What the destination cut off is skipped in the source too: with toX at -3 the target starts at
  // 0 and reading starts 3 pixels further in.
  source = gfx::IntRect::OfSize(source.left + target.left - toX, source.top + target.top - toY, target.Width(),
                                target.Height());
  const bool copy = matrix == nullptr && alpha == 255 && from.IsOpaque();
  std::vector<gfx::Pixel> prepared;
  for (int32_t y = 0; y < target.Height(); ++y) {
    const gfx::Pixel* in = from.Row(source.top + y) + source.left;
    gfx::Pixel* out = to.Row(target.top + y) + target.left;
    if (copy) {
      gfx::CopyRow(out, in, target.Width());
    } else if (matrix == nullptr) {
      gfx::BlendRow(out, in, target.Width(), alpha);
    } else {
      prepared.resize(static_cast<size_t>(target.Width()));
      // Alpha is left at 255 here because BlendRow applies it; passing it in both places would
      // fade the row twice.
      for (int32_t x = 0; x < target.Width(); ++x) prepared[x] = Prepared(in[x], 255, matrix);
      gfx::BlendRow(out, prepared.data(), target.Width(), alpha);
    }
  }
}

void DrawRotatedPixels(gfx::Bitmap& to, const gfx::IntRect& clip, const gfx::Bitmap& from, int32_t originX,
                       int32_t originY, double degrees, double pivotX, double pivotY, uint8_t alpha,
                       const gfx::ColorMatrix* matrix) {
  const double angle = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const gfx::IntRect area = clip.Intersect(to.Bounds());
  for (int32_t y = area.top; y < area.bottom; ++y) {
    gfx::Pixel* row = to.Row(y);
    for (int32_t x = area.left; x < area.right; ++x) {
      // Turn the pixel's centre back into the source (clockwise on screen for positive degrees).
      const double dx = x + 0.5 - pivotX, dy = y + 0.5 - pivotY;
      const double sx = pivotX + dx * c + dy * s - originX, sy = pivotY - dx * s + dy * c - originY;
      // Floor sends -0.5 to -1, which the bounds check rejects; a plain cast would give 0 and
      // smear the edge pixels outwards.
      const auto ix = static_cast<int32_t>(std::floor(sx)), iy = static_cast<int32_t>(std::floor(sy));
      if (ix < 0 || iy < 0 || ix >= from.Width() || iy >= from.Height()) continue;
      row[x] = gfx::BlendOver(Prepared(from.At(ix, iy), alpha, matrix), row[x]);
    }
  }
}

}  // namespace foyer
