#pragma once

// The value that a control shows and edits, and its editor record: how values turn into display text and back.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/text.h"
#include "widgets/core/codes.h"

namespace foyer {

// The bytes of a bound value: an integer of its type's width, a terminated UTF-16 text, or a time record.
using BoundValue = std::vector<uint8_t>;

// Where each field of the firmware's time record lies.
struct TimeLayout {
  static constexpr size_t kYear = 0, kMonth = 2, kDay = 3, kHour = 4, kMinute = 5, kSecond = 6, kSize = 16;
};

// Every editor record begins with its type.
struct EditorRecord {
  int32_t type;
};

struct TextEditor : EditorRecord {
  uint16_t minimumLength, maximumLength;
};

struct ChoiceEntry : EditorRecord {
  uint8_t state = 0;
  int32_t valueType = kValueText;
  const char16_t* text = nullptr;
};

// The count is as wide as the option vector it comes from, so a list of 256 options or more keeps them all.
struct ChoicesEditor : EditorRecord {
  uint16_t count;
  ChoiceEntry* entries;
  const char16_t* title;
};

// The step is as wide as the value, so a step of 1000 in a 16-bit field stays 1000.
template <typename T>
struct NumericEditor : EditorRecord {
  T minimum, maximum, step;
  uint8_t displayFlags;
};

// Frees an editor record as the kind that its type names; null is allowed.
void DeleteEditorRecord(EditorRecord* record);

// Null for a value type that has no text.
std::optional<String> FormatBoundValue(const uint8_t* value, size_t size, int32_t valueType, uint8_t displayFlags);
inline std::optional<String> FormatBoundValue(const BoundValue& value, int32_t valueType, uint8_t displayFlags) {
  return FormatBoundValue(value.data(), value.size(), valueType, displayFlags);
}

enum class ParseResult { kValue, kNoValue, kUnchanged };

// Integers come out as 64 bits; texts as terminated UTF-16. A number that does not fit 64 bits (signed 64 bits for
// the signed types in decimal) gives no value. Booleans, dates and times are not converted: kUnchanged.
ParseResult ParseBoundValue(StringView text, int32_t valueType, uint8_t displayFlags, BoundValue& out);

size_t CountValueDigits(int64_t value, uint8_t displayFlags, int32_t valueType);
bool LoadIntegerByType(const uint8_t* value, size_t size, int32_t valueType, int64_t& out);
String FormatDecimal(int64_t value);
// Hexadecimal digits only; fails at the first other character or beyond 64 bits.
std::optional<uint64_t> ParseHexText(StringView text);

BoundValue BoundText(StringView text);
BoundValue BoundInteger(uint64_t value, size_t width);

}  // namespace foyer
