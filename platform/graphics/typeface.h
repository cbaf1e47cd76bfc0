#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/span.h"
#include "platform/graphics/ref_counted.h"

namespace foyer::gfx {

enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldItalic };

// A TrueType font, at no particular size. Its data is borrowed: the caller keeps it alive for the typeface's life.
// Every typeface made from data joins the end of the glyph fallback chain and leaves it when it is freed.
class Typeface : public RefCounted {
 public:
  // Null when the data is empty, is no font that the font engine reads, or the font has no family name. A typeface
  // made to be the default joins no fallback chain.
  static RefPtr<Typeface> FromData(ByteSpan data, bool joinsFallbackChain = true);
  // The font stored in the program image, used for a paint without a typeface. Never null once
  // SetDefaultTypeface has run; until then, null.
  static Typeface* Default();
  static void SetDefaultTypeface(RefPtr<Typeface> typeface);

  // Unique among all typefaces ever made, starting at 1.
  uint32_t UniqueId() const { return uniqueId_; }
  const std::string& FamilyName() const { return family_; }
  FontStyle Style() const { return style_; }
  bool IsFixedWidth() const { return fixedWidth_; }

  // The font engine's handle, for the layer's own text code.
  void* Face() const { return face_; }

 private:
  Typeface(void* face, uint32_t uniqueId, std::string family, FontStyle style, bool fixedWidth, bool inChain);
  ~Typeface() override;

  void* face_;
  uint32_t uniqueId_;
  std::string family_;
  FontStyle style_;
  bool fixedWidth_;
  bool inChain_;
};

// The order in which typefaces stand in for each other. A character that a typeface lacks is taken from the one
// after it in the chain; a typeface outside the chain falls back to the first. At most kFallbackSlots - 1 entries.
class FallbackChain {
 public:
  static constexpr size_t kFallbackSlots = 20;

  // The typeface to try after the one with this id, or 0 when there is none.
  static uint32_t Next(uint32_t uniqueId);
  static size_t Count();
  static uint32_t At(size_t index);

 private:
  friend class Typeface;
  static void Append(uint32_t uniqueId);
  static void Remove(uint32_t uniqueId);
};

}  // namespace foyer::gfx
