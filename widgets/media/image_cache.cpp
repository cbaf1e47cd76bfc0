/*
 * Keeps decoded pictures in three uthash tables, keyed by path, by GUID and by id. A load call
 * searches its table first; on a miss it decodes the picture and hands it with a new entry to
 * Remember, which stores a success and answers a failure with the placeholder. Pixels supplied by
 * a caller share the GUID table with firmware files. The cache owns the bitmaps it returns, so
 * callers must not free them.
 */
#include "widgets/media/image_cache.h"

#include "platform/base/status.h"
// Running out of memory inside the hash tables stops the machine with a message.
#define uthash_fatal(message) ::foyer::Panic(message)
#include <uthash.h>

#include <cstring>

#include "platform/graphics/image_decode.h"
#include "platform/protocols/image_package.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"
#include "widgets/media/file_port.h"

namespace foyer {

// The tables point at the key instead of copying it, so it lives in the entry and must not change
// once added. Each table uses just one of path, guid and id.
struct CImageCache::Entry {
  char path[kLongestImagePath + 1];
  Guid guid;
  uint32_t id;
  gfx::Bitmap* bitmap;
  UT_hash_handle hh;
};

namespace {

gfx::Bitmap* Adopt(Result<gfx::Bitmap> decoded) { return decoded ? new gfx::Bitmap(std::move(*decoded)) : nullptr; }

}  // namespace

gfx::Bitmap* DecodeImageFile(const char* path) {
  const FileStreamPtr stream(OpenFileStream(path, kStreamRead));
  if (!stream) return nullptr;
  const auto data = ReadWholeStream(*stream);
  return data ? Adopt(gfx::DecodeImage({data->data(), data->size()})) : nullptr;
}

gfx::Bitmap* DecodeImageFromVolume(const Guid& file) {
  const auto data = ReadFirmwareSection(file);
  return data ? Adopt(gfx::DecodeImage({data->data(), data->size()})) : nullptr;
}

gfx::Bitmap* DecodeImageFromProtocol(const Guid& package, uint16_t id) {
  auto* images = LocateProtocol<ImagePackageProtocol>();
  if (images == nullptr) return nullptr;
  const void* data = nullptr;
  size_t size = 0;
  Status status;
  // The index counts from the start of the set: 2390 is index 5 of the first, 2444 index 29 of the
  // second.
  if (id >= kFirstIndexedImage && id < kFirstIndexedImage + kIndexedImageCount) {
    status = images->GetIndexedImageData(&package, id, ImagePackageProtocol::kIndexedKind, id - kFirstIndexedImage,
                                         &data, &size);
  } else if (id >= kSecondIndexedImage && id < kSecondIndexedImage + kIndexedImageCount) {
    status = images->GetIndexedImageData(&package, id, ImagePackageProtocol::kIndexedKind, id - kSecondIndexedImage,
                                         &data, &size);
  } else {
    status = images->GetImageData(&package, id, &data, &size);
  }
  // The data stays the protocol's; a null pointer or an empty picture is no picture.
  if (Failed(status) || data == nullptr || size == 0) return nullptr;
  return Adopt(gfx::DecodeImage(BytesAt(data, size)));
}

CImageCache& CImageCache::Instance() {
  // The first call also loads the placeholder, and only once, so the file port must be able to
  // serve it by then.
  static CImageCache* instance = new CImageCache();
  return *instance;
}

CImageCache::CImageCache() : placeholder_(DecodeImageFile(kPlaceholderPath)) {}

gfx::Bitmap* CImageCache::Remember(Entry*& table, Entry* entry, const void* key, size_t keyLength,
                                   gfx::Bitmap* decoded) {
  // A failure is not stored, so the next request decodes again. It also means that no entry holds
  // the placeholder, which FromPixels relies on when it deletes an entry's bitmap.
  if (decoded == nullptr) {
    delete entry;
    return placeholder_;
  }
  entry->bitmap = decoded;
  HASH_ADD_KEYPTR(hh, table, key, keyLength, entry);
  return decoded;
}

gfx::Bitmap* CImageCache::LoadPath(const char* path) {
  if (path == nullptr) return placeholder_;
  // The count stops at 256, so an overlong path is refused without being read to its end.
  const size_t length = strnlen(path, kLongestImagePath + 1);
  if (length > kLongestImagePath) return placeholder_;
  Entry* found = nullptr;
  HASH_FIND(hh, paths_, path, length, found);
  if (found != nullptr) return found->bitmap;
  auto* entry = new Entry{};
  // The entry starts zeroed, so the copied path is already terminated.
  std::memcpy(entry->path, path, length);
  return Remember(paths_, entry, entry->path, length, DecodeImageFile(entry->path));
}

gfx::Bitmap* CImageCache::LoadById(const Guid& guid, uint16_t id) {
  Entry* found = nullptr;
  if (id == 0) {
    HASH_FIND(hh, guids_, &guid, sizeof(Guid), found);
    if (found != nullptr) return found->bitmap;
    auto* entry = new Entry{};
    entry->guid = guid;
    return Remember(guids_, entry, &entry->guid, sizeof(Guid), DecodeImageFromVolume(guid));
  }
  // Keys are compared as raw bytes, so the lookup needs the same 32-bit width as the stored id.
  const uint32_t key = id;
  HASH_FIND(hh, ids_, &key, sizeof(key), found);
  if (found != nullptr) return found->bitmap;
  auto* entry = new Entry{};
  entry->id = key;
  return Remember(ids_, entry, &entry->id, sizeof(entry->id), DecodeImageFromProtocol(guid, id));
}

gfx::Bitmap* CImageCache::FromPixels(const void* pixels, size_t length, int32_t width, int32_t height,
                                     const Guid& key) {
  if (pixels == nullptr || length == 0) return placeholder_;
  auto made = gfx::Bitmap::Allocate(width, height);
  if (!made) return placeholder_;
  auto* bitmap = new gfx::Bitmap(std::move(*made));
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(gfx::Pixel);
  // All or nothing: 100 x 50 pixels need 20000 bytes, and with 19999 no row is copied.
  if (length >= rowBytes * static_cast<size_t>(height)) {
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(bitmap->Row(y), static_cast<const uint8_t*>(pixels) + rowBytes * static_cast<size_t>(y), rowBytes);
  }
  Entry* found = nullptr;
  HASH_FIND(hh, guids_, &key, sizeof(Guid), found);
  if (found != nullptr) {
    // Pointers handed out earlier for this key end here; callers must go on with the returned one.
    delete found->bitmap;
    found->bitmap = bitmap;
    return bitmap;
  }
  auto* entry = new Entry{};
  entry->guid = key;
  return Remember(guids_, entry, &entry->guid, sizeof(Guid), bitmap);
}

}  // namespace foyer
