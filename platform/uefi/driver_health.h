#pragma once

// The UEFI Driver Health protocol, through which a driver reports the health of its controllers and repairs them.

#include "platform/uefi/types.h"

namespace foyer {

enum DriverHealthStatus : uint32_t {
  kHealthy = 0,
  kRepairRequired = 1,
  kConfigurationRequired = 2,
  kFailed = 3,
  kReconnectRequired = 4,
  kRebootRequired = 5,
};

struct DriverHealthHiiMessage {
  HiiHandle hii;  // null ends the list
  StringId stringId;
  uint64_t messageCode;
};

struct DriverHealthProtocol {
  static constexpr Guid kGuid = "2A534210-9280-41D8-AE79-CADA01A2B127"_guid;
  Status(EFIAPI* GetHealthStatus)(DriverHealthProtocol* self, Handle controller, Handle child, uint32_t* status,
                                  DriverHealthHiiMessage** messages, HiiHandle* formHii);
  Status(EFIAPI* Repair)(DriverHealthProtocol* self, Handle controller, Handle child, void* progress);
};

// Component Name 2 with both of its naming members.
struct DriverNamingProtocol {
  static constexpr Guid kGuid = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;
  Status(EFIAPI* GetDriverName)(DriverNamingProtocol* self, const char* language, char16_t** name);
  Status(EFIAPI* GetControllerName)(DriverNamingProtocol* self, Handle controller, Handle child, const char* language,
                                    char16_t** name);
  const char* supportedLanguages;
};

}  // namespace foyer
