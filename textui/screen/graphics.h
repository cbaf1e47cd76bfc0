#pragma once

// The graphics screen under the text console: a whole-screen save and restore, and text rendered into a bitmap.

#include <vector>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/services/pool.h"
#include "platform/uefi/graphics_output.h"

namespace foyer {

// The console's display, once the POST code has found it; null before.
extern GraphicsOutputProtocol* ConsoleGraphicsOutput;

struct Resolution {
  uint32_t width = 0;
  uint32_t height = 0;
};
Result<Resolution> GetGraphicsResolution();

// A picture of the whole screen. Its pixels are pool memory: a screen too large to keep is a picture not taken.
struct SavedScreen {
  PoolPtr<BltPixel> pixels;  // null when there is no picture
  Resolution size;
};
// Empty without a display, when the display cannot be read, or when there is no memory for it.
SavedScreen ReadGraphicsScreen();
// Puts a picture back at the top left; after a mode change only the part that both sizes share.
void ShowGraphicsScreen(const SavedScreen& picture);

// Keeps one picture of the whole screen, in place of an earlier one.
void SaveGraphicsScreen();
// The kept picture, handed out and given back whole, so that whoever keeps one of their own meanwhile loses nothing.
SavedScreen TakeSavedGraphicsScreen();
void PutBackSavedGraphicsScreen(SavedScreen picture);
// Puts the saved picture back; after a mode change only the part that both sizes share. The picture stays.
void RestoreGraphicsScreen();
void DropSavedGraphicsScreen();
// Fills the whole display with black.
void ClearGraphicsScreen();

struct RenderedText {
  std::vector<BltPixel> pixels;
  size_t width = 0;  // pixels, also the row length
  size_t height = 0;
};
Result<RenderedText> RenderStringImage(StringView text, BltPixel foreground, BltPixel background);

}  // namespace foyer
