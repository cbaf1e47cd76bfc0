#pragma once

#include "tests/firmware/firmware.h"

namespace foyer::test {

// The GUI root at the display's size with the product's fonts, as a run of the graphical setup makes them.
void StartScreen(Firmware& firmware);
void StopScreen();

}  // namespace foyer::test
