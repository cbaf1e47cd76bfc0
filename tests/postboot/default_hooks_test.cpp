#include "postboot/hooks/default_hooks.h"

#include "engine/hooks/hooks.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_screen.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr uint32_t kValid = EFI_SHIFT_STATE_VALID;
constexpr uint32_t kBothControl = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;

class PostKeysTest : public DriverTest {
 protected:
  void Poll() { PollPostKeys(); }
};

TEST_F(PostKeysTest, SetupKeysCountOnlyWithoutModifiers) {
  const struct {
    Key key;
    bool setup;
  } cases[] = {{Key::Del, true},
               {Key::F2, true},
               {Key(u'.'), true},
               {Key::Del.With(EFI_LEFT_SHIFT_PRESSED), false},
               {Key(u'x'), false}};
  for (const auto& c : cases) {
    SetupRequested = false;
    firmware.keyboard.Queue(c.key);
    Poll();
    EXPECT_EQ(SetupRequested, c.setup);
  }
}

TEST_F(PostKeysTest, OnlyTheFirstOfTheTypedKeysActsAndAnEarlierFlowWins) {
  firmware.keyboard.Queue(Key(u'a'));
  firmware.keyboard.Queue(Key::Del);
  firmware.keyboard.Queue(Key::F8);
  Poll();
  EXPECT_FALSE(SetupRequested);
  EXPECT_EQ(BootFlowValue, kBootFlowNone);
  EXPECT_EQ(firmware.keyboard.Waiting(), 0u);

  BootFlowValue = 5;
  firmware.keyboard.Queue(Key::F8);
  Poll();
  EXPECT_EQ(BootFlowValue, 5u);
  BootFlowValue = kBootFlowNone;
  Poll();
  EXPECT_EQ(BootFlowValue, kBootFlowBootMenu);
}

TEST_F(PostKeysTest, AHotKeyRecordsItsOption) {
  PostHotkeys = {{.scanCode = SCAN_F5, .shiftState = kValid | kBothControl, .bootOption = 3}};
  firmware.keyboard.Queue(Key::F5);
  Poll();
  EXPECT_EQ(BootFlowValue, kBootFlowNone);
  firmware.keyboard.Queue(Key::F5.With(EFI_RIGHT_CONTROL_PRESSED));
  Poll();
  EXPECT_EQ(BootFlowValue, kBootFlowHotkey);
  EXPECT_EQ(HotkeyBootOption, 3);
}

TEST_F(PostKeysTest, TabLeavesTheLogoForTheTextScreen) {
  QuietBoot = 1;
  firmware.keyboard.Queue(Key::Tab);
  Poll();
  EXPECT_EQ(QuietBoot, 0);
  EXPECT_FALSE(SetupRequested);
}

TEST_F(PostKeysTest, BootToFirmwareUiBecomesFlowFourAndIsCleared) {
  constexpr VariableName kIndications{u"OsIndications", kGlobalVariableGuid};
  constexpr VariableName kSupported{u"OsIndicationsSupported", kGlobalVariableGuid};
  firmware.runtime.Set(kIndications, kPersistentRuntime, BytesOf(uint64_t{0x41}));
  ASSERT_EQ(ProcessOsIndications(), EFI_SUCCESS);
  EXPECT_EQ(LoadLittleEndian(firmware.runtime.Get(kIndications)), 0x40u);
  EXPECT_EQ(LoadLittleEndian(firmware.runtime.Get(kSupported)) & 1, 1u);
  EXPECT_EQ(ReadBootFlowVariable(), kBootFlowFirmwareUi);
  EXPECT_TRUE(PlatformRecoveryRequested);
  EXPECT_FALSE(OsRecoveryRequested);

  firmware.runtime.Set(kIndications, kPersistentRuntime, {});
  ASSERT_EQ(ProcessOsIndications(), EFI_SUCCESS);
  EXPECT_EQ(firmware.runtime.Get(kIndications).size(), 8u);
}

}  // namespace
}  // namespace foyer::test
