#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// The POST message printer, its error list, the policy for showing errors, the processor's ratio, and the USB
// device counts. The errors are those the emulator was given in its file opt/foyer/post-errors, one a line:
// "CLASS TYPE BEEP PATTERN MESSAGE" (numbers in decimal).
Status InstallPostMessages();

}  // namespace foyer::board
