#pragma once

// The input applet's picture as the host keeps it, and the copies that the applet's Blt makes to and from it. A
// rectangle is clipped to the picture, so a stray one neither reads nor writes beyond it.

#include <vector>

#include "platform/uefi/graphics_output.h"

namespace foyer {

struct AppletPicture {
  int32_t left = 0, top = 0;  // screen position of the top-left pixel
  uint32_t width = 0, height = 0;
  std::vector<BltPixel> pixels;  // width x height, rows of width pixels

  void Resize(uint32_t newWidth, uint32_t newHeight);
};

// The buffer is width x height pixels, rows of width pixels; (x, y) is where its top-left pixel lands on the screen.
void CopyIntoPicture(AppletPicture& picture, const BltPixel* buffer, size_t x, size_t y, size_t width, size_t height);

// Fills the buffer from the picture where the rectangle meets it; the rest of the buffer stays as it was.
void CopyFromPicture(const AppletPicture& picture, BltPixel* buffer, size_t x, size_t y, size_t width, size_t height);

}  // namespace foyer
