#pragma once

namespace foyer {

// HOOK_PREPARE_SETUP: from now on date and numeric controls of the text page browser draw nothing, numeric
// controls take only their refresh ticks, and date and time controls take keys through replacement handlers.
// The method tables stay patched.
void InstallControlOverrides();

}  // namespace foyer
