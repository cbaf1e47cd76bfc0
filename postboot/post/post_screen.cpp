#include "postboot/post/post_screen.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/entry/shared_globals.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/form_browser.h"
#include "platform/base/format.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "postboot/health/driver_health.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_summary.h"
#include "postboot/security/drive_security.h"
#include "postboot/security/tcg_drives.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/textconsole.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr Guid kPointerDeviceGuid = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;
constexpr Duration kPostTimerPeriod = Milliseconds(500);
constexpr size_t kVersionLineLimit = 128;

// The firmware version when the board cannot tell it.
constexpr uint32_t kDefaultMajor = 1;
constexpr uint32_t kDefaultMinor = 0;
constexpr uint32_t kDefaultBuild = 1;
constexpr uint32_t kDefaultYear = 0x2026;

enum ConsoleReady : uint32_t {
  kGraphicsReady = 0x01,
  kControlReady = 0x02,
  kInputReady = 0x04,
  kOutputReady = 0x08,
  kPointerReady = 0x10,
  kConsoleComplete = kGraphicsReady | kControlReady | kInputReady | kOutputReady,
};

struct ConsoleNotifyRecord {
  Handle handle;
  EventHandle event;
  uint32_t readyBit;
  Guid protocol;
  bool wantsDevicePath;
  void* registration;
  void* interface;
  void** store;
};

std::array<ConsoleNotifyRecord, 5> ConsoleRecords = {{
    {nullptr, nullptr, kGraphicsReady, GraphicsOutputProtocol::kGuid, true, nullptr, nullptr,
     reinterpret_cast<void**>(&ConsoleGraphicsOutput)},
    {nullptr, nullptr, kControlReady, ConsoleControlProtocol::kGuid, false, nullptr, nullptr,
     reinterpret_cast<void**>(&ConsoleControl)},
    {nullptr, nullptr, kInputReady, SimpleTextInputProtocol::kGuid, false, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kOutputReady, SimpleTextOutputProtocol::kGuid, false, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kPointerReady, kPointerDeviceGuid, false, nullptr, nullptr, nullptr},
}};

Handle PostHandle = nullptr;
EventHandle GraphicsArrivalEvent = nullptr;
void* GraphicsArrivalRegistration = nullptr;
uint32_t ConsoleReadyMask = 0;
bool PostScreenInitialisedFlag = false;
EventHandle KeyPollEvent = nullptr;
EventHandle NotifyTimerEvent = nullptr;
ScreenBuffer* SavedText = nullptr;
// The picture of SaveScreen, apart from the one that the dialogs keep of the screen under them.
SavedScreen ScreenSaveCapture;

// The console-input handle becomes the output's only where that handle carries the same input.
void AlignConsoleInputHandle() {
  SystemTable& table = System();
  if (table.consoleOutHandle == nullptr || table.consoleOutHandle == table.consoleInHandle) return;
  auto* input = HandleProtocol<SimpleTextInputProtocol>(table.consoleOutHandle);
  if (input == nullptr || input != table.conIn) return;
  table.consoleInHandle = table.consoleOutHandle;
  table.header.crc32 = 0;
  uint32_t crc = 0;
  Boot().CalculateCrc32(&table, table.header.headerSize, &crc);
  table.header.crc32 = crc;
}

void EFIAPI OnConsoleDeviceArrived(EventHandle, void* context) {
  auto* record = static_cast<ConsoleNotifyRecord*>(context);
  if (record == nullptr || GetPostStatus() >= PostStatus::POST_STATUS_SETUP) return;
  for (;;) {
    Handle handle = nullptr;
    size_t size = sizeof(handle);
    if (Failed(Boot().LocateHandle(SearchType::ByRegisterNotify, nullptr, record->registration, &size, &handle))) {
      return;
    }
    if (record->readyBit == kGraphicsReady && !HasConsoleMarker(handle)) continue;
    record->handle = handle;
    record->interface = HandleInterface(handle, record->protocol).ValueOr(nullptr);
    if (record->store != nullptr) *record->store = record->interface;
    break;
  }
  if ((ConsoleReadyMask & record->readyBit) != 0) return;
  if (record->readyBit == kInputReady) {
    if (System().conIn == nullptr) return;
    ConsoleReadyMask |= kInputReady;
    AlignConsoleInputHandle();
  } else {
    ConsoleReadyMask |= record->readyBit;
  }
  if ((ConsoleReadyMask & kConsoleComplete) == kConsoleComplete && System().conIn != nullptr &&
      !PostScreenInitialisedFlag) {
    PostScreenInitialisedFlag = true;
    InitPostScreen();
    RegisterBootHotkeys();
  }
}

