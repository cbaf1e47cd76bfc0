#include "platform/base/format.h"

#include <algorithm>

namespace foyer {
namespace {

constexpr size_t kMaxWidth = 1024;

struct Directive {
  bool zeroPadded = false;
  bool wide = false;
  size_t width = 0;
};

void AppendNumber(String& out, const Directive& directive, uint64_t value, char16_t conversion) {
  const bool decimal = conversion == u'd' || conversion == u'i';
  if (!directive.wide)
    value = decimal ? static_cast<uint64_t>(static_cast<int32_t>(value)) : static_cast<uint32_t>(value);
  const bool negative = decimal && static_cast<int64_t>(value) < 0;
  if (negative) value = 0 - value;

  const StringView alphabet = conversion == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
  const unsigned base = decimal ? 10 : 16;
  String reversed;
  do {
    reversed.push_back(alphabet[value % base]);
    value /= base;
  } while (value != 0);

  const size_t padding = directive.width - std::min(directive.width, reversed.size() + (negative ? 1 : 0));
  if (directive.zeroPadded) reversed.append(padding, u'0');
  if (negative) reversed.push_back(u'-');
  if (!directive.zeroPadded) reversed.append(padding, u' ');
  out.append(reversed.rbegin(), reversed.rend());
}

String GuidText(const Guid& guid, bool upperCase) {
  const uint8_t* tail = guid.data4;
  String text = Format(u"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.data1, guid.data2, guid.data3, tail[0],
                       tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
  if (upperCase) std::transform(text.begin(), text.end(), text.begin(), ToUpperAscii);
  return text;
}

String StatusText(Status status) {
  const char* name = GetStatusName(status);
  return name != nullptr ? ToUcs2(name) : Format(u"%S(%X)", "Status Code", status);
}

void AppendArgument(String& out, const Directive& directive, char16_t conversion, const FormatArgument& argument) {
  switch (argument.kind) {
    case FormatArgument::Kind::Ucs2:
      out += StringView(static_cast<const char16_t*>(argument.data), argument.number);
      break;
    case FormatArgument::Kind::Ascii: out += ToUcs2({static_cast<const char*>(argument.data), argument.number}); break;
    case FormatArgument::Kind::Guid:
      out += GuidText(*static_cast<const Guid*>(argument.data), conversion == u'G');
      break;
    case FormatArgument::Kind::Number:
      if (conversion == u'c') {
        out.push_back(static_cast<char16_t>(argument.number));
      } else if (conversion == u'r') {
        out += StatusText(static_cast<Status>(argument.number));
      } else {
        AppendNumber(out, directive, argument.number, conversion);
      }
      break;
  }
}

}  // namespace

String FormatStringVa(StringView format, std::initializer_list<FormatArgument> arguments) {
  const FormatArgument* next = arguments.begin();
  const auto accept = [&format](char16_t c) {
    const bool found = format.starts_with(c);
    if (found) format.remove_prefix(1);
    return found;
  };

  String out;
  for (; !format.empty(); format.remove_prefix(1)) {
    if (!accept(u'%')) {
      out.push_back(format.front());
      continue;
    }
    Directive directive;
    directive.zeroPadded = accept(u'0');
    if (accept(u'*') && next != arguments.end()) directive.width = std::min<size_t>((next++)->number, kMaxWidth);
    for (; !format.empty() && IsDigit(format.front()); format.remove_prefix(1)) {
      directive.width = std::min(directive.width * 10 + (format.front() - u'0'), kMaxWidth);
    }
    directive.wide = accept(u'l');
    if (format.empty()) break;

    const char16_t conversion = format.front();
    if (StringView(u"sSacgGrdixX").find(conversion) == StringView::npos) {
      out.push_back(conversion);
    } else if (next != arguments.end()) {
      AppendArgument(out, directive, conversion, *next++);
    }
  }
  return out;
}

}  // namespace foyer
