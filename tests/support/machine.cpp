#include "tests/support/machine.h"

#include "board/board.h"
#include "board/boot/boot_manager.h"
#include "driver/driver.h"
#include "platform/services/protocol.h"

namespace foyer::test {

void LoadAssets(Firmware& firmware) { firmware.volume.AddImage("assets.fv"); }

Status StartDrivers(Firmware& firmware) {
  TRY(firmware.StartImage(board::StartBoard));
  return firmware.StartImage(StartFoyer);
}

void StartMachine(Firmware& firmware) {
  firmware.Start([&firmware] {
    if (Failed(StartDrivers(firmware))) Panic("the drivers did not start");
    LocateProtocol<board::BootManagerProtocol>()->Run();
  });
}

}  // namespace foyer::test
