#pragma once

#include <functional>

#include "tests/firmware/firmware.h"

namespace foyer::test {

// Puts the files that the build made for the volume (fonts, pictures, the setup database) into the machine's own.
void LoadAssets(Firmware& firmware);

// Starts the board and then Foyer, as the firmware's dispatcher does. Gives Foyer's status.
Status StartDrivers(Firmware& firmware);

// Starts the drivers and then the board's boot manager, as a program beside the test: a whole power-on.
void StartMachine(Firmware& firmware);

// Runs the call as another driver runs one while setup waits for a key: from a timer's notification.
void FromAnotherDriver(Firmware& firmware, std::function<void()> call);

}  // namespace foyer::test