void EFIAPI OnGraphicsOutputArrived(EventHandle, void*) {
  FindGraphicsOutput();
  if (GetPostStatus() == PostStatus::POST_STATUS_ENTER_SETUP) {
    if (ActiveScreen != nullptr) std::memset(static_cast<void*>(ActiveScreen), 0, sizeof(ScreenBuffer));
    ClearTextScreen(0x0F);
  }
}

void EFIAPI OnKeyPollTimer(EventHandle event, void* context) { RunHook(HOOK_POLL_POST_KEYS, event, context); }
void EFIAPI OnNotifyTimer(EventHandle event, void* context) { RunHook(HOOK_POST_TIMER, event, context); }

uint8_t ReadQuietBoot() {
  const Result<Bytes> stored = ReadVariableAlloc(kPasswordVariableName);
  if (!stored || stored->size() <= kQuietBootOffset) return 0;
  return (*stored)[kQuietBootOffset];
}

Status EFIAPI SaveScreen() {
  if (SharedGlobalsProviderPresent()) return EFI_UNSUPPORTED;
  ScreenSaveCapture = CaptureGraphicsScreen();
  FreeScreenSnapshot(SavedText);
  SavedText = SaveScreenSnapshot();
  return EFI_SUCCESS;
}

Status EFIAPI RestoreScreen() {
  if (SharedGlobalsProviderPresent()) return EFI_UNSUPPORTED;
  if (SavedText != nullptr) {
    CopySnapshotToActive(SavedText);
    FreeScreenSnapshot(SavedText);
  }
  RestoreGraphicsScreenOrText(std::exchange(ScreenSaveCapture, {}));
  return EFI_SUCCESS;
}

Status EFIAPI ClearScreenWithAttribute(uint8_t attribute) {
  if (SharedGlobalsProviderPresent()) return EFI_UNSUPPORTED;
  ClearGraphicsScreen();
  ClearTextScreen(attribute);
  FlushScreen();
  return EFI_SUCCESS;
}

Status EFIAPI NotifyLogoOverwritten() {
  LogoNoLongerShown();
  return EFI_SUCCESS;
}

// Removes the one instance another driver installed, so that ours is the one found.
void RemoveStatusMessageInterface() {
  const std::vector<Handle> handles = LocateHandles<StatusMessageInterface>();
  if (handles.empty()) return;
  if (void* installed = LocateProtocol<StatusMessageInterface>()) {
    UninstallInterface(handles.front(), StatusMessageInterface::kGuid, installed);
  }
}

// A nibble per character, each its code less that of '0'.
Result<uint32_t> ReadNibbles(std::string_view text, size_t start, size_t count) {
  if (start + count > text.size()) return EFI_INVALID_PARAMETER;
  uint32_t value = 0;
  for (size_t at = start; at < start + count; ++at) value = value << 4 | ((text[at] - '0') & 0xF);
  return value;
}

}  // namespace

ScreenSaveInterface ScreenSaveProtocol = {SaveScreen, RestoreScreen, ClearScreenWithAttribute};
LogoInvalidateInterface LogoInvalidateProtocol = {NotifyLogoOverwritten};
StatusMessageInterface StatusMessageProtocol = {StatusMessageInterface::kRevision, ShowStatusMessageBox};
bool PostOutputEnabled = true;
uint8_t QuietBoot = 0;
TextGeometry PostTextGeometry;
ConsoleControlProtocol* ConsoleControl = nullptr;

