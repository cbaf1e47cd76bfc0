#pragma once

// The setup password at POST and at setup entry, and the access level it leaves.

#include <cstdint>

#include "platform/base/status.h"

namespace foyer {

// Asks for a setup password in a box on the text screen, with `attempts` tries (each wrong password costs one;
// Esc only empties the field). 0 when none was given, 1 for the restricted password while both are installed, 2
// for the full level. The typed text is wiped whatever the outcome.
uint32_t PostPasswordPrompt(uint64_t& attempts);

// Keeps the level and publishes it in "SystemAccess": 1 for the restricted level, 0 for the full one.
Status SetSystemAccess(uint32_t level);

// HOOK_POST_SECURITY_CHECK: asks when a password is installed and halts the machine when none is given.
uint8_t CheckUserPasswordAtPost();
uint8_t PostPasswordGate();
// HOOK_SETUP_ENTERED: the same before setup shows, for whoever reaches it without the POST prompt.
void SetupEntryPasswordGate();

}  // namespace foyer
