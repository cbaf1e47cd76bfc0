#pragma once

#include "platform/uefi/types.h"

namespace foyer {

enum class AddressSpace : uint32_t { Port, Memory, Msr, Pcd };

// A board whose chipset is not the expected one installs this before Foyer starts, and then serves every access.
struct HardwareModelProtocol {
  static constexpr Guid kGuid = "6F0A54C1-92D3-4B7E-8A15-3C47E90B6D28"_guid;
  uint64_t(EFIAPI* Read)(AddressSpace, uint64_t address, size_t width);
  void(EFIAPI* Write)(AddressSpace, uint64_t address, size_t width, uint64_t value);
  // A platform configuration entry that is a buffer, or null.
  const void*(EFIAPI* GetPcdBuffer)(size_t token, size_t* size);
};

}  // namespace foyer
