#pragma once

// The keypad's key labels: a small bitmap font of its own, so that the keypad draws before any font is loaded.

#include <cstdint>

namespace foyer::board {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Pictures that are not characters.
enum GlyphIcon : char16_t {
  kGlyphBackspace = 0xE000,
  kGlyphEnter,
  kGlyphShift,
  kGlyphSpace,
};

// The rows of a glyph, top first; bit 4 of a row is its leftmost pixel. Null for a character it does not draw.
// Letters are drawn in capitals whatever their case.
const uint8_t* GlyphRows(char16_t character);

}  // namespace foyer::board
