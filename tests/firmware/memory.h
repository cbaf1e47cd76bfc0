#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/uefi/system_table.h"

namespace foyer::test {

// Pool and pages. A block that nothing points to any more is reported by the leak checker when the program ends.
class Memory {
 public:
  void PowerOn(BootServices& services);
  void PowerOff();

  // After that many more have succeeded, one allocation fails.
  void FailAllocationAfter(size_t successes) { untilFailure_ = successes; }
  bool FailurePending() const { return untilFailure_.has_value(); }
  void StopFailing() { untilFailure_.reset(), failFrom_.reset(); }
  // Every allocation of at least this many bytes fails until StopFailing.
  void FailAllocationsFrom(size_t bytes) { failFrom_ = bytes; }

  size_t LiveBlocks() const { return blocks_.size(); }
  size_t LiveBytes() const { return liveBytes_; }
  size_t PeakBytes() const { return peakBytes_; }

  // Everything that the program holds, pool and C++ heap together.
  static size_t HeapBytes();

  // Whether any live pool block holds these bytes, for finding a secret that was left behind.
  bool Holds(const void* bytes, size_t size) const;

  // Counts the pool blocks freed from now on that still held these bytes: a secret freed without being wiped.
  void WatchFreedBlocksFor(std::vector<uint8_t> bytes) {
    watched_ = std::move(bytes);
    freedHolding_ = 0;
  }
  size_t FreedHolding() const { return freedHolding_; }

 private:
  Status Allocate(size_t size, size_t alignment, void** buffer);
  Status Free(void* buffer);

  std::map<uintptr_t, size_t> blocks_;  // by inverted address, which hides them from the leak checker
  size_t liveBytes_ = 0;
  size_t peakBytes_ = 0;
  std::optional<size_t> untilFailure_;
  std::optional<size_t> failFrom_;
  std::vector<uint8_t> watched_;
  size_t freedHolding_ = 0;
};

}  // namespace foyer::test
