#include "board/flash/flash_driver.h"
#include "platform/services/system.h"
#include "platform/uefi/image.h"

// The flash driver that an update package carries: started from the package, it programs the part from it.
foyer::Status foyer::ImageMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  return board::InstallFlashDriver();
}
