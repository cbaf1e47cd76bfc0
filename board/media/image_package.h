#pragma once

#include "platform/base/status.h"

namespace foyer::board {

// Serves the toolkit's pictures, stored as files of our volume, through the image package protocol.
Status InstallImagePackage();

}  // namespace foyer::board
