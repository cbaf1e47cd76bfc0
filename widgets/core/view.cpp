/*
 * Keeps a tree of reference-counted views, with children linked from back to front and screen
 * positions cached from each view's anchor. A geometry setter stores its value, tells the
 * compositor what is stale, fires an event to the handlers, calls the owning widget and then lets
 * the parent resize and lay out again. Input goes to the owning widget, and some of it climbs to
 * the parent when there is none. A parent holds one reference to each child; when the last
 * reference goes, the view leaves the tree first and is deleted afterwards.
 */
#include "widgets/core/view.h"

#include <algorithm>
#include <utility>

#include "widgets/core/compositor.h"
#include "widgets/core/listener.h"
#include "widgets/core/services.h"
#include "widgets/core/widget.h"

namespace foyer {
namespace {

constexpr size_t kHandlerGrowth = 100;

}  // namespace

CView::CView(CView* parent) {
  if (parent == nullptr) return;
  parent->AddChild(this);
  // AddChild has just retained the view, so the creator's reference is dropped and the parent's is
  // the one that counts.
  --referenceCount_;
  // Copied once; a later colour change of the parent does not reach existing children.
  color_ = parent->color_;
}

CView::~CView() {
  // The layout goes before the children, so removing them does not call it. The member is cleared
  // before the release, so nothing can reach a layout that is going away.
  if (layout_ != nullptr) std::exchange(layout_, nullptr)->Release();
  while (firstChild_ != nullptr) RemoveChild(firstChild_);
  FreeSurface();
  snapshot_.reset();
  if (parent_ != nullptr) parent_->RemoveChild(this);
  if (owner_ != nullptr) std::exchange(owner_, nullptr)->SetViewOrRelease(nullptr);
  for (const Handler& handler : handlers_) {
    if (handler.node != nullptr) handler.node->Release();
  }
}

void CView::Release() {
  // The dying flag keeps a nested Release, such as the one RemoveChild makes during Retire, from
  // starting the deletion again.
  if (--referenceCount_ > 0 || dying_) return;
  dying_ = true;
  Retire();
  DeleteGuiObject(this);
}

void CView::Retire() {
  // The view leaves the tree at once; what it owns goes when the dispatch that let it go has returned.
  if (parent_ != nullptr) {
    ++referenceCount_;  // RemoveChild releases the parent's reference, which is already gone.
    // With the count raised to 1, RemoveChild treats the view as dying and clears the focus links
    // that its ancestors hold to it.
    parent_->RemoveChild(this);
    referenceCount_ = 0;
  }
  ForgetDyingView(this);
  // The pixels go now: a popup's loop can run for long inside the dispatch that will free the view, and pages that
  // it rebuilds meanwhile must not pile up their surfaces.
  const auto dropPixels = [](auto& self, CView* view) -> void {
    view->FreeSurface();
    view->snapshot_.reset();
    view->snapshotValid_ = false;
    for (CView* child = view->firstChild_; child != nullptr; child = child->next_) self(self, child);
  };
  dropPixels(dropPixels, this);
}

// A view counts as its own ancestor, which RemoveChild relies on when a focus link names the child
// itself. A null argument gives false.
bool CView::IsAncestorOf(const CView* view) const {
  for (; view != nullptr; view = view->parent_) {
    if (view == this) return true;
  }
  return false;
}

uint8_t CView::EffectiveAlpha() const {
  uint32_t alpha = alpha_;
  // Each level scales and rounds down: 128 under a parent of 128 gives 64.
  for (const CView* view = parent_; view != nullptr; view = view->parent_) alpha = alpha * view->alpha_ / 255;
  return static_cast<uint8_t>(alpha);
}

void CView::SetParent(CView* parent) {
  parent_ = parent;
  if (parent == nullptr) return;
  // The parent's child anchor is taken only by a view that has no anchor yet and is not bound to
  // its parent. A view that had an anchor before gets the new parent itself.
  if (parent->childAnchor_ == nullptr || anchor_ != nullptr || anchorToParent_) {
    anchor_ = parent;
  } else {
    anchor_ = parent->childAnchor_;
  }
}

void CView::SetOwner(CWidget* owner) {
  owner_ = owner;
  if (owner != nullptr) owner->SetViewOrRelease(this);
}

// The child goes to the end of the list, which is the front. It must not be in another list,
// because its links are overwritten.
CView* CView::AddChild(CView* child) {
  child->next_ = nullptr;
  child->previous_ = lastChild_;
  if (lastChild_ != nullptr) {
    lastChild_->next_ = child;
  } else {
    firstChild_ = child;
  }
  lastChild_ = child;
  child->SetParent(this);
  // A child that already waits for painting must be reachable by the render walk from its new
  // place.
  if (child->renderPending_) MarkRenderPath();
  // A child placed under a parent that has moved sits where its anchor is now, not at the screen's corner.
  UpdateAbsoluteX(child);
  UpdateAbsoluteY(child);
  // This is the reference that RemoveChild gives back.
  child->Retain();
  return child;
}

void CView::OnChildAdded(CView* child) {
  if (layout_ != nullptr) layout_->OnChildAdded(this, child);
}

// The child's own links stay as they were, so the callers set them afterwards.
void CView::UnlinkChild(CView* parent, CView* child) {
  if (parent->firstChild_ == child) parent->firstChild_ = child->next_;
  if (parent->lastChild_ == child) parent->lastChild_ = child->previous_;
  if (child->previous_ != nullptr) child->previous_->next_ = child->next_;
  if (child->next_ != nullptr) child->next_->previous_ = child->previous_;
}

void CView::RemoveChild(CView* child) {
  if (child == nullptr || child->parent_ != this) return;
  // Its pixels leave the screen with it.
  if (child->visible_) child->InvalidateSubtree();
  // A count of 1 means that the parent's reference is the last one.
  if (child->referenceCount_ == 1) {
    // It dies now: ancestors that remember it as a focus target forget it.
    for (CView* view = this; view != nullptr; view = view->parent_) {
      if (child->IsAncestorOf(view->focusLink_)) view->focusLink_ = nullptr;
      if (child->IsAncestorOf(view->focusedDescendant_)) view->focusedDescendant_ = nullptr;
    }
  }
  UnlinkChild(this, child);
  // Starts at this view, as its own snapshot shows the child too.
  InvalidateAncestorSnapshots(this);
  child->next_ = child->previous_ = nullptr;
  child->SetParent(nullptr);
  // The layout hears of it while the child still lives, so that one that outlives its removal can be put back.
  if (layout_ != nullptr) layout_->OnChildRemoved(this, child);
  // This may delete the child, so a caller that wants to keep it must retain it beforehand.
  child->Release();
}

void CView::BringChildToFront(CView* child) {
  if (child == nullptr || child->parent_ != this || lastChild_ == child) return;
  UnlinkChild(this, child);
  child->next_ = nullptr;
  child->previous_ = lastChild_;
  // The child was not the last one, so another view remains after the unlinking and lastChild_ is
  // not null.
  lastChild_->next_ = child;
  lastChild_ = child;
  if (child->visible_) child->InvalidateSubtree();
  InvalidateAncestorSnapshots(this);
}

void CView::BringToFront() {
  if (parent_ != nullptr) parent_->BringChildToFront(this);
  // Fired even when the view has no parent or was in front already.
  FireEvent(kViewBroughtToFront);
}

void CView::SendChildToBack(CView* child) {
  if (child == nullptr || child->parent_ != this || firstChild_ == child) return;
  UnlinkChild(this, child);
  child->previous_ = nullptr;
  child->next_ = firstChild_;
  firstChild_->previous_ = child;
  firstChild_ = child;
  if (child->visible_) child->InvalidateSubtree();
  InvalidateAncestorSnapshots(this);
}

void CView::SendToBack() {
  if (parent_ != nullptr) parent_->SendChildToBack(this);
}

// The view itself is tested first, then its children from back to front, so of several views with
// the same id the first in that order is found.
CView* CView::FindById(uint32_t id) {
  if (id_ == id) return this;
  for (CView* child = firstChild_; child != nullptr; child = child->next_) {
    if (CView* found = child->FindById(id)) return found;
  }
  return nullptr;
}

void CView::Invalidate() { CCompositor::Instance().InvalidateView(this); }

void CView::InvalidateSubtree() {
  Invalidate();
  if (clipChildren_) return;  // The children show only inside this view's own area.
  for (CView* child = firstChild_; child != nullptr; child = child->next_) {
    if (child->visible_) child->InvalidateSubtree();
  }
}

void CView::RequestRender() {
  renderDirty_ = true;
  CCompositor::Instance().RequestRender(this);
}

void CView::OnRenderRequested() {
  FireEvent(kViewRenderRequested);
  renderDirty_ = true;
  MarkRenderPath();
}

void CView::MarkRenderPath() {
  // The render walk visits only subtrees that hold a view to paint. This view may be pending already from a time it
  // was hidden, when the walk stopped above it, so the climb starts at its parent.
  renderPending_ = true;
  // The climb stops at an ancestor that is pending already, on the rule that the path above such a
  // view has been marked before.
  for (CView* view = parent_; view != nullptr && !view->renderPending_; view = view->parent_)
    view->renderPending_ = true;
}

void CView::ReleaseSurfaces() {
  if (surface_ != nullptr) {
    FreeSurface();
    renderDirty_ = true;
  }
  // Painted again at the next walk that reaches it.
  if (renderDirty_) renderPending_ = true;
  for (CView* child = firstChild_; child != nullptr; child = child->next_) {
    child->ReleaseSurfaces();
    // Pending state is carried upward, so the render walk can find a descendant whose surface was
    // freed.
    if (child->renderPending_) renderPending_ = true;
  }
}

// More than a query: a view found to be off screen gives up its surfaces and those of its
// descendants.
bool CView::IsOffScreen() {
  bool off = !visible_;
  if (!off) {
    const CView* root = CCompositor::Instance().RootView();
    if (root == nullptr) return false;
    // The comparisons are strict, so a view that just touches the edge, such as one at X 1024 on a
    // root 1024 wide, still counts as on screen.
    off = screenX_ + width_ < 0 || screenX_ > root->width_ || screenY_ + height_ < 0 || screenY_ > root->height_;
  }
  // keepPixelsWhileHidden_ protects a hidden view, not a visible one that lies outside the screen.
  if (off && (visible_ || !keepPixelsWhileHidden_)) ReleaseSurfaces();
  return off;
}

bool CView::IsOnScreen() const {
  const CView* root = CCompositor::Instance().RootView();
  return root != nullptr && GetScreenRect().Intersects(root->GetScreenRect());
}

ViewRect CView::GetScreenRect() const {
  return {static_cast<float>(screenX_), static_cast<float>(screenY_), static_cast<float>(screenX_ + width_),
          static_cast<float>(screenY_ + height_)};
}

bool CView::ContainsPoint(int32_t x, int32_t y) const {
  // The far edges are excluded: at 10 with a width of 5 the view holds 10 to 14, so two adjoining
  // views never both claim a point.
  return screenX_ <= x && x < screenX_ + width_ && screenY_ <= y && y < screenY_ + height_;
}

CListenerNode* CView::AddEventHandler(CListenerNode* node, uint64_t mask) {
  // A slot freed by RemoveEventHandler is used again before the table grows, so a later handler
  // may be signalled before an earlier one.
  auto empty = std::find_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.node == nullptr; });
  if (empty == handlers_.end()) {
    const size_t used = handlers_.size();
    handlers_.resize(used + kHandlerGrowth, Handler{nullptr, 0});
    empty = handlers_.begin() + static_cast<ptrdiff_t>(used);
  }
  *empty = {node, mask};
  ++handlerCount_;
  node->Retain();
  return node;
}

