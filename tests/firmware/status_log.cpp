/*
 * Records reported status codes for tests to inspect and passes each report on to the registered
 * listeners. Both protocols feed one StatusLog: the router fills listeners_, and Report sorts a
 * report into the kept lists before it calls them.
 */
#include "tests/firmware/status_log.h"

#include <utility>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

StatusLog& Self() { return Firmware::Current().statusLog; }

template <typename T>
void Keep(std::vector<T>& reports, T report) {
  // At 65'536 entries the oldest 32'768 go in one step, so the cost of shifting the rest is not
  // paid on every report.
  if (reports.size() == StatusLog::kKeptReports) reports.erase(reports.begin(), reports.begin() + reports.size() / 2);
  reports.push_back(std::move(report));
}

}  // namespace

// The reset comes first: it also drops the listeners of the previous start and clears the protocol
// tables filled below.
void StatusLog::PowerOn() {
  *this = {};
  protocol_.ReportStatusCode = Efi([](auto... arguments) { return Self().Report(arguments...); });
  router_.Register = Efi([](StatusCodeHandler handler, Tpl) {
    Self().listeners_.push_back(handler);
    return EFI_SUCCESS;
  });
  router_.Unregister = Efi([](StatusCodeHandler handler) {
    // One call removes every registration of the handler, if it was registered more than once.
    return std::erase(Self().listeners_, handler) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  InstallProtocol(protocol_);
  InstallProtocol(router_);
}

Status StatusLog::Report(uint32_t type, uint32_t value, uint32_t instance, const Guid* caller,
                         const StatusCodeData* data) {
  const uint32_t kind = type & EFI_STATUS_CODE_TYPE_MASK;
  if (kind == EFI_PROGRESS_CODE) Keep(progress, value);
  if (kind == EFI_ERROR_CODE) Keep(errors, value);
  // Independent of the kind, so a progress or error report that carries a string is kept in both
  // lists.
  if (data != nullptr && data->type == StatusCodeStringData::kGuid)
    Keep(debugLines, std::string(reinterpret_cast<const StatusCodeStringData*>(data)->text));
  for (const StatusCodeHandler listener : listeners_) listener(type, value, instance, caller, data);
  return EFI_SUCCESS;
}

}  // namespace foyer::test
