#pragma once

// What a special question does when it is chosen in the text-mode browser: boot a device or a file, run an exit
// command, or prepare what its destination page shows.

#include "engine/forms/records.h"

namespace foyer {

// True when the action was carried out; false also for a question that is not special, and for the actions that
// only prepare the destination page, which then opens.
bool RunSpecialControlAction(const ControlRecord& control);

// After a boot attempt: the cache takes "SystemAccess" again, as the booted image may have changed it.
void RefreshSystemAccessVariable();

}  // namespace foyer
