#pragma once

// Lays out and draws a UTF-16 text inside a rectangle: lines broken by words or by characters, the block placed
// at the top, centre or bottom, and colour escapes in the source text switching the colour as it goes.

#include <cstddef>
#include <cstdint>

#include "platform/base/text.h"
#include "platform/graphics/canvas.h"

namespace foyer {

// The colours that escape codes 30 to 45 select; any other code selects the first.
inline constexpr uint8_t kFirstColorCode = 30;
inline constexpr gfx::Color kTextColorTable[] = {
    0xFF000000, 0xFFFF0037, 0xFF178918, 0xFFFFF100, 0xFF5BEBE5, 0xFFF421CC, 0xFF08E0E0, 0xFF9E9E9E,
    0xFF101010, 0xFF1010FF, 0xFF10FF10, 0xFF10FFFF, 0xFFFF1010, 0xFFFF10F0, 0xFFFFFF10, 0xFFFFFFFF,
};

// The colour an escape's parameters select, or none: the code is the second ";"-separated field, and counts only
// when a second ";" follows it. At most kEscapeParameterLimit parameter characters are read.
inline constexpr size_t kEscapeParameterLimit = 8;
bool ColorOfEscape(StringView escape, gfx::Color& color);

class CTextBox {
 public:
  enum WrapMode : uint8_t { kOneLineWords = 0, kLinesWords = 1, kOneLineCharacters = 2, kLinesCharacters = 3 };
  enum Placement : uint8_t { kTop = 0, kCentre = 1, kBottom = 2 };
  static constexpr size_t kRecordedLines = 50;

  // In the label's drawing coordinates.
  float left = 0, top = 0, right = 0, bottom = 0;
  // The line height is text size x multiplier + add.
  float spacingMultiplier = 1, spacingAdd = 0;
  uint8_t wrapMode = kOneLineWords;
  uint8_t placement = kTop;
  bool caretShown = false;
  uint16_t caretIndex = 0;  // into the display text
  // The number of the last line the latest drawing laid out, from 0.
  uint16_t lineCount = 0;
  // One past each line's last character, less one when the line ends with a line feed, or with a space that more
  // text follows.
  uint64_t lineEnds[kRecordedLines] = {};

  // Keeps the source text (not a copy: it must outlive the box), and makes the display text without escapes.
  void SetText(const char16_t* source, size_t length, const gfx::Paint& paint);
  const String& DisplayText() const { return display_; }

  void Draw(gfx::Canvas& canvas, const char16_t* text, size_t length, const gfx::Paint& paint);
  float GetTextHeight() const;
  // The height of one line of text in that paint, with the box's spacing.
  float LineHeight(const gfx::Paint& paint) const { return paint.textSize * spacingMultiplier + spacingAdd; }

  // The advance width of [begin, end) in whole pixels, with the glyphs' hinting adjustments.
  static int32_t MeasureText(const char16_t* begin, const char16_t* end, const gfx::Paint& paint);
  // The UTF-16 units of the next line of a box `width` wide.
  static size_t WordBreak(const char16_t* text, const char16_t* end, const gfx::Paint& paint, float width);
  static size_t CharBreak(const char16_t* text, const char16_t* end, const gfx::Paint& paint, float width);

 private:
  size_t CountLines(const gfx::Paint& paint, bool byCharacters) const;
  void DrawCaret(gfx::Canvas& canvas, const char16_t* lineStart, size_t caretOffset, float x, float baseline,
                 float lineHeight, const gfx::Paint& paint);

  String display_;
  const char16_t* source_ = nullptr;
  size_t sourceLength_ = 0;
  const gfx::Paint* paint_ = nullptr;
};

}  // namespace foyer
