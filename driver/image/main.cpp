#include "driver/driver.h"
#include "platform/uefi/image.h"

foyer::Status foyer::ImageMain(Handle image, SystemTable* systemTable) { return StartFoyer(image, systemTable); }
