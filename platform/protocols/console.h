#pragma once

// Console protocols that the board publishes and Foyer uses: the key-code input, console control, the marker of the
// console's display, and the board's information strings.

#include "platform/uefi/console.h"
#include "platform/uefi/types.h"

namespace foyer {

// One key as the key-code input delivers it. The raw key code is the firmware's physical key number.
struct [[gnu::packed]] KeyRecord {
  uint16_t scanCode;
  char16_t character;
  uint32_t shiftState;
  uint8_t toggleState;
  uint8_t reserved[3];
  uint32_t rawKeyCode;
  uint8_t passedAlong[4];

  // A modifier pressed alone: the state is exposed and the key carries neither a scan code nor a character.
  bool IsBareModifier() const {
    return (toggleState & EFI_KEY_STATE_EXPOSED) != 0 && scanCode == SCAN_NULL && character == 0;
  }
};
static_assert(sizeof(KeyRecord) == 20);

inline constexpr uint32_t kRawKeyCapsLock = 31;
inline constexpr uint32_t kRawKeyNumLock = 85;
inline constexpr uint32_t kRawKeyScrollLock = 103;

// On the console-input handle: Simple Text Input Ex in shape, with the longer key record.
struct KeyCodeInputProtocol {
  static constexpr Guid kGuid = "0ADFB62D-FF74-484C-8944-F85C4BEA87A8"_guid;
  Status(EFIAPI* Reset)(KeyCodeInputProtocol*, bool extendedVerification);
  Status(EFIAPI* ReadKeyStrokeEx)(KeyCodeInputProtocol*, KeyRecord* key);
  EventHandle waitForKeyEx;
};

enum class ConsoleScreenMode : uint32_t { kText = 0, kGraphics = 1 };

// Switches the console between text and graphics, and locks its standard input: once locked, no key reaches a reader
// until the password has been typed.
struct ConsoleControlProtocol {
  static constexpr Guid kGuid = "F42F7782-012E-4C12-9956-49F94304F721"_guid;
  Status(EFIAPI* GetMode)(ConsoleControlProtocol*, ConsoleScreenMode* mode, Boolean* graphicsSupported,
                          Boolean* textLocked);
  Status(EFIAPI* SetMode)(ConsoleControlProtocol*, ConsoleScreenMode mode);
  Status(EFIAPI* LockStdIn)(ConsoleControlProtocol*, const char16_t* password);
};

// Marks the Graphics Output handle that is the console's display. It has no members.
struct ConsoleOutputMarker {
  static constexpr Guid kGuid = "C9A2603A-D5D6-4B64-832B-1A0CB2419669"_guid;
};

enum class BoardInfoItem : uint8_t {
  kBoardName = 16,        // UCS-2
  kBoardRevision = 17,    // ASCII
  kFirmwareVersion = 18,  // ASCII: "M.mm.bbbb.yyyy"
};

// The board's information strings. The data stays the board's; the length is in bytes.
struct BoardInfoStringProtocol {
  static constexpr Guid kGuid = "17843A87-5EC9-4AD4-BE5E-E9EEEA706525"_guid;
  UnusedSlot reserved[3];
  Status(EFIAPI* GetItem)(BoardInfoItem item, const void** data, uint8_t* length);
};

}  // namespace foyer
