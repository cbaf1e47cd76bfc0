// The emulator starts this as its kernel, and offers our firmware volume as a file of its configuration device. It
// publishes the volume, has the drivers in it dispatched, and hands the machine to the board's boot manager.

#include "board/boot/boot_manager.h"
#include "board/chipset/emulator_files.h"
#include "platform/services/protocol.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/image.h"

foyer::Status foyer::ImageMain(Handle, SystemTable*) {
  auto* dxe = static_cast<DxeServices*>(FindConfigurationTable(DxeServices::kGuid));
  if (dxe == nullptr) return EFI_UNSUPPORTED;

  Bytes volume = TRY(board::ReadEmulatorFile("opt/foyer/volume"));
  const size_t size = volume.size();
  Handle volumeHandle = nullptr;
  TRY(dxe->ProcessFirmwareVolume(volume.Release(), size, &volumeHandle));
  TRY(dxe->Dispatch());

  const auto* bootManager = TRY(RequireProtocol<board::BootManagerProtocol>());
  return bootManager->Run();
}
