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

inline void ResetSystem(ResetType type) { Runtime().ResetSystem(type, EFI_SUCCESS, 0, nullptr); }

}  // namespace foyer
