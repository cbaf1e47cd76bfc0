#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/paint.h"
#include "platform/graphics/path.h"

namespace foyer::gfx {

// The coverage of a clip that is not a plain rectangle.
class ClipMask;

// Draws into a bitmap through a transform and a clip, which Save and Restore keep on a stack. Coordinates are
// pixels with (0, 0) at the top left corner of the bitmap; a pixel's centre is at (x + 0.5, y + 0.5).
class Canvas {
 public:
  explicit Canvas(Bitmap& target);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Bitmap& Target() { return target_; }

  // The count starts at 1. Save returns the count before it, which RestoreToCount takes back to; Restore with
  // nothing saved does nothing.
  int Save();
  void Restore();
  void RestoreToCount(int depth);
  int SaveCount() const { return static_cast<int>(stack_.size()); }

  void Scale(float sx, float sy);
  void RotateAbout(float degrees, float pivotX, float pivotY);
  void Concat(const Matrix& matrix);
  const Matrix& GetMatrix() const { return state().matrix; }

  // Both narrow the clip to its intersection with the shape under the current transform; they answer whether
  // anything is left.
  bool ClipPath(const Path& path, bool antiAlias = true);
  // The clip's bounds in device pixels.
  IntRect DeviceClipBounds() const { return state().clipBounds; }

  // Fills the whole clip with the colour.
  void DrawColor(Color color, BlendMode blend = BlendMode::SourceOver);
  // Sets every pixel of the target, whatever the clip and the transform.
  void Clear(Color color);

  void DrawRect(const Rect& rect, const Paint& paint);
  void DrawRoundRect(const Rect& rect, float rx, float ry, const Paint& paint);
  void DrawPath(const Path& path, const Paint& paint);
  void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint);
  // Joined segments through the points; stroked whatever the paint's style.
  void DrawPolyline(std::span<const Point> points, const Paint& paint);

  // The bitmap with its top left at (x, y), scaled by the paint's alpha (and colour matrix) when a paint is given.
  void DrawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint = nullptr);
  // The part `source` of the bitmap (all of it when null) stretched into `destination`.
  void DrawBitmapRect(const Bitmap& bitmap, const IntRect* source, const Rect& destination,
                      const Paint* paint = nullptr);

  // UTF-16 text with its baseline at y; x is its left end, centre or right end by the paint's alignment. Characters
  // that the typeface lacks come from the fonts after it in the fallback chain.
  void DrawText(std::u16string_view text, float x, float y, const Paint& paint);

 private:
  struct State {
    Matrix matrix;
    IntRect clipBounds;
    // Coverage of the clip inside clipBounds; null when the clip is the rectangle itself.
    RefPtr<ClipMask> mask;
  };
  const State& state() const { return stack_.back(); }
  State& state() { return stack_.back(); }

  friend class Rasterizer;
  Bitmap& target_;
  std::vector<State> stack_;
};

}  // namespace foyer::gfx
