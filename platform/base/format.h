#pragma once

#include <initializer_list>

#include "platform/base/guid.h"
#include "platform/base/status.h"
#include "platform/base/text.h"

namespace foyer {

// One argument of the formatter. It knows its own type, so a format from a string package cannot misread it.
struct FormatArgument {
  enum class Kind : uint8_t { Number, Ucs2, Ascii, Guid };

  template <typename T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>) FormatArgument(T value)
      : kind(Kind::Number), number(static_cast<uint64_t>(value)) {}
  FormatArgument(StringView text) : kind(Kind::Ucs2), number(text.size()), data(text.data()) {}
  FormatArgument(const String& text) : FormatArgument(StringView(text)) {}
  FormatArgument(const char16_t* text) : FormatArgument(ViewOf(text)) {}
  FormatArgument(std::string_view text) : kind(Kind::Ascii), number(text.size()), data(text.data()) {}
  FormatArgument(const std::string& text) : FormatArgument(std::string_view(text)) {}
  FormatArgument(const char* text) : FormatArgument(std::string_view(text != nullptr ? text : "")) {}
  FormatArgument(const Guid& guid) : kind(Kind::Guid), data(&guid) {}

  Kind kind;
  uint64_t number = 0;  // the value, or a text's length
  const void* data = nullptr;
};

// Not printf. A directive is "%", an optional "0", a width or "*", an optional "l" (64 bits), and one of:
//   s S a  a text      c  a character      g G  a GUID      r  a status      d i  signed      x X  hexadecimal
// The width pads numbers only. Any other conversion is copied as text, and a missing argument prints nothing.
String FormatStringVa(StringView format, std::initializer_list<FormatArgument> arguments);

template <typename... Arguments>
String FormatStringUnbounded(StringView format, const Arguments&... arguments) {
  return FormatStringVa(format, {FormatArgument(arguments)...});
}

// Cuts the text to the buffer, terminates it, and returns the number of characters written.
template <typename... Arguments>
size_t FormatString(std::span<char16_t> buffer, StringView format, const Arguments&... arguments) {
  return CopyTerminated(buffer, FormatStringUnbounded(format, arguments...));
}

// The everyday spelling of FormatStringUnbounded.
template <typename... Arguments>
String Format(StringView format, const Arguments&... arguments) {
  return FormatStringUnbounded(format, arguments...);
}

}  // namespace foyer
