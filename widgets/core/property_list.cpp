/*
 * Stores property values as owned byte vectors and, on request, threads them into a linked list of
 * entries that point into those vectors. The typed setters all reduce to Bytes, which appends
 * without looking for an earlier entry of the same id.
 */
#include "widgets/core/property_list.h"

#include "platform/base/span.h"

namespace foyer {

GuiPropertyListBuilder& GuiPropertyListBuilder::Bytes(uint32_t id, std::span<const uint8_t> bytes) {
  stored_.push_back({id, {bytes.begin(), bytes.end()}});
  return *this;
}

GuiPropertyListBuilder& GuiPropertyListBuilder::Number(uint32_t id, uint32_t value) {
  return Bytes(id, BytesOf(value));
}

GuiPropertyListBuilder& GuiPropertyListBuilder::Flag(uint32_t id, bool value) {
  const uint8_t byte = value ? 1 : 0;
  return Bytes(id, {&byte, 1});
}

GuiPropertyListBuilder& GuiPropertyListBuilder::Text(uint32_t id, StringView text) {
  const String copy(text);
  return Bytes(id, TerminatedBytes(copy));
}

const GuiPropertyList& GuiPropertyListBuilder::List() {
  entries_.clear();
  entries_.reserve(stored_.size());
  for (const Stored& stored : stored_) {
    entries_.push_back({stored.id, static_cast<uint16_t>(stored.bytes.size()), nullptr, stored.bytes.data()});
  }
  // Comparing i + 1 keeps an empty list from wrapping around; the last entry keeps its null next.
  for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].next = &entries_[i + 1];
  list_.first = entries_.empty() ? nullptr : &entries_.front();
  return list_;
}

}  // namespace foyer
