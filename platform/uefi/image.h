#pragma once

#include "platform/uefi/system_table.h"

namespace foyer {

struct LoadedImageProtocol {
  static constexpr Guid kGuid = "5B1B31A1-9562-11D2-8E3F-00A0C969723B"_guid;
  uint32_t revision;
  Handle parent;
  SystemTable* systemTable;
  Handle device;
  const DevicePathProtocol* filePath;
  void* reserved;
  uint32_t loadOptionsSize;
  void* loadOptions;
  void* imageBase;
  uint64_t imageSize;
  MemoryType codeType, dataType;
  Status(EFIAPI* Unload)(Handle image);
};

// Each image defines this; the runtime calls it once the image is relocated and its constructors have run.
Status ImageMain(Handle image, SystemTable* systemTable);

}  // namespace foyer
