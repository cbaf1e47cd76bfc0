// The string operators. Texts are read in the current language from the form set being evaluated, and what they make
// goes back into it as scratch strings.

#include <algorithm>

#include "engine/expressions/evaluation.h"
#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/services/hii_strings.h"
#include "platform/services/protocol.h"
#include "platform/uefi/regular_expression.h"

namespace foyer {
namespace {

// FIND pushes this when there is no match, because 0 is a valid match position.
constexpr uint64_t kNotFound = ~uint64_t{0};
// Sixteen hex digits fill 64 bits exactly. Twenty decimal digits is the length of
// 18446744073709551615, the largest 64-bit number, so there the digit count alone is no proof
// against overflow.
constexpr size_t kMaxHexDigits = 16;
constexpr size_t kMaxDecimalDigits = 20;
// Far more texts than one expression of a real form set makes.
constexpr size_t kMaxScratchStrings = 256;

enum class FindFormat : uint8_t { CaseSensitive = 0, CaseInsensitive = 1 };
constexpr uint8_t kSpanOutsideRanges = 0x01;

// Changes characters one for one, so the length stays the same and a position found in the folded
// text also holds in the original. FIND relies on this.
String UpperAscii(StringView text) {
  String upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), ToUpperAscii);
  return upper;
}

// The hex digits after the first "0X", or else the leading decimal digits, as a number of at most 64 bits.
Result<uint64_t> ParseUnsigned(StringView text) {
  const String upper = UpperAscii(text);
  // The prefix may stand anywhere and wins over leading decimal digits: "12 0x1F" gives 31, not
  // 12. Folding the text first lets "0x" and lower-case digits match too.
  const size_t prefix = upper.find(u"0X");
  uint64_t number = 0;
  size_t digits = 0;
  if (prefix != String::npos) {
    for (size_t i = prefix + 2; i < upper.size() && HexDigitValue(upper[i]) >= 0; ++i, ++digits) {
      // Leading zeros count as digits, so a seventeenth digit is refused even when the number
      // itself would fit.
      if (digits == kMaxHexDigits) return EFI_BUFFER_TOO_SMALL;
      number = number << 4 | static_cast<uint64_t>(HexDigitValue(upper[i]));
    }
    return number;
  }
  constexpr uint64_t kDecimalBase = 10;
  for (size_t i = 0; i < upper.size() && IsDigit(upper[i]); ++i, ++digits) {
    const uint64_t digit = upper[i] - u'0';
    // The comparison is made before the multiplication, which could otherwise wrap unnoticed. With
    // number at 1844674407370955161, a next digit of 5 passes and gives the largest 64-bit value,
    // while 6 lowers the bound to 1844674407370955160 and is refused.
    if (digits == kMaxDecimalDigits || number > (~uint64_t{0} - digit) / kDecimalBase) return EFI_BUFFER_TOO_SMALL;
    number = number * kDecimalBase + digit;
  }
  // Text that starts with no digit gives 0, not an error.
  return number;
}

Result<String> ChangeCase(StringView text, bool upper) {
  UnicodeCollationProtocol* collation = LocateUnicodeCollation();
  if (collation == nullptr) return EFI_NOT_FOUND;
  auto* change = upper ? collation->StrUpr : collation->StrLwr;
  if (change == nullptr) return EFI_UNSUPPORTED;
  // The protocol changes the text in place, so it works on a copy, which is then cut to the
  // terminator the call left.
  String changed(text);
  change(collation, changed.data());
  changed.resize(ViewOf(changed.c_str()).size());
  return changed;
}

// TOKEN: the index-th piece of the source between whole delimiters.
String Token(StringView source, StringView delimiter, uint64_t index) {
  size_t start = 0;
  // Each turn moves start past one delimiter. For "a;b;c" with ";" and index 1, start becomes 2,
  // the next delimiter is at 3, and the piece is "b". Running out of delimiters early gives an
  // empty string.
  for (uint64_t skipped = 0; skipped < index; ++skipped) {
    // An empty delimiter would match at start without advancing, so it counts as never found:
    // index 0 then gives the whole source and a higher index gives nothing.
    const size_t found = delimiter.empty() ? StringView::npos : source.find(delimiter, start);
    if (found == StringView::npos) return {};
    start = found + delimiter.size();
  }
  const size_t end = delimiter.empty() ? StringView::npos : source.find(delimiter, start);
  return String(source.substr(start, end == StringView::npos ? StringView::npos : end - start));
}