void CView::RemoveEventHandler(CListenerNode* node) {
  for (Handler& handler : handlers_) {
    // Without the null test, a null argument would match an empty slot.
    if (handler.node != node || node == nullptr) continue;
    // The slot is emptied before the release, so the table never names a node that may be gone.
    // One entry is removed per call.
    handler = {nullptr, 0};
    --handlerCount_;
    node->Release();
    return;
  }
}

void CView::FireEvent(uint32_t event) {
  size_t seen = 0;
  // Going by index stays valid if a handler adds another and the vector reallocates. The count of
  // nodes seen ends the scan early instead of reading the whole block of empty slots.
  for (size_t i = 0; i < handlers_.size() && seen < handlerCount_; ++i) {
    if (handlers_[i].node == nullptr) continue;
    ++seen;
    if ((handlers_[i].mask & event) != 0) handlers_[i].node->Signal();
  }
}

// The given view is included. Callers pass the parent when the view's own picture is unchanged, as
// after a move or a new alpha.
void InvalidateAncestorSnapshots(CView* view) {
  for (; view != nullptr; view = view->GetParent()) {
    if (view->GetSnapshotMode()) view->InvalidateSnapshot();
  }
}

void CView::UpdateAbsoluteX(CView* view) {
  // The view's position must be stored before the recursion, since its children normally read it
  // as their anchor's.
  view->screenX_ = view->anchor_ != nullptr ? view->anchor_->screenX_ + view->x_ : view->x_;
  for (CView* child = view->firstChild_; child != nullptr; child = child->next_) UpdateAbsoluteX(child);
  // A dirty view that was off screen may have come into sight by this move, so its painting is
  // asked for now.
  if (view->renderDirty_ && !view->IsOffScreen()) CCompositor::Instance().RequestRender(view);
}

