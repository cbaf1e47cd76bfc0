/*
 * Turns left and up into a backward focus move and right, down and Tab into a forward one,
 * whatever navigationMode says, and replaces the base's slide steps with a move along the public
 * position fields.
 */
#include "widgets/containers/popup_container.h"

#include "widgets/core/view.h"

namespace foyer {

CPopupContainer::CPopupContainer(CView* parent) : CPageContainer(parent) {
  // It shares the base's listener, whose virtual calls land in the overrides below; the base's own
  // slide_ reaches them too.
  moveAnimation = new CAnimation(kSlideMilliseconds, EaseLinear, &slideListener_);
}

CPopupContainer::~CPopupContainer() { delete moveAnimation; }

void CPopupContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kNavigateLeft:
    case kNavigateUp: MoveFocus(false, true); return;
    case kNavigateRight:
    case kNavigateDown:
    case kNavigateNextField: MoveFocus(true, true); return;
    case kFocusGainedBelow:
      RememberFocus();
      view_->PostEventUp(event);
      view_->MarkFocusPath();
      return;
    default: return;  // nothing leaves the popup
  }
}

void CPopupContainer::OnSlideStep(double progress) {
  view_->SetX(static_cast<int32_t>((endX - startX) * progress + startX));
  view_->SetY(static_cast<int32_t>((endY - startY) * progress + startY));
}

void CPopupContainer::OnSlideFinished() {
  view_->SetX(finalX);
  view_->SetY(finalY);
  moving = false;
}

}  // namespace foyer
