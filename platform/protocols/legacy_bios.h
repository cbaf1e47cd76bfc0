#pragma once

// The compatibility support module's Legacy BIOS protocol: the BBS table of legacy boot devices and the legacy boot.

#include "platform/base/guid.h"
#include "platform/uefi/types.h"

namespace foyer {

struct DevicePathProtocol;

// One legacy boot device.
struct [[gnu::packed]] BbsTableEntry {
  uint16_t bootPriority;
  uint8_t reserved0[18];
  uint16_t deviceType;
  uint8_t reserved1[39];
  uint64_t deviceHandle;  // the EFI handle of the device, as a number
};
static_assert(sizeof(BbsTableEntry) == 69);

namespace bbs_priority {
inline constexpr uint16_t kDoNotBoot = 0xFFFC;
inline constexpr uint16_t kLowest = 0xFFFD;
inline constexpr uint16_t kUnprioritized = 0xFFFE;
inline constexpr uint16_t kIgnore = 0xFFFF;
}  // namespace bbs_priority

// The device types of BBS table entries and of legacy options' BBS paths.
namespace bbs_device {
inline constexpr uint16_t kFloppy = 1;
inline constexpr uint16_t kHardDisk = 2;
inline constexpr uint16_t kCdRom = 3;
inline constexpr uint16_t kPcmcia = 4;
inline constexpr uint16_t kUsb = 5;
inline constexpr uint16_t kNetwork = 6;
inline constexpr uint16_t kBev = 0x80;
}  // namespace bbs_device

struct LegacyBiosProtocol {
  static constexpr Guid kGuid = "DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D"_guid;
  void* reserved0[4];  // real-mode calls and option ROMs
  Status(EFIAPI* LegacyBoot)(LegacyBiosProtocol* self, const DevicePathProtocol* bbsPath, uint32_t loadOptionsSize,
                             const void* loadOptions);
  void* reserved1;
  Status(EFIAPI* GetBbsInfo)(LegacyBiosProtocol* self, uint16_t* hddCount, void** hddInfo, uint16_t* bbsCount,
                             BbsTableEntry** bbsTable);
  void* reserved2[5];
};

}  // namespace foyer