void CView::UpdateAbsoluteY(CView* view) {
  view->screenY_ = view->anchor_ != nullptr ? view->anchor_->screenY_ + view->y_ : view->y_;
  for (CView* child = view->firstChild_; child != nullptr; child = child->next_) UpdateAbsoluteY(child);
  if (view->renderDirty_ && !view->IsOffScreen()) CCompositor::Instance().RequestRender(view);
}

void CView::SetX(int32_t x) {
  const int32_t old = x_;
  // A move repaints nothing of its own, but everything it carries moves with it. A view set where it already is
  // (a layout pass places every row again) moves nothing: each view sits at its anchor's place plus its own, so
  // nothing below it moves either, and its descendants are left as they are.
  const int32_t screenX = anchor_ != nullptr ? anchor_->screenX_ + x : x;
  const bool moves = x != x_ || screenX != screenX_;
  // The old area is invalidated here and the new one after the move; leaving out either would
  // leave stale pixels on the screen.
  if (visible_ && moves) InvalidateSubtree();
  x_ = x;
  screenX_ = screenX;
  if (moves) {
    for (CView* child = firstChild_; child != nullptr; child = child->next_) UpdateAbsoluteX(child);
  }
  if (renderDirty_ && !IsOffScreen()) CCompositor::Instance().RequestRender(this);
  if (visible_ && moves) InvalidateSubtree();
  InvalidateAncestorSnapshots(parent_);
  // The event and the owner's hook run even when the value is the same.
  FireEvent(kViewXSet);
  if (owner_ != nullptr) owner_->OnXChanged();
  // The parent is told only of a real change of X. A view with a fixed position can still change
  // the parent's automatic size, but starts no layout through this call.
  if (x_ != old && parent_ != nullptr) parent_->AutoSizeAndRelayout(!fixedPosition_);
}

