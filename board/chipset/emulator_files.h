#pragma once

#include "platform/services/pool.h"

namespace foyer::board {

// A file that QEMU was given with -fw_cfg. EFI_NOT_FOUND when there is none, or no such device.
Result<Bytes> ReadEmulatorFile(std::string_view name);

}  // namespace foyer::board
