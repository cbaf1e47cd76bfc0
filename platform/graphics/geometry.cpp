#include "platform/graphics/geometry.h"

#include <cmath>

namespace foyer::gfx {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerHalfTurn = 180;

}  // namespace

IntRect Rect::RoundOut() const {
  return {static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
          static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom))};
}

Matrix Matrix::Rotation(float degrees) {
  // Whole quarter turns stay exact, so that rotated rectangles keep their pixel edges.
  float sine = 0, cosine = 1;
  const float turns = degrees / 90;
  if (turns == std::floor(turns)) {
    const int quarter = static_cast<int>(std::fmod(std::fmod(turns, 4.0f) + 4.0f, 4.0f));
    constexpr float kSines[] = {0, 1, 0, -1};
    sine = kSines[quarter];
    cosine = kSines[(quarter + 1) % 4];
  } else {
    const double radians = static_cast<double>(degrees) * kPi / kDegreesPerHalfTurn;
    sine = static_cast<float>(std::sin(radians));
    cosine = static_cast<float>(std::cos(radians));
  }
  return {cosine, -sine, 0, sine, cosine, 0};
}

Matrix Matrix::RotationAbout(float degrees, float pivotX, float pivotY) {
  return Translation(pivotX, pivotY).After(Rotation(degrees)).After(Translation(-pivotX, -pivotY));
}

Matrix Matrix::After(const Matrix& first) const {
  return {scaleX * first.scaleX + skewX * first.skewY,
          scaleX * first.skewX + skewX * first.scaleY,
          scaleX * first.translateX + skewX * first.translateY + translateX,
          skewY * first.scaleX + scaleY * first.skewY,
          skewY * first.skewX + scaleY * first.scaleY,
          skewY * first.translateX + scaleY * first.translateY + translateY};
}

Point Matrix::Map(Point point) const {
  return {scaleX * point.x + skewX * point.y + translateX, skewY * point.x + scaleY * point.y + translateY};
}

Rect Matrix::MapRect(const Rect& rect) const {
  const Point corners[] = {Map({rect.left, rect.top}), Map({rect.right, rect.top}), Map({rect.right, rect.bottom}),
                           Map({rect.left, rect.bottom})};
  Rect bounds{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& corner : corners) {
    bounds.left = std::min(bounds.left, corner.x);
    bounds.top = std::min(bounds.top, corner.y);
    bounds.right = std::max(bounds.right, corner.x);
    bounds.bottom = std::max(bounds.bottom, corner.y);
  }
  return bounds;
}

bool Matrix::Invert(Matrix& inverse) const {
  const double determinant = static_cast<double>(scaleX) * scaleY - static_cast<double>(skewX) * skewY;
  if (std::fabs(determinant) < 1e-12) return false;
  const double scale = 1 / determinant;
  inverse.scaleX = static_cast<float>(scaleY * scale);
  inverse.skewX = static_cast<float>(-skewX * scale);
  inverse.skewY = static_cast<float>(-skewY * scale);
  inverse.scaleY = static_cast<float>(scaleX * scale);
  inverse.translateX = -(inverse.scaleX * translateX + inverse.skewX * translateY);
  inverse.translateY = -(inverse.skewY * translateX + inverse.scaleY * translateY);
  return true;
}

}  // namespace foyer::gfx
