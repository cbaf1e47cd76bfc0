#pragma once

// A short text for a device path, for when the firmware has no converter of its own.

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"

namespace foyer {

// At most kDevicePathTextLength characters; a longer text is cut. Fails for a node under 4 bytes, or a path
// that does not end inside the bytes.
inline constexpr size_t kDevicePathTextLength = 511;
Result<String> ConvertDevicePathToText(ByteSpan path);

}  // namespace foyer
