#pragma once

// Badges: small pictures that other drivers ask to have shown beside the quiet-boot logo, such as a mark of the
// board or of a feature that is enabled.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

// Where a badge goes; the same numbers are the logo's placement codes.
enum class BadgePlacement : uint32_t {
  kLeftTop = 0,
  kCenterTop = 1,
  kRightTop = 2,
  kCenterRight = 3,
  kRightBottom = 4,
  kCenterBottom = 5,
  kLeftBottom = 6,
  kCenterLeft = 7,
  kCenter = 8,
  kCustom = 9,
};

enum class BadgeFormat : uint32_t { kBmp = 0, kJpeg = 1, kTiff = 2, kGif = 3, kUnknown = 4 };

struct OemBadgingProtocol {
  static constexpr Guid kGuid = "170E13C0-BF1B-4218-871D-2ABDC6F887BC"_guid;
  // The badge after *instance, which it advances; a failure means there is none left. The picture is the
  // caller's to free from pool. x and y are the distances from the edges that the placement names.
  Status(EFIAPI* GetImage)(OemBadgingProtocol* self, uint32_t* instance, BadgeFormat* format, uint8_t** image,
                           size_t* size, BadgePlacement* placement, size_t* x, size_t* y);
};

}  // namespace foyer
