#pragma once

// Badges that other drivers ask to have drawn beside the boot logo: one image per instance, asked for in turn.

#include "platform/base/guid.h"
#include "platform/uefi/types.h"

namespace foyer {

struct BadgingProtocol {
  static constexpr Guid kGuid = "170E13C0-BF1B-4218-871D-2ABDC6F887BC"_guid;
  // Fails when the instance has no further image. `attribute` is the placement code of the image.
  Status(EFIAPI* GetImage)(BadgingProtocol* self, uint32_t* instance, uint32_t* format, uint8_t** data, size_t* size,
                           uint32_t* attribute, size_t* x, size_t* y);
};
static_assert(sizeof(BadgingProtocol) == sizeof(void*));

}  // namespace foyer
