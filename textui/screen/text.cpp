/*
 * Writes text, boxes and fills into the active screen buffer and holds the parsers for colour
 * escapes and numbers. The drawing functions end in WriteStringAt or FillScreenRect, which turn a
 * column and row into a cell and store characters and attributes there; nothing reaches the
 * console from here. WrapText breaks a text into lines and repeats the last colour escape on the
 * lines that follow, so DrawTextInRect can write each line on its own. Widths are measured in
 * cells while ColorCodesActive is set, which EscapeFreeMeasuring takes care of in the functions
 * that lay text out.
 */
#include "textui/screen/text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/strings/text_width.h"
#include "platform/base/scope.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

// Indexed by the EFI colour number.
constexpr std::array<uint32_t, 8> kForegroundCodes = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr std::array<uint32_t, 8> kBackgroundCodes = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr size_t kEscapeScanLimit = 8;
// Together with the scan limit this puts the closing `m` at index 9 at the latest, which is just
// enough for ESC[1;37;40m with its ten characters.
constexpr size_t kEscapeSearchLimit = 10;
constexpr uint8_t kPutCharAttribute = 0x0F;
constexpr uint8_t kBrightShift = 3;
constexpr uint8_t kBrightBit = 0x08;

constexpr char16_t kBoxHorizontal = u'\u2500';
constexpr char16_t kBoxVertical = u'\u2502';
constexpr char16_t kBoxTopLeft = u'\u250C';
constexpr char16_t kBoxTopRight = u'\u2510';
constexpr char16_t kBoxBottomLeft = u'\u2514';
constexpr char16_t kBoxBottomRight = u'\u2518';

// A code that is not in the table gives 0, the same as the table's first entry.
uint8_t IndexIn(const std::array<uint32_t, 8>& table, uint32_t code) {
  const auto found = std::find(table.begin(), table.end(), code);
  return found == table.end() ? 0 : static_cast<uint8_t>(found - table.begin());
}

// Colour escapes take no room while this lives.
class EscapeFreeMeasuring {
 public:
  // The earlier value is put back rather than false, so the guards may nest, as when
  // WriteStringAligned calls WriteStringAt.
  EscapeFreeMeasuring() : previous_(std::exchange(ColorCodesActive, true)) {}
  ~EscapeFreeMeasuring() { ColorCodesActive = previous_; }

 private:
  bool previous_;
};

bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// The characters of the text that fit the cells, a colour escape taking none and never cut in two.
size_t CharsFittingCells(StringView text, size_t cells) {
  size_t used = 0;
  for (size_t at = 0; at < text.size();) {
    if (const size_t escape = ColorCodeLength(text.substr(at)); escape != 0) {
      at += escape;
      continue;
    }
    used += MeasureCells(text.substr(at, 1));
    // A character that would pass the limit is not counted, so the result may fill fewer cells
    // than allowed, and it is 0 when even the first character is too wide.
    if (used > cells) return at;
    ++at;
  }
  return text.size();
}

}  // namespace

size_t ParseAnsiColorEscape(StringView text, ColorEscape& escape) {
  if (text.size() < 2 || text[0] != kEscape || text[1] != u'[') return 0;
  // ESC[m sets no colour and leaves `escape` as the caller passed it; with an empty one,
  // ApplyColorEscape returns the base attribute.
  if (text.size() > 2 && text[2] == u'm') return 2;
  std::optional<uint32_t> number;
  size_t separators = 0;
  ColorEscape found;
  for (size_t at = 2; at < text.size() && at < 2 + kEscapeScanLimit; ++at) {
    const char16_t c = text[at];
    if (IsDigit(c)) {
      number = number.value_or(0) * 10 + (c - u'0');
    } else if (c == u';') {
      // The numbers are told apart by position: bright, then foreground, then the one before `m`
      // as background. A position left empty stays without a value, and ApplyColorEscape then
      // keeps that part of the base.
      if (separators == 0) found.bright = number;
      if (separators == 1) found.foreground = number;
      ++separators;
      number.reset();
    }
    if (at + 1 < text.size() && text[at + 1] == u'm') {
      if (at + 1 >= kEscapeSearchLimit) return 0;
      found.background = number;
      escape = found;
      // This is the index of the `m`, so a caller that adds it in a loop steps past the `m` with
      // its own increment.
      return at + 1;
    }
  }
  return 0;
}

