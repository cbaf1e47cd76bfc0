#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// Writes every status code and debug line to the emulator's debug port, until an operating system takes over.
// Each line is "<microseconds> progress|error <value in hex>" or "<microseconds> debug <text>".
Status StartStatusSink();

}  // namespace foyer::board
