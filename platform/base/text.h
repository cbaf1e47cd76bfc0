#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/span.h"

namespace foyer {

// UCS-2 text, as the firmware speaks it. ASCII text (languages, network names) is a std::string.
using String = std::u16string;
using StringView = std::u16string_view;

String ToUcs2(std::string_view ascii);

// Characters beyond ASCII become '?'.
std::string ToAscii(StringView text);

// The text in a field that need not be aligned or terminated: up to the first zero or the end of the field.
String Ucs2FromBytes(ByteSpan field);
std::string AsciiFromBytes(ByteSpan field);

// The bytes of a text with its terminator.
inline ByteSpan TerminatedBytes(const String& text) {
  return BytesAt(text.c_str(), (text.size() + 1) * sizeof(char16_t));
}
inline ByteSpan TerminatedBytes(const std::string& text) { return BytesAt(text.c_str(), text.size() + 1); }

// Zeroes a text's whole allocation (its capacity, not only its length), as a password's copies need before they go.
void Wipe(String& text);

// A text that is wiped when it goes: a password, and every copy made of one.
struct WipedString {
  String text;
  WipedString() = default;
  explicit WipedString(String value) : text(std::move(value)) {}
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  ~WipedString() { Wipe(text); }
};

// Copies as much as fits and always terminates. Returns the number of characters copied.
size_t CopyTerminated(std::span<char16_t> buffer, StringView text);

// A caller's text, where null stands for the empty one.
inline StringView ViewOf(const char16_t* text) { return text != nullptr ? StringView(text) : StringView(); }

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr char16_t ToUpperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
constexpr char16_t ToLowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
bool EqualsIgnoringCase(StringView a, StringView b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  const char16_t letter = ToUpperAscii(c);
  return letter >= u'A' && letter <= u'F' ? letter - u'A' + 10 : -1;
}

// The length of the colour escape at the start of the text, or 0. An escape begins with ESC and "[", or with the five
// characters \x1b[, and runs through the next "m".
size_t ColorCodeLength(StringView text);
String StripColorCodes(StringView text);

// Overwrites a secret, its spare capacity included, and releases it.
void ZeroAndFreeString(String& secret);

}  // namespace foyer
