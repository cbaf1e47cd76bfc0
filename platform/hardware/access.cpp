#include "platform/hardware/access.h"

#include "platform/hardware/cpu.h"
#include "platform/services/protocol.h"

namespace foyer::hw {
namespace {

struct PcdProtocol {
  static constexpr Guid kGuid = "11B34006-D85B-4D0A-A290-D5A571310EF7"_guid;
  UnusedSlot SetSku;
  uint8_t(EFIAPI* Get8)(size_t token);
  uint16_t(EFIAPI* Get16)(size_t token);
  uint32_t(EFIAPI* Get32)(size_t token);
  uint64_t(EFIAPI* Get64)(size_t token);
  void*(EFIAPI* GetPtr)(size_t token);
  Boolean(EFIAPI* GetBool)(size_t token);
  size_t(EFIAPI* GetSize)(size_t token);
};

HardwareModelProtocol* model = nullptr;

HardwareModelProtocol* Model() {
  if (model == nullptr) model = LocateProtocol<HardwareModelProtocol>();
  return model;
}

uint64_t ReadPlatformPcd(size_t token, size_t width) {
  const auto* pcd = LocateProtocol<PcdProtocol>();
  if (pcd == nullptr) return 0;
  if (width == sizeof(uint8_t)) return pcd->Get8(token);
  if (width == sizeof(uint16_t)) return pcd->Get16(token);
  return width == sizeof(uint32_t) ? pcd->Get32(token) : pcd->Get64(token);
}

}  // namespace

uint64_t Read(AddressSpace space, uint64_t address, size_t width) {
  if (Model() != nullptr) return Model()->Read(space, address, width);
  switch (space) {
    case AddressSpace::Port: return cpu::In(static_cast<uint16_t>(address), width);
    case AddressSpace::Memory: return cpu::Load(address, width);
    case AddressSpace::Msr: return cpu::ReadMsr(static_cast<uint32_t>(address));
    case AddressSpace::Pcd: return ReadPlatformPcd(address, width);
  }
  return 0;
}

void Write(AddressSpace space, uint64_t address, size_t width, uint64_t value) {
  if (Model() != nullptr) return Model()->Write(space, address, width, value);
  switch (space) {
    case AddressSpace::Port: return cpu::Out(static_cast<uint16_t>(address), width, static_cast<uint32_t>(value));
    case AddressSpace::Memory: return cpu::Store(address, width, value);
    case AddressSpace::Msr: return cpu::WriteMsr(static_cast<uint32_t>(address), value);
    case AddressSpace::Pcd: Panic("platform configuration entries are only read");
  }
}

ByteSpan ReadPcdBuffer(size_t token) {
  size_t size = 0;
  const void* buffer = nullptr;
  if (Model() != nullptr) {
    buffer = Model()->GetPcdBuffer(token, &size);
  } else if (const auto* pcd = LocateProtocol<PcdProtocol>()) {
    buffer = pcd->GetPtr(token);
    size = pcd->GetSize(token);
  }
  return buffer != nullptr ? BytesAt(buffer, size) : ByteSpan();
}

}  // namespace foyer::hw
