#include "platform/graphics/image_decode.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/base/byte_reader.h"
#include "platform/hardware/library_guard.h"

namespace foyer::gfx {
namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF};

bool StartsWith(ByteSpan data, ByteSpan prefix) {
  return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

struct [[gnu::packed]] BmpFileHeader {
  uint16_t magic;
  uint32_t fileSize;
  uint32_t reserved;
  uint32_t pixelOffset;
};
static_assert(sizeof(BmpFileHeader) == 14);

struct [[gnu::packed]] BmpInfoHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bitsPerPixel;
  uint32_t compression, imageSize;
  int32_t xResolution, yResolution;
  uint32_t colorsUsed, colorsImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40);

constexpr uint32_t kBmpUncompressed = 0;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpLargestPalette = 256;

// Rows are padded to four bytes.
size_t BmpRowBytes(int32_t width, uint32_t bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

Pixel PixelOfBgra(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  return Premultiply(Argb(alpha, red, green, blue));
}

}  // namespace

ImageFormat DetectImageFormat(ByteSpan data) {
  if (data.size() >= 3 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
  if (StartsWith(data, kPngSignature)) return ImageFormat::Png;
  if (StartsWith(data, kJpegStart)) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

Result<Bitmap> DecodeBmp(ByteSpan data) {
  ByteReader in(data);
  const auto file = TRY(in.Read<BmpFileHeader>());
  const auto info = TRY(in.Read<BmpInfoHeader>());
  if (file.magic != 0x4D42 || info.size < sizeof(BmpInfoHeader) || info.planes != 1) return EFI_UNSUPPORTED;
  const bool bitFields = info.compression == kBmpBitFields && info.bitsPerPixel == 32;
  if (info.compression != kBmpUncompressed && !bitFields) return EFI_UNSUPPORTED;
  if (info.bitsPerPixel != 8 && info.bitsPerPixel != 24 && info.bitsPerPixel != 32) return EFI_UNSUPPORTED;
  const int64_t width = info.width;
  const int64_t height = info.height < 0 ? -int64_t{info.height} : info.height;
  if (!IsAllowedBitmapSize(width, height)) return EFI_UNSUPPORTED;

  // Colour masks follow a 40-byte header when they are not inside a longer one.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (bitFields) {
    ByteReader maskIn(data);
    TRY(maskIn.Seek(sizeof(BmpFileHeader) + sizeof(BmpInfoHeader)));
    for (int i = 0; i < (info.size >= 56 ? 4 : 3); ++i) masks[i] = TRY(maskIn.Read<uint32_t>());
    if (masks[0] != 0x00FF0000 || masks[1] != 0x0000FF00 || masks[2] != 0x000000FF) return EFI_UNSUPPORTED;
  }
  std::vector<Pixel> palette;
  if (info.bitsPerPixel == 8) {
    const uint32_t colors = info.colorsUsed == 0 ? kBmpLargestPalette : info.colorsUsed;
    if (colors > kBmpLargestPalette) return EFI_UNSUPPORTED;
    const ByteSpan entries = TRY(Slice(data, sizeof(BmpFileHeader) + info.size, size_t{colors} * 4));
    for (uint32_t i = 0; i < colors; ++i)
      palette.push_back(PixelOfBgra(entries[i * 4], entries[i * 4 + 1], entries[i * 4 + 2], 0xFF));
    palette.resize(kBmpLargestPalette, PixelOfBgra(0, 0, 0, 0xFF));
  }
  const size_t rowBytes = BmpRowBytes(static_cast<int32_t>(width), info.bitsPerPixel);
  const ByteSpan pixels = TRY(Slice(data, file.pixelOffset, rowBytes * static_cast<size_t>(height)));

  Bitmap bitmap = TRY(Bitmap::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height)));
  // A 32-bit file whose alpha is all zero means no alpha at all.
  bool anyAlpha = false;
  if (info.bitsPerPixel == 32 && (!bitFields || masks[3] != 0)) {
    for (size_t i = 3; i < pixels.size() && !anyAlpha; i += 4) anyAlpha = pixels[i] != 0;
  }
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    const int32_t fileRow = info.height < 0 ? y : static_cast<int32_t>(height) - 1 - y;
    const uint8_t* from = pixels.data() + static_cast<size_t>(fileRow) * rowBytes;
    Pixel* to = bitmap.Row(y);
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      switch (info.bitsPerPixel) {
        case 8: to[x] = palette[from[x]]; break;
        case 24: to[x] = PixelOfBgra(from[x * 3], from[x * 3 + 1], from[x * 3 + 2], 0xFF); break;
        default: to[x] = PixelOfBgra(from[x * 4], from[x * 4 + 1], from[x * 4 + 2], anyAlpha ? from[x * 4 + 3] : 0xFF);
      }
    }
  }
  bitmap.SetOpaque(!anyAlpha);
  return bitmap;
}

