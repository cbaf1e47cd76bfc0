// The emulator starts this as its kernel, with our firmware volume as the initial RAM disk. It publishes the volume,
// has the drivers in it dispatched, and hands the machine to the board's boot manager.

#include "board/boot/boot_manager.h"
#include "platform/services/file.h"
#include "platform/services/protocol.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

Result<Bytes> ReadVolume(Handle image) {
  const auto* self = HandleProtocol<LoadedImageProtocol>(image);
  if (self == nullptr) return EFI_NOT_FOUND;
  const File root = TRY(File::OpenVolume(self->device));
  return ReadWholeFile(root, u"initrd");
}

}  // namespace

Status ImageMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  auto* dxe = static_cast<DxeServices*>(FindConfigurationTable(DxeServices::kGuid));
  if (dxe == nullptr) return EFI_UNSUPPORTED;

  Bytes volume = TRY(ReadVolume(image));
  const size_t size = volume.size();
  Handle volumeHandle = nullptr;
  TRY(dxe->ProcessFirmwareVolume(volume.Release(), size, &volumeHandle));
  TRY(dxe->Dispatch());

  const auto* bootManager = TRY(RequireProtocol<board::BootManagerProtocol>());
  return bootManager->Run();
}

}  // namespace foyer
