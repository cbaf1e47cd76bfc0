#include "platform/graphics/text.h"

#include "platform/graphics/canvas.h"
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

void DrawStrokedDigits(Canvas& canvas, std::u16string_view text, float x, float y, float height, const Paint& paint) {
  // Segments a to g of a seven-segment digit in a box one unit wide and two high.
  struct Segment {
    float x0, y0, x1, y1;
  };
  constexpr Segment kSegments[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 2}, {0, 2, 1, 2},
                                   {0, 1, 0, 2}, {0, 0, 0, 1}, {0, 1, 1, 1}};
  constexpr uint8_t kDigits[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  constexpr uint8_t kMinus = 0x40;
  const float unit = height / 2, gap = unit * 0.6f;
  Paint stroke = paint;
  stroke.style = PaintStyle::Stroke;
  for (const char16_t c : text) {
    uint8_t segments = 0;
    if (c >= u'0' && c <= u'9') segments = kDigits[c - u'0'];
    if (c == u'-') segments = kMinus;
    if (c == u'.' || c == u':') {
      const float dot = unit * 0.1f;
      if (c == u':') canvas.DrawRect({x, y + unit * 0.6f - dot, x + dot * 2, y + unit * 0.6f + dot}, paint);
      canvas.DrawRect({x, y + height - dot * 2, x + dot * 2, y + height}, paint);
      x += gap;
      continue;
    }
    for (int i = 0; i < 7; ++i) {
      if ((segments >> i & 1) == 0) continue;
      const Segment& s = kSegments[i];
      canvas.DrawLine(x + s.x0 * unit, y + s.y0 * unit, x + s.x1 * unit, y + s.y1 * unit, stroke);
    }
    x += unit + gap;
  }
}

}  // namespace foyer::gfx
