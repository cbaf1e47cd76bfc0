#include "tests/firmware/events.h"

#include <algorithm>

#include "tests/firmware/firmware.h"
#include "tests/firmware/image_data.h"

namespace foyer::test {
namespace {

// The firmware's timer interrupt, and so the shortest period.
constexpr Duration kTimerTick = Milliseconds(10);

Events& Self() { return Firmware::Current().events; }

}  // namespace

void Events::PowerOn(BootServices& services) {
  services.RaiseTPL = Efi([](Tpl level) {
    if (level < Self().level_) Panic("RaiseTPL was asked to lower the task priority");
    return std::exchange(Self().level_, level);
  });
  services.RestoreTPL = Efi([](Tpl level) {
    if (level > Self().level_) Panic("RestoreTPL was asked to raise the task priority");
    Self().level_ = level;
    Self().Dispatch();
  });
  services.CreateEvent = Efi([](uint32_t type, Tpl level, EventNotify notify, void* context, EventHandle* event) {
    return Self().Create(type, level, notify, context, nullptr, event);
  });
  services.CreateEventEx = Efi([](auto... arguments) { return Self().Create(arguments...); });
  services.SetTimer = Efi([](auto... arguments) { return Self().SetTimer(arguments...); });
  services.WaitForEvent = Efi([](auto... arguments) { return Self().Wait(arguments...); });
  services.SignalEvent = Efi([](EventHandle event) { return Self().Signal(event); });
  services.CloseEvent = Efi([](EventHandle event) { return Self().Close(event); });
  services.CheckEvent = Efi([](EventHandle event) {
    const Status status = Self().Check(event);
    if (status == EFI_NOT_READY) Self().Idle();
    return status;
  });
  services.Stall = Efi([](size_t microseconds) {
    Self().Advance(Microseconds(microseconds));
    return EFI_SUCCESS;
  });
  services.SetWatchdogTimer = Efi([](size_t seconds, uint64_t, size_t, const char16_t*) {
    Self().watchdogSeconds_ = seconds;
    return EFI_SUCCESS;
  });
}

void Events::PowerOff() {
  for (const Record& record : events_) KeepReachable(record.context);
  *this = {};
}

size_t Events::ArmedTimers() const {
  return std::count_if(events_.begin(), events_.end(), [](const Record& record) { return record.due.has_value(); });
}

size_t Events::InGroup(const Guid& group) const {
  return std::count_if(events_.begin(), events_.end(), [&](const Record& record) { return record.group == group; });
}

void Events::Advance(Duration time) {
  const uint64_t end = now_.ticks + time.ticks;
  while (Record* timer = NextDueBy(end)) {
    now_.ticks = std::max(now_.ticks, *timer->due);
    timer->due = timer->period != 0 ? std::optional(now_.ticks + timer->period) : std::nullopt;
    Signal(timer->handle);
  }
  now_.ticks = std::max(now_.ticks, end);
  Firmware::Current().processor.OnIdle(now_);
}

Duration Events::ReadClock() {
  now_.ticks += Microseconds(1).ticks;
  return now_;
}

Status Events::Signal(EventHandle event) {
  const Record* source = Find(event);
  if (source == nullptr) return EFI_INVALID_PARAMETER;
  for (Record& record : events_) {
    if (&record == source || (source->group && record.group == source->group)) Mark(record);
  }
  Dispatch();
  return EFI_SUCCESS;
}

Events::Record* Events::Find(EventHandle event) {
  const auto found =
      std::find_if(events_.begin(), events_.end(), [event](const Record& record) { return record.handle == event; });
  return found != events_.end() ? &*found : nullptr;
}

Events::Record* Events::NextDueBy(uint64_t time) {
  Record* first = nullptr;
  for (Record& record : events_) {
    if (record.due && *record.due <= time && (first == nullptr || *record.due < *first->due)) first = &record;
  }
  return first;
}

Status Events::Create(uint32_t type, Tpl level, EventNotify notify, void* context, const Guid* group,
                      EventHandle* event) {
  const bool notifies = (type & (EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT)) != 0;
  if (event == nullptr || (notifies && (notify == nullptr || level <= TPL_APPLICATION))) return EFI_INVALID_PARAMETER;
  *event = reinterpret_cast<EventHandle>(++created_);
  events_.push_back({*event, type, level, notify, context, group != nullptr ? std::optional(*group) : std::nullopt});
  return EFI_SUCCESS;
}

Status Events::SetTimer(EventHandle event, TimerType type, uint64_t ticks) {
  Record* record = Find(event);
  if (record == nullptr || (record->type & EVT_TIMER) == 0) return EFI_INVALID_PARAMETER;
  record->period = type == TimerType::Periodic ? std::max(ticks, kTimerTick.ticks) : 0;
  record->due = type != TimerType::Cancel ? std::optional(now_.ticks + std::max<uint64_t>(ticks, 1)) : std::nullopt;
  return EFI_SUCCESS;
}

Status Events::Close(EventHandle event) {
  if (std::erase_if(events_, [event](const Record& record) { return record.handle == event; }) == 0)
    Panic("an event was closed that is not open");
  std::erase(pending_, event);
  Firmware::Current().handles.ForgetWatches(event);
  return EFI_SUCCESS;
}

Status Events::Check(EventHandle event) {
  Record* record = Find(event);
  if (record == nullptr || (record->type & EVT_NOTIFY_SIGNAL) != 0) return EFI_INVALID_PARAMETER;
  if (!record->signalled && (record->type & EVT_NOTIFY_WAIT) != 0) {
    pending_.push_back(event);
    Dispatch();
    record = Find(event);
  }
  return record != nullptr && std::exchange(record->signalled, false) ? EFI_SUCCESS : EFI_NOT_READY;
}

Status Events::Wait(size_t count, EventHandle* events, size_t* index) {
  if (level_ != TPL_APPLICATION) return EFI_UNSUPPORTED;
  if (count == 0) return EFI_INVALID_PARAMETER;
  for (;; Idle()) {
    for (*index = 0; *index < count; ++*index) {
      if (const Status status = Check(events[*index]); status != EFI_NOT_READY) return status;
    }
  }
}

void Events::Mark(Record& record) {
  if (std::exchange(record.signalled, true)) return;
  if ((record.type & EVT_NOTIFY_SIGNAL) != 0) pending_.push_back(record.handle);
}

void Events::Dispatch() {
  for (;;) {
    const auto next = std::max_element(pending_.begin(), pending_.end(), [this](EventHandle a, EventHandle b) {
      return Find(a)->level < Find(b)->level;
    });
    if (next == pending_.end() || Find(*next)->level <= level_) return;
    Record& record = *Find(*next);
    pending_.erase(next);
    if ((record.type & EVT_NOTIFY_SIGNAL) != 0) record.signalled = false;
    const Tpl interrupted = std::exchange(level_, record.level);
    record.notify(record.handle, record.context);
    level_ = interrupted;
  }
}

Status SignalEventGroup(const Guid& group) {
  const EventNotify ignore = Efi([](EventHandle, void*) {});
  const Event member = TRY(Event::InGroup(group, ignore));
  return member.Signal();
}

}  // namespace foyer::test
