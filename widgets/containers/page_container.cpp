/*
 * Moves the keyboard focus among the children of a view and runs that view's slide, fade and
 * refresh timer. When focus lands below the view, HandleEvent stores the focused view as the focus
 * link, and later arrow events make MoveFocus search onward from that link. HandleKey takes
 * another route: it asks QueryFocus for a target and offers unused keys to the owner. StartSlide
 * works out the positions, then the animation calls back through slideListener_ into OnSlideStep
 * and OnSlideFinished. Animation and timer both hold addresses of members, so they are stopped
 * before the container goes.
 */
#include "widgets/containers/page_container.h"

#include "widgets/containers/class_identity.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr double kOpaque = 255.0;

CView* NearestOwnedAncestor(const CView* view) {
  // The search starts at the parent, so a view is not its own ancestor here, and plain views
  // without an owner are skipped.
  for (CView* up = view->GetParent(); up != nullptr; up = up->GetParent()) {
    if (up->GetOwner() != nullptr) return up;
  }
  return nullptr;
}

}  // namespace

CPageContainer::CPageContainer(CView* parent) : CControl(parent) {
  SetClassInfo(kPageContainerClass);
  slide_ = new CAnimation(kSlideMilliseconds, EaseLinear, &slideListener_);
}

CPageContainer::~CPageContainer() {
  // The body runs before slideListener_ and refreshTick_ are destroyed, so neither the animation
  // nor the timer is left with a dangling address.
  StopSlideAndTimer();
  delete slide_;
}

void CPageContainer::OnLeftTree() { StopSlideAndTimer(); }

// Runs on leaving the tree and again on destruction; the cleared handle makes a second pass skip
// the timer.
void CPageContainer::StopSlideAndTimer() {
  // A slide that will never finish must not keep the periodic refreshes of every other page stopped.
  if (slide_ != nullptr && slide_->running) {
    slide_->Stop();
    if (onSlide != nullptr) onSlide(false);
  }
  // Only a timer of its own is given back: handle 0 is no timer, and the page tick is not ours to stop.
  if (refreshTimer_ != 0 && refreshTimer_ != CTimerService::kNoTimer) {
    if (CTimerService* timers = CTimerService::ExistingInstance()) {
      // The base bit tells which table the handle belongs to. Callback timers are indexed with the
      // bit removed, view timers by the handle as it is.
      if ((refreshTimer_ & CTimerService::kCallbackTimerBase) != 0) {
        timers->CallbackEntry(refreshTimer_ & ~CTimerService::kCallbackTimerBase).active = false;
      } else {
        timers->ViewEntry(refreshTimer_).active = false;
      }
    }
    refreshTimer_ = 0;
  }
}

int32_t CPageContainer::Mode() const {
  // An out-of-range mode counts as kNavigateSiblings: a property byte of 0xFF is stored as -1 and
  // read here as 2.
  return navigationMode < kNavigateAll || navigationMode > kNavigatePassAll ? kNavigateSiblings : navigationMode;
}

bool CPageContainer::IsTopLevel() const {
  const CView* up = NearestOwnedAncestor(view_);
  return up != nullptr && up == CGuiRoot::Instance().PageLayer();
}

void CPageContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropNavigationMode: navigationMode = static_cast<int8_t>(entry.value[0]); break;
      case kPropRefreshPeriod: {
        const uint32_t period = entry.value[0];
        if (refreshTimer_ != 0 && refreshTimer_ != CTimerService::kNoTimer) {
          // A second list changes the period of the timer this container already holds.
          auto& timer = CTimerService::Instance().CallbackEntry(refreshTimer_ & ~CTimerService::kCallbackTimerBase);
          // The running count is set along with the reload value, so the new period applies at
          // once and not after the old one has run out.
          timer.reload = timer.count = period;
        } else {
          refreshTimer_ = CTimerService::Instance().AddCallbackTimer(&refreshTick_, period);
        }
        break;
      }
      case kPropClip:
        contentView->SetClipChildren(true);
        view_->SetClipChildren(true);
        break;
      default: break;
    }
  });
}

void CPageContainer::OnTimer(uint32_t) { Report(kEventTick); }

// Returns false without a focus link or a target, which lets HandleEvent decide whether the event
// goes up. The search begins beside the link, and wrapping restarts it from the opposite end of
// the children.
bool CPageContainer::MoveFocus(bool forward, bool wrap) {
  CView* link = view_->GetFocusLink();
  if (link == nullptr) return false;
  CView* target = forward ? view_->NextFocusable(link->GetNext()) : view_->PreviousFocusable(link->GetPrevious());
  if (target == nullptr && wrap) {
    target = forward ? view_->NextFocusable(view_->GetFirstChild()) : view_->PreviousFocusable(view_->GetLastChild());
  }
  if (target == nullptr) return false;
  CApplication::Instance().SetFocusView(target);
  return true;
}

void CPageContainer::RememberFocus() {
  // The link must be taken before FocusedView is overwritten. A container above that handles the
  // posted event in the same way then links to this view, which builds a chain from the outer page
  // down to the control.
  view_->SetFocusLink(FocusedView);
  FocusedView = view_;
}

