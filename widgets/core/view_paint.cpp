// Painting a view into its surface, and composing surfaces onto the screen.

#include <cmath>

#include "platform/base/text.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pixel_loops.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/compositor.h"
#include "widgets/core/pixels.h"
#include "widgets/core/view.h"
#include "widgets/core/widget.h"
#include "widgets/media/image_cache.h"

namespace foyer {
namespace {

constexpr uint8_t kOpaque = 255;

gfx::IntRect ToPixels(const ViewRect& r) {
  return {static_cast<int32_t>(std::floor(r.left)), static_cast<int32_t>(std::floor(r.top)),
          static_cast<int32_t>(std::ceil(r.right)), static_cast<int32_t>(std::ceil(r.bottom))};
}

void ClearArea(gfx::Bitmap& target, const gfx::IntRect& area) {
  const gfx::IntRect r = area.Intersect(target.Bounds());
  for (int32_t y = r.top; y < r.bottom; ++y) gfx::FillRow(target.Row(y) + r.left, r.Width(), 0);
}

}  // namespace

CSurface::CSurface(gfx::Bitmap bitmap) : bitmap_(std::move(bitmap)) {}

CSurface::~CSurface() = default;

std::unique_ptr<CSurface> CSurface::Create(int32_t width, int32_t height, bool opaque) {
  if (!gfx::IsAllowedBitmapSize(width, height)) return nullptr;
  Result<gfx::Bitmap> bitmap = gfx::Bitmap::Allocate(width, height);
  if (!bitmap) return nullptr;
  bitmap->SetOpaque(opaque);
  return std::unique_ptr<CSurface>(new CSurface(std::move(*bitmap)));
}

gfx::Canvas& CSurface::GetCanvas() {
  if (canvas_ == nullptr) canvas_ = std::make_unique<gfx::Canvas>(bitmap_);
  return *canvas_;
}

void CView::FreeSurface() { surface_.reset(); }

uint32_t* CView::LockPixels() {
  hasContent_ = true;
  painted_ = gfx::IntRect::OfSize(0, 0, width_, height_);  // the caller may write anywhere
  if (surface_ == nullptr) surface_ = CSurface::Create(width_, height_, opaque_);
  return surface_ != nullptr ? surface_->Pixels() : nullptr;
}

bool CView::CoversOpaquely() const {
  return !snapshotMode_ && rotation_ == 0 && !colorMatrixEnabled_ && !blurBehind_ && surface_ != nullptr &&
         surface_->GetBitmap().IsOpaque() && !renderDirty_ && EffectiveAlpha() == kOpaque;
}

void CView::RenderTree() {
  if (!renderPending_) return;
  if (IsOffScreen()) return;
  renderPending_ = false;
  if (renderDirty_ && hasContent_) {
    // A view with no area has nothing to paint, however its size came about.
    if (width_ <= 0 || height_ <= 0) {
      FreeSurface();
      renderDirty_ = false;
    } else if (backgroundColor_ == 0 && !(showImage_ && image_ != nullptr) && !keepSurface_ &&
               (owner_ == nullptr || owner_->DrawsNothing())) {
      // Nothing to paint, as for most containers: no surface, and what an earlier one showed leaves the screen.
      if (surface_ != nullptr) {
        FreeSurface();
        Invalidate();
        InvalidateAncestorSnapshots(this);
      }
      renderDirty_ = false;
    } else {
      // A plain view of one colour (a dimmed backdrop, a panel) keeps a single row of it, which composing repeats
      // down the view: the same pixels, without painting and holding the whole area.
      const bool oneColour = owner_ == nullptr && !(showImage_ && image_ != nullptr) && backgroundColor_ != 0 &&
                             scale_ == 1.0f && !snapshotMode_ && !keepSurface_;
      const int32_t rows = oneColour ? 1 : height_;
      if (surface_ != nullptr && surface_->GetBitmap().Height() != rows) FreeSurface();
      const bool fresh = surface_ == nullptr;
      if (fresh) surface_ = CSurface::Create(width_, rows, opaque_);
      if (surface_ != nullptr) {
        // A new surface comes cleared.
        if (!keepSurface_ && !fresh) surface_->Clear();
        gfx::Canvas& canvas = surface_->GetCanvas();
        const int saved = canvas.Save();
        if (scale_ != 1.0f) canvas.Scale(scale_, scale_);
        if (backgroundColor_ != 0) canvas.DrawColor(backgroundColor_);
        if (showImage_ && image_ != nullptr) {
          canvas.DrawBitmapRect(*image_, nullptr,
                                gfx::Rect::OfSize(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
        }
        if (owner_ != nullptr) owner_->Draw(canvas);
        canvas.RestoreToCount(saved);
        NoteWhatWasPainted();
        Invalidate();
        renderDirty_ = false;
        InvalidateAncestorSnapshots(this);
      }
    }
  }
  for (CView* child = firstChild_; child != nullptr; child = child->next_) child->RenderTree();
}

void CView::NoteWhatWasPainted() {
  // Pages and panels often fill every pixel, and labels only a small part of their area: the first are copied
  // rather than blended and hide whatever lies beneath them, the second are composed only where they hold anything,
  // and a surface left with nothing on it goes.
  gfx::Bitmap& bitmap = surface_->GetBitmap();
  const int32_t width = bitmap.Width();
  bool opaque = true;
  gfx::IntRect painted;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const gfx::Pixel* row = bitmap.Row(y);
    if (opaque && gfx::IsOpaqueRow(row, width)) {
      painted = painted.Union({0, y, width, y + 1});
      continue;
    }
    opaque = false;
    if (const gfx::RowSpan span = gfx::PaintedSpan(row, width); span.first < span.end) {
      painted = painted.Union({span.first, y, span.end, y + 1});
    }
  }
  // One row of a view of one colour stands for all of them; pixels kept between renders may be added to at any time.
  if (bitmap.Height() == 1 && !painted.IsEmpty()) painted.bottom = height_;
  if (keepSurface_) painted = gfx::IntRect::OfSize(0, 0, width_, height_);
  if (painted.IsEmpty()) {
    FreeSurface();
    return;
  }
  painted_ = painted;
  bitmap.SetOpaque(opaque_ || opaque);
}

// Composes one dirty area at a time. The areas do not overlap, so the result is the same as drawing every area in
// each view's turn, and each area may skip what lies under its topmost opaque cover.
struct Composer {
  gfx::Bitmap& target;
  int32_t originX, originY;
  ViewRect area;
  // The views from the root down to the topmost view that covers the whole area opaquely; null when none does.
  std::vector<const CView*> coverPath;
  // Set once a turned ancestor turns everything below it.
  double degrees = 0, pivotX = 0, pivotY = 0;

  // The topmost view of the subtree that hides the whole area, with the clip of its ancestors.
  static bool FindCover(const CView* view, const ViewRect& area, ViewRect clip, std::vector<const CView*>& path) {
    if (!view->visible_ || view->rotation_ != 0 || view->snapshotMode_ || view->blurBehind_) return false;
    path.push_back(view);
    const ViewRect own = view->GetScreenRect();
    if (view->clipChildren_) clip = clip.Intersection(own);
    if (clip.Contains(area)) {
      for (const CView* child = view->lastChild_; child != nullptr; child = child->previous_) {
        if (FindCover(child, area, clip, path)) return true;
      }
      if (view->CoversOpaquely() && own.Contains(area)) return true;
    }
    path.pop_back();
    return false;
  }

  void DrawSurface(const CView* view, const gfx::Bitmap& pixels, const ViewRect& r) {
    const uint8_t alpha = view->EffectiveAlpha();
    const gfx::ColorMatrix* matrix = view->colorMatrixEnabled_ ? &view->colorMatrix_ : nullptr;
    const gfx::IntRect where = ToPixels(r);
    if (pixels.Height() == 1 && view->height_ > 1) {
      // One row of a view of one colour stands for every row.
      if (degrees != 0) {
        Result<gfx::Bitmap> whole = gfx::Bitmap::Allocate(pixels.Width(), view->height_);
        if (!whole) return;
        for (int32_t row = 0; row < view->height_; ++row) whole->CopyFrom(pixels, 0, row);
        DrawRotatedPixels(target, where.Offset(-originX, -originY), *whole, view->screenX_ - originX,
                          view->screenY_ - originY, degrees, pivotX - originX, pivotY - originY, alpha, matrix);
        return;
      }
      if (matrix == nullptr) {
        // Its pixels are all alike, a dimmed backdrop's or a panel's: the colour itself is blended, row by row.
        const gfx::IntRect cut =
            where.Intersect(gfx::IntRect::OfSize(view->screenX_, view->screenY_, pixels.Width(), view->height_))
                .Offset(-originX, -originY)
                .Intersect(target.Bounds());
        const gfx::Pixel colour = alpha == kOpaque ? pixels.Row(0)[0] : gfx::ScalePixel(pixels.Row(0)[0], alpha);
        for (int32_t y = cut.top; y < cut.bottom; ++y)
          gfx::BlendSolidRow(target.Row(y) + cut.left, cut.Width(), colour);
        return;
      }
      const gfx::IntRect row = where.Offset(-view->screenX_, -view->screenY_);
      for (int32_t y = where.top; y < where.bottom; ++y) {
        DrawPixels(target, where.left - originX, y - originY, pixels, {row.left, 0, row.right, 1}, alpha, matrix);
      }
      return;
    }
    if (degrees != 0) {
      DrawRotatedPixels(target, where.Offset(-originX, -originY), pixels, view->screenX_ - originX,
                        view->screenY_ - originY, degrees, pivotX - originX, pivotY - originY, alpha, matrix);
      return;
    }
    const gfx::IntRect source = where.Offset(-view->screenX_, -view->screenY_);
    DrawPixels(target, where.left - originX, where.top - originY, pixels, source, alpha, matrix);
  }

  // `depth` is the view's place on the cover path, or -1 when it is off the path.
  void Compose(const CView* view, ViewRect clip, int depth) {
    if (!view->visible_) return;
    const bool onPath = depth >= 0 && static_cast<size_t>(depth) < coverPath.size() && coverPath[depth] == view;
    const bool isCover = onPath && static_cast<size_t>(depth) + 1 == coverPath.size();
    const ViewRect own = view->GetScreenRect();
    const double savedDegrees = degrees, savedPivotX = pivotX, savedPivotY = pivotY;
    if (view->rotation_ != 0) {
      if (degrees == 0) {
        pivotX = view->screenX_ + view->pivotX_;
        pivotY = view->screenY_ + view->pivotY_;
      }
      degrees += view->rotation_;
    }
    // A turned view reaches as far as its turned bounds.
    const ViewRect reach = degrees == 0 ? own
                                        : RotatedBounds(own, static_cast<float>(degrees), static_cast<float>(pivotX),
                                                        static_cast<float>(pivotY));
    const ViewRect r = reach.Intersection(clip).Intersection(area);
    // A view that clips draws nothing of its subtree outside itself; one that does not may have children outside.
    if (r.IsEmpty() && view->clipChildren_) {
      degrees = savedDegrees;
      pivotX = savedPivotX;
      pivotY = savedPivotY;
      return;
    }
    if (view->blurBehind_ && target.Stride() == target.Width()) {
      // What lies behind is blurred first; the compositor composes such a frame as one area.
      BoxBlur21(target.Row(0), target.Width(), target.Height());
    }
    const ViewRect childClip = view->clipChildren_ ? clip.Intersection(own) : clip;
    if (view->snapshotMode_) {
      if (!view->snapshotValid_) CView::RenderSnapshot(const_cast<CView*>(view));
      if (view->snapshot_ != nullptr && !r.IsEmpty()) DrawSurface(view, view->snapshot_->GetBitmap(), r);
    } else {
      // Under the cover nothing of this view shows; the cover itself, and what lies above it, is drawn.
      const bool hidden = onPath && !isCover;
      if (!hidden && view->surface_ != nullptr && !r.IsEmpty()) {
        // Unturned, a surface is drawn only where it holds anything.
        const gfx::IntRect& painted = view->painted_;
        const ViewRect shown = degrees != 0 ? r
                                            : r.Intersection({static_cast<float>(view->screenX_ + painted.left),
                                                              static_cast<float>(view->screenY_ + painted.top),
                                                              static_cast<float>(view->screenX_ + painted.right),
                                                              static_cast<float>(view->screenY_ + painted.bottom)});
        if (!shown.IsEmpty()) DrawSurface(view, view->surface_->GetBitmap(), shown);
      }
      const CView* next = onPath && !isCover ? coverPath[depth + 1] : nullptr;
      bool reached = next == nullptr;
      for (const CView* child = view->firstChild_; child != nullptr; child = child->next_) {
        if (!reached) {
          if (child != next) continue;  // wholly beneath the cover
          reached = true;
          Compose(child, childClip, depth + 1);
          continue;
        }
        Compose(child, childClip, -1);
      }
    }
    degrees = savedDegrees;
    pivotX = savedPivotX;
    pivotY = savedPivotY;
  }
};

void CView::ComposeTree(gfx::Bitmap& target, int32_t count, const ViewRect* rects, const ViewRect& clip,
                        int32_t originX, int32_t originY) {
  if (!visible_) return;
  const CCompositor* compositor = CCompositor::ExistingInstance();
  const bool isScreen = compositor != nullptr && compositor->RootView() == this;
  for (int32_t i = 0; i < count; ++i) {
    const ViewRect area = rects[i].Intersection(clip);
    if (area.IsEmpty()) continue;
    Composer composer{target, originX, originY, area, {}};
    if (!Composer::FindCover(this, area, clip, composer.coverPath)) {
      composer.coverPath.clear();
      // Where nothing covers the area, the screen is built up from nothing, as a whole repaint would be: what the
      // back buffer held there before must not show through.
      if (isScreen) ClearArea(target, ToPixels(area).Offset(-originX, -originY));
    }
    composer.Compose(this, clip, composer.coverPath.empty() ? -1 : 0);
  }
}

void CView::RenderSnapshot(CView* view) {
  view->snapshot_ = CSurface::Create(view->width_, view->height_);
  view->snapshotValid_ = true;
  if (view->snapshot_ == nullptr) return;
  gfx::Bitmap& bitmap = view->snapshot_->GetBitmap();
  if (view->surface_ != nullptr)
    DrawPixels(bitmap, 0, 0, view->surface_->GetBitmap(), bitmap.Bounds(), kOpaque, nullptr);
  const ViewRect own = view->GetScreenRect();
  for (CView* child = view->firstChild_; child != nullptr; child = child->next_) {
    child->ComposeTree(bitmap, 1, &own, own, view->screenX_, view->screenY_);
  }
}

void CView::SetImageBitmap(const gfx::Bitmap* image) {
  image_ = image;
  imageWidth_ = image != nullptr ? image->Width() : 0;
  imageHeight_ = image != nullptr ? image->Height() : 0;
  RequestRender();
}

void CView::SetImage(const Guid& package, uint16_t imageId) {
  SetImageBitmap(CImageCache::Instance().LoadById(package, imageId));
}

void CView::SetImageFromPixels(const uint32_t* pixels, size_t byteLength, const Guid& key) {
  SetImageBitmap(CImageCache::Instance().FromPixels(pixels, byteLength, width_, height_, key));
}

void CView::SetImagePath(const char16_t* path) {
  if (path == nullptr) return SetImageBitmap(nullptr);
  SetImageBitmap(CImageCache::Instance().LoadPath(ToAscii(path).c_str()));
}

}  // namespace foyer
