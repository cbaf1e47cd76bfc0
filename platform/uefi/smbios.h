#pragma once

// The platform's SMBIOS protocol, from which the POST summary reads the memory devices.

#include "platform/uefi/types.h"

namespace foyer {

struct [[gnu::packed]] SmbiosHeader {
  uint8_t type;
  uint8_t length;  // of the formatted part
  uint16_t handle;
};

struct SmbiosProtocol {
  static constexpr Guid kGuid = "03583FF6-CB36-4940-947E-B9B39F4AFAF7"_guid;
  static constexpr uint16_t kStartHandle = 0xFFFE;
  static constexpr uint8_t kMemoryDevice = 17;
  void* Add;
  void* UpdateString;
  void* Remove;
  Status(EFIAPI* GetNext)(SmbiosProtocol* self, uint16_t* handle, uint8_t* type, SmbiosHeader** record,
                          Handle* producer);
  uint8_t majorVersion;
  uint8_t minorVersion;
};

}  // namespace foyer
