#pragma once

#include "tests/firmware/firmware.h"
#include "widgets/core/view.h"

namespace foyer::test {

// The GUI root at the display's size with the product's fonts, as a run of the graphical setup makes them.
void StartScreen(Firmware& firmware);
void StopScreen();

// A click of the tablet at the point, or in the middle of the view, as a user makes one: the pointer moved there,
// pressed and let go, each given time to be taken in.
void ClickAt(Firmware& firmware, int32_t x, int32_t y);
void ClickOn(Firmware& firmware, const CView& view);

}  // namespace foyer::test
