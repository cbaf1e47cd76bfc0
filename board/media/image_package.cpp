/*
 * Answers image requests for one package by looking up the id in a table and reading the matching
 * file from the firmware volume. Find serves a repeated request from a list of pictures already
 * read, so the same id gives the same pointer.
 */
#include "board/media/image_package.h"

#include <vector>

#include "images/toolkit_images.h"
#include "platform/protocols/image_package.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"

namespace foyer::board {
namespace {

// Each picture is read from the volume once and kept, since callers hold on to the bytes.
struct Loaded {
  uint16_t id;
  Bytes data;
};
// Created by the first request for the toolkit's package; entries are added but not removed, which
// keeps the pointers given out valid.
std::vector<Loaded>* loaded = nullptr;

Status Find(const Guid* package, uint16_t id, const void** data, size_t* size) {
  if (package == nullptr || data == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  if (*package != ImagePackageProtocol::kToolkitPackage) return EFI_NOT_FOUND;
  if (loaded == nullptr) loaded = new std::vector<Loaded>();
  for (const Loaded& image : *loaded) {
    if (image.id == id) {
      *data = image.data.data();
      *size = image.data.size();
      return EFI_SUCCESS;
    }
  }
  for (const assets::ToolkitImage& image : assets::kToolkitImages) {
    if (image.id != id) continue;
    // A failed read returns here, before the outputs are written or an entry is added, so a later
    // request tries again.
    Bytes bytes = TRY(ReadFirmwareSection(image.file));
    *data = bytes.data();
    *size = bytes.size();
    // The caller's pointer was taken before this move, so Bytes must keep its buffer when moved,
    // here and when the list grows.
    loaded->push_back({id, std::move(bytes)});
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

const ImagePackageProtocol kImagePackage{
    .revision = 1,
    .reserved = {},
    .OpenImagePackage = Efi([](const Guid* package) {
      return package != nullptr && *package == ImagePackageProtocol::kToolkitPackage ? EFI_SUCCESS : EFI_NOT_FOUND;
    }),
    .GetImageData = Efi([](const Guid* package, uint16_t id, const void** data, size_t* size) {
      return Find(package, id, data, size);
    }),
    .CloseImagePackage = Efi([](const Guid*) { return EFI_SUCCESS; }),
    // The toolkit's package has no numbered picture sets.
    .GetIndexedImageData =
        Efi([](const Guid*, uint16_t, uint32_t, uint32_t, const void**, size_t*) { return EFI_NOT_FOUND; }),
};

}  // namespace

Status InstallImagePackage() { return InstallProtocol(kImagePackage); }

}  // namespace foyer::board
