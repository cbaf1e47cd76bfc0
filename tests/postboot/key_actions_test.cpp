/*
 * Checks the default translation of input into actions: key records through MapKeyToActionDefault,
 * pointer events through MapPointerToActionDefault, and the modifier comparison of
 * MatchKeyShiftState by itself. Each call depends on its arguments alone, so the cases can stand
 * in any order.
 */
#include "postboot/hooks/key_actions.h"

#include <gtest/gtest.h>

#include "textui/upcalls.h"

namespace foyer::test {
namespace {

constexpr uint32_t kValid = EFI_SHIFT_STATE_VALID;

KeyRecord KeyOf(uint16_t scanCode, char16_t character, uint32_t shiftState = kValid) {
  return {scanCode, character, shiftState, 0, {}, 0, {}};
}

TEST(KeyActionsTest, KeysMapThroughTheTableAndThenByKindOfCharacter) {
  struct Case {
    KeyRecord key;
    ActionCode action;
  };
  // Lower-case k has an entry of its own and scrolls up, while upper-case K has none and falls
  // through to the letters. Shift turns a tab into another action, but Control leaves it without
  // one.
  const Case cases[] = {
      {KeyOf(SCAN_NULL, CHAR_CARRIAGE_RETURN), ActionCode::kEnter},
      {KeyOf(SCAN_NULL, CHAR_TAB), ActionCode::kTab},
      {KeyOf(SCAN_NULL, CHAR_TAB, kValid | EFI_LEFT_SHIFT_PRESSED), ActionCode::kShiftTab},
      {KeyOf(SCAN_NULL, CHAR_TAB, kValid | EFI_LEFT_CONTROL_PRESSED), ActionCode::kNone},
      {KeyOf(SCAN_ESC, 0), ActionCode::kEscape},
      {KeyOf(SCAN_END, 0), ActionCode::kEnd},
      {KeyOf(SCAN_NULL, u'k'), ActionCode::kScrollUp},
      {KeyOf(SCAN_NULL, u'K'), ActionCode::kLetter},
      {KeyOf(SCAN_NULL, u'7'), ActionCode::kDigit},
      {KeyOf(SCAN_F9, 0), ActionCode::kNone},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(MapKeyToActionDefault(test.key), test.action) << test.key.scanCode << " " << int(test.key.character);
  }
}

TEST(KeyActionsTest, APairOfModifierBitsAsksForEitherKey) {
  // A pair in the wanted state is satisfied by one of its two keys, but a modifier that was not
  // asked for, such as Alt beside Control, spoils the match. The valid bit is no modifier: it may
  // stand on one side alone.
  constexpr uint32_t kBothShifts = EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED;
  constexpr uint32_t kBothControls = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
  constexpr uint32_t kBothLogos = EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED;
  EXPECT_TRUE(MatchKeyShiftState(kValid | EFI_LEFT_SHIFT_PRESSED, kValid | kBothShifts));
  EXPECT_TRUE(MatchKeyShiftState(EFI_LEFT_CONTROL_PRESSED, kBothControls));
  EXPECT_FALSE(MatchKeyShiftState(EFI_LEFT_CONTROL_PRESSED | EFI_LEFT_ALT_PRESSED, kBothControls));
  EXPECT_FALSE(MatchKeyShiftState(kValid, kBothShifts));
  EXPECT_TRUE(MatchKeyShiftState(kValid, 0));
  EXPECT_TRUE(MatchKeyShiftState(EFI_RIGHT_LOGO_PRESSED | EFI_LEFT_ALT_PRESSED, kBothLogos | EFI_LEFT_ALT_PRESSED));
  EXPECT_FALSE(MatchKeyShiftState(EFI_LEFT_ALT_PRESSED, kBothLogos | EFI_LEFT_ALT_PRESSED));
}

TEST(KeyActionsTest, PointerEventsMapToTheirActions) {
  EXPECT_EQ(MapPointerToActionDefault({0, 0, kPointerEventCancel}), ActionCode::kEscape);
  EXPECT_EQ(MapPointerToActionDefault({0, 0, kPointerEventClick}), ActionCode::kClick);
  EXPECT_EQ(MapPointerToActionDefault({0, 0, kPointerEventSelect}), ActionCode::kEnter);
  EXPECT_EQ(MapPointerToActionDefault({0, 0, 3}), ActionCode::kNone);
}

}  // namespace
}  // namespace foyer::test
