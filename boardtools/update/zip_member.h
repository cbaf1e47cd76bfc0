#pragma once

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/services/pool.h"

namespace foyer {

// The first member of a downloaded archive, inflated and checked.
struct UnzippedRom {
  Bytes image;
  String name;
};

// The name the download keeps on a USB drive until a member is unpacked.
inline constexpr char16_t kDefaultOutputName[] = u"\\Download.zip";
constexpr size_t kMemberNameLength = 127;

// Unpacks the archive's first member. EFI_CRC_ERROR when the inflated bytes fail the header's CRC-32; EFI_UNSUPPORTED
// for a member that defers its sizes to a trailing descriptor, inflates to nothing, or has a name longer than 127
// characters; EFI_VOLUME_CORRUPTED for a member without a name or one that does not lie inside the download.
Result<UnzippedRom> UnzipRom(ByteSpan download);

// Whether a member's name may become a file on a USB drive: not empty or "..", and no folder or drive in it.
bool IsPlainFileName(StringView name);

}  // namespace foyer
