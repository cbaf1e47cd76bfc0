#pragma once

// What the POST and boot layer needs of the graphical setup, which a later layer defines. Until one does, a call
// finds the function absent and setup cannot be shown.

#include "platform/uefi/types.h"

namespace foyer {

// Runs the whole graphical setup. EFI_NOT_FOUND at once without a display or a pointer.
[[gnu::weak]] Status GuiStart();

// Null when no layer of this image shows setup.
inline Status (*SetupShower())() { return &GuiStart; }

}  // namespace foyer
