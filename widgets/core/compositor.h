#pragma once

// Screen output. Rendering repaints the surface of every dirty view; composing draws the surfaces into a back buffer
// for the dirty screen areas only and copies exactly those areas to the screen.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "widgets/core/application.h"
#include "widgets/core/geometry.h"
#include "widgets/core/gui_object.h"

namespace foyer {

class CView;
struct GraphicsOutputProtocol;

// The offscreen pixels of one view: premultiplied ARGB and a canvas that draws into them.
class CSurface {
 public:
  // Null when the size is not positive or too large, or the memory is not there.
  static std::unique_ptr<CSurface> Create(int32_t width, int32_t height, bool opaque = false);
  ~CSurface();

  int32_t Width() const { return bitmap_.Width(); }
  int32_t Height() const { return bitmap_.Height(); }
  gfx::Pixel* Pixels() { return bitmap_.Row(0); }
  gfx::Bitmap& GetBitmap() { return bitmap_; }
  const gfx::Bitmap& GetBitmap() const { return bitmap_; }
  gfx::Canvas& GetCanvas();
  void Clear() { bitmap_.Clear(); }

 private:
  explicit CSurface(gfx::Bitmap bitmap);

  gfx::Bitmap bitmap_;
  std::unique_ptr<gfx::Canvas> canvas_;
};

class CGopBlitter {
 public:
  static CGopBlitter& Instance();

  void Attach(GraphicsOutputProtocol* gop, uint32_t width, uint32_t height);
  GraphicsOutputProtocol* Gop() const { return gop_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

  void SaveScreen();
  void RestoreScreen();
  void BlitRects(int32_t count, const ViewRect* rects, const gfx::Bitmap& pixels);

 private:
  GraphicsOutputProtocol* gop_ = nullptr;
  uint32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> savedScreen_;
};

class CCompositor : public IAppCallback {
 public:
  static constexpr int32_t kMaxRects = 40;
  static constexpr uint32_t kRenderParameter = 0;
  static constexpr uint32_t kComposeParameter = 1;

  static CCompositor& Instance();
  static CCompositor* ExistingInstance();

  // Wires the compositor to a tree and a screen of the root's size, and registers its two callbacks.
  void Attach(CView* root, CView* cursor, CView* tooltip);
  // Back to no root: nothing is invalidated, rendered or composed.
  void Detach();

  void RequestRender(CView* view);
  void InvalidateView(CView* view);
  void OnCallback(uint32_t type, uint32_t parameter) override;

  CView* RootView() const { return rootView_; }
  CView* CursorView() const { return cursorView_; }
  CView* TooltipView() const { return tooltipView_; }
  CView* DefaultKeyView() const { return defaultKeyView_; }
  void SetDefaultKeyView(CView* view) { defaultKeyView_ = view; }
  void Forget(CView* view);

  int32_t RectCount() const { return rectCount_; }
  const ViewRect* Rects() const { return rects_.data(); }
  const ViewRect& ScreenRect() const { return screenRect_; }
  gfx::Bitmap* BackBuffer() { return backBuffer_ != nullptr ? &backBuffer_->GetBitmap() : nullptr; }

  // Renders and composes what is pending now, without the loop.
  void Flush();

 private:
  void Merge(ViewRect rect);
  void Compose();

  bool composeRequested_ = false;
  bool renderRequested_ = false;
  int32_t renderCallbackIndex_ = -1;
  int32_t composeCallbackIndex_ = -1;
  CView* rootView_ = nullptr;
  CView* cursorView_ = nullptr;
  CView* tooltipView_ = nullptr;
  CView* defaultKeyView_ = nullptr;
  std::unique_ptr<CSurface> backBuffer_;
  int32_t rectCount_ = 0;
  std::array<ViewRect, kMaxRects> rects_{};
  ViewRect screenRect_{};
};

// The bounding box of a rectangle turned about a point, widened to whole pixels and by one more on every side.
ViewRect RotatedBounds(const ViewRect& rect, float degrees, float pivotX, float pivotY);

// Blurs a 32-bit image in place with a 21-tap box in each direction; every pixel comes out opaque.
void BoxBlur21(uint32_t* pixels, int32_t width, int32_t height);

}  // namespace foyer
