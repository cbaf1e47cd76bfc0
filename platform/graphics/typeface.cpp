#include "platform/graphics/typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

#include "platform/graphics/font_engine.h"
#include "platform/graphics/glyph_cache.h"
#include "platform/hardware/library_guard.h"

namespace foyer::gfx {
namespace {

constexpr size_t kMostLiveTypefaces = 64;

uint32_t lastUniqueId = 0;
RefPtr<Typeface> defaultTypeface;
std::array<const Typeface*, kMostLiveTypefaces> liveTypefaces{};

// Zero-terminated, as the fallback walk expects.
std::array<uint32_t, FallbackChain::kFallbackSlots> chain{};
size_t chainCount = 0;

}  // namespace

RefPtr<Typeface> Typeface::FromData(ByteSpan data, bool joinsFallbackChain) {
  if (data.empty()) return nullptr;
  FT_Library library = FontEngine();
  if (library == nullptr) return nullptr;
  auto* face = new FontFace{};
  std::string family;
  FontStyle style = FontStyle::Normal;
  bool fixedWidth = false;
  {
    const LibraryGuard guard;
    if (FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &face->face) != 0) {
      delete face;
      return nullptr;
    }
    if (face->face->family_name != nullptr) family = face->face->family_name;
    const bool bold = (face->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool italic = (face->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    style =
        bold ? (italic ? FontStyle::BoldItalic : FontStyle::Bold) : (italic ? FontStyle::Italic : FontStyle::Normal);
    fixedWidth = FT_IS_FIXED_WIDTH(face->face);
  }
  if (family.empty()) {
    ReleaseFace(face);
    return nullptr;
  }
  return RefPtr<Typeface>::Adopt(
      new Typeface(face, ++lastUniqueId, std::move(family), style, fixedWidth, joinsFallbackChain));
}

Typeface::Typeface(void* face, uint32_t uniqueId, std::string family, FontStyle style, bool fixedWidth, bool inChain)
    : face_(face),
      uniqueId_(uniqueId),
      family_(std::move(family)),
      style_(style),
      fixedWidth_(fixedWidth),
      inChain_(inChain) {
  const auto slot = std::find(liveTypefaces.begin(), liveTypefaces.end(), nullptr);
  if (slot != liveTypefaces.end()) *slot = this;
  if (inChain_) FallbackChain::Append(uniqueId_);
}

Typeface::~Typeface() {
  if (inChain_) FallbackChain::Remove(uniqueId_);
  std::replace(liveTypefaces.begin(), liveTypefaces.end(), static_cast<const Typeface*>(this),
               static_cast<const Typeface*>(nullptr));
  // Glyphs of this typeface may be cached under its id; ids are never reused, but the memory should go.
  EmptyGlyphCaches();
  ReleaseFace(static_cast<FontFace*>(face_));
}

Typeface* Typeface::Default() { return defaultTypeface.get(); }

void Typeface::SetDefaultTypeface(RefPtr<Typeface> typeface) { defaultTypeface = std::move(typeface); }

const Typeface* FindTypeface(uint32_t uniqueId) {
  for (const Typeface* typeface : liveTypefaces) {
    if (typeface != nullptr && typeface->UniqueId() == uniqueId) return typeface;
  }
  return nullptr;
}

uint32_t FallbackChain::Next(uint32_t uniqueId) {
  for (size_t i = 0; i < chainCount; ++i) {
    if (chain[i] == uniqueId) return chain[i + 1];
  }
  return chain[0];
}

size_t FallbackChain::Count() { return chainCount; }
uint32_t FallbackChain::At(size_t index) { return index < chainCount ? chain[index] : 0; }

void FallbackChain::Append(uint32_t uniqueId) {
  // The last slot always holds the terminating zero, so a full chain takes no more typefaces.
  if (chainCount + 1 >= kFallbackSlots) return;
  chain[chainCount++] = uniqueId;
  chain[chainCount] = 0;
}

void FallbackChain::Remove(uint32_t uniqueId) {
  const auto end = chain.begin() + static_cast<ptrdiff_t>(chainCount);
  const auto at = std::find(chain.begin(), end, uniqueId);
  if (at == end) return;
  std::copy(at + 1, end + 1, at);
  --chainCount;
}

}  // namespace foyer::gfx
