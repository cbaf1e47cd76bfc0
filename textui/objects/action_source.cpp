#include "textui/objects/action_source.h"

#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

constexpr Duration kTickPeriod = Milliseconds(100);
constexpr Duration kKeyWait = Milliseconds(50);

void EFIAPI ActionSourceOnTick(EventHandle, void* context) { ++static_cast<ActionSource*>(context)->pendingTicks; }

// The console's keys: the board's key-code input, else Simple Text Input Ex, whose keys carry no raw code.
class ConsoleKeys {
 public:
  ConsoleKeys() {
    const Handle handle = System().consoleInHandle;
    if (handle == nullptr) return;
    codes_ = HandleProtocol<KeyCodeInputProtocol>(handle);
    if (codes_ == nullptr) plain_ = HandleProtocol<SimpleTextInputExProtocol>(handle);
  }

  bool Present() const { return codes_ != nullptr || plain_ != nullptr; }
  EventHandle WaitEvent() const { return codes_ != nullptr ? codes_->waitForKeyEx : plain_->waitForKeyEx; }

  Status Read(KeyRecord& key) const {
    if (codes_ != nullptr) return codes_->ReadKeyStrokeEx(codes_, &key);
    KeyData data{};
    const Status status = plain_->ReadKeyStrokeEx(plain_, &data);
    key = {data.key.scanCode, data.key.character, data.shiftState, data.toggleState, {}, 0, {}};
    return status;
  }

 private:
  KeyCodeInputProtocol* codes_ = nullptr;
  SimpleTextInputExProtocol* plain_ = nullptr;
};

}  // namespace

ActionSourceMethods ActionSourceClass = {ActionSourceCreate, ActionSourceDestroy, ActionSourceGetAction,
                                         ActionSourceClearAction};
ActionSource* SharedActionSource = nullptr;

Status ActionSourceCreate(ActionSource** source) {
  if (source == nullptr) return EFI_INVALID_PARAMETER;
  if (*source == nullptr) {
    *source = static_cast<ActionSource*>(AllocZeroPool(sizeof(ActionSource)));
    if (*source == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  ActionSource* created = *source;
  created->methods = &ActionSourceClass;
  // Without the tick the dialogs still run; they only miss their refreshes.
  if (Result<Event> timer = CreateTimerEvent(TimerType::Periodic, kTickPeriod, ActionSourceOnTick, created)) {
    created->timer = timer->Release();
  }
  return EFI_SUCCESS;
}

Status ActionSourceDestroy(ActionSource* source, bool free) {
  if (source == nullptr) return EFI_SUCCESS;
  CloseEventAndNull(source->timer);
  if (free) FreePool(source);
  return EFI_SUCCESS;
}

Status ActionSourceGetAction(ActionSource* source) {
  if (source->pending.kind != ActionKind::kNone) return EFI_SUCCESS;
  KeyRecord key{};
  const Status status = ReadDialogKey(key);
  if (Succeeded(status)) {
    source->pending.kind = ActionKind::kKey;
    source->pending.key = key;
    return status;
  }
  if (const uint32_t ticks = source->pendingTicks; ticks != 0) {
    source->pending.kind = ActionKind::kTick;
    source->pending.ticks = ticks;
    source->pendingTicks = 0;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

Status ActionSourceClearAction(ActionSource* source) {
  source->pending = {};
  return EFI_SUCCESS;
}

SharedActionSourceScope::SharedActionSourceScope() {
  if (SharedActionSource != nullptr) return;
  status_ = ActionSourceCreate(&SharedActionSource);
  created_ = Succeeded(status_);
}

SharedActionSourceScope::~SharedActionSourceScope() {
  if (!created_) return;
  ActionSourceDestroy(SharedActionSource, true);
  SharedActionSource = nullptr;
}

Status ReadDialogKey(KeyRecord& key) {
  const ConsoleKeys keys;
  if (!keys.Present()) return EFI_NOT_FOUND;
  {
    Result<Event> timer = CreateTimerEvent(TimerType::Relative, kKeyWait);
    if (!timer) return timer.status();
    EventHandle events[] = {keys.WaitEvent(), timer->handle()};
    size_t index = 0;
    if (Failed(Boot().WaitForEvent(2, events, &index))) {
      // Above TPL_APPLICATION nobody may wait: give the keys the same time and look once.
      Stall(kKeyWait);
    } else if (index == 1) {
      return EFI_NOT_READY;
    }
  }
  Status status = keys.Read(key);
  if (Succeeded(status) && key.IsBareModifier()) status = EFI_NOT_READY;
  if (Failed(status)) return status;
  for (KeyRecord discarded{}; Succeeded(keys.Read(discarded)) && !discarded.IsBareModifier(); discarded = {}) {
  }
  return status;
}

Status ReadKeyNoWait(InputKey& key, KeyRecord& record, KeyCodeInputProtocol*& input) {
  if (input == nullptr) return EFI_NOT_READY;
  Status status = input->ReadKeyStrokeEx(input, &record);
  if (Succeeded(status) && record.IsBareModifier()) status = EFI_NOT_READY;
  key = {record.scanCode, record.character};
  return status;
}

}  // namespace foyer
