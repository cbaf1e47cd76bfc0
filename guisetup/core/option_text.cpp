#include "guisetup/core/option_text.h"

#include <algorithm>

namespace foyer {
namespace {

// Character positions of the fixed parts, counted from 0.
constexpr size_t kPrefixLengthAt = 4, kPrefixTextColourAt = 7, kPrefixBackgroundAt = 16, kPrefixTextAt = 25;
constexpr size_t kMarkerModeAt = 2, kMarkerLengthAt = 4, kMarkerColourAt = 7, kMarkerCloseAt = 12, kMarkerTextAt = 13;

// Only 0-9 and capital A-F are digits here; anything else counts as 0.
uint32_t ReadHex(StringView text, size_t at, size_t digits) {
  uint32_t value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char16_t c = text[i];
    const bool digit = IsDigit(c) || (c >= u'A' && c <= u'F');
    value = value << 4 | (digit ? static_cast<uint32_t>(HexDigitValue(c)) : 0);
  }
  return value;
}

bool StartsAsEscape(StringView text) { return text.size() >= 2 && text[0] == u'[' && text[1] == u':'; }

}  // namespace

std::optional<ColourPrefix> ParseColourPrefix(StringView option) {
  if (option.size() < kPrefixTextAt || !StartsAsEscape(option) || option[2] != u'C') return std::nullopt;
  const size_t length = ReadHex(option, kPrefixLengthAt, 2);
  return ColourPrefix{
      .text = String(option.substr(kPrefixTextAt, length)),
      .textColour = ReadHex(option, kPrefixTextColourAt, 8),
      .backgroundColour = ReadHex(option, kPrefixBackgroundAt, 8),
  };
}

bool IsDisplayMarker(StringView option) {
  return option.size() >= kMarkerTextAt && StartsAsEscape(option) && option[kMarkerCloseAt] == u']';
}

std::optional<DisplayMarker> ParseDisplayMarker(StringView option) {
  if (!IsDisplayMarker(option)) return std::nullopt;
  const size_t length = std::min<size_t>(ReadHex(option, kMarkerLengthAt, 2), kMarkerTextLimit);
  return DisplayMarker{
      .displayOnly = option[kMarkerModeAt] != u'N',
      .colour = option[kMarkerColourAt] == u'R' ? kMarkerAlarmColour : kMarkerPlainColour,
      .text = String(option.substr(kMarkerTextAt, length)),
  };
}

}  // namespace foyer
