#include "postboot/post/post_members.h"

#include <algorithm>

#include "engine/entry/shared_globals.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "postboot/post/gif_logo.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "textui/dialogs/post_dialogs.h"
#include "textui/objects/action_source.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"
#include "textui/upcalls.h"

namespace foyer {

// The handshake is the boot code's; without it the slot stays empty.
[[gnu::weak]] Status EFIAPI PostHandshake();

namespace {

constexpr BltPixel kBarBackground{0, 0, 0, 0};
constexpr BltPixel kBarColour{0xC0, 0xC0, 0xC0, 0};
constexpr uint64_t kBarFrame = 2;
constexpr size_t kMessageAttribute = 1;

// Which dialog of a shared-globals provider serves a member.
enum class ProviderSlot : size_t {
  kMessageBox = 0,
  kInfoBox = 4,
  kMenu = 5,
  kMessageBoxEx = 6,
  kProgress = 7,
  kTextBox = 8
};

template <typename Function>
Function ProviderDialog(ProviderSlot slot) {
  SharedGlobalsProtocol* provider = SharedGlobalsProvider();
  if (provider == nullptr || Failed(FetchSharedSetupGlobals())) return nullptr;
  return reinterpret_cast<Function>(provider->dialogs[static_cast<size_t>(slot)]);
}

bool HasConsole() { return System().conOut != nullptr; }

// While a dialog runs before the handshake, the POST timers rest and the dialog may wait for keys.
class DialogFrame {
 public:
  explicit DialogFrame(bool lowerTpl) {
    keyPoll_ = KeyPollTimerRunning();
    notify_ = NotifyTimerRunning();
    StopKeyPollTimer();
    StopNotifyTimer();
    if (lowerTpl && GetPostStatus() <= PostStatus::POST_STATUS_LOGO) {
      previous_ = ForceApplicationTpl();
      lowered_ = true;
    }
  }
  DialogFrame(const DialogFrame&) = delete;
  DialogFrame& operator=(const DialogFrame&) = delete;
  ~DialogFrame() {
    if (keyPoll_) StartKeyPollTimer();
    if (notify_) StartNotifyTimer();
    // Exactly what was lowered goes back, whatever the status became meanwhile.
    if (lowered_) Boot().RaiseTPL(previous_);
  }

 private:
  bool keyPoll_ = false;
  bool notify_ = false;
  bool lowered_ = false;
  Tpl previous_ = TPL_APPLICATION;
};

Status EFIAPI PostDisplayMessage(const char16_t* text) {
  if (!PostOutputEnabled) return EFI_UNSUPPORTED;
  if (!HasConsole()) return EFI_NOT_READY;
  PrintAtCursor(ViewOf(text), true);
  return EFI_SUCCESS;
}

Status EFIAPI PostDisplayMessageEx(const char16_t* text, size_t attribute) {
  if (!PostOutputEnabled) return EFI_UNSUPPORTED;
  if (!HasConsole()) return EFI_NOT_READY;
  if (attribute != kMessageAttribute) return EFI_UNSUPPORTED;
  PrintAtCursor(ViewOf(text), false);
  return EFI_SUCCESS;
}

Status EFIAPI PostDisplayQuietBootMessage(const char16_t* text, size_t x, size_t y, uint32_t placement,
                                          BltPixel foreground, BltPixel background) {
  if (!HasConsole()) return EFI_NOT_READY;
  FindGraphicsOutput();
  if (ConsoleGraphicsOutput == nullptr || !GetGraphicsResolution() || QuietBoot == 0) return EFI_UNSUPPORTED;
  if (ViewOf(text).empty()) return EFI_SUCCESS;
  const Result<RenderedText> rendered = RenderStringImage(ViewOf(text), foreground, background);
  if (rendered) {
    // Text over an animated logo keeps its own size.
    GifLogoAnimation.placing = true;
    PlaceImage(rendered->pixels.data(), placement, rendered->width, rendered->height, x, y, rendered->width);
    GifLogoAnimation.placing = false;
  }
  LogoNoLongerShown();
  return rendered.status();
}

Status EFIAPI PostMessageBox(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer) {
  if (!HasConsole()) return EFI_NOT_READY;
  const DialogFrame frame(true);
  using Dialog = Status(EFIAPI*)(const char16_t*, const char16_t*, uint8_t, uint8_t*);
  if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kMessageBox))
    return provider(title, text, buttonType, answer);
  const bool keepGraphics = GetPostStatus() <= PostStatus::POST_STATUS_SETUP;
  if (keepGraphics) SaveGraphicsScreen();
  const Status status = TextMessageBox(title, text, buttonType, answer);
  if (keepGraphics) RestoreGraphicsScreen();
  return status;
}

