#pragma once

#include "platform/base/byte_writer.h"
#include "platform/protocols/setup_stores.h"
#include "platform/uefi/types.h"

namespace foyer::board {

// Makes sure every setup store exists at its full size, writes the two default-store images, and serves the stores
// through a Config Access protocol on a handle of their own.
Status StartSetupStores();

// The handle whose device path names the board's form sets: their package lists are registered with it, so that
// configuration routing reaches the stores.
Handle SetupStoresHandle();

// What each store holds on a new board: its optimal or its fail-safe defaults.
enum class DefaultSet : uint8_t { Optimal, FailSafe };
ByteVector BuildStoreDefaults(const SetupStoreInfo& store, DefaultSet set);

// The default-store image of one set, as the board writes it into "StdDefaults" or "MfgDefaults".
ByteVector BuildDefaultStoreImage(DefaultSet set);

}  // namespace foyer::board
