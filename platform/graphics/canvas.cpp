#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/glyph_cache.h"
#include "platform/graphics/pixel_loops.h"
#include "platform/graphics/raster.h"
#include "platform/graphics/text.h"

namespace foyer::gfx {

namespace {

constexpr float kHairlineWidth = 1;

bool IsWhole(float value) { return value == std::floor(value); }

int BlurStyleCode(BlurStyle style) { return static_cast<int>(style); }

bool Blurs(const Paint& paint) { return paint.blur != BlurStyle::None && paint.blurRadius > 0; }

// The device width of a stroke: a hairline is one pixel whatever the transform.
float DeviceStrokeWidth(const Paint& paint, const Matrix& matrix) {
  if (paint.strokeWidth <= 0) return kHairlineWidth;
  const float scale = std::sqrt(std::fabs(matrix.scaleX * matrix.scaleY - matrix.skewX * matrix.skewY));
  return paint.strokeWidth * scale;
}

}  // namespace

// Writes coverage rows into the target with a colour, through the clip.
class Rasterizer {
 public:
  Rasterizer(Canvas& canvas, const Paint& paint)
      : target_(canvas.target_),
        clip_(canvas.state().clipBounds),
        mask_(canvas.state().mask.get()),
        blend_(paint.blend),
        color_(paint.blend == BlendMode::Clear ? 0 : Premultiply(paint.color)) {}

  void Span(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) {
    if (mask_ != nullptr) {
      scratch_.assign(coverage, coverage + count);
      MultiplyCoverage(scratch_.data(), mask_->image.Row(y) + (x - clip_.left), count);
      coverage = scratch_.data();
    }
    Pixel* row = target_.Row(y) + x;
    if (blend_ == BlendMode::SourceOver) {
      BlendSolidMaskRow(row, coverage, count, color_);
    } else {
      LerpSolidRow(row, coverage, count, color_);
    }
  }

  // A whole-pixel rectangle, already inside the clip.
  void Fill(const IntRect& area) {
    if (mask_ != nullptr) {
      full_.assign(static_cast<size_t>(area.Width()), 0xFF);
      for (int32_t y = area.top; y < area.bottom; ++y) Span(y, area.left, area.Width(), full_.data());
      return;
    }
    for (int32_t y = area.top; y < area.bottom; ++y) {
      Pixel* row = target_.Row(y) + area.left;
      if (blend_ == BlendMode::SourceOver) {
        BlendSolidRow(row, area.Width(), color_);
      } else {
        FillRow(row, area.Width(), color_);
      }
    }
  }

  void Image(const CoverageImage& image) {
    const IntRect area = image.bounds.Intersect(clip_);
    for (int32_t y = area.top; y < area.bottom; ++y)
      Span(y, area.left, area.Width(), image.Row(y) + (area.left - image.bounds.left));
  }

  void Run(CoverageRasterizer& rasterizer) {
    rasterizer.Sweep(
        [this](int32_t y, int32_t x, int32_t count, const uint8_t* coverage) { Span(y, x, count, coverage); });
  }

