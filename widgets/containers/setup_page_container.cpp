#include "widgets/containers/setup_page_container.h"

#include "platform/base/scope.h"
#include "widgets/containers/class_identity.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer {

CZeloSetupPageContainer::CZeloSetupPageContainer(CView* parent) : CPageContainer(parent) {
  SetClassInfo(kSetupPageContainerClass);
}

void CZeloSetupPageContainer::HandleEvent(uint32_t event) {
  if (view_->GetParent() == nullptr || view_ == CGuiRoot::Instance().PageLayer()) return;
  switch (event) {
    case kNavigateLeft:
    case kNavigateRight: {
      if (forwarding_) return;  // the list handed back what we gave it
      for (CView* child = view_->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        CWidget* owner = child->GetOwner();
        if (owner == nullptr || !owner->IsKindOf(kHorizontalListContainerClass)) continue;
        const ScopedValue guard(forwarding_, true);
        owner->HandleKey(event == kNavigateLeft ? ActionCode::kLeft : ActionCode::kRight);
        return;
      }
      return;
    }
    case kNavigateNextField: view_->PostEventUp(event); return;
    case kFocusGainedBelow: {
      RememberFocus();
      view_->PostEventUp(event);
      view_->MarkFocusPath();
      CView* remembered = view_->GetFocusLink();
      if (remembered == nullptr || remembered->GetOwner() == nullptr ||
          !remembered->GetOwner()->IsKindOf(kPageContainerClass) || remembered->GetFocusLink() == nullptr) {
        return;
      }
      CView* last = remembered;
      while (last->GetFocusLink() != nullptr) last = last->GetFocusLink();
      if (auto* control = static_cast<CControl*>(last->GetOwner())) Report(kEventFocusMoved, control->GetBoundItem());
      return;
    }
    default: return;
  }
}

}  // namespace foyer