// The ranges are pairs of first and last character, both inclusive: "09AF" covers 0 to 9 and A to
// F. An odd character at the end has no partner and is ignored.
bool InRange(StringView ranges, char16_t c) {
  for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
    if (c >= ranges[i] && c <= ranges[i + 1]) return true;
  }
  return false;
}

// MATCH2: the first regular-expression engine that knows the syntax decides; none gives UNDEFINED.
Result<ExpressionValue> MatchRegularExpression(const Guid& syntax, const String& text, const String& pattern) {
  const ExpressionValue undefined = ExpressionValue::OfType(IfrType::Undefined);
  for (Handle handle : LocateHandles<RegularExpressionProtocol>()) {
    auto* engine = TRY(HandleInterface(handle, RegularExpressionProtocol::kGuid));
    auto* regex = static_cast<RegularExpressionProtocol*>(engine);
    size_t size = 0;
    // The first call passes no buffer and only learns the size in bytes; the second fills the
    // list. An engine that succeeds at once with size 0 lists no syntax and is passed over.
    Status status = regex->GetInfo(regex, &size, nullptr);
    std::vector<Guid> syntaxes(size / sizeof(Guid));
    if (status == EFI_BUFFER_TOO_SMALL) status = regex->GetInfo(regex, &size, syntaxes.data());
    TRY(status);
    syntaxes.resize(std::min(syntaxes.size(), size / sizeof(Guid)));
    if (std::find(syntaxes.begin(), syntaxes.end(), syntax) == syntaxes.end()) continue;
    Boolean matched = 0;
    TRY(regex->MatchString(regex, text.c_str(), pattern.c_str(), &syntax, &matched, nullptr, nullptr));
    return ExpressionValue::OfBoolean(matched != 0);
  }
  return undefined;
}

}  // namespace

ScratchStrings ExpressionStrings;

// Only the counters go back to zero; the ids stay and are given new text by the next evaluation. A
// scratch id kept from an earlier evaluation can therefore change its text, so a result that must
// last has to be copied out first.
void ScratchStrings::StartEvaluation() {
  for (Pool& pool : pools_) pool.used = 0;
}

Result<StringId> ScratchStrings::Make(HiiHandle handle, StringView text) {
  auto pool = std::find_if(pools_.begin(), pools_.end(), [handle](const Pool& p) { return p.handle == handle; });
  if (pool == pools_.end()) pool = pools_.insert(pools_.end(), Pool{handle, {}});
  // A form set's expressions must not fill its string package, whatever they hold.
  if (pool->used >= kMaxScratchStrings) return EFI_OUT_OF_RESOURCES;
  // Slots below used belong to the current evaluation. The slot at used, if there is one, holds an
  // id from an earlier evaluation that can be overwritten instead of adding another string to the
  // package.
  if (pool->used < pool->ids.size()) {
    const StringId id = pool->ids[pool->used];
    if (SetStringAllLanguages(handle, id, text) == id) {
      ++pool->used;
      return id;
    }
  }
  // The form set may have been replaced since the id was made.
  const StringId id = NewStringAllLanguages(handle, text);
  if (id == kInvalidStringId || id == 0) return EFI_OUT_OF_RESOURCES;
  // A stale id is replaced in its own slot, so the pool doesn't grow and the dead id is no longer
  // taken for scratch.
  if (pool->used < pool->ids.size()) {
    pool->ids[pool->used] = id;
  } else {
    pool->ids.push_back(id);
  }
  ++pool->used;
  return id;
}