Status EFIAPI PostSwitchToPostScreen() {
  if (!PostOutputEnabled) return EFI_UNSUPPORTED;
  SignalNamedEvent("B4D311E6-721D-4051-956D-2410C1D789AA"_guid);
  if (QuietBoot == 0) return EFI_UNSUPPORTED;
  FindGraphicsOutput();
  if (ConsoleGraphicsOutput == nullptr) return EFI_UNSUPPORTED;
  QuietBoot = 0;
  DropSavedGraphics();
  ReturnToTextPostScreen();
  return EFI_SUCCESS;
}

Status EFIAPI PostSetCursorPosition(size_t column, size_t row) {
  if (column >= ScreenColumns || row >= ScreenRows) return EFI_UNSUPPORTED;
  PostCursor = {column, row};
  return EFI_SUCCESS;
}

Status EFIAPI PostGetCursorPosition(size_t* column, size_t* row) {
  if (column == nullptr || row == nullptr) return EFI_INVALID_PARAMETER;
  *column = std::min(PostCursor.column, ScreenColumns > 0 ? ScreenColumns - 1 : 0);
  *row = std::min(PostCursor.row, ScreenRows > 0 ? ScreenRows - 1 : 0);
  return EFI_SUCCESS;
}

Status EFIAPI PostInitProgressBar(size_t x, size_t y, size_t width, size_t height, size_t steps) {
  if (steps == 0) return EFI_INVALID_PARAMETER;
  ProgressBarRecord& bar = PostProgressBar;
  bar.background = kBarBackground;
  bar.frame = kBarColour;
  bar.fill = kBarColour;
  bar.stepWidth = width / steps;
  bar.width = steps * bar.stepWidth;
  bar.x = x;
  bar.y = y;
  bar.height = height;
  ConsoleScreenMode mode = ConsoleScreenMode::kText;
  bar.drawable = ConsoleControl != nullptr &&
                 Succeeded(ConsoleControl->GetMode(ConsoleControl, &mode, nullptr, nullptr)) &&
                 mode == ConsoleScreenMode::kGraphics && GetPostStatus() <= PostStatus::POST_STATUS_HANDSHAKE;
  bar.setUp = true;
  return EFI_SUCCESS;
}

Status EFIAPI PostAdvanceProgressBar() {
  if (!PostProgressBar.setUp) return EFI_UNSUPPORTED;
  DrawProgressBar();
  return EFI_SUCCESS;
}

uint32_t EFIAPI PostGetStatus() { return static_cast<uint32_t>(GetPostStatus()); }

Status EFIAPI PostInfoBox(const char16_t* title, const char16_t* text, size_t timeoutSeconds, EventHandle* event) {
  if (event == nullptr) return EFI_INVALID_PARAMETER;
  *event = nullptr;
  if (!HasConsole()) return EFI_NOT_READY;
  const DialogFrame frame(true);
  using Dialog = Status(EFIAPI*)(const char16_t*, const char16_t*, size_t, EventHandle*);
  if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kInfoBox))
    return provider(title, text, timeoutSeconds, event);
  return TextInfoBox(title, text, timeoutSeconds, event);
}

Status EFIAPI PostSetAttribute(uint8_t attribute) {
  PostTextAttribute = attribute;
  return EFI_SUCCESS;
}

Status EFIAPI PostDisplayMenu(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                              uint16_t* selection) {
  if (!HasConsole() || GetPostStatus() < PostStatus::POST_STATUS_HANDSHAKE) return EFI_NOT_READY;
  using Dialog = Status(EFIAPI*)(HiiHandle, StringId, StringId, PostMenuItem*, uint16_t, uint16_t*);
  if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kMenu))
    return provider(hii, title, legend, items, count, selection);
  return TextPostMenu(hii, title, legend, items, count, selection);
}

