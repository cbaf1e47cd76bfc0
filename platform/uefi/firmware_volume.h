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

// The firmware's own decompressor for the standard compression type.
struct DecompressProtocol {
  static constexpr Guid kGuid = "D8117CFE-94A6-11D4-9A3A-0090273FC14D"_guid;
  Status(EFIAPI* GetInfo)(DecompressProtocol*, const void* source, uint32_t sourceSize, uint32_t* destinationSize,
                          uint32_t* scratchSize);
  Status(EFIAPI* Decompress)(DecompressProtocol*, const void* source, uint32_t sourceSize, void* destination,
                             uint32_t destinationSize, void* scratch, uint32_t scratchSize);
};

// Installed under the section-definition GUID of the sections it opens. The output is the caller's to free.
struct GuidedSectionExtractionProtocol {
  static constexpr uint32_t kAuthenticationTestFailed = 0x08;
  Status(EFIAPI* ExtractSection)(GuidedSectionExtractionProtocol*, const void* section, void** output,
                                 size_t* outputSize, uint32_t* authenticationStatus);
  UnusedSlot GetInfo;
};

}  // namespace foyer
