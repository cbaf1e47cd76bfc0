#include "platform/graphics/glyph_cache.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/font_engine.h"
#include "platform/hardware/library_guard.h"

#include FT_MODULE_H

// The font engine's modules that our TrueType fonts need: the format, its tables, the light hinting of unhinted
// outlines and the anti-aliased renderer. Naming only these leaves every other format out of the image.
extern "C" {
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class autofit_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
FT_Memory FT_New_Memory();
}

namespace foyer::gfx {
namespace {

constexpr float kUnitsPerPixel = 64;
// 16.16 from 26.6.
constexpr int kAdvanceShift = 10;
// Past these the cache starts again empty: some thousands of glyphs of body text sizes.
constexpr size_t kMostGlyphs = 6000;
constexpr size_t kMostMaskBytes = size_t{6} << 20;
constexpr size_t kFirstSlots = 1024;
constexpr uint32_t kEmptySlot = UINT32_MAX;

struct Key {
  uint32_t typefaceId;
  int32_t sizeUnits;
  char32_t character;
  bool operator==(const Key&) const = default;
};

uint64_t HashOf(const Key& key) {
  uint64_t hash = 0xCBF29CE484222325;
  for (const uint64_t part : {uint64_t{key.typefaceId}, static_cast<uint64_t>(key.sizeUnits), uint64_t{key.character}})
    hash = (hash ^ part) * 0x100000001B3;
  return hash ^ (hash >> 29);
}

// Open addressing over indices into the glyph list.
struct Cache {
  std::vector<Key> keys;
  std::vector<Glyph> glyphs;
  std::vector<uint32_t> slots;
  size_t maskBytes = 0;

  Glyph* Find(const Key& key) {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t at = HashOf(key) & mask;; at = (at + 1) & mask) {
      if (slots[at] == kEmptySlot) return nullptr;
      if (keys[slots[at]] == key) return &glyphs[slots[at]];
    }
  }

  void Place(uint32_t index) {
    const size_t mask = slots.size() - 1;
    size_t at = HashOf(keys[index]) & mask;
    while (slots[at] != kEmptySlot) at = (at + 1) & mask;
    slots[at] = index;
  }

  Glyph* Insert(const Key& key, Glyph glyph) {
    if (glyphs.size() >= kMostGlyphs || maskBytes >= kMostMaskBytes) Clear();
    if ((glyphs.size() + 1) * 2 > slots.size()) {
      slots.assign(std::max(kFirstSlots, slots.size() * 2), kEmptySlot);
      for (uint32_t i = 0; i < glyphs.size(); ++i) Place(i);
    }
    maskBytes += glyph.mask.size();
    keys.push_back(key);
    glyphs.push_back(std::move(glyph));
    Place(static_cast<uint32_t>(glyphs.size() - 1));
    return &glyphs.back();
  }

