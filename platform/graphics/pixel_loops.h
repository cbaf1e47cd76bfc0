#pragma once

// The inner loops of all drawing, over rows of premultiplied pixels. They give exactly the results of the
// scalar helpers of color.h, four pixels at a time.

#include <cstdint>

#include "platform/graphics/color.h"

namespace foyer::gfx {

void FillRow(Pixel* destination, int32_t count, Pixel value);
void CopyRow(Pixel* destination, const Pixel* source, int32_t count);

// Source over with one source pixel for the whole row.
void BlendSolidRow(Pixel* destination, int32_t count, Pixel source);
// Source over with the source scaled by a coverage byte per pixel.
void BlendSolidMaskRow(Pixel* destination, const uint8_t* coverage, int32_t count, Pixel source);
// Source over, pixel by pixel, the source scaled by alpha (255 is as it is).
void BlendRow(Pixel* destination, const Pixel* source, int32_t count, uint8_t alpha = 255);
// Source over with the source scaled by alpha and by a coverage byte per pixel.
void BlendMaskRow(Pixel* destination, const Pixel* source, const uint8_t* coverage, int32_t count, uint8_t alpha = 255);
// Source replacing the destination in proportion to the coverage: d = s c + d (1 - c).
void LerpRow(Pixel* destination, const Pixel* source, const uint8_t* coverage, int32_t count);
void LerpSolidRow(Pixel* destination, const uint8_t* coverage, int32_t count, Pixel source);

// Whether every alpha of the row is 255.
bool IsOpaqueRow(const Pixel* pixels, int32_t count);
// The part of a row that holds anything: from its first pixel that is not 0 to just past its last; first == end for
// a row of nothing but 0.
struct RowSpan {
  int32_t first, end;
};
RowSpan PaintedSpan(const Pixel* pixels, int32_t count);

// A x B / 255 for rows of coverage bytes, into A.
void MultiplyCoverage(uint8_t* a, const uint8_t* b, int32_t count);

}  // namespace foyer::gfx
