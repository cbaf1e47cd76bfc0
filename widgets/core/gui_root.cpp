/*
 * Creates the root on first use and, in Build, makes the layers under the screen view and wires
 * them to the compositor and the pointer dispatcher. The page layer is made before the tooltip and
 * the cursor, and all three exist before anything is handed on.
 */
#include "widgets/core/gui_root.h"

#include "widgets/controls/separator.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/compositor.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

CGuiRoot* root = nullptr;

}  // namespace

CGuiRoot& CGuiRoot::Instance() {
  if (root == nullptr) root = Adopt(new CGuiRoot());
  return *root;
}

CGuiRoot::~CGuiRoot() {
  if (view_ != nullptr) view_->SetOwner(nullptr);
  if (screenView != nullptr) screenView->Release();
}

void CGuiRoot::Build(int32_t width, int32_t height) {
  screenWidth = width;
  screenHeight = height;
  screenView = new CView(nullptr);
  screenView->SetWidth(width);
  screenView->SetHeight(height);
  screenView->SetHasContent(false);
  auto* pageLayer = new CView(screenView);
  pageLayer->SetWidth(width);
  pageLayer->SetHeight(height);
  pageLayer->SetOwner(this);
  Retain();  // the page layer's reference
  tooltipWidget = Adopt(new CToolTip(screenView));
  cursorWidget = Adopt(InitCursorWidget(screenView));
  CView* cursor = cursorWidget->GetView();
  CCompositor::Instance().Attach(screenView, cursor, tooltipWidget->GetView());
  cursor->SetX(width / 2);
  cursor->SetY(height / 2);
  // Hit tests start at the page layer rather than the screen view, so the tooltip and cursor made
  // on the screen view stay out of them.
  CPointerDispatcher::Instance().PushHitRoot(pageLayer);
}

}  // namespace foyer
