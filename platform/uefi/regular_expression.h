#pragma once

#include "platform/uefi/types.h"

namespace foyer {

struct RegexCapture {
  const char16_t* start;
  size_t length;
};

struct RegularExpressionProtocol {
  static constexpr Guid kGuid = "B3F79D9A-436C-DC11-B052-CD85DF524CE6"_guid;
  Status(EFIAPI* MatchString)(RegularExpressionProtocol*, const char16_t* text, const char16_t* pattern,
                              const Guid* syntaxType, Boolean* result, RegexCapture** captures, size_t* captureCount);
  // The size is in bytes; a list too small for every syntax type gives EFI_BUFFER_TOO_SMALL and the size needed.
  Status(EFIAPI* GetInfo)(RegularExpressionProtocol*, size_t* listSize, Guid* syntaxTypes);
};

}  // namespace foyer
