#include "driver/driver.h"

#include "engine/entry/engine_main.h"
#include "guisetup/core/gui_setup.h"
#include "platform/hardware/clock.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_screen.h"
#include "postboot/security/drive_security.h"
#include "postboot/upcalls.h"
#include "strings/foyer.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

// The POST side: the text screens, the POST protocol and its companions, and the watch for the consoles.
Status StartPost() {
  TRY(AllocScreenBuffers());
  TRY(InstallPostProtocols());
  if (const Status status = RegisterConsoleNotifications(); Failed(status)) {
    RemovePostProtocols();
    return status;
  }
  return EFI_SUCCESS;
}

}  // namespace

// The graphical setup is what the POST handshake and SendForm show; naming it here links it in.
[[gnu::used]] Status (*const kSetupScreens)() = &gui::GuiStart;
[[gnu::used]] void (*const kEngineLoadOptions)() = &LinkEngineLoadOptions;
[[gnu::used]] void (*const kSetupScreenSetAside)() = &LinkSetupScreenSetAside;
// The chipset's legacy-region switch, which the POST code's boot members reach only through a weak upcall.
[[gnu::used]] void (*const kLegacyRegionSwitch)(bool) = &SetLegacyRegionAccess;

Status StartFoyer(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  CalibrateTimeStampCounter();

  const void* packageList = str::PackageList().data();
  const Status published = InstallInterface(image, HiiPackageListProtocol::kGuid, packageList);
  Status status = SetupEngineMain(image, systemTable);
  if (Succeeded(status)) {
    status = StartPost();
    if (Failed(status)) {
      WithdrawEngine();
      UninstallPostControlProtocol();
    }
  }
  if (Failed(status) && Succeeded(published)) UninstallInterface(image, HiiPackageListProtocol::kGuid, packageList);
  return status;
}

}  // namespace foyer
