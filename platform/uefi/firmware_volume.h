#pragma once

#include "platform/uefi/types.h"

namespace foyer {

enum class SectionType : uint8_t {
  All = 0x00,
  Compression = 0x01,
  GuidDefined = 0x02,
  Pe32 = 0x10,
  DxeDependency = 0x13,
  UserInterface = 0x15,
  FirmwareVolumeImage = 0x17,
  FreeformSubtypeGuid = 0x18,
  Raw = 0x19
};

enum class FirmwareFileType : uint8_t {
  All = 0x00,
  Raw = 0x01,
  Freeform = 0x02,
  Driver = 0x07,
  Application = 0x09,
  FirmwareVolumeImage = 0x0B,
  Pad = 0xF0
};

// Given a null buffer, the readers allocate one that the caller frees.
struct FirmwareVolume2Protocol {
  static constexpr Guid kGuid = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;
  UnusedSlot GetVolumeAttributes, SetVolumeAttributes;
  Status(EFIAPI* ReadFile)(FirmwareVolume2Protocol*, const Guid* file, void** buffer, size_t* size,
                           FirmwareFileType* type, uint32_t* attributes, uint32_t* authentication);
  Status(EFIAPI* ReadSection)(FirmwareVolume2Protocol*, const Guid* file, SectionType, size_t instance, void** buffer,
                              size_t* size, uint32_t* authentication);
  UnusedSlot WriteFile, GetNextFile;
  uint32_t keySize;
  Handle parent;
  UnusedSlot GetInfo, SetInfo;
};

struct DxeServices {
  static constexpr Guid kGuid = "05AD34BA-6F02-4214-952E-4DA0398E2BB9"_guid;
  uint8_t header[24];
  UnusedSlot memoryAndIoSpaceServices[13];
  Status(EFIAPI* Dispatch)();
  UnusedSlot Schedule, Trust;
  Status(EFIAPI* ProcessFirmwareVolume)(const void* volume, size_t size, Handle* handle);
};

}  // namespace foyer