Status EFIAPI PostMessageBoxEx(const char16_t* title, const char16_t* text, const char16_t* legend, uint32_t boxType,
                               uint8_t buttonType, const StringId* buttons, size_t buttonCount,
                               const PostKeyListEntry* keys, size_t keyCount, uint8_t* answer, PostKeyListEntry* key) {
  if (!HasConsole()) return EFI_NOT_READY;
  const DialogFrame frame(true);
  if (boxType == kMessageBoxWaitForKey) return WaitForListedKey(text, boxType, keys, keyCount, key);
  using Dialog = Status(EFIAPI*)(const char16_t*, const char16_t*, const char16_t*, uint32_t, uint8_t, const StringId*,
                                 size_t, const PostKeyListEntry*, size_t, uint8_t*, PostKeyListEntry*);
  if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kMessageBoxEx)) {
    return provider(title, text, legend, boxType, buttonType, buttons, buttonCount, keys, keyCount, answer, key);
  }
  return TextMessageBoxEx(title, text, legend, boxType, buttonType, buttons, buttonCount, keys, keyCount, answer, key);
}

Status EFIAPI PostDisplayProgress(ProgressOperation operation, const char16_t* title, const char16_t* text,
                                  const char16_t* message, uint8_t percentage, void** box, PostKeyListEntry* key) {
  if (!HasConsole()) return EFI_NOT_READY;
  const DialogFrame frame(false);
  using Dialog = Status(EFIAPI*)(ProgressOperation, const char16_t*, const char16_t*, const char16_t*, uint8_t, void**,
                                 PostKeyListEntry*);
  if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kProgress)) {
    return provider(operation, title, text, message, percentage, box, key);
  }
  return TextProgressBox(operation, title, text, message, percentage, box, key);
}

Status EFIAPI PostGetAttribute(uint8_t* attribute) {
  if (attribute == nullptr) return EFI_INVALID_PARAMETER;
  *attribute = PostTextAttribute;
  return EFI_SUCCESS;
}

Status EFIAPI PostDisplayTextBox(HiiHandle hii, StringId title, TextEntryField* fields, size_t count,
                                 TextEntryValidator validator) {
  if (!HasConsole()) return EFI_NOT_READY;
  using Dialog = Status(EFIAPI*)(HiiHandle, StringId, TextEntryField*, size_t, TextEntryValidator);
  {
    const DialogFrame frame(false);
    if (const auto provider = ProviderDialog<Dialog>(ProviderSlot::kTextBox))
      return provider(hii, title, fields, count, validator);
  }
  const DialogFrame frame(true);
  return TextEntryBox(hii, title, fields, count, validator);
}

}  // namespace

PostInterface PostProtocol = {
    PostHandshake,       PostDisplayMessage,     PostDisplayMessageEx,  PostDisplayQuietBootMessage,
    PostMessageBox,      PostSwitchToPostScreen, PostSetCursorPosition, PostGetCursorPosition,
    PostInitProgressBar, PostAdvanceProgressBar, PostGetStatus,         PostInfoBox,
    PostSetAttribute,    PostDisplayMenu,        PostMessageBoxEx,      PostDisplayProgress,
    PostGetAttribute,    PostDisplayTextBox,
};

ProgressBarRecord PostProgressBar;

void MarkProgressBarDrawable() { PostProgressBar.drawable = true; }

void DrawProgressBar() {
  ProgressBarRecord& bar = PostProgressBar;
  bar.position += bar.stepWidth;
  if (!bar.drawable || bar.position > bar.width || ConsoleGraphicsOutput == nullptr) return;
  FillGraphicsRect(bar.x, bar.y, bar.width, bar.height, bar.background);
  FillGraphicsRect(bar.x, bar.y, bar.position, bar.height, bar.fill);
  FillGraphicsRect(bar.x, bar.y, bar.width, kBarFrame, bar.frame);
  FillGraphicsRect(bar.x, bar.y + bar.height - kBarFrame, bar.width, kBarFrame, bar.frame);
  FillGraphicsRect(bar.x, bar.y, kBarFrame, bar.height, bar.frame);
  FillGraphicsRect(bar.x + bar.width - kBarFrame, bar.y, kBarFrame, bar.height, bar.frame);
}