namespace {

// The values that a shared-globals provider may fill are these variables themselves.
void BindPostSharedValues() {
  ForgetSharedGlobalsProvider();
  BindSharedValue({SharedValueId::GraphicsOutput, &ConsoleGraphicsOutput, nullptr});
  BindSharedValue({SharedValueId::QuietBoot, nullptr, &QuietBoot});
  BindSharedValue({SharedValueId::PostTextState, nullptr, &PostTextAttribute});
  BindSharedValue({SharedValueId::BootOrderMarker, nullptr, &BootOrderDisabledMarker});
  BindSharedValue({SharedValueId::DriverOrderMarker, nullptr, &DriverOrderDisabledMarker});
  BindBootLogoSharedValues();
}

}  // namespace

Status InstallPostProtocols() {
  BindPostSharedValues();
  ResetBootLogoState();
  ResetDriveSecurityState();
  ResetDriverHealthState();
  ResetTcgDriveState();
  BuildLanguageList();
  PostHandle = nullptr;
  TRY(InstallProtocol(PostHandle, PostProtocol));
  // The rest are companions: the driver works without any of them.
  InstallProtocol(PostHandle, LogoInvalidateProtocol);
  InstallProtocol(PostHandle, ScreenSaveProtocol);
  RemoveStatusMessageInterface();
  InstallProtocol(PostHandle, StatusMessageProtocol);
  return EFI_SUCCESS;
}

Status RegisterConsoleNotifications() {
  for (ConsoleNotifyRecord& record : ConsoleRecords) {
    Result<Event> event =
        Event::OnProtocol(record.protocol, OnConsoleDeviceArrived, &record, TPL_CALLBACK, &record.registration);
    if (!event) continue;
    record.event = event->Release();
    Boot().SignalEvent(record.event);
  }
  Result<Event> graphics = Event::OnProtocol(GraphicsOutputProtocol::kGuid, OnGraphicsOutputArrived, nullptr,
                                             TPL_CALLBACK, &GraphicsArrivalRegistration);
  if (!graphics) return graphics.status();
  GraphicsArrivalEvent = graphics->Release();
  return EFI_SUCCESS;
}

void RemovePostProtocols() {
  for (ConsoleNotifyRecord& record : ConsoleRecords) CloseEventAndNull(record.event);
  CloseEventAndNull(GraphicsArrivalEvent);
  StopKeyPollTimer();
  StopNotifyTimer();
  if (PostHandle == nullptr) return;
  UninstallProtocol(PostHandle, StatusMessageProtocol);
  UninstallProtocol(PostHandle, ScreenSaveProtocol);
  UninstallProtocol(PostHandle, LogoInvalidateProtocol);
  UninstallProtocol(PostHandle, PostProtocol);
  PostHandle = nullptr;
  // The engine put its Form Browser 2 on a handle of its own.
  FormBrowser2Protocol& browser = EngineFormBrowser();
  for (const Handle handle : LocateHandles<FormBrowser2Protocol>()) {
    if (HandleProtocol<FormBrowser2Protocol>(handle) == &browser) UninstallProtocol(handle, browser);
  }
}

// Walks every variable name for the Key#### options, whatever their vendor.
void RegisterBootHotkeys() {
  constexpr size_t kFirstNameSize = 80;
  constexpr size_t kKeyNameSize = 16;
  PostHotkeys.clear();
  PostHotkeys.shrink_to_fit();
  SetBootOptionSupport();
  UnicodeCollationProtocol* collation = LocateUnicodeCollation();
  std::vector<char16_t> name(kFirstNameSize / sizeof(char16_t), 0);
  Guid vendor{};
  for (;;) {
    size_t size = name.size() * sizeof(char16_t);
    const Status status = Runtime().GetNextVariableName(&size, name.data(), &vendor);
    if (status == EFI_BUFFER_TOO_SMALL) {
      name.resize(size / sizeof(char16_t) + 1, 0);
      continue;
    }
    // Any other failure ends the walk, not only the end of the names.
    if (Failed(status)) break;
    const size_t length = std::char_traits<char16_t>::length(name.data());
    if ((length + 1) * sizeof(char16_t) != kKeyNameSize || collation == nullptr) continue;
    if (collation->MetaiMatch(collation, name.data(), u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]") != 0) {
      AddBootHotkey(StringView(name.data(), length));
    }
  }
  PostHotkeys.shrink_to_fit();
}

