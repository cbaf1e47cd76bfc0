/*
 * Converts the time-stamp counter to milliseconds and runs two services from the application loop:
 * timers that count down on a fixed tick, and animations that advance by elapsed time. Each
 * service is created and registered with the application on first use. Starting an animation
 * stamps its start time, takes a slot and wakes the scheduler if it is idle. A pass then reports
 * progress to each running animation and asks for another pass while one still runs.
 */
#include "widgets/core/timers.h"

#include <bit>

#include "platform/hardware/clock.h"
#include "platform/hardware/cpu.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr int kSignificantBits = 33;

CTimerService* timerService = nullptr;
CAnimationScheduler* animationScheduler = nullptr;

}  // namespace

uint64_t GetTscFrequency() {
  static uint64_t frequency = 0;
  if (frequency == 0) frequency = TimeStampCounterHertz();
  return frequency;
}

// Whole seconds and the remainder are converted apart. At 3,000,000,000 ticks per second,
// 7,500,000,000 ticks give q = 2 and r = 1,500,000,000, so 2000 + 500 = 2500 ms.
uint64_t TicksToMilliseconds(uint64_t ticks) {
  const uint64_t f = GetTscFrequency();
  const uint64_t q = ticks / f;
  const uint64_t r = ticks % f;
  // Scale the remainder and the frequency down together so that r x 1000 fits.
  const int highest = r == 0 ? 0 : 63 - std::countl_zero(r);
  // At most 34 bits of r remain, so the product with 1000 fits easily. Since f is larger than r, f
  // >> s cannot become zero.
  const int s = highest > kSignificantBits ? highest - kSignificantBits : 0;
  return q * kMillisecondsPerSecond + ((r >> s) * kMillisecondsPerSecond) / (f >> s);
}

uint64_t NowMs() { return TicksToMilliseconds(cpu::ReadTimeStampCounter()); }

CTimerService& CTimerService::Instance() {
  if (timerService == nullptr) {
    timerService = new CTimerService();
    timerService->appTimerIndex_ = CApplication::Instance().RegisterTimer(timerService, kTickMilliseconds);
  }
  return *timerService;
}

CTimerService* CTimerService::ExistingInstance() { return timerService; }

void CTimerService::Tick() {
  const DispatchScope scope;
  for (ViewTimer& timer : viewTimers_) {
    // The count drops before the test, so a period of 3 fires on the third tick, after about 300
    // ms. A period of 0 wraps around instead of firing at once.
    if (!timer.active || --timer.count != 0) continue;
    // Reloaded before the call, so a handler that changes its entry's count has the last word.
    timer.count = timer.reload;
    if (timer.view != nullptr) timer.view->OnTimer(timer.parameter);
  }
  for (CallbackTimer& timer : callbackTimers_) {
    if (!timer.active || --timer.count != 0) continue;
    timer.count = timer.reload;
    if (timer.object != nullptr) timer.object->OnTick();
  }
}

uint32_t CTimerService::AddCallbackTimer(ITimerTarget* object, uint32_t period) {
  for (size_t i = 0; i < kEntries; ++i) {
    if (callbackTimers_[i].active) continue;
    callbackTimers_[i] = {true, object, period, period};
    // The base keeps these handles apart from view timer indexes: the third entry gives
    // 0x80000002.
    return kCallbackTimerBase + static_cast<uint32_t>(i);
  }
  return kNoTimer;
}

int32_t CTimerService::AddViewTimer(CView* view, uint32_t period, uint32_t parameter) {
  for (size_t i = 0; i < kEntries; ++i) {
    if (viewTimers_[i].active) continue;
    viewTimers_[i] = {true, view, period, period, parameter};
    return static_cast<int32_t>(i);
  }
  return -1;
}

void CTimerService::Forget(CView* view) {
  for (ViewTimer& timer : viewTimers_) {
    if (timer.view == view) timer.view = nullptr;
  }
}

double EaseLinear(double t) { return t; }
// Fast at first, slow at the end: 0.5 gives 0.75. The three curves all map 0 to 0 and 1 to 1.
double EaseOutQuad(double t) { return -t * (t - 2); }
double EaseInCubic(double t) { return t * t * t; }

CAnimation::~CAnimation() {
  // The slot must be cleared, or the next pass would read a dead object. Testing the pointer
  // avoids creating a scheduler just for this.
  if (animationScheduler != nullptr && schedulerSlot >= 0) animationScheduler->Remove(schedulerSlot);
}

