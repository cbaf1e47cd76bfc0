// A tiny boot loader for the emulator's disks. It writes to the debug port which option started it, with what load
// options and on what screen size, then does what the load options ask:
//   (none)       return success, as a loader whose OS gave up would
//   fail         return an error
//   mode         switch the console's display to a mode of another size, say which, and return success
//   exit         leave boot services like an OS loader, say that it did, and halt

#include "platform/base/format.h"
#include "platform/hardware/cpu.h"
#include "platform/protocols/console.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "platform/uefi/storage.h"

namespace foyer {
namespace {

constexpr uint16_t kDebugPort = 0x402;
constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};
constexpr uint64_t kAliveSpins = 200'000'000;

void Put(StringView text) {
  for (const char c : ToAscii(text)) cpu::Out(kDebugPort, 1, static_cast<uint8_t>(c));
  cpu::Out(kDebugPort, 1, '\n');
}

String ReadBootCurrent() {
  uint16_t number = 0;
  size_t size = sizeof(number);
  if (Failed(Runtime().GetVariable(kBootCurrent.name, &kBootCurrent.guid, nullptr, &size, &number))) return u"none";
  return Format(u"%04X", number);
}

String DeviceKind(Handle device) {
  auto* blockIo = static_cast<BlockIoProtocol*>(nullptr);
  if (Failed(Boot().HandleProtocol(device, &BlockIoProtocol::kGuid, reinterpret_cast<void**>(&blockIo))) ||
      blockIo == nullptr || blockIo->media == nullptr) {
    return u"unknown";
  }
  return Format(u"%d", blockIo->media->lastBlock + 1);
}

GraphicsOutputProtocol* ConsoleDisplay() {
  for (const Handle handle : LocateHandles<GraphicsOutputProtocol>()) {
    if (Succeeded(HandleInterface(handle, ConsoleOutputMarker::kGuid).status()))
      return HandleProtocol<GraphicsOutputProtocol>(handle);
  }
  return LocateProtocol<GraphicsOutputProtocol>();
}

String ScreenSize(GraphicsOutputProtocol* display) {
  if (display == nullptr || display->mode == nullptr || display->mode->info == nullptr) return u"none";
  return Format(u"%dx%d", display->mode->info->width, display->mode->info->height);
}

// The first mode whose size differs from the present one.
Status SwitchToAnotherSize(GraphicsOutputProtocol* display) {
  if (display == nullptr || display->mode == nullptr) return EFI_NOT_FOUND;
  const String before = ScreenSize(display);
  for (uint32_t mode = 0; mode < display->mode->maxMode; ++mode) {
    size_t size = 0;
    GraphicsModeInfo* info = nullptr;
    if (Failed(display->QueryMode(display, mode, &size, &info)) || info == nullptr) continue;
    const String other = Format(u"%dx%d", info->width, info->height);
    Boot().FreePool(info);
    if (other != before) return display->SetMode(display, mode);
  }
  return EFI_NOT_FOUND;
}

Status LeaveBootServices(Handle image) {
  size_t size = 0, key = 0, descriptorSize = 0;
  uint32_t version = 0;
  Boot().GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version);
  size += 8 * descriptorSize;
  void* map = nullptr;
  if (Failed(Boot().AllocatePool(MemoryType::LoaderData, size, &map))) return EFI_OUT_OF_RESOURCES;
  Status status = EFI_ABORTED;
  for (int attempt = 0; attempt < 4 && Failed(status); ++attempt) {
    size_t mapSize = size;
    if (Failed(Boot().GetMemoryMap(&mapSize, static_cast<MemoryDescriptor*>(map), &key, &descriptorSize, &version))) {
      continue;
    }
    status = Boot().ExitBootServices(image, key);
  }
  return status;
}

}  // namespace

Status ImageMain(Handle image, SystemTable*) {
  LoadedImageProtocol* loaded = nullptr;
  Boot().HandleProtocol(image, &LoadedImageProtocol::kGuid, reinterpret_cast<void**>(&loaded));
  String options;
  if (loaded != nullptr && loaded->loadOptions != nullptr) {
    options = Ucs2FromBytes(BytesAt(loaded->loadOptions, loaded->loadOptionsSize));
  }
  const Handle device = loaded != nullptr ? loaded->device : nullptr;
  GraphicsOutputProtocol* display = ConsoleDisplay();
  Put(Format(u"probe: started boot=%s options=%s blocks=%s screen=%s", ReadBootCurrent(), options, DeviceKind(device),
             ScreenSize(display)));

  if (options == u"fail") return EFI_LOAD_ERROR;
  if (options == u"mode") {
    const Status switched = SwitchToAnotherSize(display);
    Put(Format(u"probe: mode %s %r", ScreenSize(display), switched));
    return EFI_SUCCESS;
  }
  if (options != u"exit") return EFI_SUCCESS;

  const Status left = LeaveBootServices(image);
  Put(Format(u"probe: exit boot services %r", left));
  if (Failed(left)) return left;
  // Whatever of the firmware's drivers is left running now would show itself in the debug log.
  for (uint64_t spin = 0; spin < kAliveSpins; ++spin) asm volatile("");
  Put(Format(u"probe: alive boot=%s", ReadBootCurrent()));
  cpu::Halt();
}

}  // namespace foyer
