#pragma once

// The members of the POST protocol after the handshake: text output, the cursor and attribute, a progress bar over
// the logo, the status word, and the dialogs.

#include "postboot/post/post_protocol.h"
#include "textui/objects/actions.h"

namespace foyer {

// The bar that the logo shows while POST runs.
struct ProgressBarRecord {
  uint64_t x = 0, y = 0, width = 0, height = 0;
  BltPixel background{}, frame{}, fill{};
  uint64_t stepWidth = 0;
  uint64_t position = 0;
  bool drawable = false;
  bool setUp = false;
};
extern ProgressBarRecord PostProgressBar;

// The bar may be drawn from now on: over the logo, or under a flow's picture.
void MarkProgressBarDrawable();
void DrawProgressBar();

// Waits at most 50 ms for a key and discards those that follow it.
Status ReadPostKey(KeyRecord& key);
// Prints the text and waits for one of the listed keys.
Status WaitForListedKey(const char16_t* text, uint32_t boxType, const PostKeyListEntry* keys, size_t count,
                        PostKeyListEntry* key);

// Draws a bitmap at one of the placement codes of the logo screen.
void PlaceImage(const BltPixel* pixels, uint32_t placement, size_t width, size_t height, size_t x, size_t y,
                size_t rowLength);

}  // namespace foyer
