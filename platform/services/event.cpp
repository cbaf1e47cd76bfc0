#include "platform/services/event.h"

namespace foyer {

void CloseEventAndNull(EventHandle& event) {
  if (event != nullptr) Boot().CloseEvent(std::exchange(event, nullptr));
}

Result<Event> Event::Create(uint32_t type, Tpl level, EventNotify notify, void* context) {
  EventHandle handle = nullptr;
  TRY(Boot().CreateEvent(type, level, notify, context, &handle));
  return Event(handle);
}

Result<Event> Event::OnProtocol(const Guid& guid, EventNotify notify, void* context, Tpl level, void** registration) {
  Event event = TRY(Create(EVT_NOTIFY_SIGNAL, level, notify, context));
  void* unwanted = nullptr;
  TRY(Boot().RegisterProtocolNotify(&guid, event.handle(), registration != nullptr ? registration : &unwanted));
  return event;
}

Result<Event> Event::InGroup(const Guid& group, EventNotify notify, void* context, Tpl level) {
  EventHandle handle = nullptr;
  TRY(Boot().CreateEventEx(EVT_NOTIFY_SIGNAL, level, notify, context, &group, &handle));
  return Event(handle);
}

Result<Event> CreateTimerEvent(TimerType type, Duration time, EventNotify notify, void* context, Tpl level) {
  Event event =
      TRY(Event::Create(notify != nullptr ? EVT_TIMER | EVT_NOTIFY_SIGNAL : EVT_TIMER, level, notify, context));
  TRY(event.SetTimer(type, time));
  return event;
}

Tpl CurrentTpl() {
  const Tpl level = Boot().RaiseTPL(TPL_HIGH_LEVEL);
  Boot().RestoreTPL(level);
  return level;
}

Tpl ForceApplicationTpl() {
  const Tpl level = Boot().RaiseTPL(TPL_HIGH_LEVEL);
  Boot().RestoreTPL(TPL_APPLICATION);
  return level;
}

RaisedTpl::RaisedTpl(Tpl level) : previous_(CurrentTpl()) {
  if (level > previous_) Boot().RaiseTPL(level);
}

}  // namespace foyer
