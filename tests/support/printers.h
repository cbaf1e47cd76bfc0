#pragma once

// How failed expectations show our types.

#include <ostream>

#include "platform/base/format.h"

namespace foyer {

inline void PrintTo(Status status, std::ostream* out) { *out << ToAscii(Format(u"%r", status)); }
inline void PrintTo(const Guid& guid, std::ostream* out) { *out << ToAscii(Format(u"%G", guid)); }

}  // namespace foyer
