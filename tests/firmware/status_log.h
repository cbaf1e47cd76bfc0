#pragma once

#include <string>
#include <vector>

#include "platform/uefi/status_code.h"

namespace foyer::test {

// The status-code protocol and its router. It keeps everything reported since power-on, up to a bound: a machine
// that runs for ever, as a fuzz target's does, keeps only the newest half of that once it is reached.
class StatusLog {
 public:
  void PowerOn();

  static constexpr size_t kKeptReports = 1 << 16;

  std::vector<uint32_t> progress, errors;
  std::vector<std::string> debugLines;

 private:
  Status Report(uint32_t type, uint32_t value, uint32_t instance, const Guid* caller, const StatusCodeData* data);

  std::vector<StatusCodeHandler> listeners_;
  StatusCodeProtocol protocol_{};
  StatusCodeRouterProtocol router_{};
};

}  // namespace foyer::test