bool PostScreenInitialised() { return PostScreenInitialisedFlag; }

bool HasConsoleMarker(Handle handle) { return Succeeded(HandleInterface(handle, ConsoleOutputMarker::kGuid).status()); }

void FindGraphicsOutput() {
  ConsoleGraphicsOutput = nullptr;
  for (const Handle handle : LocateHandles<GraphicsOutputProtocol>()) {
    if (HasConsoleMarker(handle)) {
      ConsoleGraphicsOutput = HandleProtocol<GraphicsOutputProtocol>(handle);
      return;
    }
  }
  ConsoleGraphicsOutput = LocateProtocol<GraphicsOutputProtocol>();
}

void SetConsoleScreenMode(ConsoleScreenMode mode) {
  if (ConsoleControl != nullptr) ConsoleControl->SetMode(ConsoleControl, mode);
}

void InitPostScreen() {
  PostScreenInitialisedFlag = true;
  QuietBoot = ReadQuietBoot();
  if (SimpleTextOutputProtocol* console = System().conOut) {
    size_t columns = 0;
    size_t rows = 0;
    const int32_t mode = console->mode != nullptr ? console->mode->mode : 0;
    if (Failed(console->QueryMode(console, mode, &columns, &rows))) {
      ScreenColumns = kFallbackScreenColumns;
      ScreenRows = kFallbackScreenRows;
    } else if (ScreenRows > rows && ScreenColumns > columns) {
      ShrinkScreenColumns(columns);
      ScreenColumns = columns;
      ScreenRows = rows;
    } else if (ScreenRows < rows && ScreenColumns < columns && QuietBoot == 0) {
      SelectTextMode();
    }
    PostTextGeometry = {ScreenColumns, ScreenRows};
  }
  RunPostSecurityHook();
  if ((ConsoleReadyMask & kGraphicsReady) != 0 && QuietBoot != 0) {
    SetPostStatus(PostStatus::POST_STATUS_LOGO);
    SetConsoleScreenMode(ConsoleScreenMode::kGraphics);
    RunHook(HOOK_DRAW_POST_LOGO);
    // A bar set up before the logo takes its first step now.
    MarkProgressBarDrawable();
    if (PostProgressBar.setUp) DrawProgressBar();
  }
  if (System().conOut != nullptr) {
    const bool textScreen = QuietBoot == 0 || ConsoleGraphicsOutput == nullptr;
    if (textScreen) {
      DropSavedGraphics();
      ReturnToTextPostScreen();
    }
    RunHook(HOOK_POST_SCREEN_INIT);
    // Without the logo, the person at the keyboard still learns which firmware this is and which keys it answers.
    if (textScreen) ShowTextPostBanner();
  }
  StartKeyPollTimer();
}

SavedScreen CaptureGraphicsScreen() {
  FindGraphicsOutput();
  if (QuietBoot == 0 || ConsoleGraphicsOutput == nullptr) return {};
  return ReadGraphicsScreen();
}

void FillGraphicsRect(size_t x, size_t y, size_t width, size_t height, BltPixel colour) {
  if (QuietBoot == 0 || ConsoleGraphicsOutput == nullptr || width == 0 || height == 0) return;
  ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, &colour, BltOperation::VideoFill, 0, 0, x, y, width, height, 0);
}

