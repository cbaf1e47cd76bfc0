#include "postboot/hooks/key_actions.h"

#include <array>

#include "textui/upcalls.h"

namespace foyer {
namespace {

struct KeyAction {
  ActionCode action;
  char16_t character;
  uint16_t scanCode;
  uint32_t shiftState;
};

constexpr uint32_t kShiftBits = EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED;
constexpr uint32_t kControlBits = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
constexpr uint32_t kAltBits = EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED;
constexpr uint32_t kLogoBits = EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED;
constexpr uint32_t kEitherShift = EFI_SHIFT_STATE_VALID | kShiftBits;

// In match order; the first match wins.
constexpr std::array<KeyAction, 18> kKeyActions = {{
    {ActionCode::kEnter, CHAR_CARRIAGE_RETURN, SCAN_NULL, 0},
    {ActionCode::kTab, CHAR_TAB, SCAN_NULL, 0},
    {ActionCode::kShiftTab, CHAR_TAB, SCAN_NULL, kEitherShift},
    {ActionCode::kBackspace, CHAR_BACKSPACE, SCAN_NULL, 0},
    {ActionCode::kMinus, u'-', SCAN_NULL, 0},
    {ActionCode::kSpace, u' ', SCAN_NULL, 0},
    {ActionCode::kPlus, u'+', SCAN_NULL, 0},
    {ActionCode::kLeft, 0, SCAN_LEFT, 0},
    {ActionCode::kRight, 0, SCAN_RIGHT, 0},
    {ActionCode::kUp, 0, SCAN_UP, 0},
    {ActionCode::kDown, 0, SCAN_DOWN, 0},
    {ActionCode::kEscape, 0, SCAN_ESC, 0},
    {ActionCode::kPageUp, 0, SCAN_PAGE_UP, 0},
    {ActionCode::kPageDown, 0, SCAN_PAGE_DOWN, 0},
    {ActionCode::kScrollUp, u'k', SCAN_NULL, 0},
    {ActionCode::kScrollDown, u'm', SCAN_NULL, 0},
    {ActionCode::kHome, 0, SCAN_HOME, 0},
    {ActionCode::kEnd, 0, SCAN_END, 0},
}};

constexpr std::array<uint8_t, kControlColorCount> kDefaultColors = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                                                    0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

}  // namespace

bool MatchKeyShiftState(uint32_t keyState, uint32_t wantedState) {
  uint32_t key = keyState & ~EFI_SHIFT_STATE_VALID;
  uint32_t wanted = wantedState & ~EFI_SHIFT_STATE_VALID;
  if (key == wanted) return true;
  // A pair of bits asks for either key of the pair.
  for (const uint32_t pair : {kShiftBits, kControlBits, kAltBits}) {
    if ((wanted & pair) != pair) continue;
    if ((key & pair) == 0) return false;
    key &= ~pair;
    wanted &= ~pair;
  }
  if ((wanted & kLogoBits) == kLogoBits) return (key & kLogoBits) != 0 && (key & ~kLogoBits) == (wanted & ~kLogoBits);
  return key == wanted;
}

ActionCode MapKeyToActionDefault(KeyRecord key) {
  for (const KeyAction& entry : kKeyActions) {
    if (entry.character == key.character && entry.scanCode == key.scanCode &&
        MatchKeyShiftState(key.shiftState, entry.shiftState)) {
      return entry.action;
    }
  }
  const char16_t c = key.character;
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return ActionCode::kLetter;
  if (c >= u'0' && c <= u'9') return ActionCode::kDigit;
  return ActionCode::kNone;
}

ActionCode MapPointerToActionDefault(const PointerRecord& pointer) {
  switch (pointer.event) {
    case kPointerEventCancel: return ActionCode::kEscape;
    case kPointerEventClick: return ActionCode::kClick;
    case kPointerEventSelect: return ActionCode::kEnter;
    case kPointerEventPick: return ActionCode::kPointerPick;
    case kPointerEventOther: return ActionCode::kPointerOther;
    default: return ActionCode::kNone;
  }
}

Status GetControlColorsDefault(ControlColors& colors) {
  for (size_t index = 0; index < kControlColorCount; ++index) {
    if (colors.slots[index] != nullptr) *colors.slots[index] = kDefaultColors[index];
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
