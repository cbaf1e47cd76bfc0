#include "textui/browser/order_entries.h"

#include <cstring>

#include "engine/forms/records.h"
#include "engine/upcalls.h"
#include "engine/values/variable_storage.h"
#include "textui/upcalls.h"

namespace foyer {

std::optional<uint16_t> NeighbourOrderEntry(uint32_t variable, uint32_t offset, bool up) {
  offset &= ~1u;
  if (variable == kLegacyDevOrderVariable) {
    uint16_t entry = 0;
    if (Failed(GetAdjacentLegacyOrderEntry(offset, up, entry))) return std::nullopt;
    return entry;
  }
  const LoadOptionKind kind = variable == kBootOrderVariable ? LoadOptionKind::Boot : LoadOptionKind::Driver;
  const Bytes order = CopyCachedVariable(variable);
  const size_t entries = order.size() / sizeof(uint16_t);
  const size_t index = offset / sizeof(uint16_t);
  if (index >= entries) return std::nullopt;
  const auto entry = [&order](size_t i) {
    uint16_t number = 0;
    std::memcpy(&number, order.data() + i * sizeof(number), sizeof(number));
    return number;
  };
  const uint16_t marker = LoadOptionDisabledMarker != nullptr ? LoadOptionDisabledMarker(kind) : UINT16_MAX;
  const size_t options = ListLoadOptions != nullptr ? ListLoadOptions(kind).size() : entries;
  const uint16_t own = entry(index);
  if (own == marker) return own;
  if (up) return entry(index == 0 ? 0 : index - 1);
  if (index + 1 < entries && index + 1 < options && entry(index + 1) != marker) return entry(index + 1);
  return own;
}

}  // namespace foyer
