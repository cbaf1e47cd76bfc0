#pragma once

// Protocols and records of the platform's other drivers that the boot and setup hook members call. Foyer locates
// them and never implements them; a board that has none simply leaves them out.

#include "platform/base/guid.h"
#include "platform/uefi/types.h"

namespace foyer {

// Copies bytes into the legacy region below 1 MiB.
struct LegacyRegionCopyProtocol {
  static constexpr Guid kGuid = "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid;
  static constexpr uint32_t kRegionCode = 16;
  void* reserved;
  Status(EFIAPI* Copy)(const void* data, uint32_t region, uint32_t length, void** address);
};

// Told when an EFI boot starts and when it returned.
struct BootHookProtocol {
  static constexpr Guid kGuid = "A33319B5-8EE1-45E0-8C9F-809F5B0902CC"_guid;
  Status(EFIAPI* BootStarting)();
  Status(EFIAPI* BootReturned)();
};

// One SATA device as the SATA driver lists it.
struct SataDeviceRecord {
  uint16_t identify[256];  // the device's IDENTIFY data
};

struct SataDeviceListProtocol {
  static constexpr Guid kGuid = "B2FA4764-3B6E-43D3-91DF-87D15A3E5668"_guid;
  static constexpr size_t kCommandBlockSize = 49;
  uint64_t deviceCount;
  SataDeviceRecord* devices;
  Status(EFIAPI* SendNonDataCommand)(SataDeviceListProtocol* self, SataDeviceRecord* device, uint8_t* commandBlock);
};

// A request/response channel to the board's embedded controller.
struct BoardCommandProtocol {
  static constexpr Guid kGuid = "1341D592-D87F-4616-9945-BD36ACDCB061"_guid;
  static constexpr uint32_t kSessionTimeout = 600000;
  void* reserved[4];
  Status(EFIAPI* SetSession)(BoardCommandProtocol* self, uint8_t open, uint32_t timeout);
  Status(EFIAPI* Transact)(const void* request, uint32_t requestLength, uint32_t timeout, void* response,
                           uint32_t* responseSize);
};

// The platform's boot manager.
struct BootManagerProtocol {
  static constexpr Guid kGuid = "473A2909-ED0E-4A61-8792-DC3383C8C01A"_guid;
  static constexpr size_t kFixedDiskRecordSize = 202;
  void* reserved;
  Status(EFIAPI* SetupEntered)();
  uint64_t(EFIAPI* FixedDiskBootWanted)();
  Status(EFIAPI* GetFixedDiskRecord)(uint8_t* record);
};

// Told at each poll of the POST keys.
struct PostKeyPollProtocol {
  static constexpr Guid kGuid = "C7D5F90C-142D-4378-9CEA-50999C883913"_guid;
  void* reserved;
  Status(EFIAPI* Polled)(PostKeyPollProtocol* self, uint64_t reserved1);
};

// SHA-256 and friends of another driver.
struct DigestProtocol {
  static constexpr Guid kGuid = "5F87BA17-957D-433D-9E15-C0E7C8798899"_guid;
  void* reserved[2];
  Status(EFIAPI* Hash)(DigestProtocol* self, const Guid* algorithm, uint64_t count, const uint8_t* const* data,
                       const uint64_t* lengths, uint8_t* digest);
};
inline constexpr Guid kSha256AlgorithmGuid = "51AA59DE-FDF2-4EA3-BC63-875FB7842EE9"_guid;

// Records that other drivers install as the interface of a GUID; Foyer reads their bytes.
inline constexpr Guid kPlatformSlotRecordGuid = "196BF9E3-20D7-4B7B-89F9-31C27208C9B9"_guid;
inline constexpr size_t kPlatformSlotRecordSize = 39;
inline constexpr Guid kTpmInformationRecordGuid = "BB6CBEFF-E072-40D2-A6EB-BAB75BDE87E7"_guid;
inline constexpr size_t kTpmInformationRecordSize = 24;

// The HOB that asks for setup from an earlier boot phase.
inline constexpr Guid kHobListGuid = "7739F24C-93D7-11D4-9A3A-0090273FC14D"_guid;
inline constexpr Guid kSetupRequestHobGuid = "A18C3C9D-2818-463F-9D76-A9A4B67C7984"_guid;

// Board settings of the hook members, as platform configuration entries of the hardware seam: the two 64-bit
// masks that hide the processor's epoch values, and the two SHA-256 digests of the certificates the board treats
// as its own (32-byte buffers).
inline constexpr size_t kEpochMaskPcd0 = 0x7A10;
inline constexpr size_t kEpochMaskPcd1 = 0x7A11;
inline constexpr size_t kOwnCertificateDigestPcd0 = 0x7A12;
inline constexpr size_t kOwnCertificateDigestPcd1 = 0x7A13;

}  // namespace foyer
