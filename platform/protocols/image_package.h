#pragma once

#include <cstddef>

#include "platform/uefi/types.h"

namespace foyer {

// Encoded picture files (BMP, PNG or JPEG) by package GUID and image id, served by the board. The data stays the
// server's: callers neither free nor change it.
struct ImagePackageProtocol {
  static constexpr Guid kGuid = "DE97C321-8C29-4AA7-8543-18F4C3949A18"_guid;
  // The package of the toolkit's own pictures: the cursors, state images and picker buttons.
  static constexpr Guid kToolkitPackage = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"_guid;
  static constexpr uint32_t kIndexedKind = 28;

  uint64_t revision;
  void* reserved[15];
  Status(EFIAPI* OpenImagePackage)(const Guid* package);
  Status(EFIAPI* GetImageData)(const Guid* package, uint16_t id, const void** data, size_t* size);
  Status(EFIAPI* CloseImagePackage)(const Guid* package);
  // One of a numbered set of pictures of an image; `kind` is kIndexedKind.
  Status(EFIAPI* GetIndexedImageData)(const Guid* package, uint16_t id, uint32_t kind, uint32_t index,
                                      const void** data, size_t* size);
};
static_assert(offsetof(ImagePackageProtocol, OpenImagePackage) == 0x80);
static_assert(sizeof(ImagePackageProtocol) == 0xA0);

}  // namespace foyer
