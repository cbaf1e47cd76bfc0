// A tiny boot loader for the emulator's disks. It writes to the debug port which option started it and with what
// load options, then does what the load options ask:
//   (none)       return success, as a loader whose OS gave up would
//   fail         return an error
//   exit         leave boot services like an OS loader, say that it did, and halt

#include "platform/base/format.h"
#include "platform/hardware/cpu.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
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
  Put(Format(u"probe: started boot=%s options=%s blocks=%s", ReadBootCurrent(), options, DeviceKind(device)));

  if (options == u"fail") return EFI_LOAD_ERROR;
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
