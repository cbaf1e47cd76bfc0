#include "widgets/core/gestures.h"

#include <cmath>
#include <cstdlib>

#include "platform/hardware/cpu.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

int32_t Clamp(int32_t value, int32_t minimum, int32_t maximum) {
  if (minimum != kNoLimit && value < minimum) value = minimum;
  if (maximum != kNoLimit && value > maximum) value = maximum;
  return value;
}

// Frees the application's slot only while it still holds this listener, so a copy never frees the original's.
void FreeSlotOf(const IPointerListener* listener, int32_t& slot) {
  if (slot < 0) return;
  CApplication& application = CApplication::Instance();
  if (application.PointerListener(static_cast<size_t>(slot)) == listener) application.FreePointerSlot(slot);
  slot = -1;
}

}  // namespace

void CDragMover::ReleaseCapture() { FreeSlotOf(this, captureSlot); }

void CDragMover::Begin() {
  if (view != nullptr) {
    CApplication& application = CApplication::Instance();
    pressX = application.PointerX();
    pressY = application.PointerY();
    offsetX = view->ScreenX() - pressX;
    offsetY = view->ScreenY() - pressY;
    ReleaseCapture();
    captureSlot = application.TakeCaptureSlot(this);
    active = true;
  }
  sampleIndex = sampleCount = 0;
}

void CDragMover::Move(int32_t x, int32_t y) {
  if (active && view != nullptr) {
    const CView* parent = view->GetParent();
    const int32_t parentX = parent != nullptr ? parent->ScreenX() : 0;
    const int32_t parentY = parent != nullptr ? parent->ScreenY() : 0;
    int32_t newX = x + offsetX - parentX;
    int32_t newY = proportional ? pressY + view->GetHeight() * (pressY - y) / kProportionalSpan + offsetY - parentY
                                : y + offsetY - parentY;
    newX = Clamp(newX, minX, maxX);
    newY = Clamp(newY, minY, maxY);
    if (axis == kAxisX || axis == kAxisBoth) view->SetX(newX);
    if (axis == kAxisY || axis == kAxisBoth) view->SetY(newY);
  }
  prevTime = lastTime;
  prevX = lastX;
  prevY = lastY;
  lastTime = cpu::ReadTimeStampCounter();
  lastX = x;
  lastY = y;
  double dt = static_cast<double>(TicksToMilliseconds(lastTime - prevTime));
  if (dt == 0) dt = 1.0;
  samplesX[sampleIndex] = (x - prevX) * kMillisecondsPerSecond / dt;
  samplesY[sampleIndex] = (y - prevY) * kMillisecondsPerSecond / dt;
  ++sampleCount;
  sampleIndex = (sampleIndex + 1) % static_cast<int32_t>(kSamples);
}

void CDragMover::End() {
  if (view != nullptr && captureSlot != -1) {
    ReleaseCapture();
    active = false;
  }
  velocityX = velocityY = 0;
  const CApplication& application = CApplication::Instance();
  const bool travelled = std::abs(application.PointerX() - pressX) > kFlingTravel ||
                         std::abs(application.PointerY() - pressY) > kFlingTravel;
  if (sampleCount >= static_cast<int32_t>(kSamples) && travelled) {
    for (size_t i = 0; i < kSamples; ++i) {
      velocityX += samplesX[i] / kSamples;
      velocityY += samplesY[i] / kSamples;
    }
  }
}

void CDragResizer::ReleaseCapture() { FreeSlotOf(this, captureSlot); }

void CDragResizer::Begin() {
  if (view == nullptr) return;
  CApplication& application = CApplication::Instance();
  pressX = application.PointerX();
  pressY = application.PointerY();
  startWidth = view->GetWidth();
  startHeight = view->GetHeight();
  ReleaseCapture();
  captureSlot = application.TakeCaptureSlot(this);
  active = true;
}

void CDragResizer::Move(int32_t x, int32_t y) {
  if (!active || view == nullptr) return;
  const int32_t width = Clamp(x + startWidth - pressX, minWidth, maxWidth);
  const int32_t height = Clamp(y + startHeight - pressY, minHeight, maxHeight);
  if (axis == kAxisX || axis == kAxisBoth) view->SetWidth(width);
  if (axis == kAxisY || axis == kAxisBoth) view->SetHeight(height);
}

void CDragResizer::End() {
  if (view != nullptr) ReleaseCapture();
  active = false;
}

CKineticScroller::CKineticScroller(CView* view, int32_t axis)
    : mover(view, axis), fling(new CAnimation(0, EaseLinear, this)), view(view), axis(axis) {}

CKineticScroller::~CKineticScroller() { delete fling; }

void CKineticScroller::SetView(CView* content) {
  view = content;
  mover.view = content;
}

void CKineticScroller::Begin() {
  fling->running = false;
  mover.Begin();
}

void CKineticScroller::Fling() {
  mover.End();
  const auto vx = static_cast<int64_t>(mover.velocityX);
  const auto vy = static_cast<int64_t>(mover.velocityY);
  const bool moving =
      (axis == kAxisX && vx != 0) || (axis == kAxisY && vy != 0) || (axis == kAxisBoth && (vx != 0 || vy != 0));
  if (!moving || view == nullptr) return;
  const double tx = std::fabs(static_cast<double>(vx) / deceleration);
  const double ty = std::fabs(static_cast<double>(vy) / deceleration);
  const double glide = std::max({tx, ty, kShortestGlide});
  startX = view->GetX();
  startY = view->GetY();
  const auto stop = [this](int32_t start, int64_t velocity, double time) {
    const double sign = velocity > 0 ? 1.0 : (velocity < 0 ? -1.0 : 0.0);
    return static_cast<int32_t>(start + velocity * time - sign * deceleration * time * time * 0.5);
  };
  endX = stop(startX, vx, tx);
  endY = stop(startY, vy, ty);
  if (snap) {
    const auto snapTo = [](int32_t end, int32_t page, int64_t velocity) {
      if (page == 0) return end;
      const int32_t p = velocity < 0 ? -std::abs(page) : std::abs(page);
      const int32_t shifted = end + p / 2;
      return shifted - shifted % p;
    };
    endX = snapTo(endX, pageWidth, vx);
    endY = snapTo(endY, pageHeight, vy);
  }
  fling->running = false;
  fling->duration = static_cast<uint32_t>(glide * kMillisecondsPerSecond);
  fling->easing = flingEasing;
  fling->Start();
}

void CKineticScroller::OnStep(uint32_t, double t) {
  if (view == nullptr) return;
  const int32_t x = Clamp(static_cast<int32_t>(startX + (endX - startX) * t), flingMinX, flingMaxX);
  const int32_t y = Clamp(static_cast<int32_t>(startY + (endY - startY) * t), flingMinY, flingMaxY);
  if (axis == kAxisX || axis == kAxisBoth) view->SetX(x);
  if (axis == kAxisY || axis == kAxisBoth) view->SetY(y);
}

}  // namespace foyer
