#pragma once

// Decoding pictures from memory into bitmaps. Every decoder reads its input through bounds checks and refuses
// dimensions beyond IsAllowedBitmapSize before it allocates anything.

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/graphics/bitmap.h"

namespace foyer::gfx {

enum class ImageFormat : uint8_t { Unknown, Bmp, Png, Jpeg };

// By the first bytes: "BM", the PNG signature, or FF D8 FF.
ImageFormat DetectImageFormat(ByteSpan data);

// Uncompressed BMP files of 24 or 32 bits a pixel (bottom-up or top-down), and 8-bit palette ones.
Result<Bitmap> DecodeBmp(ByteSpan data);
// Any PNG file; pixels come out premultiplied, and a picture with no transparency is marked opaque.
Result<Bitmap> DecodePng(ByteSpan data);

// Baseline JFIF files with three components in 4:4:4 or 4:2:0 and no restart intervals.
Result<Bitmap> DecodeJpeg(ByteSpan data);

// Chooses the decoder by the first bytes; data of no known kind is tried as BMP, which refuses it.
Result<Bitmap> DecodeImage(ByteSpan data);

// Rows of 3-byte R, G, B pixels, `rowBytes` apart, into an opaque bitmap.
Result<Bitmap> BitmapFromRgbRows(ByteSpan rows, int32_t width, int32_t height, size_t rowBytes);

}  // namespace foyer::gfx