// Searches the pool's whole id list, not just the part in use, so an id still counts as scratch
// after StartEvaluation.
bool ScratchStrings::IsScratch(HiiHandle handle, const ExpressionValue& value) const {
  if (value.type != IfrType::String) return false;
  for (const Pool& pool : pools_) {
    if (pool.handle == handle && std::find(pool.ids.begin(), pool.ids.end(), value.StringIdValue()) != pool.ids.end()) {
      return true;
    }
  }
  return false;
}

// A value that is no string gives EFI_UNSUPPORTED, and a failed lookup becomes EFI_NOT_FOUND
// whatever its cause.
Result<String> Evaluation::Text(const ExpressionValue& value) {
  if (value.type != IfrType::String) return EFI_UNSUPPORTED;
  const Result<String> text = GetHiiString(site_.handle, value.StringIdValue());
  if (!text) return EFI_NOT_FOUND;
  return text;
}

Result<ExpressionValue> Evaluation::NewText(StringView text) {
  return ExpressionValue::OfString(TRY(ExpressionStrings.Make(site_.handle, text)));
}

Result<ExpressionValue> Evaluation::PopAsUint() {
  const ExpressionValue value = TRY(Pop());
  if (value.IsNumeric()) return ExpressionValue::OfNumber(IfrType::Uint64, value.Number());
  if (value.type != IfrType::String) return EFI_UNSUPPORTED;
  return ExpressionValue::OfNumber(IfrType::Uint64, TRY(ParseUnsigned(TRY(Text(value)))));
}

// Unlike PopAsUint, this doesn't parse strings: a position or length must already be an integer.
Result<uint64_t> Evaluation::PopIndex() {
  const ExpressionValue value = TRY(Pop());
  if (!value.IsInteger()) return EFI_UNSUPPORTED;
  return value.Number();
}

Result<String> Evaluation::PopText() { return Text(TRY(Pop())); }

