#pragma once

// The "SSD Secure Erase" page: the solid-state drives with their port, model, state and capacity, and the steps from
// choosing one to erasing it. It exists only while the SATA controller runs in AHCI mode.
//
// Choosing a drive asks (for NVMe) its LBA format, then warns once or twice through the confirm dialog, whose "Ok"
// comes back here: ContinueSecureEraseConfirm, then RunSecureErase. A successful erase restarts the machine; a frozen
// SATA drive asks for a restart that releases it, after which setup opens on this page.

#include "boardtools/erase/erase_drives.h"

namespace foyer::tools {

// The erase state between a choice and its message: 0 none, else the result of the last erase.
EraseResult SecureEraseState();

// Percent of the estimate that has gone by; it passes 100 when the erase takes longer.
uint32_t ErasePercent(uint32_t estimate, int64_t secondsLeft);

}  // namespace foyer::tools
