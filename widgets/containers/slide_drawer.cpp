#include "widgets/containers/slide_drawer.h"

#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"

namespace foyer {
namespace {

constexpr int32_t kStackVertically = 0, kStackHorizontally = 1;
enum : size_t { kFileNormal = 0, kImageNormal = 0 };

}  // namespace

CSlideDrawer::CSlideDrawer(CView* parent) : CControl(parent) {
  items_ = new CView(contentView);
  items_->SetVisible(false);
  layout_ = new CLinearLayout(false, 0, 0);
  items_->SetLayout(layout_);
  layout_->Release();
  slide_ = new CAnimation(kDuration, EaseLinear, &listener_);
  view_->SetInteractive(true);
  view_->SetVisible(true);
}

CSlideDrawer::~CSlideDrawer() { delete slide_; }

void CSlideDrawer::OnContentWidthChanged() { items_->SetWidth(contentView->GetWidth()); }

void CSlideDrawer::OnContentHeightChanged() { items_->SetHeight(contentView->GetHeight()); }

void CSlideDrawer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  const auto start = static_cast<float>(layoutWords.listStart), spacing = static_cast<float>(layoutWords.listSpacing);
  if (layoutWords.direction == kStackVertically) {
    layout_->SetVertical(true);
    layout_->SetStart(ScaledY(start));
    layout_->SetSpacing(ScaledY(spacing));
  } else if (layoutWords.direction == kStackHorizontally) {
    layout_->SetVertical(false);
    layout_->SetStart(ScaledX(start));
    layout_->SetSpacing(ScaledX(spacing));
  }
  if (imageFiles[kFileNormal]) {
    items_->SetImage(*imageFiles[kFileNormal], 0);
    items_->SetShowImage(true);
  } else if (stateImages[kImageNormal].id != 0) {
    items_->SetImage(stateImages[kImageNormal].package, stateImages[kImageNormal].id);
    items_->SetShowImage(true);
  }
  layout_->Layout(items_);
}

void CSlideDrawer::Slide(bool in) {
  startX_ = in ? homeX_ + view_->GetWidth() : homeX_;
  endX_ = in ? homeX_ : homeX_ + view_->GetWidth();
  startY_ = endY_ = homeY_;
  opening_ = in;
  moving_ = true;
  shown_ = in;
  slide_->Start();
  UpdateFocusEntries(in);
}

void CSlideDrawer::OnPointerEnter(int32_t x, int32_t y, uint32_t, CView*) {
  if (moving_ || shown_) return;
  if (x < view_->GetWidth() - kCorner || y > kCorner) return;
  if (first_) {
    homeX_ = view_->GetX();
    homeY_ = view_->GetY();
    first_ = false;
  }
  Slide(true);
}

void CSlideDrawer::OnPointerLeave(int32_t, int32_t, uint32_t, CView*) {
  // The leave may come up from a control inside, in its own coordinates: the pointer itself tells where it went.
  const int32_t screenX = CApplication::Instance().PointerX();
  const int32_t homeScreenX = view_->ScreenX() - view_->GetX() + homeX_;
  // Only a leave to the left closes the drawer.
  if (moving_ || !shown_ || screenX >= homeScreenX) return;
  Slide(false);
}

void CSlideDrawer::Step(double t) {
  view_->SetX(static_cast<int32_t>((endX_ - startX_) * t + startX_));
  view_->SetY(static_cast<int32_t>((endY_ - startY_) * t + startY_));
  view_->SetVisible(true);
  items_->SetVisible(true);
}

void CSlideDrawer::OnSlideFinished() {
  view_->SetX(homeX_);
  view_->SetY(homeY_);
  moving_ = false;
  if (opening_) return;
  view_->SetVisible(false);
  items_->SetVisible(false);
  // A control of the closed drawer that had the focus gives it to the first enabled entry.
  CView* current = nullptr;
  QueryFocus(kFocusCurrent, &current);
  if (current == nullptr || !items_->IsAncestorOf(current)) return;
  for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
    if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->FocusFirst();
  }
}

void CSlideDrawer::UpdateFocusEntries(bool enabled) {
  for (CView* child = items_->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    CApplication::Instance().UpdateFocusEntry(child, enabled);
  }
}

bool CSlideDrawer::HandleKey(ActionCode action) {
  CView* link = view_->GetFocusLink();
  if (link == nullptr) return false;
  CView* target = nullptr;
  if (action == ActionCode::kUp) target = view_->PreviousFocusable(link->GetPrevious());
  if (action == ActionCode::kDown) target = view_->NextFocusable(link->GetNext());
  if (target == nullptr) return false;
  CApplication::Instance().SetFocusView(target);
  return true;
}

void CSlideDrawer::HandleEvent(uint32_t event) {
  switch (event) {
    case kNavigateUp: HandleKey(ActionCode::kUp); return;
    case kNavigateDown: HandleKey(ActionCode::kDown); return;
    case kFocusGainedBelow:
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