// Operands come off the stack in the reverse of the order they were pushed, so the order of the
// pops in each case is part of the operator's meaning. Where one line pops twice, the declarators
// run left to right. An error return doesn't put popped operands back.
Status Evaluation::CarryString(const IfrOpcode& opcode) {
  switch (opcode.op) {
    case IfrOp::ToLower:
    case IfrOp::ToUpper: {
      const String text = TRY(PopText());
      return Push(TRY(NewText(TRY(ChangeCase(text, opcode.op == IfrOp::ToUpper)))));
    }
    case IfrOp::Match: {
      const ExpressionValue text = TRY(Pop()), pattern = TRY(Pop());
      if (text.type != IfrType::String || pattern.type != IfrType::String) return EFI_UNSUPPORTED;
      const String a = TRY(Text(text)), b = TRY(Text(pattern));
      UnicodeCollationProtocol* collation = LocateUnicodeCollation();
      if (collation == nullptr || collation->MetaiMatch == nullptr) return EFI_UNSUPPORTED;
      return Push(ExpressionValue::OfBoolean(collation->MetaiMatch(collation, a.c_str(), b.c_str()) != 0));
    }
    case IfrOp::ToString: {
      const uint8_t format = TRY(opcode.Fields<IfrFormatOp>()).format;
      const ExpressionValue value = TRY(Pop());
      // A string passes through with its own id, whatever the format, and uses no scratch string.
      if (value.type == IfrType::String) return Push(value);
      if (value.type == IfrType::Boolean) return Push(TRY(NewText(value.IsTrue() ? u"True" : u"False")));
      if (!value.IsInteger()) return EFI_UNSUPPORTED;
      static constexpr const char16_t* kFormats[] = {u"%ld", u"%ld", u"%lx", u"%lX"};
      if (format >= std::size(kFormats)) return EFI_UNSUPPORTED;
      return Push(TRY(NewText(FormatStringUnbounded(kFormats[format], value.Number()))));
    }
    case IfrOp::Mid: {
      const uint64_t length = TRY(PopIndex()), start = TRY(PopIndex());
      const String text = TRY(PopText());
      // A start at or past the end is an empty result, not an error, and substr would throw for a
      // start beyond it. A length that is too long is cut: "abcdef" from 4 for 10 gives "ef".
      if (length == 0 || start >= text.size()) return Push(TRY(NewText(u"")));
      return Push(TRY(NewText(StringView(text).substr(start, length))));
    }
    case IfrOp::Find: {
      const auto format = static_cast<FindFormat>(TRY(opcode.Fields<IfrFormatOp>()).format);
      if (format != FindFormat::CaseSensitive && format != FindFormat::CaseInsensitive) return EFI_UNSUPPORTED;
      const uint64_t start = TRY(PopIndex());
      String wanted = TRY(PopText()), text = TRY(PopText());
      if (format == FindFormat::CaseInsensitive) {
        wanted = UpperAscii(wanted);
        text = UpperAscii(text);
      }
      // A start at the end counts as not found even for an empty wanted text, which find alone
      // would report as a match there.
      const size_t found = start < text.size() ? text.find(wanted, start) : String::npos;
      return Push(ExpressionValue::OfNumber(IfrType::Uint64, found == String::npos ? kNotFound : found));
    }
    case IfrOp::Token: {
      const uint64_t index = TRY(PopIndex());
      const String delimiter = TRY(PopText()), source = TRY(PopText());
      return Push(TRY(NewText(Token(source, delimiter, index))));
    }
    case IfrOp::StringRef1: return Push(ExpressionValue::OfString(TRY(opcode.Fields<IfrStringRef1Op>()).stringId));
    case IfrOp::StringRef2: {
      const uint16_t id = TRY(PopQuestionId());
      // The id is pushed only if it has text in this form set; otherwise an empty scratch string
      // stands in, so later operators still get a readable string.
      if (GetHiiString(site_.handle, id)) return Push(ExpressionValue::OfString(id));
      return Push(TRY(NewText(u"")));
    }
    case IfrOp::Length: {
      const ExpressionValue value = TRY(Pop());
      const Result<String> text = Text(value);
      if (!text) return EFI_INVALID_PARAMETER;
      return Push(ExpressionValue::OfNumber(IfrType::Uint64, text->size()));
    }
    case IfrOp::Span: {
      const uint8_t flags = TRY(opcode.Fields<IfrFormatOp>()).format;
      const uint64_t start = TRY(PopIndex());
      const String ranges = TRY(PopText()), text = TRY(PopText());
      if (text.empty() || start >= text.size()) return EFI_UNSUPPORTED;
      const bool outside = (flags & kSpanOutsideRanges) != 0;
      // The flag picks which kind of character ends the scan. For "12ab" with ranges "09" and
      // start 0, a clear flag stops at 0, the first character inside the ranges, and a set flag
      // stops at 2, the first one outside. If nothing stops it, the result is the text's length,
      // not kNotFound.
      size_t position = start;
      while (position < text.size() && InRange(ranges, text[position]) == outside) ++position;
      return Push(ExpressionValue::OfNumber(IfrType::Uint64, position));
    }
    case IfrOp::Catenate: {
      const ExpressionValue last = TRY(Pop()), first = TRY(Pop());
      if (last.type != IfrType::String || first.type != IfrType::String) return EFI_UNSUPPORTED;
      return Push(TRY(NewText(TRY(Text(first)) + TRY(Text(last)))));
    }
    case IfrOp::Match2: {
      const Guid syntax = TRY(opcode.Fields<IfrMatch2Op>()).syntaxType;
      const ExpressionValue text = TRY(Pop()), pattern = TRY(Pop());
      // An operand of the wrong type gives UNDEFINED here, where MATCH fails the evaluation. A
      // string whose text can't be read is still an error.
      if (text.type != IfrType::String || pattern.type != IfrType::String) {
        return Push(ExpressionValue::OfType(IfrType::Undefined));
      }
      return Push(TRY(MatchRegularExpression(syntax, TRY(Text(text)), TRY(Text(pattern)))));
    }
    default: return EFI_UNSUPPORTED;
  }
}

}  // namespace foyer
