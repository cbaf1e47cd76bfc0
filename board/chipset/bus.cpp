#include "board/chipset/bus.h"

#include "platform/base/flat_map.h"
#include "platform/hardware/clock.h"
#include "platform/hardware/cpu.h"
#include "platform/services/protocol.h"

namespace foyer::board {
namespace {

constexpr uint16_t kEmulatorAcpiTimerPort = 0x608;
constexpr uint64_t kRealModeAreaSize = 0x100000;  // below 1 MiB, where a compatibility module keeps its tables

std::vector<BusDevice> devices;
FlatMap<size_t, ByteSpan> pcdBuffers;

const BusDevice* DeviceAt(AddressSpace space, uint64_t address) {
  for (const BusDevice& device : devices) {
    if (device.space == space && address - device.first < device.count) return &device;
  }
  return nullptr;
}

uint64_t EFIAPI Read(AddressSpace space, uint64_t address, size_t width) {
  const uint64_t mask = UINT64_MAX >> (8 * (sizeof(uint64_t) - width));
  if (const BusDevice* device = DeviceAt(space, address)) return device->read(address - device->first, width) & mask;
  return space == AddressSpace::Port || space == AddressSpace::Memory ? mask : 0;
}

void EFIAPI Write(AddressSpace space, uint64_t address, size_t width, uint64_t value) {
  const BusDevice* device = DeviceAt(space, address);
  if (device != nullptr && device->write != nullptr) device->write(address - device->first, width, value);
}

const void* EFIAPI GetPcdBuffer(size_t token, size_t* size) {
  const ByteSpan* bytes = pcdBuffers.Find(token);
  *size = bytes != nullptr ? bytes->size() : 0;
  return bytes != nullptr ? bytes->data() : nullptr;
}

constexpr HardwareModelProtocol kModel{Read, Write, GetPcdBuffer};

}  // namespace

void AttachDevice(const BusDevice& device) { devices.push_back(device); }

void SetPcdBuffer(size_t token, ByteSpan bytes) { pcdBuffers[token] = bytes; }

Status StartBus() {
  AttachDevice({AddressSpace::Port, kAcpiTimerPort, 1,
                [](uint64_t, size_t width) -> uint64_t { return cpu::In(kEmulatorAcpiTimerPort, width); }});
  // The real-mode area is plain memory.
  AttachDevice({AddressSpace::Memory, 0, kRealModeAreaSize,
                [](uint64_t address, size_t width) { return cpu::Load(address, width); }});
  return InstallProtocol(kModel);
}

}  // namespace foyer::board
