/*
 * Breaks a text into lines, places them in the box and draws them one character at a time. SetText
 * comes first: it keeps the source with its colour escapes and derives the display text without
 * them. Draw gets each line's length from WordBreak or CharBreak, then walks source and display
 * text side by side so that colours change at the right character. It records line ends and the
 * line number as it goes, and DrawCaret reads both.
 */
#include "widgets/media/text_box.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/text.h"

namespace foyer {
namespace {

constexpr int64_t kFixedOne = 1 << 16;
constexpr float kCaretHeight = 16;
constexpr char16_t kLineFeed = u'\n';

// Control characters such as tab and line feed count as blanks; 0 does not, because it ends the
// text.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

// Chinese and Japanese are written without blanks, and a line may end between any two of their characters.
bool IsIdeographic(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// No line starts with a closing mark, a small kana or the prolonged sound mark, and none ends with an opening mark.
bool StartsNoLine(char16_t c) {
  static constexpr StringView kNoStart =
      u"\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u30FC\u309D\u309E\u30FD\u30FE\u3005\u300D\u300F\uFF09"
      u"\uFF3D\uFF5D\u3015\u3009\u300B\u3011\u3019\u3017\u301F\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087"
      u"\u308E\u3095\u3096\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u309B\u309C"
      u").,;:!?%]}";
  return kNoStart.find(c) != StringView::npos;
}
bool EndsNoLine(char16_t c) {
  static constexpr StringView kNoEnd = u"\u300C\u300E\uFF08\uFF3B\uFF5B\u3014\u3008\u300A\u3010\u3018\u3016\u301D([{";
  return kNoEnd.find(c) != StringView::npos;
}

// Whether a line may end between `before` and `after`, where neither is a blank.
bool BreaksBetween(char16_t before, char16_t after) {
  // One ideographic side is enough: a line may end inside "中A", but not inside "中)" or "(中".
  return (IsIdeographic(before) || IsIdeographic(after)) && !StartsNoLine(after) && !EndsNoLine(before);
}

// A high surrogate takes the next unit with it, but counts alone as the last unit, so a walk never
// passes the end. The caller must ensure that at is before end.
size_t UnitsOf(const char16_t* at, const char16_t* end) {
  return *at >= 0xD800 && *at <= 0xDBFF && at + 1 < end ? 2 : 1;
}

// Widths in 16.16 pixels, one character at a time, with the hinting adjustment between neighbours.
class Measure {
 public:
  explicit Measure(const gfx::Paint& paint) : paint_(paint) {}

  // The width the character at `at` adds, and how many units it takes.
  int64_t Next(const char16_t* at, const char16_t* end, size_t& units) {
    units = UnitsOf(at, end);
    size_t index = 0;
    const char32_t character = gfx::NextCharacter(std::u16string_view(at, units), index);
    const gfx::GlyphAdvance glyph = gfx::GetGlyphAdvance(character, paint_);
    // The deltas are in 64ths of a pixel, and this rounds their difference to whole pixels. A
    // difference of -40 gives floor(-8 / 64) = -1, where integer division would give 0.
    const int64_t kerning = static_cast<int64_t>(std::floor((glyph.leftDelta - previousDelta_ + 32) / 64.0));
    previousDelta_ = glyph.rightDelta;
    return glyph.advance + kerning * kFixedOne;
  }

 private:
  const gfx::Paint& paint_;
  int32_t previousDelta_ = 0;
};

int64_t Limit(float width) { return static_cast<int64_t>(width * kFixedOne); }

}  // namespace

bool ColorOfEscape(StringView escape, gfx::Color& color) {
  // The escape may begin with the real escape character or with the four characters \x1b spelled
  // out, hence the two lengths.
  const size_t start = escape.starts_with(u"\x1b[") ? 2 : escape.starts_with(u"\\x1b[") ? 5 : 0;
  if (start == 0) return false;
  int field = 0;
  uint8_t values[2] = {};
  for (size_t i = start; i < escape.size() && i < start + kEscapeParameterLimit; ++i) {
    const char16_t c = escape[i];
    if (c == u'm') break;
    if (c == u';') {
      // In "1;31;40m" the second ";" arrives with 31 in values[1], which picks table entry 1. In
      // "1;31m" the "m" comes first, so color stays untouched.
      if (++field == 2) {
        const uint8_t code = values[1];
        const bool known = code >= kFirstColorCode && code < kFirstColorCode + std::size(kTextColorTable);
        color = kTextColorTable[known ? code - kFirstColorCode : 0];
        return true;
      }
    } else if (IsDigit(c) && field < 2) {
      values[field] = static_cast<uint8_t>(values[field] * 10 + (c - u'0'));
    }
  }
  return false;
}

void CTextBox::SetText(const char16_t* source, size_t length, const gfx::Paint& paint) {
  source_ = source;
  sourceLength_ = length;
  // Only the address is kept, so the paint must live as long as GetTextHeight may be called.
  paint_ = &paint;
  display_ = source != nullptr ? StripColorCodes(StringView(source, length)) : String();
  // The display text ends at its first terminator.
  display_.resize(std::char_traits<char16_t>::length(display_.c_str()));
}

int32_t CTextBox::MeasureText(const char16_t* begin, const char16_t* end, const gfx::Paint& paint) {
  Measure measure(paint);
  int64_t total = 0;
  for (const char16_t* at = begin; at < end && *at != 0;) {
    size_t units = 0;
    total += measure.Next(at, end, units);
    at += units;
  }
  // The fraction is dropped once, after the sum: three advances of 10.5 without kerning give 31,
  // not 30.
  return static_cast<int32_t>(total / kFixedOne);
}

size_t CTextBox::CharBreak(const char16_t* text, const char16_t* end, const gfx::Paint& paint, float width) {
  Measure measure(paint);
  const int64_t limit = Limit(width);
  int64_t running = 0;
  const char16_t* at = text;
  while (at < end && *at != 0) {
    size_t units = 0;
    running += measure.Next(at, end, units);
    at += units;
    // The character that reaches the width still belongs to the line: at width 100, characters of
    // 30 pixels give a line of four.
    if (running >= limit) break;
  }
  // At least one unit is taken from a text that is not empty, so a caller's loop moves on.
  return std::max<size_t>(static_cast<size_t>(at - text), std::min<size_t>(1, static_cast<size_t>(end - text)));
}

// Measures until the width is passed, then goes back to the last place where a line may end. With
// characters of 10 pixels, "ab cd ef" at width 45 passes the limit on "d" and returns 3, the start
// of "cd". A text that starts with a terminator returns 0, so callers that loop must cut the text
// there first.
size_t CTextBox::WordBreak(const char16_t* text, const char16_t* end, const gfx::Paint& paint, float width) {
  const char16_t* textEnd = text;
  while (textEnd < end && *textEnd != 0) ++textEnd;
  const char16_t* lineFeed = std::find(text, textEnd, kLineFeed);
  // The line feed belongs to the line it ends: "ab\ncd" has a cap of 3.
  const size_t cap = static_cast<size_t>(lineFeed - text) + (lineFeed < textEnd ? 1 : 0);

  Measure measure(paint);
  const int64_t limit = Limit(width);
  int64_t running = 0;
  size_t wordStart = 0;
  // A word joined by a hyphen may also end its line after the hyphen ("Mainboard-" / "Temperatur").
  size_t afterHyphen = 0;
  bool previousBlank = true;
  size_t result = static_cast<size_t>(textEnd - text);
  for (const char16_t* at = text; at < textEnd;) {
    const size_t index = static_cast<size_t>(at - text);
    const bool blank = IsBlank(*at);
    // previousBlank starts true, so at[-1] is not read at the first character.
    if (!blank && (previousBlank || BreaksBetween(at[-1], *at))) wordStart = index;
    previousBlank = blank;
    size_t units = 0;
    running += measure.Next(at, textEnd, units);
    if (running > limit) {
      if (blank) {
        const char16_t* after = at;
        while (after < textEnd && IsBlank(*after)) ++after;
        // The whole run of blanks stays on this line, so that the next one starts with a word.
        result = static_cast<size_t>(after - text);
      } else if (afterHyphen > wordStart) {
        // Only a hyphen inside the current word counts; one from an earlier word lies before
        // wordStart.
        result = afterHyphen;
      } else if (wordStart > 0) {
        result = wordStart;
      } else {
        // A word with no place to break is cut before the character that does not fit. If that is
        // the first one, it is taken anyway, so the line is never empty.
        result = index > 0 ? index : units;
      }
      break;
    }
    // A hyphen that starts a word is no break, which keeps "-5" together. This runs after the
    // width check, so a hyphen that does not fit is not used either.
    if (*at == u'-' && index > wordStart && !blank) afterHyphen = index + units;
    at += units;
  }
  return std::min(result, cap);
}

size_t CTextBox::CountLines(const gfx::Paint& paint, bool byCharacters) const {
  const float width = right - left;
  const char16_t* at = display_.data();
  const char16_t* end = at + display_.size();
  size_t lines = 0;
  while (at < end) {
    at += byCharacters ? CharBreak(at, end, paint, width) : WordBreak(at, end, paint, width);
    ++lines;
  }
  // An empty text still counts as one line high.
  return std::max<size_t>(lines, 1);
}

float CTextBox::GetTextHeight() const {
  if (right - left <= 0 || paint_ == nullptr) return 0;
  return static_cast<float>(CountLines(*paint_, wrapMode == kLinesCharacters)) * LineHeight(*paint_);
}

void CTextBox::Draw(gfx::Canvas& canvas, const char16_t* text, size_t length, const gfx::Paint& paint) {
  const float width = right - left;
  if (width <= 0 || length == 0 || text == nullptr) return;
  // Cutting at the terminator keeps WordBreak from returning 0, which would leave the line without
  // a last character to look at.
  const String displayed(text, std::find(text, text + length, u'\0'));
  const char16_t* begin = displayed.data();
  const char16_t* end = begin + displayed.size();

  gfx::Paint working = paint;
  // The alignment is worked out below through x, so the canvas must draw from the left.
  working.textAlign = gfx::TextAlign::Left;
  const gfx::FontMetrics metrics = gfx::GetFontMetrics(paint);
  const float lineHeight = LineHeight(paint);
  const bool several = wrapMode == kLinesWords || wrapMode == kLinesCharacters;
  const bool byCharacters = wrapMode == kOneLineCharacters || wrapMode == kLinesCharacters;
  float block = lineHeight;
  if (wrapMode == kLinesWords && placement != kTop) {
    // CountLines reads display_, so the text being drawn stands in for it during the count and the
    // kept text returns afterwards.
    const String kept = std::exchange(display_, displayed);
    block = lineHeight * static_cast<float>(CountLines(paint, false));
    display_ = kept;
  }
  const float height = bottom - top;
  // The ascent is negative: with top 10 and ascent -18 the first baseline is 28. A block of 40 in
  // a height of 100 then moves down by 30 when centred and by 60 at the bottom.
  float baseline = top - metrics.ascent;
  if (placement == kCentre) baseline += (height - block) / 2;
  if (placement == kBottom) baseline += height - block;

  // The source text is walked beside the display text, so that its escapes change the colour at the right place.
  const char16_t* source = source_ != nullptr ? source_ : begin;
  const char16_t* sourceEnd = source_ != nullptr ? source_ + sourceLength_ : end;
  // Applies the escapes in front of the next character, then steps over that character. The
  // position and the colour carry on from line to line.
  const auto stepSource = [&](size_t units) {
    for (;;) {
      if (source >= sourceEnd || *source == 0) return;
      const size_t escape = ColorCodeLength(StringView(source, static_cast<size_t>(sourceEnd - source)));
      if (escape == 0) break;
      gfx::Color color;
      if (ColorOfEscape(StringView(source, escape), color)) working.color = color;
      source += escape;
    }
    source = std::min(source + units, sourceEnd);
  };

  size_t running = 0;
  bool caretDrawn = false;
  lineCount = 0;
  for (uint16_t line = 0;; ++line) {
    const char16_t* lineStart = begin + running;
    if (lineStart >= end) break;
    const size_t units =
        byCharacters ? CharBreak(lineStart, end, paint, width) : WordBreak(lineStart, end, paint, width);
    String shown(lineStart, units);
    if (!byCharacters) {
      size_t lineEnd = running + units;
      const char16_t last = shown.back();
      // "ab " followed by more text takes 3 units but records the end 2. DrawCaret relies on this
      // to notice a caret just past the dropped character.
      if (last == kLineFeed || (last == u' ' && running + units < displayed.size())) --lineEnd;
      if (line < kRecordedLines) lineEnds[line] = lineEnd;
      // One unit replaces one unit, so positions in the line still match the source and the caret.
      for (char16_t& c : shown) {
        if (c == u'\t' || c == u'\r' || c == kLineFeed) c = u' ';
      }
    }
    running += units;
    // Set before the caret is drawn, because DrawCaret uses it to find this line's recorded end.
    lineCount = line;

    const float lineWidth = static_cast<float>(MeasureText(shown.data(), shown.data() + shown.size(), working));
    float x = left;
    if (paint.textAlign == gfx::TextAlign::Center) x += (width - lineWidth) / 2;
    if (paint.textAlign == gfx::TextAlign::Right) x += width - lineWidth;
    const float lineX = x;
    // A line wholly above the drawing surface is skipped, though its escapes still count.
    const bool visible = baseline + metrics.descent + metrics.leading > 0;
    for (size_t i = 0; i < shown.size();) {
      const size_t step = UnitsOf(shown.data() + i, shown.data() + shown.size());
      // Comes before the drawing, so an escape in front of this character already colours it.
      stepSource(step);
      const char16_t* glyph = shown.data() + i;
      if (visible) canvas.DrawText(std::u16string_view(glyph, step), x, baseline, working);
      x += static_cast<float>(MeasureText(glyph, glyph + step, working));
      i += step;
    }
    // The first line that reaches the caret draws it. For a line of units 6 to 10, running is 11,
    // and caret 8 gives offset 2.
    if (caretShown && !caretDrawn && running >= caretIndex && !byCharacters) {
      const size_t offset = std::min<size_t>(caretIndex - (running - units), units);
      DrawCaret(canvas, lineStart, offset, lineX, baseline, lineHeight, paint);
      caretDrawn = true;
    }
    if (!several || running >= displayed.size()) break;
    baseline += lineHeight;
    // Stops once the next line's top would lie at or below the box; a line that fits in part is
    // still drawn.
    if (baseline + metrics.ascent >= bottom) break;
  }
  // A final line feed opens an empty line that the loop does not visit. "ab\n" records the ends 2
  // and 3 and leaves lineCount at 1.
  if (!displayed.empty() && displayed.back() == kLineFeed && !byCharacters) {
    ++lineCount;
    if (lineCount < kRecordedLines) lineEnds[lineCount] = displayed.size();
  }
}

void CTextBox::DrawCaret(gfx::Canvas& canvas, const char16_t* lineStart, size_t caretOffset, float x, float baseline,
                         float lineHeight, const gfx::Paint& paint) {
  float caretX = x + static_cast<float>(MeasureText(lineStart, lineStart + caretOffset, paint));
  float caretY = baseline;
  const uint16_t line = lineCount;
  // A caret just past the line feed or space that ended the line belongs to the start of the next
  // line: in "ab\n" caret 2 stays after "b", while caret 3 moves down.
  if (line < kRecordedLines && caretIndex == lineEnds[line] + 1 && caretIndex > 0) {
    const char16_t before = display_.size() >= caretIndex ? display_[caretIndex - 1] : lineStart[caretOffset - 1];
    if (before == kLineFeed || before == u' ') {
      caretX = x;
      caretY = baseline + lineHeight;
    }
  }
  canvas.DrawLine(caretX, caretY, caretX, caretY - kCaretHeight, paint);
}

}  // namespace foyer