 private:
  Bitmap& target_;
  IntRect clip_;
  const ClipMask* mask_;
  BlendMode blend_;
  Pixel color_;
  std::vector<uint8_t> scratch_, full_;
};

Canvas::Canvas(Bitmap& target) : target_(target) { stack_.push_back({Matrix(), target.Bounds(), nullptr}); }

Canvas::~Canvas() = default;

int Canvas::Save() {
  const int count = SaveCount();
  stack_.push_back(stack_.back());
  return count;
}

void Canvas::Restore() {
  if (stack_.size() > 1) stack_.pop_back();
}

void Canvas::RestoreToCount(int depth) {
  while (SaveCount() > std::max(depth, 1)) Restore();
}

void Canvas::Scale(float sx, float sy) { Concat(Matrix::Scaling(sx, sy)); }
void Canvas::RotateAbout(float degrees, float pivotX, float pivotY) {
  Concat(Matrix::RotationAbout(degrees, pivotX, pivotY));
}
void Canvas::Concat(const Matrix& matrix) { state().matrix = state().matrix.After(matrix); }

bool Canvas::ClipPath(const Path& path, bool antiAlias) {
  const IntRect bounds = state().matrix.MapRect(path.Bounds()).RoundOut().Intersect(state().clipBounds);
  if (bounds.IsEmpty()) {
    state().clipBounds = {};
    state().mask = nullptr;
    return false;
  }
  CoverageRasterizer rasterizer(bounds, antiAlias);
  rasterizer.Add(FlattenPath(path, state().matrix));
  CoverageImage image = RasterizeToImage(rasterizer, bounds);
  if (state().mask) {
    for (int32_t y = bounds.top; y < bounds.bottom; ++y)
      MultiplyCoverage(image.Row(y), state().mask->image.Row(y) + (bounds.left - state().clipBounds.left),
                       bounds.Width());
  }
  state().clipBounds = bounds;
  state().mask = RefPtr<ClipMask>::Adopt(new ClipMask(std::move(image)));
  return true;
}

void Canvas::DrawColor(Color color, BlendMode blend) {
  Paint paint;
  paint.color = color;
  paint.blend = blend;
  Rasterizer(*this, paint).Fill(state().clipBounds);
}

void Canvas::Clear(Color color) { target_.Clear(Premultiply(color)); }

void Canvas::DrawRect(const Rect& rect, const Paint& paint) {
  const Matrix& matrix = state().matrix;
  if (paint.style == PaintStyle::Fill && !Blurs(paint) && matrix.KeepsAxes()) {
    const Rect mapped = matrix.MapRect(rect);
    const bool whole = IsWhole(mapped.left) && IsWhole(mapped.top) && IsWhole(mapped.right) && IsWhole(mapped.bottom);
    if (whole || !paint.antiAlias) {
      const Rect snapped{std::round(mapped.left), std::round(mapped.top), std::round(mapped.right),
                         std::round(mapped.bottom)};
      Rasterizer(*this, paint).Fill(snapped.RoundOut().Intersect(state().clipBounds));
      return;
    }
  }
  if (paint.style == PaintStyle::Stroke) {
    // A band between the rectangle grown and shrunk by half the stroke, so that corners are sharp.
    const float half =
        (paint.strokeWidth <= 0 ? kHairlineWidth / std::max(std::fabs(matrix.scaleX), 1e-6f) : paint.strokeWidth) / 2;
    Path band;
    band.AddRect(rect.Inset(-half, -half));
    const Rect inner = rect.Inset(half, half);
    if (!inner.IsEmpty()) {
      band.MoveTo(inner.left, inner.top).LineTo(inner.left, inner.bottom).LineTo(inner.right, inner.bottom);
      band.LineTo(inner.right, inner.top).Close();
    }
    Paint fill = paint;
    fill.style = PaintStyle::Fill;
    return DrawPath(band, fill);
  }
  Path path;
  path.AddRect(rect);
  DrawPath(path, paint);
}

void Canvas::DrawRoundRect(const Rect& rect, float rx, float ry, const Paint& paint) {
  Path path;
  path.AddRoundRect(rect, rx, ry);
  DrawPath(path, paint);
}

void Canvas::DrawPath(const Path& path, const Paint& paint) {
  const State& now = state();
  if (now.clipBounds.IsEmpty() || path.IsEmpty()) return;
  std::vector<Contour> outlines = FlattenPath(path, now.matrix);
  if (paint.style == PaintStyle::Stroke) outlines = StrokeContours(outlines, DeviceStrokeWidth(paint, now.matrix));
  Rasterizer writer(*this, paint);
  if (!Blurs(paint)) {
    CoverageRasterizer rasterizer(now.clipBounds, paint.antiAlias);
    rasterizer.Add(outlines);
    return writer.Run(rasterizer);
  }
  // The blur spreads coverage from outside the clip into it, so the sharp shape is rasterized beyond the clip.
  Rect bounds{};
  bool any = false;
  for (const Contour& outline : outlines) {
    for (const Point& p : outline.points) {
      if (!any) bounds = {p.x, p.y, p.x, p.y};
      any = true;
      bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
                std::max(bounds.bottom, p.y)};
    }
  }
  const auto margin = static_cast<int32_t>(std::ceil(paint.blurRadius * 2)) + 2;
  const IntRect reach{now.clipBounds.left - margin, now.clipBounds.top - margin, now.clipBounds.right + margin,
                      now.clipBounds.bottom + margin};
  const IntRect area = bounds.RoundOut().Intersect(reach);
  if (area.IsEmpty()) return;
  CoverageRasterizer rasterizer(area, paint.antiAlias);
  rasterizer.Add(outlines);
  writer.Image(BlurCoverage(RasterizeToImage(rasterizer, area), paint.blurRadius, BlurStyleCode(paint.blur)));
}

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
  const Point points[] = {{x0, y0}, {x1, y1}};
  DrawPolyline(points, paint);
}

