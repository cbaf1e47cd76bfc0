#pragma once

// What the drivers call their devices, through Component Name 2 (in English) or, failing that, Component Name.

#include <optional>

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// The name that the driver managing the controller gives it or, with a child, the name that the driver that made
// that child gives the child. childFound tells whether any driver made that child at all.
std::optional<String> AskControllerName(Handle controller, Handle child, bool* childFound = nullptr);

// The device's name from its own driver, or else from the driver of the nearest device on its path that made it.
std::optional<String> AskDeviceName(Handle device);

}  // namespace foyer
