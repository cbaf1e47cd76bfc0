#pragma once

// The ATA drive security interface that a storage driver installs on each drive it can lock, and the record that
// POST keeps per drive, which that driver reaches through the interface's two pointer slots. Both layouts are fixed.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

inline constexpr size_t kDrivePasswordBytes = 33;  // 32 ASCII characters and a terminator

struct HddSecurityProtocol {
  static constexpr Guid kGuid = "F4F63529-281E-4040-A313-C1D6766384BE"_guid;
  // Status bits of the ATA security word.
  static constexpr uint16_t kSupported = 1u << 0, kEnabled = 1u << 1, kLocked = 1u << 2, kFrozen = 1u << 3,
                            kCountExpired = 1u << 4;
  // Password flags: the master password may unlock the drive; reported on the page.
  static constexpr uint32_t kMasterUnlocks = 1u << 16, kShownOnPage = 1u << 17;
  enum BusType : uint32_t { kIde = 0, kAhci = 1, kRaid = 2 };

  Status(EFIAPI* ReadStatus)(HddSecurityProtocol* self, uint16_t* status);
  Status(EFIAPI* SetPassword)(HddSecurityProtocol* self, uint8_t master, const uint8_t* password, uint16_t reserved);
  Status(EFIAPI* Unlock)(HddSecurityProtocol* self, uint8_t master, const uint8_t* password);
  Status(EFIAPI* DisablePassword)(HddSecurityProtocol* self, uint8_t master, const uint8_t* password);
  Status(EFIAPI* FreezeLock)(HddSecurityProtocol* self);
  void* reserved;
  Status(EFIAPI* ReadPasswordFlags)(HddSecurityProtocol* self, uint32_t* flags);
  // For AHCI: at 0x228 a pointer to a block whose pointer at 8 leads to the 40-character UCS-2 model text.
  void* deviceRecord;
  uint32_t busType;
  uint32_t reserved2;
  uint16_t* deviceCount;  // filled in by POST
  void* deviceTable;      // filled in by POST
};
static_assert(__builtin_offsetof(HddSecurityProtocol, ReadPasswordFlags) == 0x30);
static_assert(__builtin_offsetof(HddSecurityProtocol, deviceTable) == 0x50);

// Installed with a null interface when a drive's security interface has arrived.
inline constexpr Guid kHddSecurityArrival = "AD77AE29-4C20-4FDD-8504-8176619B676A"_guid;
inline constexpr size_t kModelBlockOffset = 0x228;
inline constexpr size_t kModelTextOffset = 8;
inline constexpr size_t kModelCharacters = 40;

// The same for a self-encrypting (TCG storage) drive.
struct TcgSecurityProtocol {
  static constexpr Guid kGuid = "B396DA3A-52B2-4CD6-A89A-13E7C4AE9790"_guid;
  static constexpr uint16_t kLocked = 1u << 2, kNoUserPhase = 1u << 9;
  enum BusType : uint32_t { kIde = 0, kAhci = 1, kRaid = 2 };

  Status(EFIAPI* ReadStatus)(TcgSecurityProtocol* self, uint16_t* status);
  void* reserved0;
  Status(EFIAPI* Unlock)(TcgSecurityProtocol* self, uint8_t admin, const uint8_t* password);
  void* reserved1;
  Status(EFIAPI* FreezeLock)(TcgSecurityProtocol* self);
  void* reserved2[2];
  // For AHCI: the port at 8, a Block I/O pointer at 0x360, and the model block at 0x228 as for ATA security.
  void* deviceRecord;
  uint32_t busType;
  uint32_t reserved3;
  uint16_t* driveCount;  // filled in by POST
  void* driveTable;      // filled in by POST
};
static_assert(__builtin_offsetof(TcgSecurityProtocol, Unlock) == 0x10);
static_assert(__builtin_offsetof(TcgSecurityProtocol, FreezeLock) == 0x20);
static_assert(__builtin_offsetof(TcgSecurityProtocol, deviceRecord) == 0x38);
static_assert(__builtin_offsetof(TcgSecurityProtocol, driveTable) == 0x50);

#pragma pack(push, 1)
struct HddSecurityDevice {
  HddSecurityProtocol* security;
  HiiHandle hii;
  uint16_t modelName;
  uint16_t displayName;
  uint8_t locked;
  uint8_t unlockedWithMaster;
  uint8_t prompted;
  uint8_t password[kDrivePasswordBytes];
  Handle drive;
};
#pragma pack(pop)
static_assert(sizeof(HddSecurityDevice) == 64);

}  // namespace foyer
