#include "postboot/post/board_logo.h"

#include <cstring>
#include <vector>

#include "engine/strings/strings.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_screen.h"
#include "strings/foyer/boot.h"
#include "textui/screen/graphics.h"

namespace foyer {
namespace {

constexpr VariableName kSetupVariable{kSetupStore.name.data(), kSetupStore.guid};

constexpr uint8_t kFittedLogo = 2;  // the quiet-boot byte's choice of a logo sized to the screen
constexpr uint32_t kCenterBottom = 5;
constexpr size_t k4kColumns = 3840, k4kRows = 2160;
constexpr size_t kBmpHeaderSize = 54;

// "Setup": with legacy support on, only a display driver kept for UEFI may change the mode.
constexpr size_t kLegacySupportByte = 1960, kUefiDisplayKeptByte = 1969;

// EDID: the feature byte, its preferred-timing bit, and the first detailed timing's active size.
constexpr size_t kEdidFeatures = 24, kEdidShortest = 62;
constexpr uint8_t kPreferredTiming = 0x02;
constexpr size_t kEdidWidthLow = 56, kEdidWidthHigh = 58, kEdidHeightLow = 59, kEdidHeightHigh = 61;
constexpr uint32_t kNoMode = 255;
constexpr uint32_t kFallbackWidth = 1024, kFallbackHeight = 768;

bool Is4kScreen() {
  const Result<Resolution> screen = GetGraphicsResolution();
  return screen && (screen->width >= k4kColumns || screen->height >= k4kRows);
}

uint8_t StoredQuietBoot() {
  const Result<Bytes> stored = ReadVariableAlloc(kPasswordVariableName);
  return stored && stored->size() > kQuietBootOffset ? (*stored)[kQuietBootOffset] : 0;
}

// An unreadable store shows the hint.
bool BoardHidesSetupHint() {
  const Result<Bytes> items = ReadVariableAlloc(kBoardItemControl);
  return items && items->size() > kBoardItemSetupHint && (*items)[kBoardItemSetupHint] == 0;
}

struct DisplaySize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool skip = false;  // not a display of its own: no device path
};

DisplaySize PreferredSize(Handle handle) {
  DisplaySize size;
  if (HandleProtocol<DevicePathProtocol>(handle) == nullptr) {
    size.skip = true;
    return size;
  }
  const auto* edid = HandleProtocol<EdidActiveProtocol>(handle);
  if (edid == nullptr || edid->edid == nullptr || edid->size < kEdidShortest) return size;
  const uint8_t* bytes = edid->edid;
  if ((bytes[kEdidFeatures] & kPreferredTiming) == 0) return size;
  size.width = bytes[kEdidWidthLow] | static_cast<uint32_t>(bytes[kEdidWidthHigh] >> 4) << 8;
  size.height = bytes[kEdidHeightLow] | static_cast<uint32_t>(bytes[kEdidHeightHigh] >> 4) << 8;
  return size;
}

}  // namespace

void Draw4kLogoCover() {
  if (!Is4kScreen() || !BoardHidesSetupHint()) return;
  Result<Bytes> file = ReadFirmwareSection(k4kLogoFile);
  if (!file || file->size() <= kBmpHeaderSize) return;
  std::memset(file->data() + kBmpHeaderSize, 0, file->size() - kBmpHeaderSize);
  StartLogoTracking();
  DisplayLogoImage(ByteSpan(file->data(), file->size()), kCenterBottom, 0, 0, true, nullptr, nullptr);
  StopLogoTracking();
}

void SelectCommonGopMode() {
  const std::vector<Handle> displays = LocateHandles<GraphicsOutputProtocol>();
  GraphicsOutputProtocol* console = nullptr;
  for (const Handle handle : displays) {
    if (HasConsoleMarker(handle)) {
      console = HandleProtocol<GraphicsOutputProtocol>(handle);
      break;
    }
  }
  if (console == nullptr || console->mode == nullptr) return;

  const Bytes setup = ReadVariableAlloc(kSetupVariable).ValueOr(Bytes{});
  const auto setupByte = [&setup](size_t at) -> uint8_t { return at < setup.size() ? setup[at] : 0; };
  if (StoredQuietBoot() != kFittedLogo ||
      !(setupByte(kLegacySupportByte) == 0 || setupByte(kUefiDisplayKeptByte) == 1)) {
    ClearGraphicsScreen();
    return;
  }

  std::vector<DisplaySize> sizes;
  for (const Handle handle : displays) {
    const DisplaySize size = PreferredSize(handle);
    if (!size.skip) sizes.push_back(size);
  }
  uint32_t commonWidth = 0, commonHeight = 0;
  if (!sizes.empty()) {
    commonWidth = sizes.front().width, commonHeight = sizes.front().height;
    for (const DisplaySize& size : sizes) {
      if (size.width != commonWidth || size.height != commonHeight) commonWidth = commonHeight = 0;
    }
  }

  uint32_t exact = kNoMode, sameShape = kNoMode, fallback = kNoMode;
  for (uint32_t mode = 0; mode < console->mode->maxMode && mode < kNoMode; ++mode) {
    size_t infoSize = 0;
    GraphicsModeInfo* info = nullptr;
    if (Failed(console->QueryMode(console, mode, &infoSize, &info)) || info == nullptr) continue;
    const uint64_t width = info->width, height = info->height;
    FreePool(info);
    if (width == 0 && height == 0) continue;
    if (width == commonWidth && height == commonHeight) exact = mode;
    bool shapeFits = true;
    for (const DisplaySize& size : sizes) {
      if (uint64_t{size.width} * size.height == 0 || width * size.height != height * size.width) shapeFits = false;
    }
    if (shapeFits) sameShape = mode;
    if (width == kFallbackWidth && height == kFallbackHeight) fallback = mode;
  }
  const uint32_t chosen = exact != kNoMode ? exact : sameShape != kNoMode ? sameShape : fallback;
  if (chosen == kNoMode) return;
  console->SetMode(console, chosen);
  ClearGraphicsScreen();
}

}  // namespace foyer
