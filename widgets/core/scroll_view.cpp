/*
 * Keeps a content view within a clipping view by turning the difference of their sizes into limits
 * for the scroller. A press starts the scroller's drag and a release lets it glide. The limits are
 * worked out again when either view changes size. The thumb is not stored: its place follows from
 * the content's position and height at each paint and each press.
 */
#include "widgets/core/scroll_view.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/codes.h"
#include "widgets/core/compositor.h"
#include "widgets/core/listener.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr uint64_t kYMask = kViewYSet;
constexpr uint64_t kSizeMask = kViewWidthSet | kViewHeightSet;
// -1 means no limit, so a limit that comes out as -1 is kept one pixel further.
constexpr int32_t kNearestLimit = -2;

int32_t AsLimit(int32_t limit) { return limit == kNoLimit ? kNearestLimit : limit; }

// These focus and navigation events are handed to the nearest owned view above; other events stop
// at the scroll view.
bool PassedUp(uint32_t event) {
  switch (event) {
    case kEventGroupFocus:
    case kNavigateLeft:
    case kNavigateRight:
    case kNavigateUp:
    case kNavigateDown:
    case kNavigateShowFocused:
    case kNavigateNextField:
    case kNavigatePageUp:
    case kNavigatePageDown:
    case kNavigateHome:
    case kNavigateEnd:
    case kFocusGainedBelow:
    case kFocusLostBelow: return true;
    default: return false;
  }
}

}  // namespace

CScrollView::CScrollView(CView* parent, int32_t orientation)
    : orientation_(orientation), scroller_(nullptr, orientation == kScrollVertical ? kAxisY : kAxisBoth) {
  auto* view = new CView(parent);
  view->SetOwner(this);
  // The owner is set by now, so a layout that reacts to the new child finds its widget.
  if (parent != nullptr) parent->OnChildAdded(view);
  view->SetClipChildren(true);
  view->SetInteractive(true);
  view->SetHasContent(true);
  // The thumb follows the content: a content move re-runs this view's layout, and event 18 shares the bit of Y.
  auto* repaint = new CFunctionListener([view] { CCompositor::Instance().RequestRender(view); });
  view->AddEventHandler(repaint, kYMask);
  // AddEventHandler took a reference of its own, so dropping the creator's leaves the node to the
  // view.
  repaint->Release();
}

void CScrollView::SetContent(CView* content) {
  content_ = content;
  scroller_.SetView(content);
  UpdateLimits(true, true);
  // Size changes of the content reach the limits through this handler, those of the view through
  // OnWidthChanged and OnHeightChanged.
  auto* resized = new CFunctionListener([this] { UpdateScrollRange(); });
  content->AddEventHandler(resized, kSizeMask);
  resized->Release();
}

void CScrollView::UpdateLimits(bool horizontal, bool vertical) {
  // The view may be given its size before it has any content.
  if (content_ == nullptr) return;
  if (horizontal) {
    const int32_t minX = AsLimit(view_->GetWidth() - content_->GetWidth());
    scroller_.mover.minX = scroller_.flingMinX = minX;
    scroller_.mover.maxX = scroller_.flingMaxX = 0;
  }
  if (vertical) {
    // A view 300 high over content 1000 high lets the content's Y run from -700 to 0. Drag and
    // fling share the limits, so a glide ends where a drag would.
    const int32_t minY = AsLimit(view_->GetHeight() - content_->GetHeight());
    scroller_.mover.minY = scroller_.flingMinY = minY;
    scroller_.mover.maxY = scroller_.flingMaxY = 0;
  }
}

void CScrollView::UpdateScrollRange() { UpdateLimits(true, true); }
void CScrollView::OnWidthChanged() { UpdateLimits(true, false); }
void CScrollView::OnHeightChanged() { UpdateLimits(false, true); }

// A view 200 high over content 800 high gives a length of 200 - 600 * 200 / 800 = 50. With the
// content at -600 the top is 150, so the thumb ends exactly at the bottom. On false the outputs
// are left untouched.
bool CScrollView::ThumbGeometry(int32_t& top, int32_t& length) const {
  if (orientation_ != kScrollVertical || content_ == nullptr) return false;
  const int32_t vh = view_->GetHeight();
  const int32_t ch = content_->GetHeight();
  if (ch <= vh || ch == 0) return false;
  length = vh - (ch - vh) * vh / ch;
  if (length == 0) length = kThumbInset;
  top = -(content_->GetY() * vh) / ch;
  // The replaced limit of -2 can overshoot: height 299, content 300 at Y -2 gives top 1 and length
  // 299, so the top is pulled back to 0.
  if (top + length > vh) top = vh - length;
  return true;
}

void CScrollView::Draw(gfx::Canvas& canvas) {
  int32_t top = 0, length = 0;
  if (!ThumbGeometry(top, length)) return;
  const auto left = static_cast<float>(view_->GetWidth() - kThumbInset);
  gfx::Paint paint;
  paint.color = kThumbColor;
  canvas.DrawRect({left, static_cast<float>(top), left + kThumbWidth, static_cast<float>(top + length)}, paint);
}

void CScrollView::OnPointerDown(int32_t x, int32_t y, uint32_t, CView*) {
  int32_t top = 0, length = 0;
  const int32_t width = view_->GetWidth();
  // ThumbGeometry has to come first, as it fills top and length for the later tests. In a view 100
  // wide, x from 91 to 93 counts as the thumb.
  const bool onThumb = ThumbGeometry(top, length) && width - kThumbInset < x &&
                       x <= width - kThumbInset + static_cast<int32_t>(kThumbWidth) && top < y && y <= top + length;
  scroller_.mover.proportional = onThumb;
  scroller_.Begin();
}

void CScrollView::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  scroller_.Fling();
  CWidget::OnPointerUp(x, y, buttons, hit);
}

void CScrollView::HandleEvent(uint32_t event) {
  if (PassedUp(event)) view_->PostEventUp(event);
}

}  // namespace foyer
