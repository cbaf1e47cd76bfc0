#pragma once

// Small routines that reach the processor and the chipset through the hardware seam: the overclocking mailbox, the
// processor signature, the platform controller hub's series, GPIO pads and root ports, the Super I/O chip's GPIO
// pins and the host bridge's legacy-region attributes.

#include <span>

#include "platform/hardware/cpu_signature.h"  // GetCpuSignature, which the board shares
#include "platform/uefi/types.h"

namespace foyer::tools {

inline constexpr uint32_t kOcMailboxMsr = 0x150;
inline constexpr uint64_t kOcMailboxBusy = 1ull << 63;

// EFI_TIMEOUT when the busy bit stays set for 1000 reads.
Status OcMailboxWaitReady();

// EFI_TIMEOUT when the mailbox stays busy, EFI_INVALID_PARAMETER when two answers read back to back differ in both
// halves.
Status OcMailboxRead(uint32_t command, uint32_t* data, uint8_t* completion);

inline constexpr uint64_t kPchDeviceIdAddress = 0xE00F8002;
inline constexpr uint8_t kPchUnknown = 255;
// 1, 2, or kPchUnknown, which is looked up again at the next call.
uint8_t GetPchSeries();

inline constexpr uint64_t kSidebandBase = 0xFD000000;
inline constexpr uint64_t SidebandAddress(uint8_t port, uint16_t offset) {
  return kSidebandBase | uint64_t{port} << 16 | offset;
}

struct GpioGroup {
  uint8_t port;
  uint16_t ownershipOffset;
  uint16_t configurationOffset;
  uint16_t padCount;
};

// Chipset id in bits 31-24, group in 23-16, pad number in 15-0.
inline constexpr uint32_t GpioPad(uint8_t chipset, uint8_t group, uint16_t pad) {
  return uint32_t{chipset} << 24 | uint32_t{group} << 16 | pad;
}

std::span<const GpioGroup> GetGpioGroupTable();
bool IsGpioPadValid(uint32_t pad);
uint32_t ReadGpioPadDw0(uint32_t pad);
Status GetGpioPadOwnership(uint32_t pad, uint32_t* owner);  // owner 0 is the host
// EFI_UNSUPPORTED when the host does not own the pad.
Status GetGpioPadInputState(uint32_t pad, uint32_t* level);
Status ReadRootPortConfig(uint32_t rootPort, uint32_t* pciDevice, uint32_t* field);

inline constexpr uint16_t kSuperIoIndexPort = 0x2E;
inline constexpr uint16_t kSuperIoDataPort = 0x2F;
// A pin is group × 10 + bit; pins of groups the chip lacks are ignored. Drives the pin as an output.
void WriteSuperIoGpioPin(uint32_t pin, bool high);

inline constexpr uint64_t kPam0Address = 0xE0000080;
inline constexpr uint64_t kPam5Address = 0xE0000085;
inline constexpr uint64_t kPam6Address = 0xE0000086;
// Opening makes 0xE0000 to 0xFFFFF read-write memory; closing puts back what opening found, and does nothing
// before the first opening.
void SetLegacyRegionAccess(bool open);

}  // namespace foyer::tools
