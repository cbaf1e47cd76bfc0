#pragma once

// Turns outlines into coverage: curves into lines, strokes into outlines, and outlines into rows of coverage
// bytes through the anti-aliasing scanline rasterizer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"
#include "platform/graphics/ref_counted.h"

namespace foyer::gfx {

struct Contour {
  std::vector<Point> points;
  bool closed = false;
};

// The path's contours in device coordinates, curves cut into short lines.
std::vector<Contour> FlattenPath(const Path& path, const Matrix& matrix);

// Closed outlines that cover a stroke of the given width along the contours: each segment a band, joined by
// squares at the corners, with butt ends at the two ends of an open contour.
std::vector<Contour> StrokeContours(const std::vector<Contour>& contours, float width);

// One run of a row: `count` pixels from x with their coverage.
using SpanSink = void (*)(void* context, int32_t y, int32_t x, int32_t count, const uint8_t* coverage);

// Coverage of the outlines added to it (non-zero winding), limited to the clip box.
class CoverageRasterizer {
 public:
  CoverageRasterizer(const IntRect& clip, bool antiAlias);
  ~CoverageRasterizer();
  CoverageRasterizer(const CoverageRasterizer&) = delete;
  CoverageRasterizer& operator=(const CoverageRasterizer&) = delete;

  void Add(const Contour& outline);
  void Add(const std::vector<Contour>& outlines) {
    for (const Contour& outline : outlines) Add(outline);
  }
  void Sweep(SpanSink sink, void* context);

  template <typename F>
  void Sweep(F&& each) {
    Sweep([](void* context, int32_t y, int32_t x, int32_t count,
             const uint8_t* coverage) { (*static_cast<F*>(context))(y, x, count, coverage); },
          &each);
  }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// An 8-bit coverage image over a device rectangle.
struct CoverageImage {
  IntRect bounds;
  std::vector<uint8_t> coverage;

  uint8_t* Row(int32_t y) { return coverage.data() + static_cast<size_t>(y - bounds.top) * bounds.Width(); }
  const uint8_t* Row(int32_t y) const { return coverage.data() + static_cast<size_t>(y - bounds.top) * bounds.Width(); }
};

// A canvas clip that is not a plain rectangle: its coverage over the clip's bounds.
class ClipMask : public RefCounted {
 public:
  explicit ClipMask(CoverageImage image) : image(std::move(image)) {}
  CoverageImage image;
};

// Fills an image over `bounds` with what the rasterizer covers.
CoverageImage RasterizeToImage(CoverageRasterizer& rasterizer, const IntRect& bounds);

// Blurs the coverage by a radius (sigma = radius / 2) with three box passes, growing the image to hold the spread,
// and combines it with the sharp coverage by the style (1 Normal, 2 Solid, 3 Outer, 4 Inner).
CoverageImage BlurCoverage(const CoverageImage& sharp, float radius, int style);

}  // namespace foyer::gfx
