#pragma once

// Raw commands to storage devices: the firmware's NVM Express pass-through, the marker that the board puts on the
// NVMe controllers it offers for erasing, and the board's ATA bus interface with its list of drives. The layouts are
// fixed: the board and Foyer both see them.

#include <cstdint>

#include "platform/protocols/platform_hooks.h"
#include "platform/uefi/types.h"

namespace foyer {

struct NvmeCommand {
  static constexpr uint8_t kCdw10Valid = 1u << 2;
  uint32_t cdw0;  // the opcode in the low byte
  uint8_t flags;  // which of the dwords below the driver sends
  uint8_t reserved[3];
  uint32_t namespaceId;
  uint32_t cdw2, cdw3, cdw10, cdw11, cdw12, cdw13, cdw14, cdw15;
};
static_assert(sizeof(NvmeCommand) == 44);

struct NvmeCompletion {
  uint32_t dword0, dword1, dword2, dword3;
};
static_assert(sizeof(NvmeCompletion) == 16);

struct NvmeCommandPacket {
  enum Queue : uint8_t { kAdminQueue = 0, kIoQueue = 1 };
  uint64_t timeout;  // in 100 ns
  void* transferBuffer;
  uint32_t transferLength;
  void* metadataBuffer;
  uint32_t metadataLength;
  uint8_t queueType;
  NvmeCommand* command;
  NvmeCompletion* completion;
};
static_assert(sizeof(NvmeCommandPacket) == 56);

struct NvmePassThruMode {
  uint32_t attributes, ioAlign, version;
};

struct NvmePassThruProtocol {
  static constexpr Guid kGuid = "52C78312-8EDC-4233-98F2-1A1AA5E388A5"_guid;
  // GetNextNamespace starts from this and gives EFI_NOT_FOUND after the last one.
  static constexpr uint32_t kFirstNamespace = 0xFFFFFFFF;
  NvmePassThruMode* mode;
  Status(EFIAPI* PassThru)(NvmePassThruProtocol* self, uint32_t namespaceId, NvmeCommandPacket* packet,
                           EventHandle event);
  Status(EFIAPI* GetNextNamespace)(NvmePassThruProtocol* self, uint32_t* namespaceId);
  Status(EFIAPI* BuildDevicePath)(NvmePassThruProtocol* self, uint32_t namespaceId, void** path);
  Status(EFIAPI* GetNamespace)(NvmePassThruProtocol* self, const void* path, uint32_t* namespaceId);
};

// Marks an NVMe controller whose pass-through may be used to erase it; the interface is null.
struct NvmeControllerProtocol {
  static constexpr Guid kGuid = "AFA4CF3F-AF71-4C30-A4FB-2910E771F9B0"_guid;
};

// One ATA command: the data, its length, the taskfile and, after the command, the status and error registers. The
// device list's own non-data service takes the same block.
struct [[gnu::packed]] AtaCommandBlock {
  void* buffer;
  uint32_t transferLength;
  uint8_t features, featuresExp;
  uint8_t sectorCount, sectorCountExp;
  uint8_t lbaLow, lbaLowExp, lbaMid, lbaMidExp, lbaHigh, lbaHighExp;
  uint8_t device;
  uint8_t command;  // byte 23
  uint8_t status, error;
  uint8_t reserved[23];
};
static_assert(sizeof(AtaCommandBlock) == SataDeviceListProtocol::kCommandBlockSize);
static_assert(__builtin_offsetof(AtaCommandBlock, features) == 12);
static_assert(__builtin_offsetof(AtaCommandBlock, sectorCount) == 14);
static_assert(__builtin_offsetof(AtaCommandBlock, command) == 23);

struct AtaDeviceRecord;

enum AtaDirection : uint8_t { kAtaDataIn = 0, kAtaDataOut = 1 };

struct AtaDeviceMethods {
  Status(EFIAPI* DataCommand)(AtaDeviceRecord* device, AtaCommandBlock* command, uint8_t direction);
  Status(EFIAPI* NonDataCommand)(AtaDeviceRecord* device, AtaCommandBlock* command);
};

struct AtaDeviceRecord {
  static constexpr uint8_t kDrive = 4;
  Handle handle;  // the drive's own handle, which carries its Block I/O and device path
  AtaDeviceRecord* next;
  const AtaDeviceMethods* methods;
  uint8_t kind;  // kDrive for a hard disk or SSD
  uint8_t reserved[3];
  uint32_t faults;  // not 0 while the drive cannot take commands
};
static_assert(sizeof(AtaDeviceRecord) == 32);

// On each ATA controller: the drives behind it. The interface begins with the table of IDENTIFY records that the
// boot code walks (SataDeviceListProtocol); the drives follow as a list of records with their commands.
struct AtaBusProtocol {
  static constexpr Guid kGuid = SataDeviceListProtocol::kGuid;
  SataDeviceListProtocol table;
  AtaDeviceRecord* devices;
};
static_assert(__builtin_offsetof(AtaBusProtocol, table) == 0);

// The ATA commands that erasing uses, and the IDENTIFY DEVICE words it reads.
namespace ata {
inline constexpr uint8_t kIdentifyDevice = 0xEC;
inline constexpr uint8_t kSecuritySetPassword = 0xF1;
inline constexpr uint8_t kSecurityUnlock = 0xF2;
inline constexpr uint8_t kSecurityErasePrepare = 0xF3;
inline constexpr uint8_t kSecurityEraseUnit = 0xF4;
inline constexpr uint8_t kSecurityFreezeLock = 0xF5;
inline constexpr uint8_t kSecurityDisablePassword = 0xF6;
inline constexpr size_t kSectorBytes = 512;
inline constexpr size_t kPasswordOffset = 2;  // in the buffer of the security commands, after the control word
inline constexpr size_t kPasswordBytes = 32;

namespace word {
inline constexpr size_t kGeneral = 0;  // bit 15: an ATAPI device
inline constexpr size_t kModel = 27;   // 20 words, the first character in the high byte
inline constexpr size_t kModelWords = 20;
inline constexpr size_t kSectors28 = 60;
inline constexpr size_t kCommandSet2 = 83;  // bit 10: 48-bit addressing
inline constexpr size_t kEraseTime = 89;    // in units of 2 minutes
inline constexpr size_t kSectors48 = 100;
inline constexpr size_t kSectorSize = 106;
inline constexpr size_t kWordsPerSector = 117;
inline constexpr size_t kSecurity = 128;
inline constexpr size_t kRotation = 217;  // 1: not rotating
}  // namespace word

// Bits of the security word.
inline constexpr uint16_t kSecuritySupported = 1u << 0, kSecurityEnabled = 1u << 1, kSecurityLocked = 1u << 2,
                          kSecurityFrozen = 1u << 3, kSecurityCountExpired = 1u << 4, kSecurityEnhancedErase = 1u << 5;
}  // namespace ata

}  // namespace foyer
