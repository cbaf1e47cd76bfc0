#pragma once

// The seam for ports, mapped registers, model-specific registers and platform configuration entries: the real thing,
// unless the board has installed a HardwareModelProtocol.

#include "platform/base/span.h"
#include "platform/protocols/hardware_model.h"

namespace foyer::hw {

uint64_t Read(AddressSpace space, uint64_t address, size_t width);
void Write(AddressSpace space, uint64_t address, size_t width, uint64_t value);

template <typename T>
T ReadPort(uint16_t port) {
  return static_cast<T>(Read(AddressSpace::Port, port, sizeof(T)));
}

template <typename T>
void WritePort(uint16_t port, std::type_identity_t<T> value) {
  Write(AddressSpace::Port, port, sizeof(T), value);
}

template <typename T>
T ReadMmio(uint64_t address) {
  return static_cast<T>(Read(AddressSpace::Memory, address, sizeof(T)));
}

template <typename T>
void WriteMmio(uint64_t address, std::type_identity_t<T> value) {
  Write(AddressSpace::Memory, address, sizeof(T), value);
}

inline uint64_t ReadMsr(uint32_t index) { return Read(AddressSpace::Msr, index, sizeof(uint64_t)); }
inline void WriteMsr(uint32_t index, uint64_t value) { Write(AddressSpace::Msr, index, sizeof(value), value); }

// 0 when the platform has no configuration database.
template <typename T>
T ReadPcd(size_t token) {
  return static_cast<T>(Read(AddressSpace::Pcd, token, sizeof(T)));
}

// Empty when there is no such entry.
ByteSpan ReadPcdBuffer(size_t token);

}  // namespace foyer::hw
