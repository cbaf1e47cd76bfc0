#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/services/event.h"
#include "platform/services/variable.h"

namespace foyer::test {

// Variables, the real-time clock and reset.
class RuntimeState {
 public:
  struct Variable {
    String name;
    Guid guid;
    uint32_t attributes;
    ByteVector value;
  };

  void PowerOn(RuntimeServices& services);
  void PowerOff();

  // These go behind the back of the services: no rule, failure or wrapper applies.
  const Variable* Find(const VariableName& variable) const;
  ByteVector Get(const VariableName& variable) const;  // empty when absent
  void Set(const VariableName& variable, uint32_t attributes, ByteSpan value);
  const std::vector<Variable>& Variables() const { return variables_; }

  // EFI_SUCCESS ends the failing.
  void FailWritesTo(StringView name, Status status) { failingWrites_[String(name)] = status; }

  // After that many more SetVariable calls, one fails.
  void FailWriteAfter(size_t successes) { untilFailure_ = successes; }
  bool FailurePending() const { return untilFailure_.has_value(); }

  // A reset stops a started program for good. In a direct call it can only be noted, and returns.
  std::optional<ResetType> LastReset() const { return lastReset_; }

  // As on the emulator, unless a test wants another.
  size_t largestVariable = 33'732;

  // The name in each SetVariable call since power-on.
  std::vector<String> writes;

 private:
  Status GetVariable(const char16_t* name, const Guid* guid, uint32_t* attributes, size_t* size, void* data) const;
  Status GetNextVariableName(size_t* size, char16_t* name, Guid* guid) const;
  Status SetVariable(const char16_t* name, const Guid* guid, uint32_t attributes, size_t size, const void* data);
  Time CurrentTime() const;
  Status SetTime(const Time& time);

  std::vector<Variable> variables_;
  std::map<String, Status> failingWrites_;
  std::optional<size_t> untilFailure_;
  std::optional<ResetType> lastReset_;
  int64_t secondsAtPowerOn_ = 1'773'489'600;  // 2026-03-14 12:00:00
  Time wakeupTime_{.year = 2026, .month = 1, .day = 1};
  bool wakeupEnabled_ = false;
};

}  // namespace foyer::test
