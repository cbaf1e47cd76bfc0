#pragma once

// The two pure steps of baseline JPEG decoding, which the logo code shares with the picture decoder.

#include <cstddef>
#include <cstdint>

namespace foyer::gfx {

namespace jpeg {

// Coefficients of one 8 x 8 block.
inline constexpr size_t kBlockSize = 64;

// The markers that a baseline decoder reads; each follows a 0xFF prefix.
enum Marker : uint8_t {
  kPrefix = 0xFF,
  kBaselineFrame = 0xC0,
  kHuffmanTable = 0xC4,
  kRestart0 = 0xD0,
  kRestart7 = 0xD7,
  kStartOfImage = 0xD8,
  kEndOfImage = 0xD9,
  kStartOfScan = 0xDA,
  kQuantTable = 0xDB,
  kRestartInterval = 0xDD,
  kApplication0 = 0xE0,
  kComment = 0xFE,
};

// Natural order of each zigzag position.
inline constexpr uint8_t kZigZag[kBlockSize] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

}  // namespace jpeg

// One in-place 8-point inverse DCT pass over values[0], values[stride], ... values[7 * stride], in 14-bit fixed
// point; its results carry the transform's factor 1/2.
void JpegIdct1D(int16_t* values, int stride);

// A level-shifted Y and centred Cb and Cr to 0x00RRGGBB.
uint32_t JpegYCbCrToRgb(int16_t y, int16_t cb, int16_t cr);

}  // namespace foyer::gfx