Status ReadPostKey(KeyRecord& key) { return ReadDialogKey(key); }

Status WaitForListedKey(const char16_t* text, uint32_t boxType, const PostKeyListEntry* keys, size_t count,
                        PostKeyListEntry* key) {
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  if (boxType == kMessageBoxWaitForKey && (keys == nullptr || count == 0)) return EFI_INVALID_PARAMETER;
  if (GetPostStatus() != PostStatus::POST_STATUS_TEXT) return EFI_NOT_READY;
  PrintAtCursor(text, true);
  for (;;) {
    KeyRecord pressed{};
    if (Failed(ReadPostKey(pressed))) continue;
    for (size_t index = 0; index < count; ++index) {
      if (keys[index].scanCode == pressed.scanCode && keys[index].character == pressed.character &&
          MatchKeyShiftState(pressed.shiftState, keys[index].shiftState)) {
        if (key != nullptr) *key = keys[index];
        if (key != nullptr) key->shiftState = pressed.shiftState;
        return EFI_SUCCESS;
      }
    }
  }
}

void PlaceImage(const BltPixel* pixels, uint32_t placement, size_t width, size_t height, size_t x, size_t y,
                size_t rowLength) {
  const Result<Resolution> screen = GetGraphicsResolution();
  if (!screen || pixels == nullptr) return;
  const int64_t W = screen->width;
  const int64_t H = screen->height;
  const int64_t w = static_cast<int64_t>(width);
  const int64_t h = static_cast<int64_t>(height);
  const int64_t ix = static_cast<int64_t>(x);
  const int64_t iy = static_cast<int64_t>(y);
  constexpr int64_t kFitPercent = 40;
  // An animated logo draws its last frame's window of the canvas, placed by the canvas and offset by the window.
  const GifAnimation& animation = GifLogoAnimation;
  const int64_t ox = animation.running ? animation.left : 0;
  const int64_t oy = animation.running ? animation.top : 0;
  int64_t X = ix;
  int64_t Y = iy;
  switch (placement) {
    case 0: X = animation.running ? ox : ix, Y = animation.running ? oy : iy; break;
    case 1: X = (W - w) / 2; break;
    case 2: X = W - w - ix; break;
    case 3: X = W - w - ix, Y = (H - h) / 2; break;
    case 4: X = W - w - ix, Y = H - h - iy; break;
    case 5: X = (W - w) / 2, Y = H - h - iy; break;
    case 6: Y = H - h - iy; break;
    case 7: Y = (H - h) / 2; break;
    case 8:
      if (animation.running) {
        X = (W - w) / 2 + ox, Y = (H - h) / 2 + oy;
      } else {
        X = (W - w) / 2;
        Y = w <= W * kFitPercent / 100 && h <= H * kFitPercent / 100 ? H * 382 / 1000 - h / 2 : (H - h) / 2;
      }
      break;
    default: break;
  }
  const bool frameOnly = animation.running && !animation.placing;
  int64_t sourceX = frameOnly ? ox : 0;
  int64_t sourceY = frameOnly ? oy : 0;
  int64_t drawWidth = frameOnly ? animation.width : w;
  int64_t drawHeight = frameOnly ? animation.height : h;
  // Only what lies on the screen and inside the picture is drawn.
  if (X < 0) sourceX -= X, drawWidth += X, X = 0;
  if (Y < 0) sourceY -= Y, drawHeight += Y, Y = 0;
  drawWidth = std::min({drawWidth, w - sourceX, W - X});
  drawHeight = std::min({drawHeight, h - sourceY, H - Y});
  if (drawWidth <= 0 || drawHeight <= 0) return;
  ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, const_cast<BltPixel*>(pixels), BltOperation::BufferToVideo,
                             static_cast<size_t>(sourceX), static_cast<size_t>(sourceY), static_cast<size_t>(X),
                             static_cast<size_t>(Y), static_cast<size_t>(drawWidth), static_cast<size_t>(drawHeight),
                             rowLength * sizeof(BltPixel));
  TrackLogoRect(X, Y, drawWidth, drawHeight);
}

}  // namespace foyer
