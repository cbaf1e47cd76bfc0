#pragma once

#include "platform/base/format.h"
#include "platform/base/result.h"
#include "platform/uefi/status_code.h"

namespace foyer {

// Located once and kept.
Result<StatusCodeProtocol*> LocateStatusCodeProtocol();

Status ReportStatusCodeSimple(uint32_t type, uint32_t value);

// Reports one line as a debug status code. A line beyond the buffer is cut and marked.
void ReportDebugLine(StringView line);

template <typename... Arguments>
void DebugPrint(StringView format, const Arguments&... arguments) {
  ReportDebugLine(Format(format, arguments...));
}

}  // namespace foyer