uint8_t ApplyColorEscape(uint8_t base, const ColorEscape& escape) {
  uint8_t attribute = base;
  // The order matters: the foreground clears the whole low half, bright bit included, so bright
  // has to come last. With base 0x07 and ESC[1;33;44m, background 44 is index 1 and gives 0x17,
  // foreground 33 is index 6 and gives 0x16, and bright 1 sets 0x08, giving 0x1E.
  if (escape.background) attribute = (attribute & 0x0F) | IndexIn(kBackgroundCodes, *escape.background) << 4;
  if (escape.foreground) attribute = (attribute & 0xF0) | IndexIn(kForegroundCodes, *escape.foreground);
  if (escape.bright) attribute = (attribute & ~kBrightBit) | ((*escape.bright << kBrightShift) & 0xFF);
  return attribute;
}

void SaveColorEscape(StringView text, String& kept) {
  for (size_t at = text.find(u"\x1b["); at != StringView::npos; at = text.find(u"\x1b[", at + 1)) {
    const size_t end = text.find(u'm', at);
    // An escape without its end, or too long for the buffer, is not kept.
    if (end == StringView::npos || end - at + 1 > kColorEscapeCapacity - 1) continue;
    kept = String(text.substr(at, end - at + 1));
  }
}

void WriteStringAt(size_t column, size_t row, StringView text, uint8_t attribute) {
  if (ActiveScreen == nullptr || row >= ScreenRows) return;
  EscapeFreeMeasuring measuring;
  const size_t cells = MeasureCells(text);
  if (text.empty() || cells == 0) return;
  const size_t start = CellAt(column, row);
  if (attribute != 0) {
    // Filling the whole stretch first also colours the second cell of each wide character, which
    // the loop below steps over. Start and count are both held to the buffer's capacity.
    std::fill_n(&ActiveScreen->attributes[std::min(start, kScreenCellCapacity)],
                std::min(cells, kScreenCellCapacity - std::min(start, kScreenCellCapacity)), attribute);
  }
  uint8_t current = attribute;
  size_t cell = start;
  for (size_t at = 0; at < text.size() && cell < kScreenCellCapacity; ++at) {
    const char16_t c = text[at];
    if (IsLineBreak(c)) break;
    if (c == kNarrowGlyphMarker || c == kWideGlyphMarker) continue;
    ColorEscape escape;
    if (const size_t length = ParseAnsiColorEscape(text.substr(at), escape); length != 0) {
      // Each escape starts again from the caller's attribute, not from the colour in force, so
      // colours do not add up from one escape to the next.
      current = ApplyColorEscape(attribute, escape);
      at += length;
      continue;
    }
    ActiveScreen->characters[cell] = c;
    if (current != 0) ActiveScreen->attributes[cell] = current;
    cell += IsWideChar(c) ? 2 : 1;
  }
}

void WriteStringAligned(size_t left, size_t right, size_t row, Alignment alignment, StringView text,
                        uint8_t attribute) {
  String copy(text);
  EscapeFreeMeasuring measuring;
  const size_t cells = MeasureCells(copy);
  if (cells == 0) return;
  size_t start = left;
  if (alignment == Alignment::kRight) {
    // A text wider than `right` would make the subtraction wrap, so it starts at `left`. Between
    // 10 and 50, a text of 8 cells starts at 42.
    if (cells < right) start = std::max(right - cells, left);
  } else if (alignment == Alignment::kCentre) {
    if (right > left && cells < right - left) {
      // Between 10 and 50, a text of 8 cells starts at 10 + 32 / 2 = 26, with 16 free cells on
      // each side. Only centred text is shortened when it does not fit.
      start = left + (right - cells - left) / 2;
    } else {
      copy.resize(std::min(copy.size(), right > left ? right - left : 0));
    }
  }
  WriteStringAt(start, row, copy, attribute);
}

