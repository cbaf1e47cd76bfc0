#include "platform/base/text.h"

#include <algorithm>

namespace foyer {

String ToUcs2(std::string_view ascii) {
  String text(ascii.size(), u'\0');
  std::transform(ascii.begin(), ascii.end(), text.begin(), [](char c) { return static_cast<uint8_t>(c); });
  return text;
}

std::string ToAscii(StringView text) {
  constexpr char16_t kLastAscii = 0x7F;
  std::string ascii(text.size(), '\0');
  std::transform(text.begin(), text.end(), ascii.begin(),
                 [](char16_t c) { return c <= kLastAscii ? static_cast<char>(c) : '?'; });
  return ascii;
}

String Ucs2FromBytes(ByteSpan field) {
  String text;
  for (size_t i = 0; i + 1 < field.size() && (field[i] != 0 || field[i + 1] != 0); i += sizeof(char16_t)) {
    text.push_back(static_cast<char16_t>(field[i] | field[i + 1] << 8));
  }
  return text;
}

std::string AsciiFromBytes(ByteSpan field) { return {field.begin(), std::find(field.begin(), field.end(), 0)}; }

void Wipe(String& text) {
  text.resize(text.capacity());
  Wipe(MutableByteSpan(reinterpret_cast<uint8_t*>(text.data()), text.size() * sizeof(char16_t)));
  text.clear();
}

size_t CopyTerminated(std::span<char16_t> buffer, StringView text) {
  if (buffer.empty()) return 0;
  const size_t count = text.copy(buffer.data(), buffer.size() - 1);
  buffer[count] = u'\0';
  return count;
}

bool EqualsIgnoringCase(StringView a, StringView b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return ToUpperAscii(static_cast<unsigned char>(x)) == ToUpperAscii(static_cast<unsigned char>(y));
  });
}

size_t ColorCodeLength(StringView text) {
  if (!text.starts_with(u"\x1b[") && !text.starts_with(u"\\x1b[")) return 0;
  const size_t end = text.find(u'm');
  return end == StringView::npos ? text.size() : end + 1;
}

String StripColorCodes(StringView text) {
  String plain;
  plain.reserve(text.size());
  while (!text.empty()) {
    const size_t escape = ColorCodeLength(text);
    if (escape == 0) plain.push_back(text.front());
    text.remove_prefix(std::max<size_t>(escape, 1));
  }
  return plain;
}

void ZeroAndFreeString(String& secret) {
  secret.resize(secret.capacity());
  Wipe(MutableBytesAt(secret.data(), secret.size() * sizeof(char16_t)));
  String().swap(secret);
}

}  // namespace foyer
