#pragma once

#include <algorithm>
#include <cstdint>

namespace foyer {

// A screen area in pixels, right and bottom exclusive. Dirty areas and view rectangles are kept in floats because
// rotated views give fractional bounds.
struct ViewRect {
  float left = 0, top = 0, right = 0, bottom = 0;

  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return !(right > left) || !(bottom > top); }

  constexpr bool Intersects(const ViewRect& other) const {
    return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
  constexpr bool Contains(const ViewRect& other) const {
    return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
  }

  // Empty when they do not meet.
  constexpr ViewRect Intersection(const ViewRect& other) const {
    const ViewRect cut{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                       std::min(bottom, other.bottom)};
    return cut.IsEmpty() ? ViewRect{} : cut;
  }
  constexpr ViewRect Union(const ViewRect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  constexpr ViewRect Offset(float dx, float dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr ViewRect Outset(float by) const { return {left - by, top - by, right + by, bottom + by}; }

  constexpr bool operator==(const ViewRect&) const = default;
};

}  // namespace foyer
