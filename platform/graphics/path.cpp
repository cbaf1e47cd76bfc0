/*
 * Builds an outline as two lists that grow together: verbs, and the points those verbs consume in
 * order. A Move or Line takes one point, a Cubic three and a Close none; FlattenPath steps through
 * both lists by these counts, so each builder call must keep them. The shape helpers go through
 * the same calls and append, so one path can hold several outlines.
 */
#include "platform/graphics/path.h"

#include <algorithm>

namespace foyer::gfx {
namespace {

// The cubic control distance that makes a quarter circle.
constexpr float kQuarterArc = 0.5522847f;

}  // namespace

Path& Path::MoveTo(float x, float y) {
  verbs_.push_back(Verb::Move);
  points_.push_back({x, y});
  return *this;
}

Path& Path::LineTo(float x, float y) {
  if (verbs_.empty()) MoveTo(x, y);
  verbs_.push_back(Verb::Line);
  points_.push_back({x, y});
  return *this;
}

Path& Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  // On an empty path the curve starts at its own first control point, since there is no current
  // point to start from.
  if (verbs_.empty()) MoveTo(c1x, c1y);
  verbs_.push_back(Verb::Cubic);
  points_.insert(points_.end(), {{c1x, c1y}, {c2x, c2y}, {x, y}});
  return *this;
}

Path& Path::Close() {
  // A second Close in a row, or one on an empty path, is dropped.
  if (!verbs_.empty() && verbs_.back() != Verb::Close) verbs_.push_back(Verb::Close);
  return *this;
}

Path& Path::AddRect(const Rect& rect) {
  return MoveTo(rect.left, rect.top)
      .LineTo(rect.right, rect.top)
      .LineTo(rect.right, rect.bottom)
      .LineTo(rect.left, rect.bottom)
      .Close();
}

Path& Path::AddRoundRect(const Rect& rect, float rx, float ry) {
  rx = std::clamp(rx, 0.0f, rect.Width() / 2);
  ry = std::clamp(ry, 0.0f, rect.Height() / 2);
  if (rx == 0 || ry == 0) return AddRect(rect);
  // With a radius of 10 each control point lies about 5.52 from its end of the arc, along the
  // tangent.
  const float cx = rx * kQuarterArc, cy = ry * kQuarterArc;
  const float l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  MoveTo(l + rx, t).LineTo(r - rx, t);
  CubicTo(r - rx + cx, t, r, t + ry - cy, r, t + ry).LineTo(r, b - ry);
  CubicTo(r, b - ry + cy, r - rx + cx, b, r - rx, b).LineTo(l + rx, b);
  CubicTo(l + rx - cx, b, l, b - ry + cy, l, b - ry).LineTo(l, t + ry);
  CubicTo(l, t + ry - cy, l + rx - cx, t, l + rx, t);
  return Close();
}

Path& Path::AddPolygon(const Point* points, size_t count, bool close) {
  if (count == 0) return *this;
  MoveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i) LineTo(points[i].x, points[i].y);
  return close ? Close() : *this;
}

// Control points count too, so the box may be larger than the curve but never cuts it.
Rect Path::Bounds() const {
  if (points_.empty()) return {};
  Rect bounds{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& point : points_) {
    bounds.left = std::min(bounds.left, point.x);
    bounds.top = std::min(bounds.top, point.y);
    bounds.right = std::max(bounds.right, point.x);
    bounds.bottom = std::max(bounds.bottom, point.y);
  }
  return bounds;
}

void Path::Reset() {
  verbs_.clear();
  points_.clear();
}

}  // namespace foyer::gfx
