#pragma once

// The drives that the secure-erase page offers, and erasing one of them: NVMe namespaces with a Format NVM command
// that asks for a secure erase, SATA SSDs with the ATA security erase sequence.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/protocols/storage_commands.h"

namespace foyer::tools {

enum class EraseKind : uint32_t { kNone = 0, kUserData = 1, kCryptographic = 2 };

// What an erase ends in. The numbers are the erase state that the page keeps between a choice and its message.
enum EraseResult : uint8_t {
  kErased = 0,
  kDriveFrozen = 1,
  kSetPasswordFailed = 2,
  kIdentifyFailed = 4,
  kEraseUnitFailed = 5,
  kErasePrepareFailed = 6,
  kEraseNotSupported = 7,
};

enum class DriveStatus : uint8_t { kReady, kFrozen, kLocked, kNotSupported };

inline constexpr size_t kPortLabelCharacters = 9;
inline constexpr size_t kModelCharacters = 40;
inline constexpr size_t kMaximumLbaFormats = 16;

struct SecureEraseDevice {
  AtaDeviceRecord* ata = nullptr;  // SATA drives only
  String portLabel;
  uint8_t port = 0;  // the sort key
  String model;      // 40 characters, blank-padded
  DriveStatus status = DriveStatus::kNotSupported;
  uint32_t gigabytes = 0, tenths = 0;
  uint32_t megabytes = 0;  // in MiB, told instead for a drive of less than a gigabyte
  // From the ATA security word.
  bool enhancedErase = false, countExpired = false, frozen = false, locked = false, enabled = false, supported = false;
  uint16_t eraseTime = 0;  // IDENTIFY word 89

  bool nvme = false;
  uint8_t formatAttributes = 0;  // controller identify byte 524
  uint16_t adminCommands = 0;    // controller identify bytes 256 and 257
  EraseKind kind = EraseKind::kNone;
  uint32_t namespaceId = 0;
  uint8_t formatCount = 0;
  std::array<uint8_t, kMaximumLbaFormats> dataSizes{};       // log2 of each format's sector size
  std::array<uint16_t, kMaximumLbaFormats> metadataSizes{};  // bytes of metadata beside each sector
  uint8_t chosenFormat = 0;
  NvmePassThruProtocol* passThru = nullptr;

  String CapacityText() const;
};

// The drives the page offers, sorted by port.
using SecureEraseList = std::vector<SecureEraseDevice>;

// Every NVMe namespace of a marked controller and every SATA drive of the ATA buses that is an SSD, by port.
SecureEraseList BuildSecureEraseList();

// The NVMe commands: Identify (a 4096-byte answer) and a Format NVM that erases.
Result<std::vector<uint8_t>> NvmeIdentify(NvmePassThruProtocol* passThru, uint32_t namespaceId, uint32_t cns);
Status NvmeFormatSecureErase(NvmePassThruProtocol* passThru, uint32_t namespaceId, EraseKind setting, uint8_t format);

// Fill an entry from the drive; false drops it. The NVMe one reads the PCI function and device path of `handle`.
bool FillNvmeDeviceEntry(SecureEraseDevice& device, ByteSpan controller, ByteSpan space, Handle handle);
bool FillAtaDeviceEntry(SecureEraseDevice& device);

// Erases the drive and gives the result.
EraseResult SecureEraseSelected(SecureEraseDevice& device);

// "512 B", "4 KB (...)", "64 KB" ... for a format's data size; exactly 4 KB takes `fourKilobytes`, a format with
// one %d, which tells that such sectors rule out RAID mode.
String LbaFormatText(uint8_t dataSizeLog2, StringView fourKilobytes);
// The same for a format with metadata beside its sectors, which `withMetadata` ("%s" the size, "%d" the metadata's
// bytes) adds, so that formats of one sector size are told apart.
String LbaFormatText(uint8_t dataSizeLog2, uint16_t metadataBytes, StringView fourKilobytes, StringView withMetadata);

// How long the erase is expected to take, in seconds.
uint32_t EstimatedEraseSeconds(const SecureEraseDevice& device);

// The temporary user password of the ATA erase: seven characters, made once for this machine and kept where no
// operating system reads it.
std::array<uint8_t, ata::kPasswordBytes> TemporaryErasePassword();

}  // namespace foyer::tools
