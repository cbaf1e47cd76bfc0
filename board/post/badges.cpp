#include "board/post/badges.h"

#include <cstring>

#include "platform/services/firmware_volume.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/badging.h"

namespace foyer::board {
namespace {

constexpr Guid kBadgeFile = "3E1F6A2C-8B47-4D19-A5C3-7F20D94B1E66"_guid;
constexpr size_t kBadgeRight = 24;  // from the right edge
// From the bottom edge: clear above the setup hint, whose line of about 19 pixels ends 60 pixels above the bottom and
// is as wide as the screen may need in any language.
constexpr size_t kBadgeBottom = 104;
constexpr uint32_t kBadgeCount = 1;
constexpr uint32_t kBmpFormat = 0;
constexpr uint32_t kRightBottom = 4;  // the logo's placement code

Status EFIAPI GetBadge(BadgingProtocol*, uint32_t* instance, uint32_t* format, uint8_t** image, size_t* size,
                       uint32_t* placement, size_t* x, size_t* y) {
  if (instance == nullptr || format == nullptr || image == nullptr || size == nullptr || placement == nullptr ||
      x == nullptr || y == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (*instance >= kBadgeCount) return EFI_NOT_FOUND;
  const Bytes file = TRY(ReadFirmwareSection(kBadgeFile));
  auto* copy = static_cast<uint8_t*>(AllocPool(file.size()));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, file.data(), file.size());
  ++*instance;
  *format = kBmpFormat;
  *image = copy;
  *size = file.size();
  *placement = kRightBottom;
  *x = kBadgeRight;
  *y = kBadgeBottom;
  return EFI_SUCCESS;
}

BadgingProtocol Badging{GetBadge};

}  // namespace

Status InstallBoardBadge() { return InstallProtocol(Badging); }

}  // namespace foyer::board
