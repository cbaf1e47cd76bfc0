#pragma once

// Measuring text. Drawing is Canvas::DrawText; both use one cache of glyph masks and advances.

#include <cstdint>
#include <string_view>

#include "platform/graphics/paint.h"

namespace foyer::gfx {

// In pixels for the paint's size; ascent is negative (above the baseline), descent positive, leading the extra gap
// the font asks for between lines.
struct FontMetrics {
  float ascent = 0, descent = 0, leading = 0;
};

// One character's horizontal metrics: the advance in 16.16 pixels and the hinting deltas of its side bearings in
// 26.6 pixels, as the font engine reports them.
struct GlyphAdvance {
  int32_t advance = 0;
  int32_t leftDelta = 0, rightDelta = 0;
  // The typeface that has the glyph, after fallback; 0 when no typeface has it.
  uint32_t typefaceId = 0;
};

FontMetrics GetFontMetrics(const Paint& paint);
GlyphAdvance GetGlyphAdvance(char32_t character, const Paint& paint);

// The advance width of the text in pixels (sum of glyph advances, as DrawText places them).
float MeasureText(std::u16string_view text, const Paint& paint);

// The next character of UTF-16 text at index, which moves past it. A high surrogate takes the next unit with it
// when that is a low one; a lone surrogate is read as itself.
char32_t NextCharacter(std::u16string_view text, size_t& index);

// Frees every cached glyph mask and advance.
void EmptyGlyphCaches();

}  // namespace foyer::gfx
