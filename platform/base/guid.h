#pragma once

#include <cstddef>
#include <cstdint>

namespace foyer {

// Packed, because GUIDs lie at any offset in IFR, device paths and variables.
struct [[gnu::packed]] Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  constexpr bool operator==(const Guid& other) const {
    if (data1 != other.data1 || data2 != other.data2 || data3 != other.data3) return false;
    for (size_t i = 0; i < sizeof(data4); ++i) {
      if (data4[i] != other.data4[i]) return false;
    }
    return true;
  }
};
static_assert(sizeof(Guid) == 16);

namespace detail {
void GuidLiteralIsMalformed();  // Never defined: reaching it fails the compilation.
}

// "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid
consteval Guid operator""_guid(const char* text, size_t length) {
  if (length != sizeof("00000000-0000-0000-0000-000000000000") - 1) detail::GuidLiteralIsMalformed();
  const auto take = [&text](int digits) {
    uint32_t value = 0;
    if (*text == '-') ++text;
    for (; digits > 0; --digits, ++text) {
      const int letter = *text | ('a' - 'A');
      const bool decimal = *text >= '0' && *text <= '9';
      if (!decimal && (letter < 'a' || letter > 'f')) detail::GuidLiteralIsMalformed();
      value = value * 16 + (decimal ? *text - '0' : letter - 'a' + 10);
    }
    return value;
  };
  Guid guid{take(8), static_cast<uint16_t>(take(4)), static_cast<uint16_t>(take(4)), {}};
  for (uint8_t& byte : guid.data4) byte = static_cast<uint8_t>(take(2));
  return guid;
}

}  // namespace foyer
