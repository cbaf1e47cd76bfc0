#pragma once

// The user-profile page: a file browser over the USB drives for ".CMO" profiles, which another driver's callback
// makes and applies. Enter on a file loads it, F2 saves the current settings as a new profile, Ctrl+F2 writes them
// out as readable text. The engine's user-profile service opens it (RunUserProfilePage).

#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer::tools {

// The settings text: a byte-order mark, the time stamp and the lines, each ended by CR LF, in UTF-16LE. Empty
// when there are no lines.
ByteVector ExportSettingsText(const std::vector<String>& lines, const Time& now);

}  // namespace foyer::tools
