/*
 * Serves both text input protocols from one queue of keys that the test fills. Power-on empties
 * the queue, installs both protocols on the console input handle and points the system table at
 * the simple one. Reads through either protocol take the oldest key, so a key read through one is
 * gone for the other.
 */
#include "tests/firmware/keyboard.h"

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

Keyboard& Self() { return Firmware::Current().keyboard; }

}  // namespace

void Keyboard::PowerOn(SystemTable& table) {
  *this = {};
  // Runs when someone waits for or checks the event, and signals it only if a key is queued.
  const EventNotify signalWhenWaiting = Efi([](EventHandle event, void*) {
    if (Self().Waiting() != 0) Boot().SignalEvent(event);
  });
  const auto reset = Efi([](auto*, bool) {
    Self().keys_.clear();
    return EFI_SUCCESS;
  });
  input_ = {.Reset = reset,
            .ReadKeyStroke = Efi([](auto*, InputKey* key) {
              KeyData data{};
              const Status status = Self().Read(data);
              if (Succeeded(status)) *key = data.key;
              return status;
            }),
            .waitForKey = Event::Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, signalWhenWaiting)->Release()};
  inputEx_ = {.Reset = reset,
              .ReadKeyStrokeEx = Efi([](auto*, KeyData* key) { return Self().Read(*key); }),
              .waitForKeyEx = input_.waitForKey,
              .SetState = Efi([](auto*, uint8_t*) { return EFI_SUCCESS; })};
  InstallProtocol(table.consoleInHandle, input_);
  InstallProtocol(table.consoleInHandle, inputEx_);
  table.conIn = &input_;
}

Status Keyboard::Read(KeyData& key) {
  if (keys_.empty()) {
    // Even if a key arrives during this call, the caller gets EFI_NOT_READY and has to read again.
    Firmware::Current().events.Idle();
    return EFI_NOT_READY;
  }
  key = keys_.front();
  keys_.pop_front();
  return EFI_SUCCESS;
}

}  // namespace foyer::test
