#include "postboot/hooks/board_logo.h"

#include "engine/strings/strings.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/badging.h"
#include "postboot/post/board_logo.h"
#include "postboot/post/gif_logo.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "postboot/post/post_summary.h"
#include "strings/foyer/boot.h"
#include "textui/screen/graphics.h"

namespace foyer {
namespace {

constexpr VariableName kLogoType{u"ZELOLOGOTYPE", "7BB28B99-61BB-11D5-9A5D-0090273FC152"_guid};
constexpr VariableName kBoardItems{u"SIBoardItemControl", "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid};

constexpr uint8_t kScaledLogo = 2;
constexpr uint32_t kGoldenRow = 1, kCentred = 8, kTopLeft = 5;
constexpr size_t kBoardItemsSize = 35, kHintSwitchOffset = 7;
constexpr uint32_t k4kColumns = 3840, k4kRows = 2160;
constexpr size_t kHintRow = 60;
constexpr uint32_t kMostBadgesPerDriver = 64;
constexpr BltPixel kHintColour{0x98, 0x98, 0x98, 0};
constexpr BltPixel kHintBackground{0, 0, 0, 0};

bool Is4kScreen(const Resolution& screen) { return screen.width >= k4kColumns || screen.height >= k4kRows; }

// "Setup": the switch that shows the logo as large as the screen allows.
constexpr VariableName kSetupVariable{kSetupStore.name.data(), kSetupStore.guid};
constexpr size_t kFullScreenLogoByte = 3;

bool FullScreenLogoChosen() {
  const Result<Bytes> setup = ReadVariableAlloc(kSetupVariable);
  return setup && setup->size() > kFullScreenLogoByte && (*setup)[kFullScreenLogoByte] != 0;
}

uint8_t QuietBootSwitch() {
  const Result<Bytes> stored = ReadVariableAlloc(kPasswordVariableName);
  if (!stored || stored->size() <= kQuietBootOffset) return 0;
  return (*stored)[kQuietBootOffset];
}

// Every image of every badging driver; the first may change the mode when no logo did.
bool DrawBadges(bool foundLogo) {
  bool drawn = true, first = true;
  for (const Handle handle : LocateHandles<BadgingProtocol>()) {
    auto* badging = HandleProtocol<BadgingProtocol>(handle);
    if (badging == nullptr || badging->GetImage == nullptr) continue;
    // A driver that never runs out of badges still ends the loop.
    for (uint32_t instance = 0, shown = 0; shown < kMostBadgesPerDriver; ++shown) {
      uint32_t format = 0, attribute = 0;
      uint8_t* data = nullptr;
      size_t size = 0, x = 0, y = 0;
      if (Failed(badging->GetImage(badging, &instance, &format, &data, &size, &attribute, &x, &y))) break;
      if (data == nullptr) break;
      const bool allowModeChange = first && !foundLogo;
      first = false;
      if (Failed(DrawLogo({data, size}, attribute, x, y, allowModeChange, nullptr, nullptr))) drawn = false;
      FreePool(data);
    }
  }
  return drawn;
}

void DrawSetupHint() {
  const Result<Bytes> items = ReadVariableAlloc(kBoardItems);
  if (items && items->size() >= kBoardItemsSize && (*items)[kHintSwitchOffset] == 0) return;
  // Drawn in the console's own font, as the text POST screen's hint is.
  const String hint = ConsoleText(str::kSetupKeyHint);
  auto* post = LocateProtocol<PostInterface>();
  if (post != nullptr && post->DisplayQuietBootMessage != nullptr) {
    post->DisplayQuietBootMessage(hint.c_str(), 0, kHintRow, kTopLeft, kHintColour, kHintBackground);
  }
}

void DrawLogoAndBadges(const Guid& logoFile) {
  bool drawn = true;
  Result<Bytes> file = ReadFirmwareSection(logoFile);
  bool published = LogoScalingEnabled;
  if (file && IsGifLogoFile(ByteSpan(file->data(), file->size()))) {
    // An animated logo plays at its own size in the middle, and keeps its file while it runs.
    published = false;
    LogoScalingEnabled = false;
    StartLogoTracking();
    ForgetLogoScale();
    drawn = Succeeded(StartGifLogoAnimation(std::move(*file), kCentred, 0, 0));
  } else if (file) {
    const bool scaled = QuietBootSwitch() == kScaledLogo;
    const bool fullScreen = FullScreenLogoChosen();
    published = scaled;
    // Beside a full-screen logo the badges keep their own size.
    LogoScalingEnabled = scaled && !fullScreen;
    if (scaled) SelectCommonGopMode();
    StartLogoTracking();
    ForgetLogoScale();
    const ByteSpan bytes(file->data(), file->size());
    drawn = Succeeded(fullScreen ? DrawLogoFillingScreen(bytes)
                                 : DrawLogo(bytes, scaled ? kGoldenRow : kCentred, 0, 0, true, nullptr, nullptr));
  } else {
    StartLogoTracking();
  }
  if (!DrawBadges(static_cast<bool>(file))) drawn = false;
  StopLogoTracking();
  if (drawn) {
    if (uint8_t* captured = CaptureLogoAsBmp(); captured != nullptr && published) {
      const LogoRect rect = TrackedLogoRect();
      InstallBgrtTable(captured, static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top));
    }
    const Result<Resolution> screen = GetGraphicsResolution();
    if (ConsoleGraphicsOutput == nullptr || !screen || !Is4kScreen(*screen)) DrawSetupHint();
  }
  RecordLogoScreenSize();
}

}  // namespace

void DrawBoardBootLogo() {
  FindGraphicsOutput();
  Guid logoFile = kStandardLogoFile;
  if (const auto chosen = ReadVariableAs<Guid>(kLogoType)) logoFile = *chosen;
  DrawLogoAndBadges(logoFile);
}

void Draw4kBoardLogo() {
  FindGraphicsOutput();
  const Result<Resolution> screen = GetGraphicsResolution();
  if (ConsoleGraphicsOutput == nullptr || !screen || !Is4kScreen(*screen)) return;
  const Result<Bytes> file = ReadFirmwareSection(k4kLogoFile);
  if (!file) return;
  StopLogoTracking();
  DrawLogo({file->data(), file->size()}, kTopLeft, 0, 0, true, nullptr, nullptr);
}

}  // namespace foyer
