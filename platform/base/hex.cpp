#include "platform/base/hex.h"

namespace foyer {
namespace {

constexpr StringView kUpperDigits = u"0123456789ABCDEF";
constexpr StringView kLowerDigits = u"0123456789abcdef";
constexpr size_t kDigitsPerByte = 2;
constexpr size_t kDigitsPerCharacter = 4;

void AppendDigits(String& out, unsigned value, size_t count, StringView alphabet) {
  while (count-- > 0) out.push_back(alphabet[(value >> (4 * count)) & 0xF]);
}

String CharactersToHex(StringView text, StringView alphabet) {
  String out;
  for (const char16_t c : text) AppendDigits(out, c, kDigitsPerCharacter, alphabet);
  return out;
}

}  // namespace

size_t CountHexDigits(StringView text) {
  size_t count = 0;
  while (count < text.size() && HexDigitValue(text[count]) >= 0) ++count;
  return count;
}

ByteVector HexTextToBytesLE(StringView text) {
  const size_t digits = CountHexDigits(text);
  ByteVector bytes((digits + 1) / kDigitsPerByte);
  for (size_t i = 0; i < digits; ++i) {
    bytes[i / kDigitsPerByte] |= HexDigitValue(text[digits - 1 - i]) << (4 * (i % kDigitsPerByte));
  }
  return bytes;
}

String HexTextToUnicode(StringView text) {
  String out(CountHexDigits(text) / kDigitsPerCharacter, u'\0');
  for (size_t i = 0; i < out.size() * kDigitsPerCharacter; ++i) {
    char16_t& c = out[i / kDigitsPerCharacter];
    c = static_cast<char16_t>(c << 4 | HexDigitValue(text[i]));
  }
  return out;
}

String BytesToHexText(ByteSpan bytes) {
  String out;
  for (size_t i = bytes.size(); i > 0; --i) AppendDigits(out, bytes[i - 1], kDigitsPerByte, kUpperDigits);
  return out;
}

String BufferToHexString(ByteSpan data) {
  return data.size() <= sizeof(uint64_t) ? BytesToHexText(data) : CharactersToHex(Ucs2FromBytes(data), kUpperDigits);
}

String StringToHexConfig(StringView text) { return CharactersToHex(text, kLowerDigits); }

String BytesToHexConfig(ByteSpan bytes) {
  String out;
  for (const uint8_t byte : bytes) AppendDigits(out, byte, kDigitsPerByte, kLowerDigits);
  return out;
}

}  // namespace foyer
