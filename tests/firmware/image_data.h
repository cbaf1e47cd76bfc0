#pragma once

#include <cstddef>

namespace foyer::test {

// Gives every variable of the driver and the board its initial value, and runs their constructors.
void ReloadImageData();

// What a machine still used when its power went off is no leak. This keeps it reachable for the leak checker.
void KeepReachable(const void* pointer);

}  // namespace foyer::test
