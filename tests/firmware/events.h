#pragma once

#include <optional>
#include <vector>

#include "platform/services/event.h"

namespace foyer::test {

// Signals every event of a group, as the firmware does at its milestones: through an event of the group's own.
Status SignalEventGroup(const Guid& group);

// Events, task priority and the clock. Time passes only while the program waits: in a stall, and by `idleStep` each
// time it polls for something that is not there.
class Events {
 public:
  void PowerOn(BootServices& services);
  void PowerOff();

  Duration Now() const { return now_; }
  Tpl Level() const { return level_; }
  size_t LiveCount() const { return events_.size(); }
  size_t ArmedTimers() const;
  // Open events of one event group.
  size_t InGroup(const Guid& group) const;
  size_t WatchdogSeconds() const { return watchdogSeconds_; }

  // Lets time pass, with every timer that falls due on the way.
  void Advance(Duration time);
  void Idle() { Advance(idleStep); }

  // Reading the clock takes a moment, so that a loop which only watches it ends.
  Duration ReadClock();

  Status Signal(EventHandle event);

  Duration idleStep = Milliseconds(10);

 private:
  struct Record {
    EventHandle handle;
    uint32_t type;
    Tpl level;
    EventNotify notify;
    void* context;
    std::optional<Guid> group;
    bool signalled = false;
    std::optional<uint64_t> due;
    uint64_t period = 0;
  };

  Record* Find(EventHandle event);
  Record* NextDueBy(uint64_t time);
  Status Create(uint32_t type, Tpl level, EventNotify notify, void* context, const Guid* group, EventHandle* event);
  Status SetTimer(EventHandle event, TimerType type, uint64_t ticks);
  Status Close(EventHandle event);
  Status Check(EventHandle event);
  Status Wait(size_t count, EventHandle* events, size_t* index);
  void Mark(Record& record);
  void Dispatch();

  std::vector<Record> events_;
  std::vector<EventHandle> pending_;
  uintptr_t created_ = 0;
  Duration now_;
  Tpl level_ = TPL_APPLICATION;
  size_t watchdogSeconds_ = 0;
};

}  // namespace foyer::test
