#pragma once

#include "platform/graphics/color.h"
#include "platform/graphics/ref_counted.h"
#include "platform/graphics/typeface.h"

namespace foyer::gfx {

enum class PaintStyle : uint8_t { Fill, Stroke };
// Source over, plain copy (source replaces the destination, also its alpha), or clearing to transparent.
enum class BlendMode : uint8_t { SourceOver, Source, Clear };
enum class TextAlign : uint8_t { Left, Center, Right };

// How a blur spreads a shape's coverage: Normal blurs inside and out, Solid keeps the shape and blurs outside it,
// Outer draws only the blur outside the shape, Inner only the blur inside.
enum class BlurStyle : uint8_t { None, Normal, Solid, Outer, Inner };

// What a drawing operation draws with. A plain value: copy it and change the copy.
struct Paint {
  Color color = kBlack;
  PaintStyle style = PaintStyle::Fill;
  BlendMode blend = BlendMode::SourceOver;
  bool antiAlias = true;
  // Stroke width in pixels; 0 is a hairline, one pixel wide whatever the transform.
  float strokeWidth = 0;

  // For bitmaps: the alpha that the bitmap's pixels are scaled by (the colour's own alpha is ignored there), and an
  // optional colour matrix applied to each straight-alpha pixel before blending. The matrix must outlive the paint.
  const struct ColorMatrix* colorMatrix = nullptr;
  // Bitmaps drawn scaled or rotated are sampled bilinearly when set, else by their nearest pixel.
  bool filterBitmap = true;

  // A mask blur of the shape or glyph coverage, with this radius in pixels (sigma = radius / 2).
  BlurStyle blur = BlurStyle::None;
  float blurRadius = 0;

  // Text. A null typeface is the default one.
  RefPtr<Typeface> typeface;
  float textSize = 12;
  TextAlign textAlign = TextAlign::Left;

  uint8_t Alpha() const { return AlphaOf(color); }
};

}  // namespace foyer::gfx