void RestoreGraphicsScreenOrText(const SavedScreen& picture) {
  if (picture.pixels != nullptr) {
    SetConsoleScreenMode(ConsoleScreenMode::kGraphics);
    // The picture goes back in the mode it was taken in, which a dialog or an image may have changed.
    const Result<Resolution> now = GetGraphicsResolution();
    if (picture.size.width != 0 && picture.size.height != 0 && now &&
        (now->width != picture.size.width || now->height != picture.size.height)) {
      SetBestGraphicsMode(picture.size.width, picture.size.height);
    }
    ShowGraphicsScreen(picture);
  } else if (QuietBoot != 0 && ConsoleGraphicsOutput != nullptr && System().conOut != nullptr) {
    // Nothing was kept: the logo is drawn afresh.
    RunHook(HOOK_DRAW_POST_LOGO);
  }
  if (System().conOut != nullptr && (QuietBoot == 0 || ConsoleGraphicsOutput == nullptr)) {
    DropSavedGraphics();
    ReturnToTextPostScreen();
  }
}

void DropSavedGraphics() {
  DropSavedGraphicsScreen();
  ClearGraphicsScreen();
  LogoNoLongerShown();
}

void LogoNoLongerShown() {
  if (&InvalidateBgrtLogo != nullptr) InvalidateBgrtLogo();
}

void ReturnToTextPostScreen() {
  ForgetLogoScreenSize();
  SimpleTextOutputProtocol* console = System().conOut;
  if (console == nullptr) return;
  const PostStatus before = GetPostStatus();
  if (before < PostStatus::POST_STATUS_ENTER_SETUP) SetPostStatus(PostStatus::POST_STATUS_TEXT);
  SetConsoleScreenMode(ConsoleScreenMode::kText);
  size_t columns = 0;
  size_t rows = 0;
  const int32_t mode = console->mode != nullptr ? console->mode->mode : 0;
  if (Failed(console->QueryMode(console, mode, &columns, &rows))) {
    ScreenColumns = kFallbackScreenColumns;
    ScreenRows = kFallbackScreenRows;
  } else if (ScreenRows < rows && ScreenColumns < columns) {
    SelectTextMode();
  }
  console->Reset(console, false);
  // A reset may also return the console to its first mode.
  if (Failed(console->QueryMode(console, console->mode != nullptr ? console->mode->mode : 0, &columns, &rows)) ||
      columns != ScreenColumns || rows != ScreenRows) {
    SelectTextMode();
  }
  console->SetAttribute(console, kDefaultTextAttribute);
  console->ClearScreen(console);
  // The console is blank: every row the POST text fills must go out again.
  if (ShadowScreen != nullptr) std::memset(static_cast<void*>(ShadowScreen), 0, sizeof(ScreenBuffer));
  if (GetPostStatus() >= PostStatus::POST_STATUS_ENTER_SETUP) {
    LogoNoLongerShown();
    return;
  }
  PostScreenShown = true;
  if (before == PostStatus::POST_STATUS_BOOTING) SetPostStatus(PostStatus::POST_STATUS_BOOTING);
  if (PostPrintWindow.top < PostCursor.row && ScreenRows > 0) {
    DirtyRows.Widen(PostPrintWindow.top, ScreenRows - 1);
    FlushScreen();
  }
  RunHook(HOOK_TEXT_POST_SCREEN);
}

void StartKeyPollTimer() {
  if (KeyPollEvent != nullptr) return;
  Result<Event> timer = CreateTimerEvent(TimerType::Periodic, kPostTimerPeriod, OnKeyPollTimer);
  if (!timer) return;
  KeyPollEvent = timer->Release();
  Boot().SignalEvent(KeyPollEvent);
}

void StopKeyPollTimer() { CloseEventAndNull(KeyPollEvent); }
bool KeyPollTimerRunning() { return KeyPollEvent != nullptr; }

void StartNotifyTimer() {
  if (NotifyTimerEvent != nullptr) return;
  Result<Event> timer = CreateTimerEvent(TimerType::Periodic, kPostTimerPeriod, OnNotifyTimer, nullptr, TPL_NOTIFY);
  if (!timer) return;
  NotifyTimerEvent = timer->Release();
  Boot().SignalEvent(NotifyTimerEvent);
}

