/*
 * Checks which handlers a hook runs and what result it gives, what a vetoed engine start leaves,
 * and how a program under the test firmware shares its turns with the test.
 */
#include "engine/hooks/hooks.h"

#include "driver/driver.h"
#include "engine/strings/strings.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

template <int Value>
int Answer() {
  return Value;
}

int AddOne(int& number) { return ++number; }

TEST(HookTest, AGroupReplacesTheDefaultEvenWhenItIsEmpty) {
  EXPECT_EQ(RunHook(Hook<int>{1, Answer<7>}), 7);
  // The first handler in a row is the default, and the rest form the group. An empty group gives 0
  // instead of the default's 7, and a filled one the last handler's 2. Combined, 2 and 0x101 make
  // 0x103, of which the low byte 3 is kept.
  EXPECT_EQ(RunHook(Hook<int>(Row<Answer<7>>(1))), 0);
  EXPECT_EQ(RunHook(Hook<int>(Row<Answer<7>, Answer<1>, Answer<2>>(1))), 2);
  EXPECT_EQ(RunHookCombined(Row<DoNothing, Answer<0>, Answer<2>, Answer<0x101>>(1)), 3);
}

TEST(HookTest, EachHandlerGetsItsOwnCopyOfAValue) {
  const Hook<int, int> hook = Row<DoNothing, AddOne, AddOne>(1);
  // Each handler starts from 10, so the result is 11; a shared value would give 12.
  EXPECT_EQ(RunHook(hook, 10), 11);
}

TEST_F(FirmwareTest, AVetoedStartLeavesNothingBehind) {
  HOOK_ENGINE_ENTRY = Row<DoNothing, Answer<kEngineVetoed>>(HOOK_ENGINE_ENTRY.id);
  EXPECT_EQ(firmware.StartImage(StartFoyer), EFI_UNSUPPORTED);
  EXPECT_EQ(EngineHiiHandle, nullptr);
  EXPECT_FALSE(LocateInterface(HiiPackageListProtocol::kGuid));
}

TEST_F(FirmwareTest, AProgramTakesTurnsWithTheTestUntilItResets) {
  String typed;
  firmware.Start([&typed] {
    // Polls until Esc arrives, then resets, which ends the program.
    for (InputKey key{}; key.scanCode != SCAN_ESC;) {
      if (Succeeded(System().conIn->ReadKeyStroke(System().conIn, &key))) typed += key.character;
    }
    ResetSystem(ResetType::Cold);
  });
  firmware.Type(u"ab");
  EXPECT_EQ(typed, u"ab");
  firmware.Press(Key::Esc);
  EXPECT_TRUE(firmware.WasReset());
  EXPECT_FALSE(firmware.Running());
}

}  // namespace
}  // namespace foyer::test
