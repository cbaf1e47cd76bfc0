#pragma once

#include "platform/uefi/types.h"

namespace foyer {

inline constexpr uint32_t EFI_PROGRESS_CODE = 1;
inline constexpr uint32_t EFI_ERROR_CODE = 2;
inline constexpr uint32_t EFI_DEBUG_CODE = 3;
inline constexpr uint32_t EFI_STATUS_CODE_TYPE_MASK = 0xFF;
inline constexpr uint32_t EFI_ERROR_MINOR = 0x40000000;
inline constexpr uint32_t EFI_ERROR_MAJOR = 0x80000000;

struct StatusCodeData {
  uint16_t headerSize, size;
  Guid type;
};

struct StatusCodeStringData {
  static constexpr Guid kGuid = "92D11080-496F-4D95-BE7E-037488382B0A"_guid;
  static constexpr uint32_t kAscii = 0;
  StatusCodeData header;
  uint32_t stringType;
  const char* text;
};

using StatusCodeHandler = Status(EFIAPI*)(uint32_t type, uint32_t value, uint32_t instance, const Guid* caller,
                                          const StatusCodeData*);

struct StatusCodeProtocol {
  static constexpr Guid kGuid = "D2B2B828-0826-48A7-B3DF-983C006024F0"_guid;
  StatusCodeHandler ReportStatusCode;
};

struct StatusCodeRouterProtocol {
  static constexpr Guid kGuid = "86212936-0E76-41C8-A03A-2AF2FC1C39E2"_guid;
  Status(EFIAPI* Register)(StatusCodeHandler, Tpl);
  Status(EFIAPI* Unregister)(StatusCodeHandler);
};

}  // namespace foyer
