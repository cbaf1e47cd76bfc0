#pragma once

#include <algorithm>
#include <cstdint>

namespace foyer::gfx {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Whole pixels, right and bottom exclusive.
struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  static constexpr IntRect OfSize(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
  }
  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  constexpr bool Contains(const IntRect& other) const {
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
  }
  constexpr bool Intersects(const IntRect& other) const {
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
  }
  // Empty (all zero) when they do not meet.
  constexpr IntRect Intersect(const IntRect& other) const {
    const IntRect common{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                         std::min(bottom, other.bottom)};
    return common.IsEmpty() ? IntRect{} : common;
  }
  // The bounds of both; an empty one adds nothing.
  constexpr IntRect Union(const IntRect& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  constexpr IntRect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const IntRect&) const = default;
};

struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;

  static constexpr Rect OfSize(float x, float y, float width, float height) { return {x, y, x + width, y + height}; }
  static constexpr Rect Of(const IntRect& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom)};
  }
  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return !(right > left && bottom > top); }
  constexpr Rect Inset(float dx, float dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
  constexpr Rect Offset(float dx, float dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // The smallest whole-pixel rectangle that covers this one.
  IntRect RoundOut() const;
  bool operator==(const Rect&) const = default;
};

// An affine transform: x' = scaleX x + skewX y + translateX, y' = skewY x + scaleY y + translateY.
struct Matrix {
  float scaleX = 1, skewX = 0, translateX = 0;
  float skewY = 0, scaleY = 1, translateY = 0;

  static constexpr Matrix Translation(float dx, float dy) { return {1, 0, dx, 0, 1, dy}; }
  static constexpr Matrix Scaling(float sx, float sy) { return {sx, 0, 0, 0, sy, 0}; }
  // Clockwise on screen (y down) for positive degrees.
  static Matrix Rotation(float degrees);
  static Matrix RotationAbout(float degrees, float pivotX, float pivotY);

  // This transform applied after `first`.
  Matrix After(const Matrix& first) const;
  Point Map(Point point) const;
  // The bounds of the mapped corners.
  Rect MapRect(const Rect& rect) const;
  bool IsTranslateOnly() const { return scaleX == 1 && scaleY == 1 && skewX == 0 && skewY == 0; }
  bool KeepsAxes() const { return skewX == 0 && skewY == 0; }
  // False for a transform that flattens the plane.
  bool Invert(Matrix& inverse) const;
  bool operator==(const Matrix&) const = default;
};

}  // namespace foyer::gfx
