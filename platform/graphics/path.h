#pragma once

#include <vector>

#include "platform/graphics/geometry.h"

namespace foyer::gfx {

// Outlines made of straight and curved pieces, in drawing coordinates. Filled by the non-zero winding rule.
class Path {
 public:
  enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };

  Path& MoveTo(float x, float y);
  Path& LineTo(float x, float y);
  Path& CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  Path& Close();

  Path& AddRect(const Rect& rect);
  // Corners of radius rx by ry, each at most half the side.
  Path& AddRoundRect(const Rect& rect, float rx, float ry);
  Path& AddPolygon(const Point* points, size_t count, bool close);

  bool IsEmpty() const { return verbs_.empty(); }
  Rect Bounds() const;
  void Reset();

  const std::vector<Verb>& Verbs() const { return verbs_; }
  const std::vector<Point>& Points() const { return points_; }

 private:
  std::vector<Verb> verbs_;
  std::vector<Point> points_;
};

}  // namespace foyer::gfx
