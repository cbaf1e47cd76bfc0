#pragma once

// The width of text on the text console.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr size_t kWidthUnitsPerCell = 19;

// Set while the text screen prints strings with colour escapes, which then take no room.
extern bool ColorCodesActive;

// In width units. A character without a glyph counts as a space, and in a writable text it becomes one.
size_t MeasureStringWidth(String& text);
size_t MeasureStringWidth(StringView text);

inline size_t MeasureCells(StringView text) { return MeasureStringWidth(text) / kWidthUnitsPerCell; }

size_t CharsFittingWidth(StringView text, size_t cells);
bool IsWideChar(char16_t character);

// The cells of a whole string, and of its widest line. 0 for a missing one.
size_t GetStringColumns(HiiHandle handle, StringId id);
size_t MeasureStringToken(HiiHandle handle, StringId id);

void FreeGlyphWidthCache();

}  // namespace foyer
