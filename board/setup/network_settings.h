#pragma once

#include "platform/uefi/types.h"

namespace foyer::board {

// The board's network settings that the update over the Internet reads: "NetworkStackVar" (8 bytes, the stack off
// until someone turns it on) and "FTMActiveFlag" (0: a board in the field). Each is made only when it is missing.
Status EnsureNetworkSettings();

// Marks each network interface that the firmware's IPv4 stack configures, now and as more come up, with the mark
// that the update's fixed-address connection looks for.
Status MarkNetworkInterfaces();

}  // namespace foyer::board
