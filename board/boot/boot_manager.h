#pragma once

#include "platform/uefi/types.h"

namespace foyer::board {

// Reported when the devices are connected and POST begins.
inline constexpr uint32_t kPostStartedCode = 0x03058001;

// The loader calls this once every driver of the volume has started.
struct BootManagerProtocol {
  static constexpr Guid kGuid = "B41D7E02-6C58-4F39-9A7B-E2508C13F6A4"_guid;
  Status(EFIAPI* Run)();
};

Status InstallBootManager();

}  // namespace foyer::board
