#include "widgets/controls/applet_window.h"

#include "platform/graphics/theme.h"
#include "widgets/controls/applet_host.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer {
CAppletWindow::CAppletWindow(CView* parent) : CControl(parent) {
  picture_ = new CView(contentView);
  view_->SetBackgroundColor(theme::kMeter);
  picture_->SetBackgroundColor(theme::kAppletPicture);
  for (CView* view : {view_, picture_}) {
    view->SetFocusable(true);
    view->SetInteractive(true);
  }
  dragMove = false;
}

void CAppletWindow::OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  dragMove = overFrame;  // only the frame moves the window; the picture is the applet's
  CStyledWidget::OnPointerDown(x, y, buttons, hit);
  pressed = true;
}

void CAppletWindow::OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  CStyledWidget::OnPointerUp(x, y, buttons, hit);
  pressed = false;
  // The window ends wholly on the screen, and the applet learns where its picture went.
  const CGuiRoot& root = CGuiRoot::Instance();
  if (view_->GetX() < 0) view_->SetX(0);
  if (view_->GetY() < 0) view_->SetY(0);
  if (view_->GetX() + view_->GetWidth() > root.screenWidth) view_->SetX(root.screenWidth - view_->GetWidth());
  if (view_->GetY() + view_->GetHeight() > root.screenHeight) view_->SetY(root.screenHeight - view_->GetHeight());
  if (InputAppletProtocol* applet = ConnectedApplet()) {
    applet->SetPosition(applet, 0, static_cast<uint32_t>(contentView->ScreenY() + titleHeight),
                        static_cast<uint32_t>(contentView->ScreenX() + kPictureInset));
  }
  overFrame = false;
  dragMove = false;
}

void CAppletWindow::OnPointerEnter(int32_t, int32_t, uint32_t, CView* hit) { overFrame = hit == view_; }

void CAppletWindow::OnPointerLeave(int32_t, int32_t, uint32_t, CView* hit) { overFrame = hit != view_; }

void CAppletWindow::OnXChanged() { picture_->SetX(contentView->GetX() + kPictureInset); }

void CAppletWindow::OnYChanged() { picture_->SetY(contentView->GetY() + titleHeight); }

void CAppletWindow::OnContentWidthChanged() { picture_->SetWidth(contentView->GetWidth() - 2 * kPictureInset); }

void CAppletWindow::OnContentHeightChanged() {
  picture_->SetHeight(contentView->GetHeight() - titleHeight - kPictureInset);
}

}  // namespace foyer
