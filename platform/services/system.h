#pragma once

#include "platform/uefi/system_table.h"

namespace foyer {

// Keeps the tables of the first call; a later one changes only the image handle.
void AttachToFirmware(Handle image, SystemTable* systemTable);

SystemTable& System();
BootServices& Boot();
RuntimeServices& Runtime();
Handle ImageHandle();

// The vendor table with that GUID, or null.
void* FindConfigurationTable(const Guid& guid);

// The boot mode that the hand-off information table, the first block of the HOB list, gives; 0 without a list.
uint32_t CurrentBootMode();
inline constexpr uint32_t kBootOnFlashUpdate = 0x12, kBootInRecoveryMode = 0x20;

inline void ResetSystem(ResetType type) { Runtime().ResetSystem(type, EFI_SUCCESS, 0, nullptr); }

}  // namespace foyer
