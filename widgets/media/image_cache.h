#pragma once

// Every picture a view shows, decoded once and kept until the machine resets.

#include <cstddef>
#include <cstdint>

#include "platform/base/guid.h"
#include "platform/graphics/bitmap.h"

namespace foyer {

inline constexpr size_t kLongestImagePath = 255;
// The picture shown for every request that fails; null when no drive holds it.
inline constexpr const char* kPlaceholderPath = "file://invalid.png";

// Ids of numbered picture sets, fetched by index from the image package.
inline constexpr uint16_t kFirstIndexedImage = 2385, kSecondIndexedImage = 2415, kIndexedImageCount = 30;

class CImageCache {
 public:
  static CImageCache& Instance();

  // A file through the file port, such as "file://logo.png". Paths longer than kLongestImagePath get the placeholder.
  gfx::Bitmap* LoadPath(const char* path);
  // Id 0: the firmware file with this GUID. Any other id: that picture of the image package with this GUID; the id
  // alone is the key, since every id asked for belongs to the toolkit's package.
  gfx::Bitmap* LoadById(const Guid& guid, uint16_t id);
  // A caller's 32-bit pixels (top row first) as a new bitmap under the key, replacing and freeing any bitmap that
  // was kept under it. A buffer shorter than the picture leaves it transparent.
  gfx::Bitmap* FromPixels(const void* pixels, size_t length, int32_t width, int32_t height, const Guid& key);

  gfx::Bitmap* Placeholder() const { return placeholder_; }

 private:
  CImageCache();
  struct Entry;
  gfx::Bitmap* Remember(Entry*& table, Entry* entry, const void* key, size_t keyLength, gfx::Bitmap* decoded);

  gfx::Bitmap* placeholder_ = nullptr;
  Entry* paths_ = nullptr;
  Entry* guids_ = nullptr;
  Entry* ids_ = nullptr;
};

// Decoders of the cache; each gives a new bitmap, or null.
gfx::Bitmap* DecodeImageFile(const char* path);
gfx::Bitmap* DecodeImageFromVolume(const Guid& file);
gfx::Bitmap* DecodeImageFromProtocol(const Guid& package, uint16_t id);

}  // namespace foyer
