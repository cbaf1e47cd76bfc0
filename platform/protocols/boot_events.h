#pragma once

// What Foyer and the board tell each other around a launch.

#include "platform/uefi/types.h"

namespace foyer {

// Signalled (a null interface installed and removed) just before an image is started, and after every boot
// attempt that came back.
inline constexpr Guid BeforeStartImageEventGuid = "3B5E1A2C-8D4F-4C61-9E07-5A2F6B8C9D10"_guid;
inline constexpr Guid AfterBootAttemptEventGuid = "6C1D9E47-2B3A-4F58-A6C9-0E7D8F1B2A34"_guid;

// Boots when the boot is handed back to the platform; its one member takes no arguments.
struct AlternativeLaunchProtocol {
  static constexpr Guid kGuid = "30CB7768-ECDE-445A-BAAC-665445095522"_guid;
  Status(EFIAPI* Launch)();
};

}  // namespace foyer
