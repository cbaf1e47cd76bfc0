#pragma once

// The names of legacy boot devices: the description that the device's option ROM gave it in the BBS table, or,
// without one, a name built from its device path and its kind.

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/protocols/legacy_bios.h"

namespace foyer {

// At most 70 characters: the room of a legacy group member's name.
String GetBbsDeviceName(const BbsTableEntry& entry, uint16_t index, ByteSpan hddInfo);
// The path and kind form: "Primary Master HDD", "USB 3 USB", with "Unknown" for a part that is missing.
String FormatBbsDeviceName(const BbsTableEntry& entry, uint16_t index, ByteSpan hddInfo);
// The name of the last messaging node of the device's path that names a device; EFI_NOT_FOUND when none does.
Result<String> GetLegacyPathDeviceName(Handle device, uint16_t index, ByteSpan hddInfo);
// The BBS description of the legacy device whose path is the device's. EFI_NOT_FOUND without a BBS table; an
// empty text when the table lists no such device or it has no description.
Result<String> GetLegacyDeviceName(Handle device);

}  // namespace foyer