  void Clear() {
    keys = {};
    glyphs = {};
    slots = {};
    maskBytes = 0;
  }
};

Cache cache;
FT_Library engine = nullptr;

// Line metrics by typeface and size, which labels ask for on every layout.
struct KnownMetrics {
  uint32_t typefaceId;
  int32_t sizeUnits;
  FontMetrics metrics;
};
std::vector<KnownMetrics> knownMetrics;

FontFace& FaceOf(const Typeface* typeface) { return *static_cast<FontFace*>(typeface->Face()); }

// Renders glyph `index` of the face, which has the size already.
Glyph Render(FontFace& face, FT_UInt index, uint32_t typefaceId) {
  Glyph glyph;
  glyph.advance.typefaceId = typefaceId;
  const LibraryGuard guard;
  if (FT_Load_Glyph(face.face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = face.face->glyph;
  glyph.advance.advance = static_cast<int32_t>(slot->advance.x << kAdvanceShift);
  glyph.advance.leftDelta = static_cast<int32_t>(slot->lsb_delta);
  glyph.advance.rightDelta = static_cast<int32_t>(slot->rsb_delta);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int32_t>(bitmap.width);
  glyph.height = static_cast<int32_t>(bitmap.rows);
  glyph.mask.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int32_t row = 0; row < glyph.height; ++row)
    std::memcpy(glyph.mask.data() + static_cast<size_t>(row) * glyph.width, bitmap.buffer + row * bitmap.pitch,
                static_cast<size_t>(glyph.width));
  return glyph;
}

FT_UInt GlyphIndex(const Typeface* typeface, char32_t character) {
  const LibraryGuard guard;
  return FT_Get_Char_Index(FaceOf(typeface).face, character);
}

}  // namespace

FT_Library FontEngine() {
  if (engine == nullptr) {
    const LibraryGuard guard;
    FT_Memory memory = FT_New_Memory();
    if (memory == nullptr || FT_New_Library(memory, &engine) != 0) {
      engine = nullptr;
      return nullptr;
    }
    for (const FT_Module_Class* module :
         {&sfnt_module_class, &tt_driver_class, &autofit_module_class, &ft_smooth_renderer_class}) {
      if (FT_Add_Module(engine, module) != 0) {
        FT_Done_Library(engine);
        engine = nullptr;
        return nullptr;
      }
    }
  }
  return engine;
}

bool SetFaceSize(FontFace& face, int32_t sizeUnits) {
  if (face.sizeUnits == sizeUnits) return true;
  const LibraryGuard guard;
  if (FT_Set_Char_Size(face.face, 0, sizeUnits, 72, 72) != 0) return false;
  face.sizeUnits = sizeUnits;
  return true;
}

void ReleaseFace(FontFace* face) {
  if (face == nullptr) return;
  if (face->face != nullptr) {
    const LibraryGuard guard;
    FT_Done_Face(face->face);
  }
  delete face;
}

int32_t TextSizeUnits(float textSize) {
  return std::max(1, static_cast<int32_t>(std::lround(textSize * kUnitsPerPixel)));
}

const Typeface* TypefaceOf(const Paint& paint) { return paint.typeface ? paint.typeface.get() : Typeface::Default(); }

const Glyph* LookupGlyph(char32_t character, const Typeface* typeface, int32_t sizeUnits) {
  if (typeface == nullptr) return nullptr;
  const Key key{typeface->UniqueId(), sizeUnits, character};
  if (Glyph* found = cache.Find(key)) return found;

  // Walk the chain from this typeface; a typeface met twice ends the walk.
  const Typeface* owner = typeface;
  FT_UInt index = GlyphIndex(typeface, character);
  uint32_t next = typeface->UniqueId();
  for (size_t steps = 0; index == 0 && steps < FallbackChain::kFallbackSlots; ++steps) {
    next = FallbackChain::Next(next);
    if (next == 0 || next == typeface->UniqueId()) break;
    const Typeface* candidate = FindTypeface(next);
    if (candidate == nullptr) continue;
    if (const FT_UInt found = GlyphIndex(candidate, character); found != 0) {
      owner = candidate;
      index = found;
    }
  }
  FontFace& face = FaceOf(owner);
  Glyph glyph;
  if (SetFaceSize(face, sizeUnits)) glyph = Render(face, index, index != 0 ? owner->UniqueId() : 0);
  return cache.Insert(key, std::move(glyph));
}

FontMetrics MetricsOf(const Typeface* typeface, int32_t sizeUnits) {
  if (typeface == nullptr) return {};
  for (const KnownMetrics& known : knownMetrics) {
    if (known.typefaceId == typeface->UniqueId() && known.sizeUnits == sizeUnits) return known.metrics;
  }
  FontFace& face = FaceOf(typeface);
  if (!SetFaceSize(face, sizeUnits)) return {};
  const FT_Size_Metrics& size = face.face->size->metrics;
  const float ascent = static_cast<float>(size.ascender) / kUnitsPerPixel;
  const float descent = static_cast<float>(-size.descender) / kUnitsPerPixel;
  const float height = static_cast<float>(size.height) / kUnitsPerPixel;
  const FontMetrics metrics{-ascent, descent, std::max(0.0f, height - ascent - descent)};
  knownMetrics.push_back({typeface->UniqueId(), sizeUnits, metrics});
  return metrics;
}

void EmptyGlyphCaches() {
  cache.Clear();
  knownMetrics = {};
}

}  // namespace foyer::gfx
