#include "widgets/core/compositor.h"

#include <cmath>
#include <numbers>

#include "platform/uefi/graphics_output.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr int32_t kBlurRadius = 10;
constexpr int32_t kBlurTaps = 2 * kBlurRadius + 1;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

CCompositor* compositor = nullptr;

bool HasVisibleBlurBehind(const CView* view) {
  if (!view->GetVisible()) return false;
  if (view->GetBlurBehind()) return true;
  for (const CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (HasVisibleBlurBehind(child)) return true;
  }
  return false;
}

}  // namespace

ViewRect RotatedBounds(const ViewRect& r, float degrees, float pivotX, float pivotY) {
  const double angle = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const auto& [x, y] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}}) {
    const double dx = x - pivotX, dy = y - pivotY;
    const double rx = pivotX + dx * c - dy * s, ry = pivotY + dx * s + dy * c;
    left = std::min(left, rx);
    top = std::min(top, ry);
    right = std::max(right, rx);
    bottom = std::max(bottom, ry);
  }
  // The sine and cosine of whole quarter turns are not exact; a ten-thousandth of a pixel is noise.
  const auto whole = [](double value) { return static_cast<float>(std::trunc(std::round(value * 1e4) / 1e4)); };
  const float l = whole(left), t = whole(top), w = whole(right - left), h = whole(bottom - top);
  return {l - 1, t - 1, l - 1 + w + 2, t - 1 + h + 2};
}

CCompositor& CCompositor::Instance() {
  if (compositor == nullptr) compositor = new CCompositor();
  return *compositor;
}

CCompositor* CCompositor::ExistingInstance() { return compositor; }

void CCompositor::Attach(CView* root, CView* cursor, CView* tooltip) {
  rootView_ = root;
  cursorView_ = cursor;
  tooltipView_ = tooltip;
  screenRect_ = {0, 0, static_cast<float>(root->GetWidth()), static_cast<float>(root->GetHeight())};
  backBuffer_ = CSurface::Create(root->GetWidth(), root->GetHeight(), true);
  CApplication& application = CApplication::Instance();
  if (renderCallbackIndex_ < 0) renderCallbackIndex_ = application.RegisterCallback(this, kCallbackRender, 0);
  if (composeCallbackIndex_ < 0) composeCallbackIndex_ = application.RegisterCallback(this, kCallbackCompose, 1);
  rectCount_ = 0;
  Merge(screenRect_);
}

void CCompositor::Detach() {
  rootView_ = cursorView_ = tooltipView_ = defaultKeyView_ = nullptr;
  backBuffer_.reset();
  rectCount_ = 0;
}

void CCompositor::Forget(CView* view) {
  if (defaultKeyView_ == view) defaultKeyView_ = nullptr;
  if (cursorView_ == view) cursorView_ = nullptr;
  if (tooltipView_ == view) tooltipView_ = nullptr;
  if (rootView_ == view) Detach();
}

void CCompositor::RequestRender(CView* view) {
  view->OnRenderRequested();
  if (renderRequested_) return;
  renderRequested_ = true;
  CApplication::Instance().RequestRenderPass();
}

void CCompositor::InvalidateView(CView* view) {
  if (rootView_ == nullptr) return;
  ViewRect r = view->GetScreenRect();
  if (view->GetGlow()) r = r.Outset(static_cast<float>(view->GetGlowSize()));
  // A view turns with its ancestors: about the outermost turned one's pivot, by all their angles together.
  int32_t degrees = 0;
  float pivotX = 0, pivotY = 0;
  for (const CView* turned = view; turned != nullptr; turned = turned->GetParent()) {
    if (turned->GetRotation() == 0) continue;
    degrees += turned->GetRotation();
    pivotX = static_cast<float>(turned->ScreenX() + turned->GetPivotX());
    pivotY = static_cast<float>(turned->ScreenY() + turned->GetPivotY());
  }
  if (degrees != 0) r = RotatedBounds(r, static_cast<float>(degrees), pivotX, pivotY);
  if (!r.Intersects(screenRect_)) return;
  Merge(r.Intersection(screenRect_));
}

void CCompositor::Merge(ViewRect rect) {
  // An entry that meets the new area swallows it, and then every entry that meets the grown one, until none does:
  // overlapping entries would blend translucent views twice.
  int32_t grown = -1;
  for (int32_t j = 0; j < rectCount_; ++j) {
    if (rects_[j].Intersects(rect)) {
      grown = j;
      break;
    }
  }
  if (grown < 0) {
    if (rectCount_ == kMaxRects) {
      rects_[0] = screenRect_;
      rectCount_ = 1;
    } else {
      rects_[rectCount_++] = rect;
    }
  } else {
    rects_[grown] = rects_[grown].Union(rect).Intersection(screenRect_);
    for (bool absorbed = true; absorbed;) {
      absorbed = false;
      for (int32_t k = 0; k < rectCount_; ++k) {
        if (k == grown || !rects_[k].Intersects(rects_[grown])) continue;
        rects_[grown] = rects_[grown].Union(rects_[k]);
        rects_[k] = ViewRect{};
        absorbed = true;
      }
    }
  }
  if (!composeRequested_) {
    composeRequested_ = true;
    CApplication::Instance().RequestComposePass();
  }
}

void CCompositor::OnCallback(uint32_t type, uint32_t) {
  if (type == kCallbackRender) {
    renderRequested_ = false;
    if (rootView_ != nullptr) rootView_->RenderTree();
  } else if (type == kCallbackCompose) {
    Compose();
  }
}

