#pragma once

// Writers into the active text screen. None of them marks rows dirty: whoever draws widens DirtyRows and flushes.

#include <optional>

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr char16_t kEscape = 0x1B;
inline constexpr char16_t kNarrowGlyphMarker = 0xFFF0;
inline constexpr char16_t kWideGlyphMarker = 0xFFF1;
inline constexpr size_t kColorEscapeCapacity = 12;

enum class Alignment : uint8_t { kCentre = 0, kLeft = 1, kRight = 2 };

// Attribute 0 keeps the cells' attributes. Colour escapes in the text change the attribute and take no cell; the
// write runs on into the next row rather than clip.
void WriteStringAt(size_t column, size_t row, StringView text, uint8_t attribute);
void WriteStringAligned(size_t left, size_t right, size_t row, Alignment alignment, StringView text, uint8_t attribute);
void PutCharAtCell(char16_t character, size_t cell);

// The text broken into lines of at most `width` cells, each ended by LF, a colour carried over to the next line.
struct WrappedText {
  String text;
  size_t lineCount = 0;
};
WrappedText WrapText(StringView text, size_t width);
// The wrapped lines, at most `lines` of them, one a row from `row`.
void DrawTextInRect(size_t column, size_t row, size_t width, size_t lines, StringView text, uint8_t attribute);
// Line breaks counted as the POST printer counts them: LF and CR LF one line, a lone CR none.
size_t MeasureTextLines(StringView text, size_t* widest = nullptr);

struct ColorEscape {
  std::optional<uint32_t> bright, foreground, background;
};
// The length of the escape minus one, or 0 when the text starts with none.
size_t ParseAnsiColorEscape(StringView text, ColorEscape& escape);
// The attribute that an escape makes of `base`.
uint8_t ApplyColorEscape(uint8_t base, const ColorEscape& escape);
// The last colour escape of the text, or the one kept before when it has none.
void SaveColorEscape(StringView text, String& kept);

void DrawBoxFrame(size_t column, size_t row, size_t width, size_t height);
void DrawBox(size_t column, size_t row, size_t width, size_t height, uint8_t attribute, bool frame, bool shadow);
void FillScreenRect(size_t column, size_t row, size_t width, size_t height, uint8_t attribute);

// Radix 10, 16, or 32 for a signed decimal; others give 0. Stops at the first character that is no digit.
uint64_t ParseNumber(StringView text, uint32_t radix);
String FormatTwoDigits(uint64_t value);

}  // namespace foyer
