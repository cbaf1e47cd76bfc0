#include "board/console/console.h"

#include <array>

#include "board/chipset/bus.h"
#include "board/keypad/keypad.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/console.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/graphics_output.h"

namespace foyer::board {
namespace {

constexpr char16_t kBoardName[] = u"Foyer Reference Board";
constexpr char kBoardRevision[] = "1.02";
constexpr char kFirmwareVersion[] = "1.02.0017.2026";
// Part of the stored form of the setup passwords: every firmware of this board must keep it.
constexpr uint16_t kPasswordMultiplier = 0x9E3B;
static_assert(kPasswordMultiplier >= kLowestPasswordMultiplier);

ConsoleScreenMode currentMode = ConsoleScreenMode::kText;
// While the input is locked, keys are taken only to be matched against the password, and given to nobody.
std::u16string lockPassword;
size_t lockMatched = 0;
bool graphicsShown = false;
bool textAfterGraphics = false;
Event graphicsArrival;
Event inputArrival;
Handle markedHandle = nullptr;
Handle keyCodeHandle = nullptr;

Status EFIAPI GetConsoleMode(ConsoleControlProtocol*, ConsoleScreenMode* mode, Boolean* graphicsSupported,
                             Boolean* textLocked) {
  if (mode == nullptr) return EFI_INVALID_PARAMETER;
  *mode = currentMode;
  if (graphicsSupported != nullptr) *graphicsSupported = LocateProtocol<GraphicsOutputProtocol>() != nullptr;
  if (textLocked != nullptr) *textLocked = lockPassword.empty() ? 0 : 1;
  return EFI_SUCCESS;
}

Status EFIAPI SetConsoleMode(ConsoleControlProtocol*, ConsoleScreenMode mode) {
  if (mode != ConsoleScreenMode::kText && mode != ConsoleScreenMode::kGraphics) return EFI_UNSUPPORTED;
  if (mode == ConsoleScreenMode::kGraphics) graphicsShown = true;
  if (mode == ConsoleScreenMode::kText && graphicsShown) textAfterGraphics = true;
  currentMode = mode;
  return EFI_SUCCESS;
}

Status EFIAPI LockConsoleInput(ConsoleControlProtocol*, const char16_t* password) {
  if (password == nullptr || *password == 0) return EFI_INVALID_PARAMETER;
  lockPassword = password;
  lockMatched = 0;
  return EFI_SUCCESS;
}

// A key read while the input is locked: one more character of the password, or a start again.
void MatchLockKey(const KeyRecord& key) {
  if (key.character == 0) return;
  if (key.character == lockPassword[lockMatched]) {
    if (++lockMatched == lockPassword.size()) lockPassword.clear();
    return;
  }
  lockMatched = key.character == lockPassword[0] ? 1 : 0;
}

ConsoleControlProtocol consoleControl{GetConsoleMode, SetConsoleMode, LockConsoleInput};

// The key-code input reads the console's keys; the raw code names only the lock keys, which Ex cannot tell apart.
SimpleTextInputExProtocol* ConsoleKeys() {
  const Handle handle = System().consoleInHandle;
  return handle != nullptr ? HandleProtocol<SimpleTextInputExProtocol>(handle) : nullptr;
}

Status EFIAPI ResetKeys(KeyCodeInputProtocol*, bool extended) {
  SimpleTextInputExProtocol* keys = ConsoleKeys();
  return keys != nullptr ? keys->Reset(keys, extended) : EFI_NOT_READY;
}

Status EFIAPI ReadKeyCode(KeyCodeInputProtocol*, KeyRecord* key) {
  SimpleTextInputExProtocol* keys = ConsoleKeys();
  if (key == nullptr) return EFI_INVALID_PARAMETER;
  KeyRecord read{};
  if (!TakeKeypadKey(read)) {  // what the on-screen keypad typed comes first
    if (keys == nullptr) return EFI_NOT_READY;
    KeyData data{};
    TRY(keys->ReadKeyStrokeEx(keys, &data));
    read = {data.key.scanCode, data.key.character, data.shiftState, data.toggleState, {}, 0, {}};
  }
  if (!lockPassword.empty()) {
    MatchLockKey(read);
    return EFI_NOT_READY;
  }
  *key = read;
  return EFI_SUCCESS;
}

KeyCodeInputProtocol keyCodes{ResetKeys, ReadKeyCode, nullptr};

Status EFIAPI GetBoardItem(BoardInfoItem item, const void** data, uint8_t* length) {
  if (data == nullptr || length == nullptr) return EFI_INVALID_PARAMETER;
  switch (item) {
    case BoardInfoItem::kBoardName:
      *data = kBoardName;
      *length = sizeof(kBoardName);
      return EFI_SUCCESS;
    case BoardInfoItem::kBoardRevision:
      *data = kBoardRevision;
      *length = sizeof(kBoardRevision) - 1;
      return EFI_SUCCESS;
    case BoardInfoItem::kFirmwareVersion:
      *data = kFirmwareVersion;
      *length = sizeof(kFirmwareVersion) - 1;
      return EFI_SUCCESS;
    default: return EFI_NOT_FOUND;
  }
}

BoardInfoStringProtocol boardInfo{{}, GetBoardItem};

// The console's display is the first real one: a Graphics Output on a device path.
void EFIAPI MarkConsoleDisplay(EventHandle, void*) {
  if (markedHandle != nullptr) return;
  const std::vector<Handle> displays = LocateHandles<GraphicsOutputProtocol>();
  for (const Handle handle : displays) {
    if (Succeeded(HandleInterface(handle, DevicePathProtocol::kGuid).status())) {
      markedHandle = handle;
      break;
    }
  }
  if (markedHandle == nullptr && !displays.empty()) markedHandle = displays.front();
  if (markedHandle != nullptr) InstallInterface(markedHandle, ConsoleOutputMarker::kGuid, nullptr);
}

void EFIAPI OfferKeyCodes(EventHandle, void*) {
  SimpleTextInputExProtocol* keys = ConsoleKeys();
  if (keys == nullptr || keyCodeHandle == System().consoleInHandle) return;
  keyCodes.waitForKeyEx = keys->waitForKeyEx;
  Handle handle = System().consoleInHandle;
  if (Succeeded(InstallProtocol(handle, keyCodes))) keyCodeHandle = handle;
}

void CreatePasswordVariable() {
  if (ReadVariableAlloc(kPasswordVariableName)) return;
  const std::array<uint8_t, kPasswordVariableSize> empty{};
  WriteVariable(kPasswordVariableName, kPersistentBoot, ByteSpan(empty.data(), empty.size()));
}

// POST and its dialogs are laid out for 100 x 31.
void SelectPostTextMode() {
  constexpr size_t kColumns = 100;
  constexpr size_t kRows = 31;
  SimpleTextOutputProtocol* console = System().conOut;
  if (console == nullptr || console->mode == nullptr) return;
  for (int32_t mode = 0; mode < console->mode->maxMode; ++mode) {
    size_t columns = 0;
    size_t rows = 0;
    if (Succeeded(console->QueryMode(console, mode, &columns, &rows)) && columns == kColumns && rows == kRows) {
      if (console->mode->mode != mode) console->SetMode(console, mode);
      return;
    }
  }
}

}  // namespace

bool TextShownAfterLogo() { return textAfterGraphics; }

Status StartConsole() {
  graphicsShown = textAfterGraphics = false;
  lockPassword.clear();
  AttachDevice(
      {AddressSpace::Pcd, kPasswordMultiplierPcd, 1, [](uint64_t, size_t) -> uint64_t { return kPasswordMultiplier; }});
  CreatePasswordVariable();
  SelectPostTextMode();
  TRY(InstallProtocol(consoleControl));
  TRY(InstallProtocol(boardInfo));
  // The displays and the console's keys appear when the devices are connected, after this.
  graphicsArrival = TRY(Event::OnProtocol(GraphicsOutputProtocol::kGuid, MarkConsoleDisplay));
  inputArrival = TRY(Event::OnProtocol(SimpleTextInputExProtocol::kGuid, OfferKeyCodes));
  MarkConsoleDisplay(nullptr, nullptr);
  OfferKeyCodes(nullptr, nullptr);
  return EFI_SUCCESS;
}

}  // namespace foyer::board
