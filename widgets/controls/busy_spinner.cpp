/*
 * Each pass of a looping animation ends in NextFrame, which moves a frame counter on and asks for
 * a redraw; Draw then stretches the picture that ShownImage names over the whole view. SetRunning
 * starts and stops the loop, and SetSpeed sets its duration and, for two of its modes, which run
 * of pictures is shown.
 */
#include "widgets/controls/busy_spinner.h"

#include "platform/graphics/canvas.h"
#include "widgets/core/view.h"
#include "widgets/media/image_cache.h"

namespace foyer {
namespace {

constexpr uint32_t kFastPeriod = 33, kSlowPeriod = 500, kMediumPeriod = 62;

}  // namespace

CBusySpinner::CBusySpinner(CView* parent) : CControl(parent) {
  // The animation holds a pointer to loop_, so the destructor deletes it while that member still
  // exists.
  animation_ = new CAnimation(kPeriod, EaseLinear, &loop_);
  animation_->loop = true;
}

CBusySpinner::~CBusySpinner() { delete animation_; }

void CBusySpinner::SetState(int32_t newState) {
  CControl::SetState(newState);
  view_->SetVisible(newState != kStateHidden);
}

void CBusySpinner::SetSpeed(int32_t mode) {
  switch (mode) {
    case 0:
    case 1: frameMode_ = mode; [[fallthrough]];
    case 2:
    case 3: animation_->duration = kFastPeriod; break;
    case 4: animation_->duration = kSlowPeriod; break;
    case 5: animation_->duration = kMediumPeriod; break;
    default: return;
  }
  // Ten frames down to six must not leave a frame that names another picture.
  frame_ %= FrameCount();
}

void CBusySpinner::SetRunning(bool on) {
  // The count restarts even if the spinner is already running, but the animation does not.
  ticks_ = 0;
  if (on && !running_) {
    animation_->Start();
  } else if (!on) {
    animation_->Stop();
  }
  running_ = on;
  view_->RequestRender();
}

void CBusySpinner::NextFrame() {
  ++ticks_;
  if (tickCallback_ != nullptr) tickCallback_(ticks_);
  frame_ = (frame_ + 1) % FrameCount();
  view_->RequestRender();
}

uint16_t CBusySpinner::ShownImage() const {
  if (fixedImage_ != 0) return fixedImage_;
  // Pictures count downwards: six frames show 1844 to 1839, ten show 1854 to 1845, so the two runs
  // do not overlap.
  return static_cast<uint16_t>((frameMode_ == 0 ? kSixFramesFirst : kTenFramesFirst) - frame_);
}

void CBusySpinner::Draw(gfx::Canvas& canvas) {
  CControl::Draw(canvas);
  gfx::Bitmap* image = CImageCache::Instance().LoadById(stateImages[0].package, ShownImage());
  if (image == nullptr) return;
  canvas.DrawBitmapRect(
      *image, nullptr,
      gfx::Rect::OfSize(0, 0, static_cast<float>(view_->GetWidth()), static_cast<float>(view_->GetHeight())));
}

}  // namespace foyer
