#include "board/board.h"

#include "board/boot/boot_manager.h"
#include "board/boot/variables.h"
#include "board/chipset/bus.h"
#include "board/chipset/fan_chip.h"
#include "board/chipset/status_sink.h"
#include "board/console/console.h"
#include "board/flash/flash_driver.h"
#include "board/flash/flash_part.h"
#include "board/forms/form_texts.h"
#include "board/forms/main_form_set.h"
#include "board/health/health_monitor.h"
#include "board/info/board_info.h"
#include "board/input/tablet.h"
#include "board/keypad/keypad.h"
#include "board/media/image_package.h"
#include "board/net/ip_configuration.h"
#include "board/net/rest_transport.h"
#include "board/post/badges.h"
#include "board/post/post_messages.h"
#include "board/setup/network_settings.h"
#include "board/setup/setup_stores.h"
#include "board/storage/ata_bus.h"
#include "board/storage/secure_drive.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"

namespace foyer::board {
namespace {

struct Module {
  const char* name;
  Status (*start)();
};

// In starting order.
constexpr Module kModules[] = {
    // clang-format off
    {"status sink", StartStatusSink},
    {"bus", StartBus},
    {"fan chip", StartFanChip},
    {"board info", InstallBoardInfo},
    {"variables", StartVariableShim},
    {"console", StartConsole},
    {"setup stores", StartSetupStores},
    {"network settings", EnsureNetworkSettings},
    {"network interfaces", MarkNetworkInterfaces},
    {"ip configuration", InstallIpConfiguration},
    {"rest transport", InstallRestTransport},
    {"main form set", PublishMainFormSet},
    {"boot manager", InstallBootManager},
    {"pointer", InstallTabletPointer},
    {"image package", InstallImagePackage},
    {"keypad", InstallKeypad},
    {"post messages", InstallPostMessages},
    {"badge", InstallBoardBadge},
    {"secure drive", InstallSecureDrive},
    {"ata bus", InstallAtaBus},
    {"nvme controllers", MarkNvmeControllers},
    {"health monitor", InstallHealthMonitor},
    {"flash part", InstallFlashPart},
    {"flash driver", StartFlashDriver},
    {"system information", FillSystemInformation},
    // clang-format on
};

}  // namespace

Status StartBoard(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  // The image stays loaded whatever fails, because the modules before it have installed themselves.
  for (const Module& module : kModules) {
    if (const Status status = module.start(); Failed(status)) DebugPrint(u"board: %a: %r", module.name, status);
  }
  return EFI_SUCCESS;
}

}  // namespace foyer::board