void CAnimation::OnStart() {
  if (listener != nullptr) listener->OnStart(parameter);
}

void CAnimation::OnFinished() {
  if (listener != nullptr) listener->OnFinished(parameter);
}

void CAnimation::OnStep() {
  if (listener != nullptr) listener->OnStep(parameter, easing != nullptr ? easing(progress) : progress);
}

void CAnimation::Start() {
  CAnimationScheduler& scheduler = CAnimationScheduler::Instance();
  startTime = NowMs();
  // Clears a time left by an earlier stop, which the next pass would otherwise add to the start
  // time as a pause.
  pausedAt = 0;
  running = true;
  OnStart();
  schedulerSlot = scheduler.Add(this);
  if (!scheduler.Running()) scheduler.Wake();
}

CAnimationScheduler& CAnimationScheduler::Instance() {
  if (animationScheduler == nullptr) {
    animationScheduler = new CAnimationScheduler();
    animationScheduler->callbackIndex_ =
        CApplication::Instance().RegisterCallback(animationScheduler, kCallbackTick, 0);
  }
  return *animationScheduler;
}

CAnimationScheduler* CAnimationScheduler::ExistingInstance() { return animationScheduler; }

// The table is searched to the end before a free slot is used, so an animation started again keeps
// its slot and never holds two.
int32_t CAnimationScheduler::Add(CAnimation* animation) {
  int32_t free = -1;
  for (size_t i = 0; i < kSlots; ++i) {
    if (slots_[i] == animation) return static_cast<int32_t>(i);
    if (slots_[i] == nullptr && free < 0) free = static_cast<int32_t>(i);
  }
  if (free >= 0) slots_[free] = animation;
  return free;
}

void CAnimationScheduler::Wake() {
  running_ = true;
  CApplication::Instance().RequestTick();
}

void CAnimationScheduler::Remove(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < kSlots) slots_[index] = nullptr;
}

void CAnimationScheduler::Tick() {
  const DispatchScope scope;
  const uint64_t now = NowMs();
  bool busy = false;
  for (CAnimation* animation : slots_) {
    if (animation == nullptr) continue;
    CAnimation& a = *animation;
    a.lastTick = now;
    if (!a.running) {
      // The first pass that finds the animation stopped notes the time; later passes leave it
      // alone.
      if (a.pausedAt == 0) a.pausedAt = now;
      continue;
    }
    if (a.pausedAt != 0) {
      // Setting running again without Start resumes where it stopped. With a start of 1000, a
      // pause noted at 1400 and a resume at 2000, the start becomes 1600 and the elapsed time is
      // still 400.
      a.startTime += now - a.pausedAt;
      a.pausedAt = 0;
    }
    const auto elapsed = static_cast<uint32_t>(now - a.startTime);
    for (size_t m = 0; m < CAnimation::kMarkers; ++m) {
      if (a.markers[m] != CAnimation::kNoMarker && elapsed >= static_cast<uint32_t>(a.markers[m])) {
        // Cleared before the call, so a marker fires once and its handler may set a new one.
        // Markers count from the start time, delay included.
        a.markers[m] = CAnimation::kNoMarker;
        a.OnMarker(m);
      }
    }
    if (a.duration != 0 && elapsed < a.delay + a.duration) {
      // With a delay of 100 and a duration of 400, an elapsed time of 200 gives 0.25, or 0.75 in
      // reverse. During the delay OnStep still runs, with the starting value.
      const double linear = elapsed < a.delay ? 0.0 : static_cast<double>(elapsed - a.delay) / a.duration;
      a.progress = a.reverse ? 1 - linear : linear;
      a.OnStep();
    } else {
      // Set to the exact end value, since a pass rarely falls on the last millisecond. A duration
      // of 0 lands here on its first pass.
      a.progress = a.reverse ? 0 : 1;
      a.OnStep();
      a.OnFinished();
      // pingPong takes precedence over loop. Either way OnFinished has already run for this round,
      // and the next round counts from now.
      if (a.pingPong) {
        a.reverse = !a.reverse;
        a.startTime = now;
        a.OnRestart();
      } else if (a.loop) {
        a.startTime = now;
      } else {
        a.running = false;
      }
    }
    if (a.running) busy = true;
  }
  running_ = busy;
  if (busy) CApplication::Instance().RequestTick();
}

}  // namespace foyer