Result<Bitmap> DecodePng(ByteSpan data) {
  // The header is checked here, so that the library never sees a size we refuse.
  ByteReader in(data);
  if (!StartsWith(data, kPngSignature)) return EFI_UNSUPPORTED;
  TRY(in.Skip(sizeof(kPngSignature)));
  TRY(in.Skip(sizeof(uint32_t)));
  if (TRY(in.ReadBigEndian<uint32_t>()) != 0x49484452) return EFI_UNSUPPORTED;  // IHDR
  const uint32_t width = TRY(in.ReadBigEndian<uint32_t>());
  const uint32_t height = TRY(in.ReadBigEndian<uint32_t>());
  if (!IsAllowedBitmapSize(width, height)) return EFI_UNSUPPORTED;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  {
    const LibraryGuard guard;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0) return EFI_UNSUPPORTED;
  }
  if (image.width != width || image.height != height) {
    const LibraryGuard guard;
    png_image_free(&image);
    return EFI_UNSUPPORTED;
  }
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  auto made = Bitmap::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (!made) {
    const LibraryGuard guard;
    png_image_free(&image);
    return made.status();
  }
  Bitmap bitmap = std::move(*made);
  image.format = PNG_FORMAT_BGRA;
  // Without a gAMA or sRGB chunk, 16-bit samples are sRGB as writers mean them, not linear light.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  int finished;
  {
    const LibraryGuard guard;
    finished = png_image_finish_read(&image, nullptr, bitmap.Row(0), bitmap.Stride() * 4, nullptr);
    png_image_free(&image);
  }
  if (finished == 0) return EFI_VOLUME_CORRUPTED;
  // Little-endian B, G, R, A bytes are ARGB pixels with straight alpha.
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    Pixel* row = bitmap.Row(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] = Premultiply(row[x]);
  }
  bitmap.SetOpaque(!hasAlpha);
  return bitmap;
}

Result<Bitmap> BitmapFromRgbRows(ByteSpan rows, int32_t width, int32_t height, size_t rowBytes) {
  if (!IsAllowedBitmapSize(width, height) || rowBytes < static_cast<size_t>(width) * 3) return EFI_INVALID_PARAMETER;
  TRY(Slice(rows, 0, rowBytes * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 3));
  Bitmap bitmap = TRY(Bitmap::Allocate(width, height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = rows.data() + rowBytes * static_cast<size_t>(y);
    Pixel* to = bitmap.Row(y);
    for (int32_t x = 0; x < width; ++x) to[x] = Argb(0xFF, from[x * 3], from[x * 3 + 1], from[x * 3 + 2]);
  }
  bitmap.SetOpaque(true);
  return bitmap;
}

Result<Bitmap> DecodeImage(ByteSpan data) {
  switch (DetectImageFormat(data)) {
    case ImageFormat::Png: return DecodePng(data);
    case ImageFormat::Jpeg: return DecodeJpeg(data);
    default: return DecodeBmp(data);
  }
}

}  // namespace foyer::gfx
