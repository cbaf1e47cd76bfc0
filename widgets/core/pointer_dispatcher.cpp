/*
 * Hit-tests pointer reports against the current root and passes them to views in each view's own
 * coordinates, along with the view that was hit. The hovered and pressed views are remembered
 * between reports, so a leave, drag or release reaches the view concerned even when the pointer is
 * elsewhere. Moves and button reports each run inside a DispatchScope. Forget clears a view from
 * all of this state and from the focus manager.
 */
#include "widgets/core/pointer_dispatcher.h"

#include <cstdlib>
#include <utility>

#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

CPointerDispatcher* dispatcher = nullptr;

}  // namespace

CPointerDispatcher& CPointerDispatcher::Instance() {
  if (dispatcher == nullptr) dispatcher = new CPointerDispatcher();
  return *dispatcher;
}

// Null until Instance has first run; unlike Instance, this creates nothing.
CPointerDispatcher* CPointerDispatcher::ExistingInstance() { return dispatcher; }

CPointerDispatcher::CPointerDispatcher() {
  CApplication& application = CApplication::Instance();
  listenerIndex_ = application.AddPointerListener(this);
  focusManager_ = new CFocusManager();
  focusManager_->listenerIndex = application.AddKeyListener(focusManager_);
}

CView* CPointerDispatcher::HitAt(int32_t x, int32_t y) const {
  return hitRoot_ != nullptr ? hitRoot_->HitTest(x, y, true) : nullptr;
}

void CPointerDispatcher::OnMove(int32_t x, int32_t y) {
  const DispatchScope scope;
  CView* q = HitAt(x, y);
  if (hoveredView_ != nullptr && hoveredView_ != q) {
    // The field is cleared before the call, so a handler that ends up in ForgetHover does not send
    // a second leave.
    CView* left = std::exchange(hoveredView_, nullptr);
    left->PointerLeave(x - left->ScreenX(), y - left->ScreenY(), 0, q);
  }
  if (pressedView_ != nullptr) {
    // While a view is pressed it gets every move as a drag, and no other view is entered.
    pressedView_->PointerDrag(x - pressedView_->ScreenX(), y - pressedView_->ScreenY(), 0, q);
  } else if (q != nullptr) {
    hoveredView_ = q;
    q->PointerEnter(x - q->ScreenX(), y - q->ScreenY(), 0, q);
  }
  hasPress_ = false;
}

void CPointerDispatcher::OnLeftDown(int32_t x, int32_t y) {
  const DispatchScope scope;
  CView* q = HitAt(x, y);
  if (q == nullptr) return;
  pressedView_ = q;
  q->PointerDown(x - q->ScreenX(), y - q->ScreenY(), 0, q);
  SetPress(x, y);
}

void CPointerDispatcher::OnLeftUp(int32_t x, int32_t y) {
  const DispatchScope scope;
  CView* q = HitAt(x, y);
  CView* r = pressedView_;
  CView* f = focusManager_->CurrentView();
  if (r != nullptr) {
    // Cleared before the handlers run, so they already see no pressed view; r keeps it for the
    // rest of the release.
    pressedView_ = nullptr;
    // ClickOutside gets coordinates relative to the view that was hit, or screen coordinates when
    // nothing was.
    const int32_t localX = q != nullptr ? x - q->ScreenX() : x;
    const int32_t localY = q != nullptr ? y - q->ScreenY() : y;
    if (f != nullptr && f != r) f->ClickOutside(localX, localY, 0, q);
    r->PointerUp(x - r->ScreenX(), y - r->ScreenY(), 0, q);
    // Tested after PointerUp, so a handler that calls CancelPress there stops the click.
    if (hasPress_ && std::abs(x - pressX_) <= kClickSlop && std::abs(y - pressY_) <= kClickSlop) {
      // The pressed view takes the focus when it is in the chain and enabled.
      if (f != nullptr && f != r) focusManager_->SetFocus(r);
      r->Click(x - r->ScreenX(), y - r->ScreenY(), 0, q);
    }
  }
  hasPress_ = false;
}

void CPointerDispatcher::SecondDown(int32_t x, int32_t y) {
  const DispatchScope scope;
  if (CView* q = HitAt(x, y)) q->SecondButtonDown(x - q->ScreenX(), y - q->ScreenY(), 0, q);
}

void CPointerDispatcher::SecondUp(int32_t x, int32_t y) {
  const DispatchScope scope;
  if (CView* q = HitAt(x, y)) q->SecondButtonUp(x - q->ScreenX(), y - q->ScreenY(), 0, q);
}

void CPointerDispatcher::ThirdButton(int32_t x, int32_t y) {
  const DispatchScope scope;
  if (CView* q = HitAt(x, y)) q->ThirdButton(x - q->ScreenX(), y - q->ScreenY(), 0, q);
}

void CPointerDispatcher::SetPress(int32_t x, int32_t y) {
  hasPress_ = true;
  pressX_ = x;
  pressY_ = y;
}

void CPointerDispatcher::ForgetHover() {
  if (CView* left = std::exchange(hoveredView_, nullptr)) left->PointerLeave(0, 0, 0, nullptr);
}

void CPointerDispatcher::PushHitRoot(CView* root) {
  // Nothing outside the new root hears the pointer any more, so nothing there stays hovered.
  if (hoveredView_ != nullptr && (root == nullptr || !root->IsAncestorOf(hoveredView_))) ForgetHover();
  // The first push stores null, so the matching pop returns to having no root, where HitAt finds
  // nothing.
  rootStack_.push_back(hitRoot_);
  hitRoot_ = root;
}

void CPointerDispatcher::PopHitRoot() {
  if (rootStack_.empty()) {
    hitRoot_ = nullptr;
    return;
  }
  hitRoot_ = rootStack_.back();
  rootStack_.pop_back();
}

void CPointerDispatcher::ClearHitRoots() {
  rootStack_.clear();
  hitRoot_ = nullptr;
}

void CPointerDispatcher::Forget(CView* view) {
  if (pressedView_ == view) pressedView_ = nullptr;
  if (hoveredView_ == view) hoveredView_ = nullptr;
  if (hitRoot_ == view) hitRoot_ = nullptr;
  for (CView*& root : rootStack_) {
    // Entries are set to null rather than erased, so each later PopHitRoot still matches its own
    // push.
    if (root == view) root = nullptr;
  }
  focusManager_->Forget(view);
}

}  // namespace foyer
