#pragma once

// The boot menu popup, which boots the chosen device from within setup.

#include <cstdint>

namespace foyer::gui {

// While the boot flow keeps the machine in setup, setup boots nothing.
bool BootingBlocked();

// Boots a boot popup entry from within setup: the screen is kept and the pointer quiet while the device runs, and
// the page the user was in comes back when it returns. Nothing boots while booting is blocked.
void BootNowFromSetup(uint16_t entry);

// The boot menu popup: boots the chosen entry and shows the base page again when the boot returns. Without any
// bootable entry it says so.
void OpenBootMenuPopup();

}  // namespace foyer::gui
