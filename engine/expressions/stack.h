#pragma once

#include <vector>

#include "platform/base/result.h"

namespace foyer {

// The evaluator's stacks. Their depth comes from outside bytes, so they stop at a limit instead of growing forever.
template <typename T, size_t kLimit>
class BoundedStack {
 public:
  static constexpr size_t kGrowth = 100;

  Status Push(const T& entry) {
    if (entries_.size() >= kLimit) return EFI_OUT_OF_RESOURCES;
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + kGrowth);
    entries_.push_back(entry);
    return EFI_SUCCESS;
  }

  Result<T> Pop() {
    if (entries_.empty()) return EFI_ACCESS_DENIED;
    T entry = entries_.back();
    entries_.pop_back();
    return entry;
  }

  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  const std::vector<T>& Entries() const { return entries_; }
  void Replace(std::vector<T> entries) { entries_ = std::move(entries); }

 private:
  std::vector<T> entries_;
};

}  // namespace foyer
