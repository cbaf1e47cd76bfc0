#pragma once

#include "platform/uefi/types.h"

namespace foyer::board {

// Console control, the marker of the console's display, the key-code input on the console's input handle, the
// board's information strings, and the password variable at first start.
Status StartConsole();

// Whether the console went back to text after it had shown graphics: someone left the logo for the text screen.
bool TextShownAfterLogo();

}  // namespace foyer::board
