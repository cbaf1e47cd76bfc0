#pragma once

#include "platform/services/pool.h"
#include "platform/uefi/firmware_volume.h"

namespace foyer {

// The first section of that type of a file, from the first volume that has it.
Result<Bytes> ReadFirmwareSection(const Guid& file, SectionType type = SectionType::Raw);

// The freeform section with that subtype GUID. The bytes start with the GUID.
Result<Bytes> ReadFreeformGuidSection(const Guid& file, const Guid& section);

}  // namespace foyer
