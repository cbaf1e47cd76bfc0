#pragma once

// The two pure steps of baseline JPEG decoding, which the logo code shares with the picture decoder.

#include <cstdint>

namespace foyer::gfx {

// One in-place 8-point inverse DCT pass over values[0], values[stride], ... values[7 * stride], in 14-bit fixed
// point; its results carry the transform's factor 1/2.
void JpegIdct1D(int16_t* values, int stride);

// A level-shifted Y and centred Cb and Cr to 0x00RRGGBB.
uint32_t JpegYCbCrToRgb(int16_t y, int16_t cb, int16_t cr);

}  // namespace foyer::gfx
