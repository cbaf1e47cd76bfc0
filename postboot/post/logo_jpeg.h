#pragma once

// The logo's own baseline JPEG decoder: three components in 4:4:4 or 4:2:0, Huffman coded, 8-bit tables, with or
// without restart markers, whatever application segments the writer added. It keeps nothing between calls.

#include <cstddef>

#include "platform/base/result.h"
#include "platform/uefi/graphics_output.h"

namespace foyer {

// Decodes into *blt: with *blt null a buffer is allocated and *bltSize set to its size; a caller's buffer smaller
// than the padded picture (width and height rounded up to 16) gives EFI_BUFFER_TOO_SMALL and the size it needs.
// The result is cropped to the picture's own width, a caller's buffer in place. Anything but a whole baseline file
// of the kinds above is EFI_UNSUPPORTED; a caller's buffer may then be partly written.
Status DecodeLogoJpeg(const uint8_t* data, size_t size, BltPixel** blt, size_t* bltSize, size_t* height, void* scratch,
                      size_t* width);

}  // namespace foyer
