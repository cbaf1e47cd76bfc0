#pragma once

// The form browser's current copy of a varstore, as a driver reaches it from a callback.

#include "platform/services/variable.h"

namespace foyer {

// Fills the block, and gives the size that the configuration covered.
Result<size_t> BrowserDataRead(const VariableName& store, MutableByteSpan block);
Status BrowserDataWrite(const VariableName& store, ByteSpan block);

// Turns a configuration into the request for it.
String RemoveConfigValueFields(StringView configuration);

}  // namespace foyer
