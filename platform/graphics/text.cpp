#include "platform/graphics/text.h"

#include "platform/graphics/glyph_cache.h"

namespace foyer::gfx {
namespace {

constexpr float kFixedOne = 65536;

}  // namespace

FontMetrics GetFontMetrics(const Paint& paint) { return MetricsOf(TypefaceOf(paint), TextSizeUnits(paint.textSize)); }

GlyphAdvance GetGlyphAdvance(char32_t character, const Paint& paint) {
  const Glyph* glyph = LookupGlyph(character, TypefaceOf(paint), TextSizeUnits(paint.textSize));
  return glyph != nullptr ? glyph->advance : GlyphAdvance{};
}

float MeasureText(std::u16string_view text, const Paint& paint) {
  const Typeface* typeface = TypefaceOf(paint);
  const int32_t size = TextSizeUnits(paint.textSize);
  int64_t total = 0;
  for (size_t i = 0; i < text.size();) {
    const Glyph* glyph = LookupGlyph(NextCharacter(text, i), typeface, size);
    if (glyph != nullptr) total += glyph->advance.advance;
  }
  return static_cast<float>(total) / kFixedOne;
}

char32_t NextCharacter(std::u16string_view text, size_t& index) {
  const char16_t unit = text[index++];
  if (unit >= 0xD800 && unit <= 0xDBFF && index < text.size() && text[index] >= 0xDC00 && text[index] <= 0xDFFF)
    return 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[index++] - 0xDC00);
  return unit;
}

}  // namespace foyer::gfx