void PutCharAtCell(char16_t character, size_t cell) {
  if (ActiveScreen == nullptr || cell >= kScreenCellCapacity) return;
  ActiveScreen->characters[cell] = character;
  ActiveScreen->attributes[cell] = kPutCharAttribute;
}

WrappedText WrapText(StringView text, size_t width) {
  // Each line break becomes one separator, so that the text is a row of segments.
  std::vector<String> segments(1);
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
    if (IsLineBreak(text[at])) {
      segments.emplace_back();
    } else {
      segments.back().push_back(text[at]);
    }
  }
  // A break at the very end does not open another line, so "a" with a trailing LF is one line,
  // while empty lines in the middle stay.
  if (segments.size() > 1 && segments.back().empty()) segments.pop_back();
  size_t characters = 0;
  for (const String& segment : segments) characters += segment.size() + 1;

  EscapeFreeMeasuring measuring;
  // Leaves room for one carried escape for each screen row. Once the limit is reached, the rest of
  // a segment that no longer fits is dropped.
  const size_t capacity = characters + kColorEscapeCapacity * ScreenRows + 1;
  WrappedText wrapped;
  String escape;
  const auto emit = [&](StringView piece) {
    // A piece that starts with its own escape needs no carried one. The piece's escapes are saved
    // after it is added, so they act from the next line on.
    if (!escape.empty() && !piece.starts_with(u"\x1b[")) wrapped.text += escape;
    wrapped.text += piece;
    wrapped.text += u'\n';
    SaveColorEscape(piece, escape);
    ++wrapped.lineCount;
  };
  for (const String& whole : segments) {
    StringView segment = whole;
    bool first = true;
    // The capacity is what ends the walk when not even one character fits the width.
    while ((first || !segment.empty()) && wrapped.text.size() + segment.size() + escape.size() + 1 < capacity) {
      first = false;
      if (MeasureCells(segment) <= width) {
        emit(segment);
        break;
      }
      const size_t fitting = CharsFittingCells(segment, width);
      size_t space = 0;
      // Looks back for a space to break at; index 0 does not count, since 0 stands for none found.
      // "set boot order" at width 10 fits up to "set boot o", so the space at 8 ends the line and
      // is dropped, and "order" follows. Without a space the text is cut at the width: "abcdefgh"
      // at width 3 gives "abc", "def" and "gh".
      for (size_t at = fitting > 0 ? fitting - 1 : 0; at >= 1; --at) {
        if (segment[at] == u' ') {
          space = at;
          break;
        }
      }
      if (space != 0) {
        emit(segment.substr(0, space));
        segment.remove_prefix(space + 1);
      } else {
        emit(segment.substr(0, fitting));
        segment.remove_prefix(fitting);
      }
    }
  }
  return wrapped;
}

void DrawTextInRect(size_t column, size_t row, size_t width, size_t lines, StringView text, uint8_t attribute) {
  const WrappedText wrapped = WrapText(text, width);
  // A view into `wrapped`, which has to live as long as the loop.
  StringView rest = wrapped.text;
  for (size_t line = 0; line < std::min(wrapped.lineCount, lines) && !rest.empty(); ++line) {
    const size_t end = std::min(rest.find_first_of(u"\r\n"), rest.size());
    WriteStringAt(column, row + line, rest.substr(0, end), attribute);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!rest.empty() && IsLineBreak(rest.front())) rest.remove_prefix(1);
  }
}

