#pragma once

// The board's SPI flash part, as the emulator models it: 128 KiB in 4 KiB sectors, read as ones where erased. Each
// sector that holds data is kept in a variable of its own, so that what is programmed outlives a reset.

#include <cstdint>

#include "platform/base/guid.h"
#include "platform/uefi/types.h"

namespace foyer::board {

struct FlashPartProtocol {
  static constexpr Guid kGuid = "C3A0E5B2-1F4D-4C7A-9E26-5B8D3F1A7C40"_guid;
  static constexpr uint32_t kSectorSize = 4096;
  static constexpr uint32_t kSectorCount = 32;

  uint32_t sectorSize;
  uint32_t sectorCount;
  Status(EFIAPI* Read)(uint32_t offset, void* buffer, uint32_t length);
  Status(EFIAPI* EraseSector)(uint32_t sector);
  // Programs an erased sector whole.
  Status(EFIAPI* ProgramSector)(uint32_t sector, const void* data);
};

Status InstallFlashPart();

}  // namespace foyer::board
