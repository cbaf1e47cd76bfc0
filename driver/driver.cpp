#include "driver/driver.h"

#include "engine/entry/engine_main.h"
#include "platform/hardware/clock.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "postboot/handshake/handshake.h"
#include "strings/foyer.h"

namespace foyer {

Status StartFoyer(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  CalibrateTimeStampCounter();

  const void* packageList = str::PackageList().data();
  const Status published = InstallInterface(image, HiiPackageListProtocol::kGuid, packageList);
  const Status status = SetupEngineMain(image, systemTable);
  if (Failed(status) && Succeeded(published)) UninstallInterface(image, HiiPackageListProtocol::kGuid, packageList);
  if (Succeeded(status)) OfferPostHandshake();
  return status;
}

}  // namespace foyer
