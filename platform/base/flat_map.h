#pragma once

#include <algorithm>
#include <vector>

namespace foyer {

// A sorted vector of pairs. The image cannot use std::map, whose tree code is prebuilt with a red zone.
template <typename Key, typename Value>
class FlatMap {
 public:
  using Entry = std::pair<Key, Value>;

  const Value* Find(const Key& key) const {
    const auto at = LowerBound(key);
    return at != entries_.end() && at->first == key ? &at->second : nullptr;
  }
  Value* Find(const Key& key) { return const_cast<Value*>(static_cast<const FlatMap*>(this)->Find(key)); }

  Value& operator[](const Key& key) {
    Value* found = Find(key);
    return found != nullptr ? *found : entries_.emplace(LowerBound(key), key, Value())->second;
  }

  void Erase(const Key& key) {
    if (Find(key) != nullptr) entries_.erase(LowerBound(key));
  }

  void clear() { entries_ = std::vector<Entry>(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  auto LowerBound(const Key& key) const {
    return std::partition_point(entries_.begin(), entries_.end(),
                                [&key](const Entry& entry) { return entry.first < key; });
  }

  std::vector<Entry> entries_;
};

}  // namespace foyer
