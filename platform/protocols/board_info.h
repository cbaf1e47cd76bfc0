#pragma once

// What the board tells the setup's summary panels about the machine beside its sensors: the memory modules, the
// processor's name and the memory overclocking profile. The board installs them; the summary reads them.

#include "platform/uefi/types.h"

namespace foyer {

// One memory module as the board describes it.
struct DimmDescription {
  char16_t text[24];  // maker and part, without padding
  uint32_t megabytes;
  uint32_t megahertz;
};
static_assert(sizeof(DimmDescription) == 56);

struct DimmInfoProtocol {
  static constexpr Guid kGuid = "C3A84F2E-91B7-4E05-A6D8-17F2E4C9B05A"_guid;
  // EFI_NOT_FOUND for an empty slot.
  Status(EFIAPI* Describe)(uint32_t slot, DimmDescription* module);
};

struct CpuNameProtocol {
  static constexpr Guid kGuid = "8E2D6B91-4A7C-4F38-B5E0-6C19D3A7F284"_guid;
  // The processor's brand text: ASCII, NUL-terminated, at most 48 characters.
  const char* brand;
};

// The memory overclocking profile of the modules. Apply codes: 0 the first profile, 254 the extended profile, 255
// none.
struct MemoryProfileProtocol {
  static constexpr Guid kGuid = "F0B3C6A8-27D5-4E91-8C4F-5A0E19B7D3C6"_guid;
  static constexpr uint8_t kFirstProfile = 0;
  static constexpr uint8_t kExtendedProfile = 254;
  static constexpr uint8_t kNoProfile = 255;
  // 0 without a profile; 1 or 2 with a plain one, 3 with an extended one as well.
  uint8_t(EFIAPI* Available)();
  uint8_t(EFIAPI* Current)();
  Status(EFIAPI* Apply)(uint8_t code);
  // The profile's name, as the modules give it.
  const char16_t*(EFIAPI* Name)();
};

}  // namespace foyer