size_t MeasureTextLines(StringView text, size_t* widest) {
  size_t lines = 0;
  size_t start = 0;
  // The end of the text counts as a break too, so an empty text is one line and a text ending in
  // LF has an empty last line, unlike in WrapText.
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && !IsLineBreak(text[at])) continue;
    // Only ever raised, so the caller sets the starting value and can carry it over several texts.
    if (widest != nullptr) *widest = std::max(*widest, MeasureCells(text.substr(start, at - start)));
    if (at < text.size() && text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
    if (at >= text.size() || text[at] == u'\n') ++lines;
    start = at + 1;
  }
  return lines;
}

void DrawBoxFrame(size_t column, size_t row, size_t width, size_t height) {
  if (height == 0) return;
  // The corners stand even on a box narrower than two cells; a box one row high shows its bottom edge.
  const String middle(width > 2 ? width - 2 : 0, kBoxHorizontal);
  // Attribute 0 keeps the colours of the fill beneath the frame.
  WriteStringAt(column, row, kBoxTopLeft + middle + kBoxTopRight, 0);
  WriteStringAt(column, row + height - 1, kBoxBottomLeft + middle + kBoxBottomRight, 0);
  const size_t right = column + std::max<size_t>(width, 1) - 1;
  // Written as a sum because a subtraction could wrap. A box at row 5 with height 4 has its edges
  // on rows 5 and 8 and its sides on rows 6 and 7.
  for (size_t inner = row + 1; inner + 1 < row + height; ++inner) {
    WriteStringAt(column, inner, StringView(&kBoxVertical, 1), 0);
    WriteStringAt(right, inner, StringView(&kBoxVertical, 1), 0);
  }
}

void FillScreenRect(size_t column, size_t row, size_t width, size_t height, uint8_t attribute) {
  if (ActiveScreen == nullptr || ShadowScreen == nullptr || column >= ScreenColumns) return;
  // The last row and the last column of the screen are not filled. With 100 columns, a width of 20
  // at column 90 becomes 9 and covers columns 90 to 98.
  const size_t end = std::min(row + height, ScreenRows - 1);
  if (column + width >= ScreenColumns) width = ScreenColumns - column - 1;
  for (size_t line = row; line < end; ++line) {
    const size_t start = CellAt(column, line);
    // Half of a wide character would be left behind on its left.
    if (column > 0 && IsWideChar(ShadowScreen->characters[start - 1])) ActiveScreen->characters[start - 1] = u' ';
    std::fill_n(&ActiveScreen->characters[start], width, u' ');
    std::fill_n(&ActiveScreen->attributes[start], width, attribute);
  }
}

void DrawBox(size_t column, size_t row, size_t width, size_t height, uint8_t attribute, bool frame, bool shadow) {
  // The shadow is laid first and the box drawn over it, so only two columns on the right and one
  // row below stay visible. The fill has to come before the frame, whose cells it would otherwise
  // blank.
  if (shadow) FillScreenRect(column + 2, row + 1, width, height, 0);
  FillScreenRect(column, row, width, height, attribute);
  if (frame && width > 0) DrawBoxFrame(column, row, width, height);
}

uint64_t ParseNumber(StringView text, uint32_t radix) {
  if (radix != 10 && radix != 16 && radix != 32) return 0;
  bool negative = false;
  if (radix == 32 && !text.empty() && text.front() == u'-') {
    negative = true;
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (const char16_t c : text) {
    const int digit = radix == 16 ? HexDigitValue(c) : (IsDigit(c) ? c - u'0' : -1);
    if (digit < 0) break;
    value = value * (radix == 16 ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  // Two's complement: "-5" gives the 64-bit pattern of -5, which the caller casts to a signed
  // type. A value too large wraps around without notice.
  return negative ? ~value + 1 : value;
}

String FormatTwoDigits(uint64_t value) {
  String digits;
  // Runs at least once, so 0 still gives a digit. Two digits are the minimum, not a limit: 0 gives
  // "00", 7 gives "07" and 123 gives "123".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (digits.size() < 2) digits.insert(digits.begin(), u'0');
  return digits;
}

}  // namespace foyer
