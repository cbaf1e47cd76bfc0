#pragma once

// The texts of the main form set that the board fills in while it runs: the live readings of the monitor form and
// the system information of the main form. Each is written in every language of the form set.

#include "platform/uefi/types.h"

namespace foyer::board {

// Writes the current value of one of the monitor form's readings (question::kFirstReading on) into the text of its
// question's one option; false for an index past the last reading.
bool ShowMonitorReading(size_t reading);

// The firmware version and date that the flash holds, the processor's brand text and the installed memory.
Status FillSystemInformation();

}  // namespace foyer::board
