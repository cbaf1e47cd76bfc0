#pragma once

#include "platform/base/byte_reader.h"
#include "platform/base/guid.h"
#include "platform/services/pool.h"

namespace foyer {

inline constexpr Guid kGlobalVariableGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

inline constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 1;
inline constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 2;
inline constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 4;

inline constexpr uint32_t kVolatileBoot = EFI_VARIABLE_BOOTSERVICE_ACCESS;
inline constexpr uint32_t kVolatileRuntime = kVolatileBoot | EFI_VARIABLE_RUNTIME_ACCESS;
inline constexpr uint32_t kPersistentBoot = kVolatileBoot | EFI_VARIABLE_NON_VOLATILE;
inline constexpr uint32_t kPersistentRuntime = kVolatileRuntime | EFI_VARIABLE_NON_VOLATILE;

// What names a variable. The name is borrowed.
struct VariableName {
  const char16_t* name;
  Guid guid;
};

inline constexpr VariableName kPlatformLangVariable{u"PlatformLang", kGlobalVariableGuid};
inline constexpr VariableName kPlatformLangCodesVariable{u"PlatformLangCodes", kGlobalVariableGuid};

Result<Bytes> ReadVariableAlloc(const VariableName& variable, uint32_t* attributes = nullptr);

// Reads into a buffer that the caller keeps, replacing it only when it is too small.
Status GetVariableGrowBuffer(const VariableName& variable, Bytes& buffer, uint32_t* attributes = nullptr);

// The start of a variable as a number or a packed struct. A shorter variable fails.
template <typename T>
Result<T> ReadVariableAs(const VariableName& variable, uint32_t* attributes = nullptr) {
  const Bytes value = TRY(ReadVariableAlloc(variable, attributes));
  return ReadAt<T>(value, 0);
}

Status WriteVariable(const VariableName& variable, uint32_t attributes, ByteSpan value);

template <typename T>
Status WriteVariableAs(const VariableName& variable, uint32_t attributes, T value) {
  return WriteVariable(variable, attributes, BytesOf(value));
}

Status DeleteVariable(const VariableName& variable);
bool VariableExists(const VariableName& variable);

}  // namespace foyer
