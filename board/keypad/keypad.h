#pragma once

// The board's on-screen keypad: an input applet that Foyer's edit boxes open. It draws itself through the graphics
// interface that its host hands it, reads the pointer through the host's pointer interface, and types what is
// tapped into the board's key-code input.

#include "platform/protocols/console.h"
#include "platform/protocols/input_applet.h"

namespace foyer::board {

// Installs the applet on a handle of its own.
Status InstallKeypad();

// The oldest key that the keypad typed and nobody has read yet; false when none waits.
bool TakeKeypadKey(KeyRecord& key);

}  // namespace foyer::board
