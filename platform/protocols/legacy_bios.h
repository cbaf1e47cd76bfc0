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

  // The real-mode address of the device's own ASCII description (segment x 16 + offset, at bytes 30 and 28); 0
  // when it has none.
  uint32_t DescriptionAddress() const {
    constexpr size_t kOffset = 28 - 22, kSegment = 30 - 22;  // within reserved1, which starts at byte 22
    const auto word = [this](size_t at) { return static_cast<uint32_t>(reserved1[at] | reserved1[at + 1] << 8); };
    return word(kSegment) * 16 + word(kOffset);
  }
};
static_assert(sizeof(BbsTableEntry) == 69);

// The Legacy BIOS's record of one IDE channel: the IDENTIFY data of its master and of its slave drive.
namespace hdd_info {
inline constexpr size_t kEntrySize = 1045;
inline constexpr size_t kMasterIdentify = 21;
inline constexpr size_t kSlaveIdentify = 533;
}  // namespace hdd_info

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
