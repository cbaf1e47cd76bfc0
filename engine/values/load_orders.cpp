#include "engine/values/load_orders.h"

#include <algorithm>

#include "engine/values/save.h"
#include "platform/base/format.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer {
namespace {

constexpr uint32_t kActive = 0x1;
constexpr uint32_t kHidden = 0x8;
constexpr uint32_t kOptionAttributes = kPersistentRuntime;
constexpr size_t kLegacyGroupHeader = sizeof(uint32_t) + sizeof(uint16_t);  // device type, then the group length
constexpr uint16_t kLegacyDisabledBits = 0xFF00;

std::vector<uint16_t> ToNumbers(ByteSpan bytes) {
  std::vector<uint16_t> numbers(bytes.size() / sizeof(uint16_t));
  std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(uint16_t));
  return numbers;
}

ByteVector ToBytes(const std::vector<uint16_t>& numbers) { return ToVector(ElementBytes(numbers)); }

const LoadOptionState* FindOption(const std::vector<LoadOptionState>& options, uint16_t number) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [number](const LoadOptionState& option) { return option.number == number; });
  return found == options.end() ? nullptr : &*found;
}

bool IsHidden(const std::vector<LoadOptionState>& options, uint16_t number) {
  const LoadOptionState* option = FindOption(options, number);
  return option != nullptr && (option->attributes & kHidden) != 0;
}

VariableName OrderVariable(LoadOptionKind kind) {
  return {kind == LoadOptionKind::Boot ? u"BootOrder" : u"DriverOrder", kGlobalVariableGuid};
}

String OptionName(LoadOptionKind kind, uint16_t number) {
  return FormatStringUnbounded(kind == LoadOptionKind::Boot ? u"Boot%04X" : u"Driver%04X", number);
}

}  // namespace

bool LoadOptionsKnown() {
  return ListLoadOptions != nullptr && LoadOptionDisabledMarker != nullptr && SetLoadOptionAttributes != nullptr;
}

Result<ByteVector> ApplyOrderEdit(LoadOptionKind kind, ByteSpan cached, uint32_t offset, uint16_t value) {
  if (!LoadOptionsKnown()) return EFI_UNSUPPORTED;
  const std::vector<LoadOptionState> options = ListLoadOptions(kind);
  const uint16_t marker = LoadOptionDisabledMarker(kind);
  const size_t position = offset / sizeof(uint16_t);
  if (position >= options.size()) return EFI_INVALID_PARAMETER;
  if (value != marker && FindOption(options, value) == nullptr) return EFI_INVALID_PARAMETER;

  std::vector<uint16_t> order(options.size());
  const std::vector<uint16_t> stored = ToNumbers(cached);
  std::copy_n(stored.begin(), std::min(stored.size(), order.size()), order.begin());
  const uint16_t old = order[position];
  if (value == old) return ToBytes(order);

  if (value == marker) {
    // Later entries close up, hidden ones keeping their places; the marker goes last before them.
    std::vector<uint16_t> later;
    for (size_t i = position + 1; i < order.size(); ++i) {
      if (!IsHidden(options, order[i])) later.push_back(order[i]);
    }
    later.push_back(marker);
    auto next = later.begin();
    for (size_t i = position; i < order.size() && next != later.end(); ++i) {
      if (!IsHidden(options, order[i]) || i == position) order[i] = *next++;
    }
    return ToBytes(order);
  }

  const auto found = std::find(order.begin(), order.end(), value);
  if (old == marker) {
    if (found == order.end()) {
      *std::find(order.begin(), order.end(), marker) = value;
      return ToBytes(order);
    }
    // The option moves to be the last enabled one: the entries after it close up to the next marker.
    auto stop = std::find(found + 1, order.end(), marker);
    std::rotate(found, found + 1, stop);
    *(stop - 1) = value;
    return ToBytes(order);
  }
  if (found == order.end()) return EFI_INVALID_PARAMETER;
  *found = old;
  order[position] = value;
  return ToBytes(order);
}

void MarkDisabledPositions(LoadOptionKind kind, MutableByteSpan order) {
  if (!LoadOptionsKnown()) return;
  const std::vector<LoadOptionState> options = ListLoadOptions(kind);
  const uint16_t marker = LoadOptionDisabledMarker(kind);
  for (size_t at = 0; at + sizeof(uint16_t) <= order.size(); at += sizeof(uint16_t)) {
    const auto number = static_cast<uint16_t>(LoadLittleEndian(order.subspan(at, sizeof(uint16_t))));
    const LoadOptionState* option = FindOption(options, number);
    if (option != nullptr && (option->attributes & (kActive | kHidden)) == 0)
      StoreLittleEndian(order.subspan(at, sizeof(uint16_t)), marker);
  }
}

