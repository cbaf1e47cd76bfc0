#pragma once

// What the graphical setup needs of the layers above it, which define each. Until one does, the call finds the
// function absent and does without.

#include "platform/uefi/types.h"

namespace foyer {

// boardtools: F12, a picture of the screen saved to a USB drive the user picks.
[[gnu::weak]] void OnHotkeyScreenCapture();

// boardtools: the BIOS update utility, which returns when the user leaves it.
[[gnu::weak]] Status StartFlashUtility();

}  // namespace foyer
