#pragma once

// The layouts of the firmware's Boot####, Driver#### and Key#### variables.

#include <vector>

#include "platform/services/device_path.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"

namespace foyer {

// An EFI_LOAD_OPTION: attributes, FilePathListLength, the description, the paths and the optional data.
struct LoadOption {
  uint32_t attributes = 0;
  String description;
  DevicePath path;  // the first instance; the bytes of any further instances stay in pathBytes
  ByteVector pathBytes;
  ByteVector optionalData;
};

struct [[gnu::packed]] LoadOptionHeader {
  uint32_t attributes;
  uint16_t filePathListLength;
};
static_assert(sizeof(LoadOptionHeader) == 6);

// Fails with EFI_INVALID_PARAMETER when the header, the description or the paths overrun the variable, or the
// first path has a node under 4 bytes or no end node.
Result<LoadOption> ParseLoadOption(ByteSpan variable);

ByteVector BuildLoadOption(uint32_t attributes, StringView description, const DevicePath& path,
                           ByteSpan optionalData = {});

// An EFI_KEY_OPTION.
struct [[gnu::packed]] KeyOptionHeader {
  static constexpr uint32_t kShift = 1u << 8, kControl = 1u << 9, kAlt = 1u << 10, kLogo = 1u << 11, kMenu = 1u << 12,
                            kSysReq = 1u << 13;
  static constexpr unsigned kKeyCountShift = 30;
  uint32_t keyData;
  uint32_t bootOptionCrc;
  uint16_t bootOption;

  size_t KeyCount() const { return keyData >> kKeyCountShift; }
};
static_assert(sizeof(KeyOptionHeader) == 10);

struct KeyOption {
  KeyOptionHeader header{};
  std::vector<InputKey> keys;
};

// Fails when the keys that the header counts overrun the variable.
Result<KeyOption> ParseKeyOption(ByteSpan variable);

// "Boot0001", "Driver000A", "Key0003": a prefix and four upper-case hexadecimal digits.
String LoadOptionName(StringView prefix, uint16_t number);

inline VariableName GlobalVariable(const String& name) { return {name.c_str(), kGlobalVariableGuid}; }

}  // namespace foyer
