#pragma once

// Deleting a boot or driver option from setup. It is an edit like any other: the record leaves its list and its
// number leaves the edited order; NVRAM changes only when the user saves.

#include "platform/base/status.h"

namespace foyer {

// EFI_UNSUPPORTED for a legacy option, EFI_NOT_FOUND for a number that names none.
Status DeleteBootOption(uint16_t number);
Status DeleteDriverOption(uint16_t number);

// The save deletes the deleted options' variables (TakeDeletedLoadOptions); a discard puts the records back where
// they stood (RestoreDeletedLoadOptions).

}  // namespace foyer
