#include "widgets/core/bound_value.h"

#include <cstring>

namespace foyer {
namespace {

constexpr size_t kHexDigitsIn64Bits = 16;

size_t WidthOf(int32_t valueType) {
  switch (valueType) {
    case kValueU8:
    case kValueI8: return 1;
    case kValueU16:
    case kValueI16: return 2;
    case kValueU32:
    case kValueI32: return 4;
    case kValueU64:
    case kValueI64: return 8;
    default: return 0;
  }
}

bool IsSignedType(int32_t valueType) { return valueType >= kValueI8 && valueType <= kValueI64; }

bool IsIntegerType(int32_t valueType) { return WidthOf(valueType) != 0; }

String Hex(uint64_t value) {
  String digits;
  do {
    digits.insert(digits.begin(), u"0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

String Unsigned(uint64_t value) {
  String digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

String TwoDigits(unsigned value, size_t width = 2) {
  String digits = Unsigned(value);
  while (digits.size() < width) digits.insert(digits.begin(), u'0');
  return digits;
}

// Leading blanks, an optional sign, then decimal digits up to the first other character.
std::optional<uint64_t> ParseDecimal(StringView text, bool signedType) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const auto digit = static_cast<uint64_t>(text[i] - u'0');
    if (magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  const uint64_t signedLimit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if ((signedType || negative) && magnitude > signedLimit) return std::nullopt;
  return negative ? ~magnitude + 1 : magnitude;
}

}  // namespace

void DeleteEditorRecord(EditorRecord* record) {
  if (record == nullptr) return;
  switch (record->type) {
    case kEditorText: delete static_cast<TextEditor*>(record); break;
    case kEditorChoices: {
      auto* choices = static_cast<ChoicesEditor*>(record);
      delete[] choices->entries;
      delete choices;
      break;
    }
    case kEditorChoice: delete static_cast<ChoiceEntry*>(record); break;
    case kEditorSigned8: delete static_cast<NumericEditor<int8_t>*>(record); break;
    case kEditorSigned16: delete static_cast<NumericEditor<int16_t>*>(record); break;
    case kEditorSigned32: delete static_cast<NumericEditor<int32_t>*>(record); break;
    case kEditorSigned64: delete static_cast<NumericEditor<int64_t>*>(record); break;
    case kEditorUnsigned8: delete static_cast<NumericEditor<uint8_t>*>(record); break;
    case kEditorUnsigned16: delete static_cast<NumericEditor<uint16_t>*>(record); break;
    case kEditorUnsigned32: delete static_cast<NumericEditor<uint32_t>*>(record); break;
    case kEditorUnsigned64: delete static_cast<NumericEditor<uint64_t>*>(record); break;
    default: delete record; break;
  }
}

bool LoadIntegerByType(const uint8_t* value, size_t size, int32_t valueType, int64_t& out) {
  const size_t width = WidthOf(valueType);
  if (width == 0 || value == nullptr || size < width) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, value, width);
  if (IsSignedType(valueType) && width < sizeof(bits)) {
    const uint64_t signBit = uint64_t{1} << (width * 8 - 1);
    bits = (bits ^ signBit) - signBit;
  }
  out = static_cast<int64_t>(bits);
  return true;
}

String FormatDecimal(int64_t value) {
  if (value >= 0) return Unsigned(static_cast<uint64_t>(value));
  return u"-" + Unsigned(~static_cast<uint64_t>(value) + 1);
}

std::optional<String> FormatBoundValue(const uint8_t* value, size_t size, int32_t valueType, uint8_t displayFlags) {
  if (value == nullptr) return std::nullopt;
  if (IsIntegerType(valueType)) {
    int64_t number = 0;
    if (!LoadIntegerByType(value, size, valueType, number)) return std::nullopt;
    if (displayFlags == kDisplayHex) return Hex(static_cast<uint64_t>(number));
    if (displayFlags != kDisplaySigned && displayFlags != kDisplayUnsigned) return String();
    return IsSignedType(valueType) ? FormatDecimal(number) : Unsigned(static_cast<uint64_t>(number));
  }
  switch (valueType) {
    case kValueText:
    case kValueOptionIndex:
    case kValuePassword:
    case kValueString: {
      String text;
      for (size_t i = 0; i + 1 < size; i += 2) {
        const auto c = static_cast<char16_t>(value[i] | value[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
      }
      return text;
    }
    case kValueBool: return String(size > 0 && value[0] != 0 ? u"1" : u"0");
    case kValueDate: {
      if (size < TimeLayout::kDay + 1) return std::nullopt;
      const unsigned year = value[TimeLayout::kYear] | value[TimeLayout::kYear + 1] << 8;
      return TwoDigits(value[TimeLayout::kMonth]) + u"/" + TwoDigits(value[TimeLayout::kDay]) + u"/" +
             TwoDigits(year, 4);
    }
    case kValueTime:
    case kValueTimeOfDay: {
      if (size < TimeLayout::kSecond + 1) return std::nullopt;
      String text = TwoDigits(value[TimeLayout::kHour]) + u":" + TwoDigits(value[TimeLayout::kMinute]);
      if (valueType == kValueTime) text += u":" + TwoDigits(value[TimeLayout::kSecond]);
      return text;
    }
    default: return std::nullopt;
  }
}

std::optional<uint64_t> ParseHexText(StringView text) {
  uint64_t value = 0;
  size_t significant = 0;
  for (const char16_t c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (significant > 0 || digit != 0) ++significant;
    if (significant > kHexDigitsIn64Bits) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

BoundValue BoundInteger(uint64_t value, size_t width) {
  BoundValue bytes(width);
  std::memcpy(bytes.data(), &value, std::min(width, sizeof(value)));
  return bytes;
}

BoundValue BoundText(StringView text) {
  BoundValue bytes((text.size() + 1) * sizeof(char16_t));
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

ParseResult ParseBoundValue(StringView text, int32_t valueType, uint8_t displayFlags, BoundValue& out) {
  if (IsIntegerType(valueType)) {
    std::optional<uint64_t> number;
    if (displayFlags == kDisplaySigned || displayFlags == kDisplayUnsigned) {
      number = ParseDecimal(text, IsSignedType(valueType));
    } else {
      number = ParseHexText(text);
    }
    if (!number) return ParseResult::kNoValue;
    out = BoundInteger(*number, sizeof(uint64_t));
    return ParseResult::kValue;
  }
  switch (valueType) {
    case kValueText:
    case kValueOptionIndex:
    case kValuePassword: out = BoundText(text); return ParseResult::kValue;
    case kValueBool:
    case kValueDate:
    case kValueTime: return ParseResult::kUnchanged;
    default: return ParseResult::kNoValue;
  }
}

size_t CountValueDigits(int64_t value, uint8_t displayFlags, int32_t valueType) {
  if (value == 0) return 0;
  if (displayFlags == kDisplayHex) return Hex(static_cast<uint64_t>(value)).size();
  if (displayFlags != kDisplaySigned && displayFlags != kDisplayUnsigned) return 0;
  if (IsSignedType(valueType) || (displayFlags == kDisplaySigned && !IsIntegerType(valueType))) {
    return FormatDecimal(value).size();
  }
  return Unsigned(static_cast<uint64_t>(value)).size();
}

}  // namespace foyer
