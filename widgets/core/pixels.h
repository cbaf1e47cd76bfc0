#pragma once

// The compositor's pixel work over premultiplied bitmaps: opaque rows are copied, others blended with the view's
// alpha, optionally through the colour matrix; turned surfaces are sampled pixel by pixel.

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"

namespace foyer {

// Puts the part `area` of the source at (toX, toY) of the destination.
void DrawPixels(gfx::Bitmap& to, int32_t toX, int32_t toY, const gfx::Bitmap& from, const gfx::IntRect& area,
                uint8_t alpha, const gfx::ColorMatrix* matrix);

// Draws the source turned by `degrees` about (pivotX, pivotY) of the destination, its top left corner at
// (originX, originY) before turning; only pixels inside `clip` change.
void DrawRotatedPixels(gfx::Bitmap& to, const gfx::IntRect& clip, const gfx::Bitmap& from, int32_t originX,
                       int32_t originY, double degrees, double pivotX, double pivotY, uint8_t alpha,
                       const gfx::ColorMatrix* matrix);

}  // namespace foyer
