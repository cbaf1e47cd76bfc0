#pragma once

// Time, the 100 ms tick service and the animations, all driven from the application loop.

#include <array>
#include <cstdint>

#include "widgets/core/application.h"
#include "widgets/core/gui_object.h"

namespace foyer {

class CView;

// Time-stamp counter ticks per second, measured once.
uint64_t GetTscFrequency();
// Counter ticks to milliseconds, without overflowing 64 bits.
uint64_t TicksToMilliseconds(uint64_t ticks);
// Milliseconds on the time-stamp counter.
uint64_t NowMs();

class CTimerService : public ITimerTarget {
 public:
  static constexpr size_t kEntries = 64;
  static constexpr uint32_t kTickMilliseconds = 100;
  static constexpr uint32_t kCallbackTimerBase = 0x80000000;
  static constexpr uint32_t kNoTimer = 0xFFFFFFFF;

  struct ViewTimer {
    bool active;
    CView* view;
    uint32_t reload;
    uint32_t count;
    uint32_t parameter;
  };
  struct CallbackTimer {
    bool active;
    ITimerTarget* object;
    uint32_t reload;
    uint32_t count;
  };

  static CTimerService& Instance();
  static CTimerService* ExistingInstance();

  void OnTick() override { Tick(); }
  void Tick();
  // Periods are in ticks. Give kCallbackTimerBase + index (or kNoTimer), and the index (or -1).
  uint32_t AddCallbackTimer(ITimerTarget* object, uint32_t period);
  int32_t AddViewTimer(CView* view, uint32_t period, uint32_t parameter);
  ViewTimer& ViewEntry(size_t index) { return viewTimers_[index]; }
  CallbackTimer& CallbackEntry(size_t index) { return callbackTimers_[index]; }
  // A dying view's timers stay active without a view, to be given a new one later.
  void Forget(CView* view);

 private:
  CTimerService() = default;

  std::array<ViewTimer, kEntries> viewTimers_{};
  std::array<CallbackTimer, kEntries> callbackTimers_{};
  int32_t appTimerIndex_ = -1;
};

using EasingFunction = double (*)(double);
double EaseLinear(double t);
double EaseOutQuad(double t);
double EaseInCubic(double t);

class IAnimationListener {
 public:
  virtual void OnStart(uint32_t) {}
  virtual void OnFinished(uint32_t) {}
  virtual void OnStep(uint32_t parameter, double progress) = 0;

 protected:
  ~IAnimationListener() = default;
};

class CAnimation : public GuiObject {
 public:
  static constexpr size_t kMarkers = 5;
  static constexpr int32_t kNoMarker = -1;

  CAnimation(uint32_t duration, EasingFunction easing, IAnimationListener* listener = nullptr, uint32_t parameter = 0)
      : duration(duration), easing(easing), listener(listener), parameter(parameter) {}
  // Leaves the scheduler.
  ~CAnimation() override;

  void Start();
  void Stop() { running = false; }

  virtual void OnStart();
  virtual void OnFinished();
  virtual void OnRestart() {}
  virtual void OnStep();
  virtual void OnMarker(size_t) {}

  uint64_t startTime = 0;
  uint64_t lastTick = 0;
  uint64_t pausedAt = 0;
  uint32_t duration;
  bool loop = false;
  uint32_t delay = 0;
  bool reverse = false;
  bool pingPong = false;
  bool running = false;
  double progress = 0;
  std::array<int32_t, kMarkers> markers{kNoMarker, kNoMarker, kNoMarker, kNoMarker, kNoMarker};
  int32_t schedulerSlot = -1;
  EasingFunction easing;
  IAnimationListener* listener;
  uint32_t parameter;
};

class CAnimationScheduler : public IAppCallback {
 public:
  static constexpr size_t kSlots = 400;

  static CAnimationScheduler& Instance();
  static CAnimationScheduler* ExistingInstance();

  void OnCallback(uint32_t, uint32_t) override { Tick(); }
  void Tick();
  // Gives the slot, or -1 when all are taken.
  int32_t Add(CAnimation* animation);
  void Remove(int32_t index);
  // Asks the loop for a tick pass.
  void Wake();
  bool Running() const { return running_; }

 private:
  CAnimationScheduler() = default;

  bool running_ = false;
  int32_t callbackIndex_ = -1;
  std::array<CAnimation*, kSlots> slots_{};
};

}  // namespace foyer