void CView::SetY(int32_t y) {
  const int32_t old = y_;
  const int32_t screenY = anchor_ != nullptr ? anchor_->screenY_ + y : y;
  // The second test catches a view whose own Y is unchanged but whose anchor has moved since.
  const bool moves = y != y_ || screenY != screenY_;
  if (visible_ && moves) InvalidateSubtree();
  y_ = y;
  screenY_ = screenY;
  if (moves) {
    for (CView* child = firstChild_; child != nullptr; child = child->next_) UpdateAbsoluteY(child);
  }
  if (renderDirty_ && !IsOffScreen()) CCompositor::Instance().RequestRender(this);
  if (visible_ && moves) InvalidateSubtree();
  InvalidateAncestorSnapshots(parent_);
  FireEvent(kViewYSet);
  if (owner_ != nullptr) owner_->OnYChanged();
  if (y_ != old && parent_ != nullptr) parent_->AutoSizeAndRelayout(!fixedPosition_);
}

void CView::SetWidth(int32_t width) {
  const int32_t old = width_;
  // The old area has to be invalidated while the old width still stands.
  Invalidate();
  width_ = width;
  // The view's own layout places the children for the new width before the parent's layout runs.
  if (layout_ != nullptr) layout_->Layout(this);
  if (parent_ != nullptr) parent_->Relayout();
  // The surface was made for the old size, so it is dropped and painting is requested again.
  FreeSurface();
  // Both this view's place in its parent and the children's places in this view depend on the new
  // width.
  ApplyAlignment(this);
  CCompositor::Instance().RequestRender(this);
  FireEvent(kViewWidthSet);
  if (owner_ != nullptr) owner_->OnWidthChanged();
  // Auto-sizing the parent is reserved for a real change. This ends the chain in which a parent's
  // SetWidth goes on to its own parent.
  if (width_ != old && parent_ != nullptr) parent_->AutoSizeAndRelayout(!fixedPosition_);
  if (keepVisibleOnResize_) BringIntoClipArea();
}

