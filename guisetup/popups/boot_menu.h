#pragma once

// The boot menu popup, which boots the chosen device from within setup.

namespace foyer::gui {

// While the boot flow keeps the machine in setup, setup boots nothing.
bool BootingBlocked();

// The boot menu popup: boots the chosen entry and shows the base page again when the boot returns. Without any
// bootable entry it says so.
void OpenBootMenuPopup();

}  // namespace foyer::gui
