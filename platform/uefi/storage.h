#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/types.h"

namespace foyer {

enum class FileMode : uint64_t { Read = 1, ReadWrite = 3, Create = 0x8000000000000003 };
inline constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
inline constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;

struct FileProtocol {
  uint64_t revision;
  Status(EFIAPI* Open)(FileProtocol*, FileProtocol** opened, const char16_t* name, FileMode, uint64_t attributes);
  Status(EFIAPI* Close)(FileProtocol*);
  Status(EFIAPI* Delete)(FileProtocol*);
  Status(EFIAPI* Read)(FileProtocol*, size_t* size, void* buffer);
  Status(EFIAPI* Write)(FileProtocol*, size_t* size, const void* buffer);
  Status(EFIAPI* GetPosition)(FileProtocol*, uint64_t* position);
  Status(EFIAPI* SetPosition)(FileProtocol*, uint64_t position);
  Status(EFIAPI* GetInfo)(FileProtocol*, const Guid* type, size_t* size, void* buffer);
  Status(EFIAPI* SetInfo)(FileProtocol*, const Guid* type, size_t size, const void* buffer);
  Status(EFIAPI* Flush)(FileProtocol*);
};

// The file's name follows.
struct FileInfoHeader {
  static constexpr Guid kGuid = "09576E92-6D3F-11D2-8E39-00A0C969723B"_guid;
  uint64_t size, fileSize, physicalSize;
  Time created, accessed, modified;
  uint64_t attributes;
};
static_assert(sizeof(FileInfoHeader) == 80);

// The volume's label follows.
struct [[gnu::packed]] FileSystemInfoHeader {
  static constexpr Guid kGuid = "09576E93-6D3F-11D2-8E39-00A0C969723B"_guid;
  uint64_t size;
  Boolean readOnly;
  uint8_t pad[7];
  uint64_t volumeSize, freeSpace;
  uint32_t blockSize;
};
static_assert(sizeof(FileSystemInfoHeader) == 36);

struct SimpleFileSystemProtocol {
  static constexpr Guid kGuid = "964E5B22-6459-11D2-8E39-00A0C969723B"_guid;
  uint64_t revision;
  Status(EFIAPI* OpenVolume)(SimpleFileSystemProtocol*, FileProtocol** root);
};

struct BlockIoMedia {
  uint32_t mediaId;
  Boolean removable, present, logicalPartition, readOnly, writeCaching;
  uint32_t blockSize, ioAlign;
  uint64_t lastBlock;
};

struct BlockIoProtocol {
  static constexpr Guid kGuid = "964E5B21-6459-11D2-8E39-00A0C969723B"_guid;
  uint64_t revision;
  BlockIoMedia* media;
  Status(EFIAPI* Reset)(BlockIoProtocol*, bool extendedVerification);
  Status(EFIAPI* ReadBlocks)(BlockIoProtocol*, uint32_t mediaId, uint64_t block, size_t size, void* buffer);
  Status(EFIAPI* WriteBlocks)(BlockIoProtocol*, uint32_t mediaId, uint64_t block, size_t size, const void* buffer);
  Status(EFIAPI* FlushBlocks)(BlockIoProtocol*);
};

struct DiskInfoProtocol {
  static constexpr Guid kGuid = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;
  static constexpr Guid kIdeInterface = "5E948FE3-26D3-42B5-AF17-610287188DEC"_guid;
  static constexpr Guid kAhciInterface = "9E498932-4ABC-45AF-A34D-0247787BE7C6"_guid;
  static constexpr Guid kNvmeInterface = "3AB14680-5D3F-4A4D-BCDC-CC380018C7F7"_guid;
  Guid interface;
  Status(EFIAPI* Inquiry)(DiskInfoProtocol*, void* data, uint32_t* size);
  Status(EFIAPI* Identify)(DiskInfoProtocol*, void* data, uint32_t* size);
  Status(EFIAPI* SenseData)(DiskInfoProtocol*, void* data, uint32_t* size, uint8_t* count);
  Status(EFIAPI* WhichIde)(DiskInfoProtocol*, uint32_t* channel, uint32_t* device);
};

// What a network stack installs for a boot file it downloads. With BootPolicy set, a file that is a disk image
// answers EFI_WARN_FILE_SYSTEM to the size query, and the second call registers it as a RAM disk.
struct LoadFileProtocol {
  static constexpr Guid kGuid = "56EC3091-954C-11D2-8E3F-00A0C969723B"_guid;
  Status(EFIAPI* LoadFile)(LoadFileProtocol*, const DevicePathProtocol* filePath, Boolean bootPolicy, size_t* size,
                           void* buffer);
};

struct RamDiskProtocol {
  static constexpr Guid kGuid = "AB38A0DF-6873-44A9-87E6-D4EB56148449"_guid;
  static constexpr Guid kVirtualDisk = "77AB535A-45FC-624B-5560-F7B281D1F96E"_guid;
  Status(EFIAPI* Register)(uint64_t base, uint64_t size, const Guid* type, const DevicePathProtocol* parent,
                           DevicePathProtocol** path);
  Status(EFIAPI* Unregister)(const DevicePathProtocol* path);
};

}  // namespace foyer