void CView::SetHeight(int32_t height) {
  const int32_t old = height_;
  Invalidate();
  height_ = height;
  if (layout_ != nullptr) layout_->Layout(this);
  if (parent_ != nullptr) parent_->Relayout();
  FreeSurface();
  ApplyAlignment(this);
  CCompositor::Instance().RequestRender(this);
  FireEvent(kViewHeightSet);
  if (owner_ != nullptr) owner_->OnHeightChanged();
  if (height_ != old && parent_ != nullptr) parent_->AutoSizeAndRelayout(!fixedPosition_);
  // Comes last, once alignment and the parent's layout have settled where the view sits.
  if (keepVisibleOnResize_) BringIntoClipArea();
}

void CView::ApplyAlignment(CView* view) {
  const CView* parent = view->parent_;
  // In a parent 800 wide, a view 200 wide is centred at 300, and aligned to the end with a margin
  // of 20 it sits at 580. Without a parent, centre and end leave the position alone.
  const auto place = [parent](int32_t mode, int32_t margin, int32_t size, int32_t parentSize, int32_t current) {
    switch (mode) {
      case kAlignStart: return margin;
      case kAlignCenter: return parent != nullptr ? (parentSize - size) / 2 : current;
      case kAlignEnd: return parent != nullptr ? parentSize - margin - size : current;
      default: return current;
    }
  };
  if (view->hAlign_ != kAlignNone) {
    const int32_t x = place(view->hAlign_, view->marginX_, view->width_, parent ? parent->width_ : 0, view->x_);
    // Skipping an unchanged place avoids setting off the events and layouts that SetX brings with
    // it.
    if (x != view->x_) view->SetX(x);
  }
  if (view->vAlign_ != kAlignNone) {
    const int32_t y = place(view->vAlign_, view->marginY_, view->height_, parent ? parent->height_ : 0, view->y_);
    if (y != view->y_) view->SetY(y);
  }
  for (CView* child = view->firstChild_; child != nullptr; child = child->next_) ApplyAlignment(child);
}

void CView::AutoSize() {
  if (!autoSize_ && !autoWidth_ && !autoHeight_) return;
  // The extent is measured from 0, so a child at 10 with width 50 and one at 40 with width 30 give
  // 70. With no visible child the view shrinks to nothing.
  int32_t right = 0, bottom = 0;
  for (CView* child = firstChild_; child != nullptr; child = child->next_) {
    if (!child->visible_) continue;
    right = std::max(right, child->x_ + child->width_);
    bottom = std::max(bottom, child->y_ + child->height_);
  }
  // Comparing first stops the recursion: SetWidth can lead back here through the layouts it runs.
  if (right != width_ && (autoSize_ || autoWidth_)) SetWidth(right);
  if (bottom != height_ && (autoSize_ || autoHeight_)) SetHeight(bottom);
}

void CView::AutoSizeAndRelayout(bool relayout) {
  AutoSize();
  if (relayout) Relayout();
}

