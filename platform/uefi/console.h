#pragma once

#include "platform/uefi/types.h"

namespace foyer {

enum ScanCode : uint16_t {
  SCAN_NULL,
  SCAN_UP,
  SCAN_DOWN,
  SCAN_RIGHT,
  SCAN_LEFT,
  SCAN_HOME,
  SCAN_END,
  SCAN_INSERT,
  SCAN_DELETE,
  SCAN_PAGE_UP,
  SCAN_PAGE_DOWN,
  SCAN_F1,
  SCAN_F2,
  SCAN_F3,
  SCAN_F4,
  SCAN_F5,
  SCAN_F6,
  SCAN_F7,
  SCAN_F8,
  SCAN_F9,
  SCAN_F10,
  SCAN_F11,
  SCAN_F12,
  SCAN_ESC
};

inline constexpr char16_t CHAR_BACKSPACE = u'\b';
inline constexpr char16_t CHAR_TAB = u'\t';
inline constexpr char16_t CHAR_LINEFEED = u'\n';
inline constexpr char16_t CHAR_CARRIAGE_RETURN = u'\r';

enum ShiftState : uint32_t {
  EFI_RIGHT_SHIFT_PRESSED = 0x01,
  EFI_LEFT_SHIFT_PRESSED = 0x02,
  EFI_RIGHT_CONTROL_PRESSED = 0x04,
  EFI_LEFT_CONTROL_PRESSED = 0x08,
  EFI_RIGHT_ALT_PRESSED = 0x10,
  EFI_LEFT_ALT_PRESSED = 0x20,
  EFI_RIGHT_LOGO_PRESSED = 0x40,
  EFI_LEFT_LOGO_PRESSED = 0x80,
  EFI_MENU_KEY_PRESSED = 0x100,
  EFI_SYS_REQ_PRESSED = 0x200,
  EFI_SHIFT_STATE_VALID = 0x80000000,
};

enum ToggleState : uint8_t {
  EFI_SCROLL_LOCK_ACTIVE = 0x01,
  EFI_NUM_LOCK_ACTIVE = 0x02,
  EFI_CAPS_LOCK_ACTIVE = 0x04,
  EFI_KEY_STATE_EXPOSED = 0x40,
  EFI_TOGGLE_STATE_VALID = 0x80,
};

struct InputKey {
  uint16_t scanCode;
  char16_t character;

  constexpr bool operator==(const InputKey&) const = default;
};

struct KeyData {
  InputKey key;
  uint32_t shiftState;
  uint8_t toggleState;
};
static_assert(sizeof(KeyData) == 12);

struct SimpleTextInputProtocol {
  static constexpr Guid kGuid = "387477C1-69C7-11D2-8E39-00A0C969723B"_guid;
  Status(EFIAPI* Reset)(SimpleTextInputProtocol*, bool extendedVerification);
  Status(EFIAPI* ReadKeyStroke)(SimpleTextInputProtocol*, InputKey* key);
  EventHandle waitForKey;
};

struct SimpleTextInputExProtocol {
  static constexpr Guid kGuid = "DD9E7534-7762-4698-8C14-F58517A625AA"_guid;
  using KeyNotify = Status(EFIAPI*)(KeyData* key);
  Status(EFIAPI* Reset)(SimpleTextInputExProtocol*, bool extendedVerification);
  Status(EFIAPI* ReadKeyStrokeEx)(SimpleTextInputExProtocol*, KeyData* key);
  EventHandle waitForKeyEx;
  Status(EFIAPI* SetState)(SimpleTextInputExProtocol*, uint8_t* toggleState);
  Status(EFIAPI* RegisterKeyNotify)(SimpleTextInputExProtocol*, KeyData* key, KeyNotify, void** registration);
  Status(EFIAPI* UnregisterKeyNotify)(SimpleTextInputExProtocol*, void* registration);
};

enum TextColor : uint8_t {
  EFI_BLACK,
  EFI_BLUE,
  EFI_GREEN,
  EFI_CYAN,
  EFI_RED,
  EFI_MAGENTA,
  EFI_BROWN,
  EFI_LIGHTGRAY,
  EFI_DARKGRAY,
  EFI_LIGHTBLUE,
  EFI_LIGHTGREEN,
  EFI_LIGHTCYAN,
  EFI_LIGHTRED,
  EFI_LIGHTMAGENTA,
  EFI_YELLOW,
  EFI_WHITE
};

constexpr uint8_t TextAttribute(TextColor foreground, TextColor background) {
  return static_cast<uint8_t>(foreground | background << 4);
}

struct SimpleTextOutputMode {
  int32_t maxMode, mode, attribute, cursorColumn, cursorRow;
  Boolean cursorVisible;
};

struct SimpleTextOutputProtocol {
  static constexpr Guid kGuid = "387477C2-69C7-11D2-8E39-00A0C969723B"_guid;
  Status(EFIAPI* Reset)(SimpleTextOutputProtocol*, bool extendedVerification);
  Status(EFIAPI* OutputString)(SimpleTextOutputProtocol*, const char16_t* text);
  Status(EFIAPI* TestString)(SimpleTextOutputProtocol*, const char16_t* text);
  Status(EFIAPI* QueryMode)(SimpleTextOutputProtocol*, size_t mode, size_t* columns, size_t* rows);
  Status(EFIAPI* SetMode)(SimpleTextOutputProtocol*, size_t mode);
  Status(EFIAPI* SetAttribute)(SimpleTextOutputProtocol*, size_t attribute);
  Status(EFIAPI* ClearScreen)(SimpleTextOutputProtocol*);
  Status(EFIAPI* SetCursorPosition)(SimpleTextOutputProtocol*, size_t column, size_t row);
  Status(EFIAPI* EnableCursor)(SimpleTextOutputProtocol*, bool visible);
  SimpleTextOutputMode* mode;
};

}  // namespace foyer
