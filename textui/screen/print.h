#pragma once

// The POST print window: the rows that POST messages scroll through, and the cursor where the next one goes.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

struct PrintWindow {
  size_t top = 0;
  size_t left = 0;
  size_t bottom = 31;  // inclusive
  size_t right = 100;  // exclusive
};
extern PrintWindow PostPrintWindow;

struct TextCursor {
  size_t column = 0;
  size_t row = 0;
};
extern TextCursor PostCursor;

// The attribute of POST text output.
extern uint8_t PostTextAttribute;
// Set while the text POST screen is on the console: each message is then flushed at once.
extern bool PostScreenShown;

// Ignored unless left < right <= 100 and top < bottom < 32.
void SetPrintWindow(size_t top, size_t left, size_t bottom, size_t right);

// With `newLine`, the cursor goes to the start of the next row afterwards. Returns 0.
size_t PrintAtCursor(StringView text, bool newLine);
// Gives the rows advanced.
size_t PrintLinesAtCursor(StringView text, bool newLine);
void ScrollPrintWindow();

// Re-lays the rows printed so far for a narrower screen; the caller then sets the geometry.
void ShrinkScreenColumns(size_t columns);

}  // namespace foyer
