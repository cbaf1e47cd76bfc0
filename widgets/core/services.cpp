/*
 * Walks a dying subtree, children before their parent, and makes the focus state, the owning
 * widgets and the services drop their pointers to it.
 */
#include "widgets/core/services.h"

#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"
#include "widgets/core/view.h"
#include "widgets/core/widget.h"

namespace foyer {

void ForgetDyingView(CView* view) {
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) ForgetDyingView(child);
  if (FocusedView == view) FocusedView = nullptr;
  if (CWidget* owner = view->GetOwner()) owner->OnLeftTree();
  // ExistingInstance is used here so that tearing down a view does not create a service.
  if (CPointerDispatcher* pointer = CPointerDispatcher::ExistingInstance()) pointer->Forget(view);
  if (CTimerService* timers = CTimerService::ExistingInstance()) timers->Forget(view);
  if (CCompositor* compositor = CCompositor::ExistingInstance()) compositor->Forget(view);
}

}  // namespace foyer