void StopNotifyTimer() {
  if (NotifyTimerEvent == nullptr) return;
  Boot().SetTimer(NotifyTimerEvent, TimerType::Cancel, 0);
  CloseEventAndNull(NotifyTimerEvent);
}
bool NotifyTimerRunning() { return NotifyTimerEvent != nullptr; }

Status EFIAPI ShowStatusMessageBox(StatusMessageInterface*, StatusMessageLevel level, StatusMessageButtons buttons,
                                   HiiHandle hii, StringId message, uint32_t* answer) {
  if (static_cast<uint32_t>(buttons) > 3 || static_cast<uint32_t>(level) > 2 || hii == nullptr || message == 0 ||
      message == kInvalidStringId) {
    return EFI_INVALID_PARAMETER;
  }
  Result<String> text = GetHiiString(hii, message);
  if (!text) return EFI_INVALID_PARAMETER;
  struct Level {
    StringId title;
    uint32_t messageClass;
  };
  constexpr Level kLevels[] = {{str::kInfoTitle, 0}, {str::kWarningTitle, 4}, {str::kErrorTitle, 5}};
  struct Buttons {
    std::array<StringId, 3> ids;
    std::array<uint32_t, 3> answers;
    size_t count;
  };
  const Buttons kButtons[] = {
      {{str::kOk}, {kAnswerOk}, 1},
      {{str::kOk, str::kCancel}, {kAnswerOk, kAnswerCancel}, 2},
      {{str::kYes, str::kNo}, {kAnswerYes, kAnswerNo}, 2},
      {{str::kYes, str::kNo, str::kCancel}, {kAnswerYes, kAnswerNo, kAnswerCancel}, 3},
  };
  const Level& chosenLevel = kLevels[static_cast<uint32_t>(level)];
  const Buttons& chosen = kButtons[static_cast<uint32_t>(buttons)];
  const String title = ConsoleOwnText(chosenLevel.title);
  uint8_t selected = 0;
  const Status status = PostProtocol.MessageBoxEx(title.c_str(), text->c_str(), nullptr, chosenLevel.messageClass, 6,
                                                  chosen.ids.data(), chosen.count, nullptr, 0, &selected, nullptr);
  if (Succeeded(status) && answer != nullptr && selected < chosen.count) *answer = chosen.answers[selected];
  ZeroAndFreeString(*text);
  return status;
}

Status FormatFirmwareVersion(String& format) {
  auto* board = TRY(RequireProtocol<BoardInfoStringProtocol>());
  const void* data = nullptr;
  uint8_t length = 0;
  TRY(board->GetItem(BoardInfoItem::kFirmwareVersion, &data, &length));
  if (data == nullptr) return EFI_NOT_FOUND;
  const std::string version = AsciiFromBytes(BytesAt(data, length));
  const uint32_t major = TRY(ReadNibbles(version, 0, 1));
  const uint32_t minor = TRY(ReadNibbles(version, 2, 2));
  const uint32_t build = TRY(ReadNibbles(version, 5, 4));
  const uint32_t year = TRY(ReadNibbles(version, 10, 4));
  std::array<char16_t, kVersionLineLimit> line{};
  FormatString(line, format, major, minor, build, year);
  format = line.data();
  return EFI_SUCCESS;
}

String FormatVersionLine(const String& format) {
  String formatted = format;
  if (Failed(FormatFirmwareVersion(formatted))) {
    formatted = Format(format, kDefaultMajor, kDefaultMinor, kDefaultBuild, kDefaultYear);
  }
  return formatted;
}

void UpdateVersionStrings() {
  for (const LanguageRecord& language : LanguageList) {
    const Result<String> line = GetHiiStringForLanguage(EngineHiiHandle, language.code, str::kVersionLine);
    if (!line) break;
    SetStringForLanguage(EngineHiiHandle, str::kVersionLine, language.code, FormatVersionLine(*line));
  }
}

}  // namespace foyer
