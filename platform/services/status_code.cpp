#include "platform/services/status_code.h"

#include "platform/services/protocol.h"

namespace foyer {
namespace {

constexpr size_t kMaxDebugLine = 2008 - 1;
constexpr std::string_view kOverflowMark = "... DEBUG BUFFER OVERFLOW!!!";

StatusCodeProtocol* statusCodes = nullptr;

}  // namespace

Result<StatusCodeProtocol*> LocateStatusCodeProtocol() {
  if (statusCodes == nullptr) statusCodes = TRY(RequireProtocol<StatusCodeProtocol>());
  return statusCodes;
}

Status ReportStatusCodeSimple(uint32_t type, uint32_t value) {
  const StatusCodeProtocol* protocol = TRY(LocateStatusCodeProtocol());
  return protocol->ReportStatusCode(type, value, 0, nullptr, nullptr);
}

void ReportDebugLine(StringView line) {
  const auto protocol = LocateStatusCodeProtocol();
  if (!protocol) return;
  std::string text = ToAscii(line);
  if (text.size() > kMaxDebugLine) text.replace(kMaxDebugLine - kOverflowMark.size(), std::string::npos, kOverflowMark);
  const StatusCodeStringData data{
      {sizeof(StatusCodeData), sizeof(data) - sizeof(StatusCodeData), StatusCodeStringData::kGuid},
      StatusCodeStringData::kAscii,
      text.c_str()};
  (*protocol)->ReportStatusCode(EFI_DEBUG_CODE, 0, 0, nullptr, &data.header);
}

}  // namespace foyer
