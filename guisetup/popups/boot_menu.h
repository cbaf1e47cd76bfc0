#pragma once

// The two boot lists of the graphical setup: the boot override list that F8 at POST asks for, shown over a black
// screen before setup, and the boot menu popup, which boots the chosen device from within setup.

#include <optional>
#include <vector>

#include "platform/base/text.h"

namespace foyer::gui {

// What a boot override answer leads to.
enum class BootOverrideChoice : uint8_t { kBootEntry, kEnterSetup, kDefault };

// The rows of the boot override list: every visible boot entry by name, then "Enter Setup".
std::vector<String> BootOverrideRows();

// Applies an answer of the list (a row, or none for a cancel): a device row makes its entry the one to boot, the
// last row asks for setup, and a cancel chooses the normal boot (the first active, visible option of "BootOrder")
// or, with none, setup.
BootOverrideChoice ApplyBootOverrideAnswer(std::optional<size_t> row);

// While the boot flow keeps the machine in setup, setup boots nothing.
bool BootingBlocked();

// F8 at POST: shows the list, then boots the choice unless setup was asked for. Returns when no boot took place
// or the boot returned.
void GuiBootOverridePopup();

// The boot menu popup: boots the chosen entry and shows the base page again when the boot returns. Without any
// bootable entry it says so.
void OpenBootMenuPopup();

}  // namespace foyer::gui