void CView::Relayout() {
  if (layout_ != nullptr) layout_->Layout(this);
  // Fired even without a layout, so handlers learn that a child moved or changed size. The scroll
  // view's thumb is repainted this way.
  FireEvent(kViewRelaidOut);
}

ILayout* CView::SetLayout(ILayout* layout) {
  // A null layout changes nothing, so the call then just returns the current one.
  if (layout != nullptr) {
    if (layout_ != nullptr) layout_->Release();
    layout_ = layout;
    layout->Retain();
    layout->Layout(this);
  }
  return layout_;
}

CView* CView::FindClipAncestor() {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->clipChildren_) return view;
  }
  return CCompositor::Instance().RootView();
}

void CView::BringIntoClipArea() {
  const CView* clip = FindClipAncestor();
  if (clip == nullptr) return;
  const ViewRect c = clip->GetScreenRect();
  const ViewRect v = GetScreenRect();
  if (!v.IsEmpty() && !c.IsEmpty() && c.Contains(v)) return;
  const auto shift = [](float near, float far, float clipNear, float clipFar) {
    // The near edge is tested first, so a view too large for the clip area and sticking out at
    // both ends is aligned by its start. Otherwise, a view from 90 to 130 in a clip from 0 to 100
    // shifts by -30.
    if (near < clipNear) return static_cast<int32_t>(clipNear - near);
    if (far > clipFar) return static_cast<int32_t>(clipFar - far);
    return 0;
  };
  const int32_t dx = shift(v.left, v.right, c.left, c.right);
  const int32_t dy = shift(v.top, v.bottom, c.top, c.bottom);
  SetX(x_ + dx);
  SetY(y_ + dy);
}

CView* CView::HitTest(int32_t x, int32_t y, bool interactiveOnly) {
  if (!visible_) return nullptr;
  // Children of a view that does not clip can be hit outside its bounds; those of a clipping view
  // cannot.
  if (!clipChildren_ || ContainsPoint(x, y)) {
    // From the last child backwards, so the view in front wins.
    for (CView* child = lastChild_; child != nullptr; child = child->previous_) {
      CView* found = child->HitTest(x, y, interactiveOnly);
      // A child that is not interactive is passed over, and the search goes on with the sibling
      // behind it.
      if (found != nullptr && (!interactiveOnly || found->interactive_)) return found;
    }
  }
  // This view returns itself even when it is not interactive; the caller has to test that, as the
  // loop above does for its children.
  return ContainsPoint(x, y) ? this : nullptr;
}

int64_t CView::OwnerQuery1(int64_t argument) { return owner_ != nullptr ? owner_->OwnerQuery1(argument) : 0; }
void CView::OwnerQuery2(int64_t argument) {
  if (owner_ != nullptr) owner_->OwnerQuery2(argument);
}
int64_t CView::OwnerQuery3(int64_t argument) { return owner_ != nullptr ? owner_->OwnerQuery3(argument) : 0; }
void CView::OwnerQuery4(int64_t argument) {
  if (owner_ != nullptr) owner_->OwnerQuery4(argument);
}

void CView::SetFocus() {
  if (owner_ != nullptr) owner_->SetFocus();
}

void CView::KillFocus() {
  if (owner_ != nullptr) owner_->KillFocus();
}

void CView::BroadcastEvent(uint32_t event) {
  // The view handles the event before its children do.
  HandleEvent(event);
  for (CView* child = firstChild_; child != nullptr; child = child->next_) child->BroadcastEvent(event);
}

void CView::HandleEvent(uint32_t event) {
  if (owner_ != nullptr) owner_->HandleEvent(event);
}

// Starts above the sender and stops at the first view with an owner. That widget decides whether
// to pass the event further, as CScrollView does.
void CView::PostEventUp(uint32_t event) {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->owner_ != nullptr) {
      view->HandleEvent(event);
      return;
    }
  }
}

bool CView::HandleKey(ActionCode action) { return owner_ != nullptr && owner_->HandleKey(action); }

void CView::OwnerNotify(int64_t a, int64_t b, int64_t c, int64_t d) {
  if (owner_ != nullptr) owner_->OnNotify(a, b, c, d);
}

void CView::OnTimer(uint32_t parameter) {
  if (owner_ != nullptr) owner_->OnTimer(parameter);
}

