#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// The emulator's SATA disk as a drive with ATA security: a user and a master password, locked at every power-on
// while a password is set, five attempts a power-on, and a freeze that lasts until the next one. What it needs to
// check a password persists in the machine's state as a digest, never as the password.
Status InstallSecureDrive();

}  // namespace foyer::board
