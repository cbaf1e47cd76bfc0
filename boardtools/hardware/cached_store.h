#pragma once

// The engine's cached buffer of a setup variable, which board pages read and write in place so that their choices
// are saved or discarded with the rest of the setup.

#include <span>

#include "platform/uefi/types.h"

namespace foyer::tools {

// Empty when the engine is not running or does not hold the variable.
std::span<uint8_t> CachedStore(const char16_t* name, const Guid& guid);

}  // namespace foyer::tools
