#pragma once

// The layer's own view of fonts: one shared font engine, the faces of the typefaces, and the cache of rendered
// glyphs that text measuring and drawing share.

#include <cstdint>
#include <vector>

#include "platform/graphics/paint.h"
#include "platform/graphics/text.h"
#include "platform/graphics/typeface.h"

namespace foyer::gfx {

// A glyph's coverage mask, placed relative to the pen: its top left pixel is at (pen x + left, baseline - top).
struct Glyph {
  GlyphAdvance advance;
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> mask;
};

// Text sizes in 26.6 pixels, the font engine's unit.
int32_t TextSizeUnits(float textSize);

// The glyph of the character at the size, from the typeface or the first one after it in the fallback chain that has
// it; when none has it, the missing-glyph box of the typeface itself. Valid until the next lookup that may empty the
// cache; null for a paint without any typeface.
const Glyph* LookupGlyph(char32_t character, const Typeface* typeface, int32_t sizeUnits);

// The paint's typeface, or the default one (which may be null).
const Typeface* TypefaceOf(const Paint& paint);

FontMetrics MetricsOf(const Typeface* typeface, int32_t sizeUnits);

// The live typeface with that id, or null.
const Typeface* FindTypeface(uint32_t uniqueId);

}  // namespace foyer::gfx