// A view without an owner hands the press to its parent, so plain views inside a widget act as
// parts of it. The hit view is passed on unchanged.
void CView::PointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) {
    owner_->OnPointerDown(x, y, buttons, hit);
  } else if (parent_ != nullptr) {
    parent_->PointerDown(x, y, buttons, hit);
  }
}

void CView::PointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) {
    owner_->OnPointerUp(x, y, buttons, hit);
  } else if (parent_ != nullptr) {
    parent_->PointerUp(x, y, buttons, hit);
  }
}

void CView::Click(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  // Unlike a press, a click does not climb: on a view without an owner it ends here. The third
  // button and drags behave the same way.
  if (owner_ != nullptr) owner_->OnClick(x, y, buttons, hit);
}

void CView::ClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) {
    owner_->OnClickOutside(x, y, buttons, hit);
  } else if (parent_ != nullptr) {
    parent_->ClickOutside(x, y, buttons, hit);
  }
}

void CView::ThirdButton(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) owner_->OnThirdButton(x, y, buttons, hit);
}

void CView::PointerDrag(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) owner_->OnPointerDrag(x, y, buttons, hit);
}

void CView::PointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) {
    owner_->OnPointerEnter(x, y, buttons, hit);
  } else if (parent_ != nullptr) {
    parent_->PointerEnter(x, y, buttons, hit);
  }
}

void CView::PointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (owner_ != nullptr) {
    owner_->OnPointerLeave(x, y, buttons, hit);
  } else if (parent_ != nullptr) {
    parent_->PointerLeave(x, y, buttons, hit);
  }
}

// Searches the start view and its later siblings, each with its subtree, so the start itself can
// be the answer. Hidden views are skipped with all they contain, whereas a disabled one is still
// searched inside.
CView* CView::NextFocusable(CView* start) {
  for (CView* view = start; view != nullptr; view = view->next_) {
    if (!view->visible_) continue;
    if (view->owner_ != nullptr && view->focusable_ && view->enabled_) return view;
    // The remembered focus target is tried before the children, so moving into a container returns
    // to where the focus was.
    if (CView* found = NextFocusable(view->focusLink_)) return found;
    if (view->firstChild_ != nullptr) {
      if (CView* found = NextFocusable(view->firstChild_)) return found;
    }
  }
  return nullptr;
}

// Goes backwards through the siblings and enters a subtree at its last child; the remembered
// target still comes first.
CView* CView::PreviousFocusable(CView* start) {
  for (CView* view = start; view != nullptr; view = view->previous_) {
    if (!view->visible_) continue;
    if (view->owner_ != nullptr && view->focusable_ && view->enabled_) return view;
    if (CView* found = PreviousFocusable(view->focusLink_)) return found;
    if (view->lastChild_ != nullptr) {
      if (CView* found = PreviousFocusable(view->lastChild_)) return found;
    }
  }
  return nullptr;
}

void CView::MarkFocusPath() {
  if (!focusContainer_) return;
  if (focusedDescendant_ != nullptr) {
    // The old target loses its flag before the new one gets it, so when both are the same view it
    // ends up focused.
    CView* old = std::exchange(focusedDescendant_, nullptr);
    old->focused_ = false;
    if (old->owner_ != nullptr) old->owner_->SyncFocusedFlag();
  }
  if (focusLink_ == nullptr) return;
  // Links are followed through nested containers to the innermost target; a view that links to
  // itself ends the chain.
  CView* target = focusLink_;
  while (target->focusLink_ != nullptr && target->focusLink_ != target) target = target->focusLink_;
  focusedDescendant_ = target;
  target->focused_ = true;
  if (target->owner_ != nullptr) target->owner_->SyncFocusedFlag();
}

void CView::SetRotation(int32_t degrees) {
  // Turning the view changes the area it covers, so the areas before and after are both
  // invalidated. The pivot and glow setters do the same.
  Invalidate();
  rotation_ = degrees;
  Invalidate();
  InvalidateAncestorSnapshots(this);
}

void CView::SetPivotX(int32_t x) {
  Invalidate();
  pivotX_ = x;
  Invalidate();
}