void CCompositor::Compose() {
  composeRequested_ = false;
  if (rootView_ == nullptr || backBuffer_ == nullptr) {
    rectCount_ = 0;
    return;
  }
  gfx::Bitmap& back = backBuffer_->GetBitmap();
  // A blurred backdrop takes the whole screen beneath it, so such a frame is composed whole.
  if (HasVisibleBlurBehind(rootView_)) {
    rects_[0] = screenRect_;
    rectCount_ = 1;
  }
  rootView_->ComposeTree(back, rectCount_, rects_.data(), screenRect_, 0, 0);
  CGopBlitter::Instance().BlitRects(rectCount_, rects_.data(), back);
  rectCount_ = 0;
}

void CCompositor::Flush() {
  if (renderRequested_) OnCallback(kCallbackRender, 0);
  if (composeRequested_ || rectCount_ > 0) Compose();
}

CGopBlitter& CGopBlitter::Instance() {
  static CGopBlitter* blitter = new CGopBlitter();
  return *blitter;
}

void CGopBlitter::Attach(GraphicsOutputProtocol* gop, uint32_t width, uint32_t height) {
  gop_ = gop;
  width_ = width;
  height_ = height;
}

void CGopBlitter::SaveScreen() {
  savedScreen_.clear();
  if (gop_ == nullptr) return;
  savedScreen_.resize(size_t{width_} * height_);
  gop_->Blt(gop_, reinterpret_cast<BltPixel*>(savedScreen_.data()), BltOperation::VideoToBuffer, 0, 0, 0, 0, width_,
            height_, width_ * sizeof(uint32_t));
}

void CGopBlitter::RestoreScreen() {
  if (gop_ == nullptr || savedScreen_.empty()) return;
  gop_->Blt(gop_, reinterpret_cast<BltPixel*>(savedScreen_.data()), BltOperation::BufferToVideo, 0, 0, 0, 0, width_,
            height_, width_ * sizeof(uint32_t));
}

void CGopBlitter::BlitRects(int32_t count, const ViewRect* rects, const gfx::Bitmap& bitmap) {
  if (gop_ == nullptr || bitmap.IsEmpty()) return;
  const gfx::Pixel* pixels = bitmap.Row(0);
  for (int32_t i = 0; i < count; ++i) {
    const ViewRect& r = rects[i];
    const auto left = static_cast<size_t>(std::max(0.0f, r.left));
    const auto top = static_cast<size_t>(std::max(0.0f, r.top));
    const auto right = std::min(static_cast<size_t>(std::max(0.0f, r.right)), size_t{width_});
    const auto bottom = std::min(static_cast<size_t>(std::max(0.0f, r.bottom)), size_t{height_});
    if (right <= left || bottom <= top) continue;
    gop_->Blt(gop_, reinterpret_cast<BltPixel*>(const_cast<uint32_t*>(pixels)), BltOperation::BufferToVideo, left, top,
              left, top, right - left, bottom - top, width_ * sizeof(uint32_t));
  }
}

void BoxBlur21(uint32_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  // Channel sums of 21 bytes, divided by a table rather than by division.
  static uint8_t divide[256 * kBlurTaps];
  static bool built = false;
  if (!built) {
    for (int32_t i = 0; i < 256 * kBlurTaps; ++i) divide[i] = static_cast<uint8_t>(i / kBlurTaps);
    built = true;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> planes(count * 3);
  uint8_t* red = planes.data();
  uint8_t* green = red + count;
  uint8_t* blue = green + count;
  const auto clamp = [](int32_t v, int32_t limit) { return std::clamp(v, 0, limit - 1); };
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    int32_t r = 0, g = 0, b = 0;
    for (int32_t i = -kBlurRadius; i <= kBlurRadius; ++i) {
      const uint32_t p = row[clamp(i, width)];
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      red[at] = divide[r];
      green[at] = divide[g];
      blue[at] = divide[b];
      const uint32_t in = row[clamp(x + kBlurRadius + 1, width)];
      const uint32_t out = row[clamp(x - kBlurRadius, width)];
      r += static_cast<int32_t>((in >> 16) & 0xFF) - static_cast<int32_t>((out >> 16) & 0xFF);
      g += static_cast<int32_t>((in >> 8) & 0xFF) - static_cast<int32_t>((out >> 8) & 0xFF);
      b += static_cast<int32_t>(in & 0xFF) - static_cast<int32_t>(out & 0xFF);
    }
  }
  for (int32_t x = 0; x < width; ++x) {
    const auto at = [&](int32_t y) { return static_cast<size_t>(clamp(y, height)) * width + x; };
    int32_t r = 0, g = 0, b = 0;
    for (int32_t i = -kBlurRadius; i <= kBlurRadius; ++i) {
      r += red[at(i)];
      g += green[at(i)];
      b += blue[at(i)];
    }
    for (int32_t y = 0; y < height; ++y) {
      pixels[static_cast<size_t>(y) * width + x] =
          kOpaqueBlack | uint32_t{divide[r]} << 16 | uint32_t{divide[g]} << 8 | divide[b];
      r += red[at(y + kBlurRadius + 1)] - red[at(y - kBlurRadius)];
      g += green[at(y + kBlurRadius + 1)] - green[at(y - kBlurRadius)];
      b += blue[at(y + kBlurRadius + 1)] - blue[at(y - kBlurRadius)];
    }
  }
}

}  // namespace foyer
