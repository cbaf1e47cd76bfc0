#include "board/chipset/emulator_files.h"

#include "platform/hardware/cpu.h"

namespace foyer::board {
namespace {

constexpr uint16_t kSelectorPort = 0x510;
constexpr uint16_t kDataPort = 0x511;
constexpr uint16_t kDmaAddressPort = 0x514;
constexpr uint16_t kSignatureItem = 0x00;
constexpr uint16_t kDirectoryItem = 0x19;
constexpr uint32_t kSignature = 0x554D4551;  // "QEMU"
constexpr uint32_t kDmaRead = 0x02;

// The numbers in these two are big-endian.
struct DirectoryEntry {
  uint32_t size;
  uint16_t item, reserved;
  uint8_t name[56];
};
static_assert(sizeof(DirectoryEntry) == 64);

struct DmaRequest {
  uint32_t control, length;
  uint64_t address;
};

void Select(uint16_t item) { cpu::Out(kSelectorPort, sizeof(item), item); }

template <typename T>
T ReadNext() {
  T value;
  for (uint8_t& byte : MutableBytesOf(value)) byte = static_cast<uint8_t>(cpu::In(kDataPort, 1));
  return value;
}

// The device has finished by the time the low half of the address is written.
Status ReadByDma(MutableByteSpan buffer) {
  volatile DmaRequest request{__builtin_bswap32(kDmaRead), __builtin_bswap32(static_cast<uint32_t>(buffer.size())),
                              __builtin_bswap64(reinterpret_cast<uintptr_t>(buffer.data()))};
  const uint64_t address = __builtin_bswap64(reinterpret_cast<uintptr_t>(&request));
  cpu::Out(kDmaAddressPort, sizeof(uint32_t), static_cast<uint32_t>(address));
  cpu::Out(kDmaAddressPort + sizeof(uint32_t), sizeof(uint32_t), static_cast<uint32_t>(address >> 32));
  return request.control == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace

Result<Bytes> ReadEmulatorFile(std::string_view name) {
  Select(kSignatureItem);
  if (ReadNext<uint32_t>() != kSignature) return EFI_NOT_FOUND;
  Select(kDirectoryItem);
  for (uint32_t left = __builtin_bswap32(ReadNext<uint32_t>()); left > 0; --left) {
    const auto entry = ReadNext<DirectoryEntry>();
    if (AsciiFromBytes(entry.name) != name) continue;
    Bytes contents = TRY(Bytes::Allocate(__builtin_bswap32(entry.size)));
    Select(__builtin_bswap16(entry.item));
    TRY(ReadByDma(contents));
    return contents;
  }
  return EFI_NOT_FOUND;
}

}  // namespace foyer::board
