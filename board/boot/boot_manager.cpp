#include "board/boot/boot_manager.h"

#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"

namespace foyer::board {
namespace {

void ConnectAllDevices() {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
}

Status EFIAPI Run() {
  Boot().SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllDevices();
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kPostStartedCode);

  // Returning would hand the machine to the stock boot manager.
  for (;;) Stall(Seconds(1));
}

constexpr BootManagerProtocol kBootManager{Run};

}  // namespace

Status InstallBootManager() { return InstallProtocol(kBootManager); }

}  // namespace foyer::board
