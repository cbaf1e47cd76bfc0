#pragma once

// The board's user profiles: every setup store in one file, with the platform it was made on, the processor family,
// and a checksum over the stores. The engine's user-profile page hands the files to and from the callback.

#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/base/result.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/setup_stores.h"

namespace foyer::board {

struct ProfileStore {
  String name;
  Guid guid;
  ByteVector data;
};

struct ProfileIdentity {
  Guid platform;
  uint32_t cpuFamily;
};

// The file, and back. Parsing answers what the callback answers: loaded, damaged, or made for another platform or
// processor family; only a loaded file fills `stores`.
ByteVector BuildProfileFile(const ProfileIdentity& identity, const std::vector<ProfileStore>& stores);
UserProfileAnswer ParseProfileFile(ByteSpan file, const ProfileIdentity& identity, std::vector<ProfileStore>& stores);

// The callback that the board's "User Profile" entry hands the engine.
int64_t EFIAPI UserProfileCallback(uint64_t action, uint64_t* size, void** buffer);

// The entry's action: opens the engine's profile page.
Status LaunchUserProfile();

}  // namespace foyer::board
