#include "engine/strings/text_width.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

constexpr size_t kCharacterCount = 0x10000;
constexpr StringView kLineBreak = u"\r\n";

// The pixel width of each character's glyph; 0 while it is not known.
Bytes GlyphWidthCache;

// 0 for a character without a glyph.
Result<size_t> GlyphPixels(char16_t character) {
  if (GlyphWidthCache.empty()) GlyphWidthCache = TRY(Bytes::Allocate(kCharacterCount));
  if (GlyphWidthCache[character] != 0) return GlyphWidthCache[character];

  auto* font = TRY(RequireProtocol<HiiFontProtocol>());
  ImageOutput* image = nullptr;
  const Status status = font->GetGlyph(font, character, nullptr, &image, nullptr);
  if (Failed(status) && status != EFI_NOT_FOUND) return status;
  if (image == nullptr) return 0;
  const PoolPtr<ImageOutput> owner(image);
  FreePool(image->bitmap);
  return GlyphWidthCache[character] = static_cast<uint8_t>(image->width);
}

template <typename OnMissingGlyph>
size_t Measure(StringView text, OnMissingGlyph onMissingGlyph) {
  const String stripped = ColorCodesActive ? StripColorCodes(text) : String();
  size_t total = 0;
  for (const char16_t character : ColorCodesActive ? StringView(stripped) : text) {
    const auto pixels = GlyphPixels(character);
    if (!pixels) break;
    if (*pixels == 0) onMissingGlyph(character);
    total += *pixels != 0 ? *pixels : GlyphPixels(u' ').ValueOr(0);
  }
  return total / kGlyphWidth * kWidthUnitsPerCell;
}

String TextOf(HiiHandle handle, StringId id) { return id == kInvalidStringId ? String() : HiiText(handle, id); }

}  // namespace

bool ColorCodesActive = false;

size_t MeasureStringWidth(String& text) {
  return Measure(text, [&text](char16_t missing) { std::replace(text.begin(), text.end(), missing, u' '); });
}

size_t MeasureStringWidth(StringView text) {
  return Measure(text, [](char16_t) {});
}

size_t CharsFittingWidth(StringView text, size_t cells) {
  size_t used = 0;
  for (size_t count = 0; count < text.size(); ++count) {
    used += MeasureCells(text.substr(count, 1));
    if (used > cells) return count;
  }
  return text.size();
}

bool IsWideChar(char16_t character) { return MeasureCells({&character, 1}) == 2; }

size_t GetStringColumns(HiiHandle handle, StringId id) { return MeasureCells(TextOf(handle, id)); }

size_t MeasureStringToken(HiiHandle handle, StringId id) {
  const String text = TextOf(handle, id);
  size_t widest = 0;
  for (size_t start = 0; start < text.size();) {
    const StringView line = StringView(text).substr(start, text.find(kLineBreak, start) - start);
    widest = std::max(widest, MeasureCells(line));
    start += line.size() + kLineBreak.size();
  }
  return widest;
}

void FreeGlyphWidthCache() { GlyphWidthCache = Bytes(); }

}  // namespace foyer