void MarkDisabledLegacyDevices(MutableByteSpan order, uint16_t marker) {
  for (size_t group = 0; group + kLegacyGroupHeader <= order.size();) {
    const size_t length = LoadLittleEndian(order.subspan(group + sizeof(uint32_t), sizeof(uint16_t)));
    if (length < sizeof(uint16_t) || length > order.size() - group - sizeof(uint32_t)) return;
    const size_t entries = group + kLegacyGroupHeader, end = group + sizeof(uint32_t) + length;
    for (size_t at = entries; at + sizeof(uint16_t) <= end; at += sizeof(uint16_t)) {
      if ((LoadLittleEndian(order.subspan(at, sizeof(uint16_t))) & kLegacyDisabledBits) != 0)
        StoreLittleEndian(order.subspan(at, sizeof(uint16_t)), marker);
    }
    group = end;
  }
}

ByteVector NormalizeOrder(LoadOptionKind kind, ByteSpan order) {
  if (!LoadOptionsKnown()) return ToVector(order);
  const std::vector<LoadOptionState> options = ListLoadOptions(kind);
  const uint16_t marker = LoadOptionDisabledMarker(kind);
  std::vector<uint16_t> result, hidden;
  for (const uint16_t number : ToNumbers(order)) {
    if (FindOption(options, number) == nullptr || std::count(result.begin(), result.end(), number) > 0 ||
        std::count(hidden.begin(), hidden.end(), number) > 0)
      continue;
    (IsHidden(options, number) ? hidden : result).push_back(number);
  }
  for (const LoadOptionState& option : options) {
    if (std::count(result.begin(), result.end(), option.number) > 0 ||
        std::count(hidden.begin(), hidden.end(), option.number) > 0)
      continue;
    if ((option.attributes & kHidden) != 0) {
      hidden.push_back(option.number);
    } else {
      result.push_back((option.attributes & kActive) != 0 ? option.number : marker);
    }
  }
  result.insert(result.end(), hidden.begin(), hidden.end());
  return ToBytes(result);
}

bool SaveLoadOrder(LoadOptionKind kind, ByteSpan cached) {
  if (!LoadOptionsKnown()) return true;
  std::vector<LoadOptionState> options = ListLoadOptions(kind);
  // Options that were not enumerated are not options that are gone: the stored order stays.
  if (options.empty()) return true;
  const uint16_t marker = LoadOptionDisabledMarker(kind);
  std::vector<uint16_t> order = ToNumbers(cached);
  order.resize(std::min(order.size(), options.size()));
  bool stored = true;

  // What the order names is active, everything else visible is not.
  for (LoadOptionState& option : options) {
    if ((option.attributes & kHidden) != 0) continue;
    const bool named = std::find(order.begin(), order.end(), option.number) != order.end();
    const uint32_t attributes = named ? option.attributes | kActive : option.attributes & ~kActive;
    SetLoadOptionAttributes(kind, option.number, attributes);
    const String name = OptionName(kind, option.number);
    const VariableName variable{name.c_str(), kGlobalVariableGuid};
    Result<Bytes> value = ReadVariableAlloc(variable);
    if (!value || value->size() < sizeof(uint32_t)) continue;
    const bool changed = LoadLittleEndian(ByteSpan(value->data(), sizeof(uint32_t))) != attributes;
    option.attributes = attributes;
    if (!changed) continue;
    StoreLittleEndian(MutableByteSpan(value->data(), sizeof(uint32_t)), attributes);
    if (Failed(WriteVariable(variable, kOptionAttributes, ByteSpan(value->data(), value->size())))) stored = false;
  }
  // Each disabled position names the next option that is neither active nor hidden.
  auto inactive = options.begin();
  for (uint16_t& number : order) {
    if (number != marker) continue;
    inactive = std::find_if(inactive, options.end(), [](const LoadOptionState& option) {
      return (option.attributes & (kActive | kHidden)) == 0;
    });
    if (inactive == options.end()) break;
    number = (inactive++)->number;
  }
  const ByteVector bytes = ToBytes(order);
  const Result<Bytes> before = ReadVariableAlloc(OrderVariable(kind));
  const bool differs =
      !before || !SameBytes(ByteSpan(before->data(), before->size()), bytes) || before->size() != bytes.size();
  if (differs && kind == LoadOptionKind::Boot) SignalNamedEvent(kOrderChangedEvent);
  if (Failed(WriteVariable(OrderVariable(kind), kPersistentRuntime, bytes)) && differs) stored = false;

  if (TakeDeletedLoadOptions != nullptr) {
    for (const uint16_t number : TakeDeletedLoadOptions(kind)) {
      const String name = OptionName(kind, number);
      DeleteVariable({name.c_str(), kGlobalVariableGuid});
    }
  }
  return stored;
}

}  // namespace foyer
