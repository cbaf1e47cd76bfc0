/*
 * Uses tables to pin down how values kept as raw bytes become text, how typed text becomes bytes
 * again, and how many digits a number takes. The type chooses the kind of conversion and the flags
 * choose hexadecimal, signed or unsigned digits. In both tables an empty optional means that there
 * is no result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "widgets/core/bound_value.h"

namespace foyer::test {
namespace {

// No text differs from an empty one: type 999 gives nullopt, while flags 0x30 on a known number
// type give u"".
struct FormatCase {
  BoundValue value;
  int32_t type;
  uint8_t flags;
  std::optional<String> text;
};

// The year is stored low byte first: 2024 is 0x07E8, so the bytes are E8 and 07. Fields are not
// checked, which lets the table build a month of 255.
BoundValue Time(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
  BoundValue bytes(TimeLayout::kSize);
  bytes[0] = year & 0xFF;
  bytes[1] = year >> 8;
  bytes[2] = month;
  bytes[3] = day;
  bytes[4] = hour;
  bytes[5] = minute;
  bytes[6] = second;
  return bytes;
}

TEST(BoundValueTest, FormatsEachTypeByItsDisplayFlags) {
  // The one-byte 0xFF is sign-extended to 64 bits before it is shown, hence -1 as signed and
  // sixteen F digits as hex, while the unsigned 255 stays FF.
  const FormatCase cases[] = {
      {BoundInteger(255, 4), kValueU32, kDisplayHex, u"FF"},
      {BoundInteger(255, 4), kValueU32, kDisplayUnsigned, u"255"},
      {BoundInteger(0xFF, 1), kValueI8, kDisplaySigned, u"-1"},
      {BoundInteger(0xFF, 1), kValueI8, kDisplayHex, u"FFFFFFFFFFFFFFFF"},
      {BoundInteger(uint64_t{1} << 63, 8), kValueU64, kDisplayUnsigned, u"9223372036854775808"},
      {BoundInteger(uint64_t{1} << 63, 8), kValueI64, kDisplaySigned, u"-9223372036854775808"},
      {BoundInteger(7, 2), kValueU16, 0x30, u""},
      {BoundText(u"Fan"), kValueText, 0, u"Fan"},
      {BoundInteger(1, 1), kValueBool, 0, u"1"},
      {Time(2024, 3, 5, 9, 7, 5), kValueDate, 0, u"03/05/2024"},
      {Time(2024, 3, 5, 9, 7, 5), kValueTime, 0, u"09:07:05"},
      {Time(2024, 3, 5, 9, 7, 5), kValueTimeOfDay, 0, u"09:07"},
      // Fields out of range still fit: the text grows, nothing overruns.
      {Time(65535, 255, 255, 255, 255, 255), kValueDate, 0, u"255/255/65535"},
      {Time(0, 0, 0, 255, 255, 255), kValueTime, 0, u"255:255:255"},
      {BoundInteger(1, 4), 999, 0, std::nullopt},
  };
  for (const FormatCase& c : cases) {
    // The braces turn the flags into an int; a uint8_t would be printed as a character.
    EXPECT_EQ(FormatBoundValue(c.value, c.type, c.flags), c.text) << c.type << " flags " << int{c.flags};
  }
}

struct ParseCase {
  StringView text;
  int32_t type;
  uint8_t flags;
  std::optional<uint64_t> value;
};

TEST(BoundValueTest, ParsesNumbersAndRefusesWhatDoesNotFit) {
  // Parsing stops at the first character that is no digit: 1A read as decimal gives 1, but G1
  // starts with none and has no value. The limit is on the number and not on its length, so
  // leading zeros may go past sixteen hex digits while a 1 followed by sixteen zeros is refused.
  const ParseCase cases[] = {
      {u"1A", kValueU32, kDisplayHex, 26},
      {u"1A", kValueU32, kDisplayUnsigned, 1},
      {u"G1", kValueU32, kDisplayHex, std::nullopt},
      {u"  -12", kValueI16, kDisplaySigned, static_cast<uint64_t>(-12)},
      {u"18446744073709551615", kValueU64, kDisplayUnsigned, UINT64_MAX},
      {u"99999999999999999999", kValueU64, kDisplayUnsigned, std::nullopt},
      {u"9223372036854775807", kValueI64, kDisplaySigned, INT64_MAX},
      {u"9223372036854775808", kValueI64, kDisplaySigned, std::nullopt},
      {u"-9223372036854775808", kValueI64, kDisplaySigned, static_cast<uint64_t>(INT64_MIN)},
      {u"FFFFFFFFFFFFFFFF", kValueU64, kDisplayHex, UINT64_MAX},
      {u"10000000000000000", kValueU64, kDisplayHex, std::nullopt},
      {u"0000000000000000001", kValueU64, kDisplayHex, 1},
  };
  for (const ParseCase& c : cases) {
    BoundValue out;
    const ParseResult result = ParseBoundValue(c.text, c.type, c.flags, out);
    if (!c.value) {
      EXPECT_EQ(result, ParseResult::kNoValue) << std::string(c.text.begin(), c.text.end());
      continue;
    }
    ASSERT_EQ(result, ParseResult::kValue) << std::string(c.text.begin(), c.text.end());
    uint64_t number = 0;
    // Eight bytes are read whatever the type, so out must hold a full 64-bit number even for
    // kValueI16, where -12 comes back sign-extended.
    std::memcpy(&number, out.data(), sizeof(number));
    EXPECT_EQ(number, *c.value) << std::string(c.text.begin(), c.text.end());
  }
  BoundValue untouched = BoundInteger(3, 1);
  // A bool is not parsed from text: the answer is kUnchanged and the value passed in keeps its
  // bytes.
  EXPECT_EQ(ParseBoundValue(u"1", kValueBool, 0, untouched), ParseResult::kUnchanged);
  EXPECT_EQ(untouched, BoundInteger(3, 1));
}

TEST(BoundValueTest, CountsDigitsWithTheSignAndNoneForZero) {
  // Three digits and the sign make 4. The sign counts only because the flags ask for a signed
  // number.
  EXPECT_EQ(CountValueDigits(-123, kDisplaySigned, kValueI32), 4u);
  EXPECT_EQ(CountValueDigits(0x1F, kDisplayHex, kValueU32), 2u);
  EXPECT_EQ(CountValueDigits(0, kDisplayUnsigned, kValueU32), 0u);
  EXPECT_EQ(CountValueDigits(5, 0x30, kValueU32), 0u);
}

}  // namespace
}  // namespace foyer::test