void CView::SetPivotY(int32_t y) {
  Invalidate();
  pivotY_ = y;
  Invalidate();
}

void CView::SetAlpha(uint8_t alpha) {
  alpha_ = alpha;
  // Translucency shows what lies below and the children fade with it.
  InvalidateSubtree();
  InvalidateAncestorSnapshots(parent_);
}

void CView::SetBackgroundColor(uint32_t color) {
  backgroundColor_ = color;
  hasContent_ = true;
  RequestRender();
}

void CView::SetColor(uint32_t color) {
  color_ = color;
  hasContent_ = true;
  RequestRender();
}

void CView::SetSnapshotMode(bool on) {
  snapshotMode_ = on;
  // The stored picture is marked stale even if the mode stays the same.
  snapshotValid_ = false;
  Invalidate();
}

void CView::SetClipChildren(bool on) {
  // Runs while the old flag still holds: when clipping is turned on, the walk still reaches the
  // children outside this view, whose pixels are about to vanish.
  if (on != clipChildren_ && visible_) InvalidateSubtree();
  clipChildren_ = on;
  RequestRender();
}

void CView::SetShadow(bool on) {
  shadow_ = on;
  // Turning the shadow off leaves hasContent_ set, since the view may have other things to draw.
  // Border, fill and image follow the same rule.
  if (on) hasContent_ = true;
  RequestRender();
}

void CView::SetBorder(bool on) {
  border_ = on;
  if (on) hasContent_ = true;
  RequestRender();
}

void CView::SetFill(bool on) {
  fill_ = on;
  if (on) hasContent_ = true;
  RequestRender();
}

void CView::SetHAlign(int32_t align) {
  hAlign_ = align;
  ApplyAlignment(this);
  RequestRender();
}

void CView::SetVAlign(int32_t align) {
  vAlign_ = align;
  ApplyAlignment(this);
  RequestRender();
}

void CView::SetVisible(bool on) {
  // Whatever appears or disappears must be composed again; a view shown again that is shown already keeps its pixels.
  if (on != visible_) {
    // A view about to vanish is invalidated before the flag changes, and one about to appear after
    // it.
    if (visible_) InvalidateSubtree();
    visible_ = on;
    if (visible_) InvalidateSubtree();
    InvalidateAncestorSnapshots(parent_);
    RequestRender();
  }
  // Both layouts run even when the visibility stays the same.
  if (layout_ != nullptr) layout_->Layout(this);
  if (parent_ != nullptr) parent_->Relayout();
}

void CView::SetAnchor(CView* view) {
  anchor_ = view;
  RequestRender();
  // Setting the same X again works out the screen position from the new anchor: with X 10 and an
  // anchor at 200 instead of 50, it goes from 60 to 210. As X itself is unchanged, the parent is
  // not laid out again.
  SetX(x_);
  SetY(y_);
}

void CView::SetGlow(bool on) {
  Invalidate();
  glow_ = on;
  Invalidate();
  InvalidateAncestorSnapshots(parent_);
}

void CView::SetGlowSize(int32_t size) {
  Invalidate();
  glowSize_ = size;
  Invalidate();
  InvalidateAncestorSnapshots(parent_);
}

void CView::SetAuxFactor(float factor) {
  auxFactor_ = factor;
  RequestRender();
}

void CView::SetShowImage(bool on) {
  showImage_ = on;
  if (on) hasContent_ = true;
  RequestRender();
}

void CView::SetColorMatrix(const ColorMatrix& matrix) {
  colorMatrix_ = matrix;
  // A matrix set while disabled is just stored; SetColorMatrixEnabled invalidates the subtree when
  // it is switched on.
  if (colorMatrixEnabled_) InvalidateSubtree();
}

void CView::SetColorMatrixEnabled(bool on) {
  if (on != colorMatrixEnabled_) InvalidateSubtree();
  colorMatrixEnabled_ = on;
}

void CView::SetScale(float scale) {
  scale_ = scale;
  // A new scale paints the view again, whereas SetRotation only invalidates the area.
  RequestRender();
}

}  // namespace foyer