void Canvas::DrawPolyline(std::span<const Point> points, const Paint& paint) {
  if (points.empty()) return;
  Path path;
  path.AddPolygon(points.data(), points.size(), false);
  Paint stroke = paint;
  stroke.style = PaintStyle::Stroke;
  DrawPath(path, stroke);
}

void Canvas::DrawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint) {
  DrawBitmapRect(bitmap, nullptr,
                 Rect::OfSize(x, y, static_cast<float>(bitmap.Width()), static_cast<float>(bitmap.Height())), paint);
}

}  // namespace foyer::gfx

namespace foyer::gfx {

void Canvas::DrawText(std::u16string_view text, float x, float y, const Paint& paint) {
  const State& now = state();
  const Typeface* typeface = TypefaceOf(paint);
  if (text.empty() || typeface == nullptr || now.clipBounds.IsEmpty()) return;
  if (paint.textAlign != TextAlign::Left) {
    const float width = MeasureText(text, paint);
    x -= paint.textAlign == TextAlign::Center ? width / 2 : width;
  }
  const Matrix& matrix = now.matrix;
  const bool upright = matrix.KeepsAxes() && matrix.scaleX == matrix.scaleY && matrix.scaleX > 0;
  const float scale = upright ? matrix.scaleX : 1;
  const int32_t size = TextSizeUnits(paint.textSize * scale);
  const Point origin = upright ? matrix.Map({x, y}) : Point{x, y};

  // Each glyph's mask at its whole-pixel place, handed to `each` as a coverage image.
  const auto forEachGlyph = [&](auto&& each) {
    int64_t pen = 0;  // 16.16 along the baseline
    for (size_t i = 0; i < text.size();) {
      const Glyph* glyph = LookupGlyph(NextCharacter(text, i), typeface, size);
      if (glyph == nullptr) continue;
      const auto left = static_cast<int32_t>(std::lround(origin.x + static_cast<float>(pen) / 65536)) + glyph->left;
      const auto top = static_cast<int32_t>(std::lround(origin.y)) - glyph->top;
      pen += glyph->advance.advance;
      if (glyph->width > 0 && glyph->height > 0) each(*glyph, left, top);
    }
  };

  Rasterizer writer(*this, paint);
  if (!upright) {
    // Rotated or stretched text: each glyph drawn as a small bitmap of its colour through the transform.
    const Pixel color = Premultiply(paint.color);
    forEachGlyph([&](const Glyph& glyph, int32_t left, int32_t top) {
      auto made = Bitmap::Allocate(glyph.width, glyph.height);
      if (!made) return;
      for (int32_t row = 0; row < glyph.height; ++row) {
        for (int32_t column = 0; column < glyph.width; ++column)
          made->At(column, row) = ScalePixel(color, glyph.mask[static_cast<size_t>(row) * glyph.width + column]);
      }
      DrawBitmap(*made, static_cast<float>(left), static_cast<float>(top));
    });
    return;
  }
  if (!Blurs(paint)) {
    forEachGlyph([&](const Glyph& glyph, int32_t left, int32_t top) {
      const IntRect area = IntRect::OfSize(left, top, glyph.width, glyph.height).Intersect(now.clipBounds);
      for (int32_t row = area.top; row < area.bottom; ++row) {
        writer.Span(row, area.left, area.Width(),
                    glyph.mask.data() + static_cast<size_t>(row - top) * glyph.width + (area.left - left));
      }
    });
    return;
  }
  // A blurred text (a shadow) is gathered into one mask first.
  IntRect bounds;
  forEachGlyph([&](const Glyph& glyph, int32_t left, int32_t top) {
    bounds = bounds.Union(IntRect::OfSize(left, top, glyph.width, glyph.height));
  });
  if (bounds.IsEmpty() || !IsAllowedBitmapSize(bounds.Width(), bounds.Height())) return;
  CoverageImage sharp{bounds, std::vector<uint8_t>(static_cast<size_t>(bounds.Width()) * bounds.Height())};
  forEachGlyph([&](const Glyph& glyph, int32_t left, int32_t top) {
    for (int32_t row = 0; row < glyph.height; ++row) {
      uint8_t* to = sharp.Row(top + row) + (left - bounds.left);
      const uint8_t* from = glyph.mask.data() + static_cast<size_t>(row) * glyph.width;
      for (int32_t column = 0; column < glyph.width; ++column) to[column] = std::max(to[column], from[column]);
    }
  });
  writer.Image(BlurCoverage(sharp, paint.blurRadius, BlurStyleCode(paint.blur)));
}

}  // namespace foyer::gfx
