/*
 * Turns paths into rows of 8-bit coverage. FlattenPath maps a path and breaks its curves into line
 * contours, and StrokeContours can widen those into closed outlines. CoverageRasterizer collects
 * outlines with Add; Sweep, called after them, hands their combined coverage to a sink, row by row
 * and trimmed to the clip. RasterizeToImage supplies a sink that stores the spans, and
 * BlurCoverage makes a softened, larger copy of such an image.
 */
#include "platform/graphics/raster.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>

namespace foyer::gfx {
namespace {

constexpr float kFlatness = 0.25f;  // largest distance in pixels between a curve and its lines
constexpr int kMostCurveSteps = 100;

int CurveSteps(float span) {
  // The count grows with the square root of the span: 100 pixels give 20 steps, and from 2500 on
  // the cap of 100 holds. A span of 0 still gives one step, so the end point is kept.
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(span / kFlatness))), 1, kMostCurveSteps);
}

float Distance(Point a, Point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

}  // namespace

std::vector<Contour> FlattenPath(const Path& path, const Matrix& matrix) {
  std::vector<Contour> contours;
  const auto& points = path.Points();
  size_t next = 0;
  Point current{}, start{};
  const auto add = [&](Point point) {
    // Drawing on after a close starts a new contour where the closed one began.
    if (contours.empty() || contours.back().closed) contours.push_back({{matrix.Map(current)}, false});
    // current stays in path coordinates and only the stored copy is mapped, so curves are
    // evaluated before the matrix is applied.
    current = point;
    contours.back().points.push_back(matrix.Map(point));
  };
  for (const Path::Verb verb : path.Verbs()) {
    switch (verb) {
      case Path::Verb::Move:
        start = current = points[next++];
        // A Move stores a contour even if nothing follows; StrokeContours draws such a single
        // point as a dot, while Add ignores it.
        contours.push_back({{matrix.Map(start)}, false});
        break;
      case Path::Verb::Line: add(points[next++]); break;
      case Path::Verb::Quad: {
        const Point p0 = current, p1 = points[next], p2 = points[next + 1];
        next += 2;
        const int steps = CurveSteps(matrix.MapRect({0, 0, Distance(p0, p1) + Distance(p1, p2), 0}).Width());
        for (int i = 1; i <= steps; ++i) {
          const float t = static_cast<float>(i) / steps, u = 1 - t;
          add({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        break;
      }
      case Path::Verb::Cubic: {
        const Point p0 = current, p1 = points[next], p2 = points[next + 1], p3 = points[next + 2];
        next += 3;
        const float length = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
        const Rect mapped = matrix.MapRect({0, 0, length, length});
        const int steps = CurveSteps(std::max(mapped.Width(), mapped.Height()));
        for (int i = 1; i <= steps; ++i) {
          const float t = static_cast<float>(i) / steps, u = 1 - t;
          // The weights sum to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At the last step t is
          // exactly 1, so the curve ends on p3 without a gap.
          const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          add({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        break;
      }
      case Path::Verb::Close:
        if (!contours.empty()) contours.back().closed = true;
        current = start;
        break;
    }
  }
  return contours;
}

std::vector<Contour> StrokeContours(const std::vector<Contour>& contours, float width) {
  std::vector<Contour> outlines;
  const float half = width / 2;
  for (const Contour& contour : contours) {
    std::vector<Point> points = contour.points;
    // Repeating the first point gives the closing side a segment of its own.
    if (contour.closed && points.size() > 1) points.push_back(points.front());
    const size_t segments = points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
      Point a = points[i], b = points[i + 1];
      const float length = Distance(a, b);
      if (length == 0) continue;
      const float dx = (b.x - a.x) / length * half, dy = (b.y - a.y) / length * half;
      // Inner corners get a square of overlap so that joins have no notch; open ends stay square to the line.
      if (contour.closed || i > 0) a = {a.x - dx, a.y - dy};
      if (contour.closed || i + 1 < segments) b = {b.x + dx, b.y + dy};
      // Each segment becomes its own rectangle, all wound the same way, so under the non-zero rule
      // overlaps merge rather than cancel. A lone open line from (0, 0) to (10, 0) of width 4
      // gives (0, 2), (10, 2), (10, -2), (0, -2).
      outlines.push_back(
          {{{a.x - dy, a.y + dx}, {b.x - dy, b.y + dx}, {b.x + dy, b.y - dx}, {a.x + dy, a.y - dx}}, true});
    }
    // A single point strokes as a square dot.
    if (segments == 0 && !points.empty()) {
      const Point p = points[0];
      outlines.push_back(
          {{{p.x - half, p.y - half}, {p.x + half, p.y - half}, {p.x + half, p.y + half}, {p.x - half, p.y + half}},
           true});
    }
  }
  return outlines;
}

struct CoverageRasterizer::State {
  agg::rasterizer_scanline_aa<> rasterizer;
  IntRect clip;
};

CoverageRasterizer::CoverageRasterizer(const IntRect& clip, bool antiAlias) : state_(std::make_unique<State>()) {
  state_->clip = clip;
  state_->rasterizer.clip_box(clip.left, clip.top, clip.right, clip.bottom);
  state_->rasterizer.filling_rule(agg::fill_non_zero);
  // Coverage below half becomes 0 and the rest 255: 127 drops out, 128 is full.
  if (!antiAlias) state_->rasterizer.gamma(agg::gamma_threshold(0.5));
}

// Defined here because unique_ptr needs the complete State to delete it.
CoverageRasterizer::~CoverageRasterizer() = default;

void CoverageRasterizer::Add(const Contour& outline) {
  if (outline.points.size() < 2) return;
  auto& rasterizer = state_->rasterizer;
  rasterizer.move_to_d(outline.points[0].x, outline.points[0].y);
  for (size_t i = 1; i < outline.points.size(); ++i) rasterizer.line_to_d(outline.points[i].x, outline.points[i].y);
  rasterizer.close_polygon();
}

void CoverageRasterizer::Sweep(SpanSink sink, void* context) {
  auto& rasterizer = state_->rasterizer;
  const IntRect& clip = state_->clip;
  if (clip.IsEmpty() || !rasterizer.rewind_scanlines()) return;
  agg::scanline_u8 line;
  line.reset(rasterizer.min_x(), rasterizer.max_x());
  while (rasterizer.sweep_scanline(line)) {
    const int32_t y = line.y();
    if (y < clip.top || y >= clip.bottom) continue;
    auto span = line.begin();
    for (unsigned n = line.num_spans(); n > 0; --n, ++span) {
      int32_t x = span->x, count = span->len;
      const uint8_t* coverage = span->covers;
      // coverage must advance with x to stay aligned with its pixel. With clip.left = 10, a span
      // at 7 of length 8 becomes one at 10 of length 5.
      if (x < clip.left) {
        coverage += clip.left - x;
        count -= clip.left - x;
        x = clip.left;
      }
      count = std::min(count, clip.right - x);
      // coverage points into the line's buffer, which the next scanline reuses, so a sink has to
      // use or copy it before it returns.
      if (count > 0) sink(context, y, x, count, coverage);
    }
  }
}

CoverageImage RasterizeToImage(CoverageRasterizer& rasterizer, const IntRect& bounds) {
  CoverageImage image{bounds, std::vector<uint8_t>(static_cast<size_t>(bounds.Width()) * bounds.Height())};
  rasterizer.Sweep([&](int32_t y, int32_t x, int32_t count, const uint8_t* coverage) {
    // Only the right end is trimmed here. A span that begins left of bounds is dropped whole, so
    // bounds should reach as far left as the rasterizer's clip.
    if (!bounds.Contains(x, y)) return;
    count = std::min(count, bounds.right - x);
    std::copy(coverage, coverage + count, image.Row(y) + (x - bounds.left));
  });
  return image;
}

namespace {

// One box pass of width 2r + 1 along rows (step 1) or columns (step = row width), in place.
void BoxPass(std::vector<uint8_t>& data, int32_t lines, int32_t length, int32_t lineStep, int32_t step, int32_t r) {
  // The sums need the original values, which the writes below replace.
  std::vector<uint8_t> source(static_cast<size_t>(length));
  const int32_t window = 2 * r + 1;
  for (int32_t line = 0; line < lines; ++line) {
    uint8_t* at = data.data() + static_cast<ptrdiff_t>(line) * lineStep;
    for (int32_t i = 0; i < length; ++i) source[i] = at[static_cast<ptrdiff_t>(i) * step];
    int32_t sum = 0;
    for (int32_t i = -r; i <= r; ++i) sum += i >= 0 && i < length ? source[i] : 0;
    for (int32_t i = 0; i < length; ++i) {
      // Adding half the window rounds to nearest: with r = 1 a lone 255 becomes 85, 85, 85. Places
      // beyond the ends count as 0, so coverage fades there.
      at[static_cast<ptrdiff_t>(i) * step] = static_cast<uint8_t>((sum + window / 2) / window);
      const int32_t leaving = i - r, entering = i + r + 1;
      sum -= leaving >= 0 ? source[leaving] : 0;
      sum += entering < length ? source[entering] : 0;
    }
  }
}

}  // namespace

CoverageImage BlurCoverage(const CoverageImage& sharp, float radius, int style) {
  constexpr int kPasses = 3;
  // Three boxes of width w have the variance of a gaussian of sigma when w^2 = 4 sigma^2 + 1.
  const float sigma = radius / 2;
  // A radius of 8 gives sigma 4 and r = 4, a window of 9 pixels; the minimum of 1 makes even a
  // tiny radius blur.
  const int32_t r = std::max(1, static_cast<int32_t>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  // Each pass spreads coverage by r, so this margin holds all that the passes can reach.
  const int32_t margin = r * kPasses;
  const IntRect bounds{sharp.bounds.left - margin, sharp.bounds.top - margin, sharp.bounds.right + margin,
                       sharp.bounds.bottom + margin};
  const int32_t width = bounds.Width(), height = bounds.Height();
  CoverageImage blurred{bounds, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  for (int32_t y = sharp.bounds.top; y < sharp.bounds.bottom; ++y)
    std::copy_n(sharp.Row(y), sharp.bounds.Width(), blurred.Row(y) + margin);
  for (int pass = 0; pass < kPasses; ++pass) {
    BoxPass(blurred.coverage, height, width, width, 1, r);
    BoxPass(blurred.coverage, width, height, 1, width, r);
  }
  // The numbers follow the order of BlurStyle in paint.h, with 1 as Normal; keep the two in step.
  if (style == 1) return blurred;
  for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
    uint8_t* row = blurred.Row(y);
    for (int32_t x = bounds.left; x < bounds.right; ++x) {
      const uint8_t inside = sharp.bounds.Contains(x, y) ? sharp.Row(y)[x - sharp.bounds.left] : 0;
      uint8_t& value = row[x - bounds.left];
      // Where the shape is full, style 2 gives 255, style 3 gives 0 and style 4 keeps the blur. On
      // a soft edge, a blur of 100 with 128 inside gives 49 for style 3 and 50 for style 4.
      if (style == 2) value = std::max(value, inside);
      if (style == 3) value = static_cast<uint8_t>(value * (255 - inside) / 255);
      if (style == 4) value = static_cast<uint8_t>(value * inside / 255);
    }
  }
  return blurred;
}

}  // namespace foyer::gfx