void CPageContainer::HandleEvent(uint32_t event) {
  if (view_->GetParent() == nullptr || view_ == CGuiRoot::Instance().screenView) return;
  const int32_t mode = Mode();
  if (mode == kNavigatePassAll) {
    view_->PostEventUp(event);
    return;
  }
  // Modes 1 and 6 wrap only on a top-level page, mode 2 does not wrap, and modes 0, 3, 4 and 5 do.
  const bool wrap =
      mode == kNavigateWrapOnTopLevel || mode == kNavigateHorizontalOnly ? IsTopLevel() : mode != kNavigateSiblings;
  switch (event) {
    case kNavigateUp:
    case kNavigateDown: {
      const bool down = event == kNavigateDown;
      // Mode 5 hands both vertical arrows up, mode 3 only down and mode 4 only up. Their opposite
      // arrow is swallowed below, so just modes 0 and 1 move the focus vertically.
      const bool passUp = mode == kNavigateVerticalLeaves || (mode == kNavigateDownLeaves && down) ||
                          (mode == kNavigateUpLeaves && !down);
      if (passUp) {
        view_->PostEventUp(event);
        return;
      }
      if (mode == kNavigateSiblings || mode == kNavigateHorizontalOnly || mode == kNavigateDownLeaves ||
          mode == kNavigateUpLeaves) {
        return;  // swallowed
      }
      if (!MoveFocus(down, wrap)) view_->PostEventUp(event);
      return;
    }
    case kNavigateLeft:
    case kNavigateRight:
      if (MoveFocus(event == kNavigateRight, wrap)) return;
      if (mode != kNavigateHorizontalOnly) view_->PostEventUp(event);
      return;
    case kNavigateNextField:
      if (mode == kNavigateSiblings) {
        MoveFocus(true, true);
      } else {
        view_->PostEventUp(event);
      }
      return;
    case kFocusGainedBelow:
      RememberFocus();
      view_->PostEventUp(event);
      if (mode != kNavigateSiblings) view_->MarkFocusPath();
      return;
    case kOverlayClosed:
      view_->RequestRender();
      view_->PostEventUp(event);
      return;
    default: return;  // paging, Home and End stop here
  }
}

// Only the views between the control and this page hear of it: the page itself, or a page around it, would take the
// key as its own again and focus its last control for ever.
bool CPageContainer::OfferEnd(CView* from) {
  for (CView* up = from->GetParent(); up != nullptr && up != view_; up = up->GetParent()) {
    if (up->GetOwner() != nullptr && up->HandleKey(ActionCode::kEnd)) return true;
  }
  return false;
}

bool CPageContainer::HandleKey(ActionCode action) {
  CView* found = nullptr;
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kUp:
      QueryFocus(kFocusPreviousEnabled, &found);
      // With nothing further in that direction the query is repeated for the far end, so these
      // keys wrap whatever the navigation mode.
      if (found == nullptr) QueryFocus(kFocusLast, &found);
      break;
    case ActionCode::kRight:
    case ActionCode::kDown:
    case ActionCode::kTab:
      QueryFocus(kFocusNextEnabled, &found);
      if (found == nullptr) QueryFocus(kFocusFirst, &found);
      break;
    case ActionCode::kHome: CApplication::Instance().FocusFirst(); return true;
    case ActionCode::kEnd:
      QueryFocus(kFocusLastEnabled, &found);
      if (found == nullptr) break;
      CApplication::Instance().SetFocusView(found);
      // The focus has already moved, so the answer does not matter: a nested container merely gets
      // the chance to go on to its own last item.
      OfferEnd(found);
      return true;
    default: break;
  }
  if (found != nullptr) {
    CApplication::Instance().SetFocusView(found);
    return true;
  }
  // Whatever the container does not use is offered to the owner.
  uint8_t handled = 0;
  OfferKey(action, &handled);
  return handled != 0;
}

void CPageContainer::StartSlide() {
  if (slide_->running) slide_->Stop();
  // The pair (-1, -1) means that no home is stored yet. Later slides reuse the first one, so a
  // slide cut short halfway does not become the new resting place.
  if (homeX_ == -1 && homeY_ == -1) {
    homeX_ = view_->GetX();
    homeY_ = view_->GetY();
  }
  slideTargetX_ = homeX_;
  slideTargetY_ = homeY_;
  // With home x 0 and a width of 800 the view starts at 800; at progress 0.25 OnSlideStep puts it
  // at 600.
  slideStartX_ = slideTargetX_ + view_->GetWidth();
  slideStartY_ = slideTargetY_;
  slideEndX_ = slideTargetX_;
  slideEndY_ = slideTargetY_;
  if (fadeOut) view_->SetVisible(true);
  slide_->Start();
  if (onSlide != nullptr) onSlide(true);
}

void CPageContainer::OnSlideStep(double progress) {
  if (fadeOut) {
    // Alpha falls as progress rises: at 0.25 it is 0.75 * 255 = 191.25, cut to 191.
    view_->SetAlpha(static_cast<uint8_t>((1.0 - progress) * kOpaque));
    return;
  }
  view_->SetX(static_cast<int32_t>((slideEndX_ - slideStartX_) * progress + slideStartX_));
  view_->SetY(static_cast<int32_t>((slideEndY_ - slideStartY_) * progress + slideStartY_));
}

void CPageContainer::OnSlideFinished() {
  if (fadeOut) {
    // Full alpha is restored for the next time the view is shown, and clearing fadeOut makes the
    // fade a one-time request: the next StartSlide slides again unless it is set anew.
    view_->SetAlpha(static_cast<uint8_t>(kOpaque));
    view_->SetVisible(false);
    fadeOut = false;
  } else {
    view_->SetX(slideTargetX_);
    view_->SetY(slideTargetY_);
  }
  if (onSlide != nullptr) onSlide(false);
}

}  // namespace foyer
