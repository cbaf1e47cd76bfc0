#pragma once

#include "platform/base/result.h"
#include "platform/services/system.h"

namespace foyer {

// A span of time in the firmware's timer unit, 100 ns.
struct Duration {
  uint64_t ticks = 0;

  constexpr uint64_t InMicroseconds() const { return ticks / 10; }
  constexpr uint64_t InMilliseconds() const { return ticks / 10'000; }
  constexpr bool operator==(const Duration&) const = default;
};
constexpr Duration Microseconds(uint64_t count) { return {count * 10}; }
constexpr Duration Milliseconds(uint64_t count) { return Microseconds(count * 1000); }
constexpr Duration Seconds(uint64_t count) { return Milliseconds(count * 1000); }

inline void Stall(Duration time) { Boot().Stall(time.InMicroseconds()); }

void CloseEventAndNull(EventHandle& event);

// An event that closes itself.
class Event {
 public:
  Event() = default;
  explicit Event(EventHandle handle) : handle_(handle) {}
  Event(Event&& other) noexcept : handle_(other.Release()) {}
  Event& operator=(Event&& other) noexcept {
    Close();
    handle_ = other.Release();
    return *this;
  }
  ~Event() { Close(); }

  static Result<Event> Create(uint32_t type, Tpl level = TPL_CALLBACK, EventNotify notify = nullptr,
                              void* context = nullptr);

  // Notified whenever a protocol with that GUID is installed, which is also how SignalNamedEvent is heard.
  static Result<Event> OnProtocol(const Guid& guid, EventNotify notify, void* context = nullptr,
                                  Tpl level = TPL_CALLBACK, void** registration = nullptr);

  // A member of a CreateEventEx group.
  static Result<Event> InGroup(const Guid& group, EventNotify notify, void* context = nullptr,
                               Tpl level = TPL_CALLBACK);

  explicit operator bool() const { return handle_ != nullptr; }
  EventHandle handle() const { return handle_; }
  EventHandle Release() { return std::exchange(handle_, nullptr); }
  void Close() { CloseEventAndNull(handle_); }

  Status SetTimer(TimerType type, Duration time) const { return Boot().SetTimer(handle_, type, time.ticks); }
  Status Signal() const { return Boot().SignalEvent(handle_); }

  // Whether it was signalled; asking clears that.
  bool Check() const { return Boot().CheckEvent(handle_) == EFI_SUCCESS; }

 private:
  EventHandle handle_ = nullptr;
};

// A running timer. Without a notify function it is one to wait for or check.
Result<Event> CreateTimerEvent(TimerType type, Duration time, EventNotify notify = nullptr, void* context = nullptr,
                               Tpl level = TPL_CALLBACK);

Tpl CurrentTpl();

// Drops to TPL_APPLICATION for good, and returns the level that was left.
Tpl ForceApplicationTpl();

// Holds at least the given level for one scope.
class [[nodiscard]] RaisedTpl {
 public:
  explicit RaisedTpl(Tpl level);
  RaisedTpl(const RaisedTpl&) = delete;
  RaisedTpl& operator=(const RaisedTpl&) = delete;
  ~RaisedTpl() { Boot().RestoreTPL(previous_); }

 private:
  Tpl previous_;
};

// Runs one scope at TPL_APPLICATION, then returns to the caller's level.
class [[nodiscard]] ApplicationTpl {
 public:
  ApplicationTpl() : previous_(ForceApplicationTpl()) {}
  ApplicationTpl(const ApplicationTpl&) = delete;
  ApplicationTpl& operator=(const ApplicationTpl&) = delete;
  ~ApplicationTpl() { Boot().RaiseTPL(previous_); }

 private:
  Tpl previous_;
};

}  // namespace foyer
