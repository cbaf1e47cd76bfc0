#pragma once

// The records that other drivers hand to the POST dialogs.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

// One key of a key list, and the key that a dialog reports back.
struct [[gnu::packed]] PostKeyListEntry {
  uint16_t scanCode;
  char16_t character;
  uint32_t shiftState;
};
static_assert(sizeof(PostKeyListEntry) == 8);

enum class PostMenuItemState : uint8_t {
  kOrdinary = 0,
  kGrey = 1,    // Shown, not selectable.
  kHidden = 2,  // Reachable by its hot key only.
  kAbort = 3,   // Hidden; its hot key ends the menu with EFI_ABORTED.
};

struct PostMenuItem;
using PostMenuCallback = Status(EFIAPI*)(uint64_t userData, void* listBox, uint16_t* chosenIndex);

// One entry of a POST menu, in the caller's table.
struct [[gnu::packed]] PostMenuItem {
  static constexpr StringId kHiddenText = 1;  // This text id hides the entry.
  StringId text;
  uint16_t unused1;
  uint16_t hotKeyScanCode;
  char16_t hotKeyCharacter;
  uint32_t hotKeyShiftState;  // Scan code, character and shift state all zero: no hot key.
  uint32_t unused2;
  PostMenuCallback callback;
  uint64_t userData;
  PostMenuItemState state;
  uint8_t unused3[7];

  bool HasHotKey() const { return hotKeyScanCode != 0 || hotKeyCharacter != 0 || hotKeyShiftState != 0; }
  bool IsSpecial() const { return state == PostMenuItemState::kHidden || state == PostMenuItemState::kAbort; }
};
static_assert(sizeof(PostMenuItem) == 40);

enum class EntryCharacterClass : uint8_t {
  kAny = 0,
  kDigits = 1,
  kLetters = 2,
  kLettersAndDigits = 3,
  kValidated = 4,  // The validator decides.
};

// One labelled field of the text-entry box. The buffer holds the initial text and receives the result; it has room
// for maximumLength + 1 characters.
struct [[gnu::packed]] TextEntryField {
  StringId label;
  uint8_t maximumLength;
  EntryCharacterClass characterClass;
  uint8_t masked;
  uint8_t reserved[3];
  char16_t* buffer;
};
static_assert(sizeof(TextEntryField) == 16);

// Asked only for fields of the validated class; false refuses the character.
using TextEntryValidator = Boolean(EFIAPI*)(size_t fieldIndex, char16_t character, const char16_t* text,
                                            size_t reserved);

enum class ProgressOperation : uint8_t { kOpen = 1, kUpdate = 2, kClose = 3 };

// The box type of the extended message box: a message class, or kWaitForKey, plus kClearScreenFirst.
inline constexpr uint32_t kMessageBoxWaitForKey = 8;
inline constexpr uint32_t kMessageBoxClearScreenFirst = 0x1000;

}  // namespace foyer
