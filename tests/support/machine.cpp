/*
 * Brings the simulated machine up in stages, from assets through drivers to the boot manager, and
 * can inject a call from a timer event into a running one.
 */
#include "tests/support/machine.h"

#include <utility>

#include "board/board.h"
#include "board/boot/boot_manager.h"
#include "driver/driver.h"
#include "platform/services/protocol.h"

namespace foyer::test {

void LoadAssets(Firmware& firmware) { firmware.volume.AddImage("assets.fv"); }

Status StartDrivers(Firmware& firmware) {
  // A failure here returns at once, so Foyer is not started without the board.
  TRY(firmware.StartImage(board::StartBoard));
  return firmware.StartImage(StartFoyer);
}

void StartMachine(Firmware& firmware) {
  firmware.Start([&firmware] {
    if (Failed(StartDrivers(firmware))) Panic("the drivers did not start");
    LocateProtocol<board::BootManagerProtocol>()->Run();
  });
}

// Runs the call as another driver runs one while setup waits for a key: from a timer's notification.
void FromAnotherDriver(Firmware& firmware, std::function<void()> call) {
  // Static because the notification captures nothing; it holds one call at a time.
  static std::function<void()> pending;
  pending = std::move(call);
  EventHandle timer = nullptr;
  const Status created =
      Boot().CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Efi([](EventHandle event, void*) {
                           Boot().CloseEvent(event);
                           // Emptied before the call runs, so nothing it captured outlives it.
                           std::exchange(pending, {})();
                         }),
                         nullptr, &timer);
  if (Failed(created)) Panic("no timer for another driver's call");
  Boot().SetTimer(timer, TimerType::Relative, Milliseconds(10).ticks);
  // Runs well past the 10 ms timer, so the call has its turn before this returns.
  firmware.RunFor(Milliseconds(100));
}

}  // namespace foyer::test
