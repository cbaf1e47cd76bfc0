#include "postboot/hooks/default_hooks.h"

#include "engine/forms/form_parser.h"
#include "engine/forms/records.h"
#include "engine/hooks/hooks.h"
#include "engine/values/variable_cache.h"
#include "platform/protocols/shared_globals.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_screen.h"
#include "strings/foyer/boot.h"
#include "tests/support/firmware_test.h"
#include "textui/dialogs/message_box.h"
#include "textui/passwords/password_variable.h"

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

TEST_F(PostKeysTest, LoadingDefaultsAsksWithTheCallersTitleAndText) {
  static MessageDescriptor descriptor;
  descriptor.title = str::kDeletedTitle;
  descriptor.text = str::kSetupUnavailable;
  static VariableCache defaults;
  firmware.Start([] { RunHook(HOOK_LOAD_DEFAULTS, defaults, &descriptor); });
  EXPECT_TRUE(firmware.console.Shows(u"SUCCESS"));
  EXPECT_TRUE(firmware.console.Shows(u"Setup is not available."));
  firmware.Press(Key::Esc);
  EXPECT_FALSE(firmware.Running());
}

class PasswordGateTest : public DriverTest {
 protected:
  static constexpr VariableName kAccess{u"AcceVar", "00195627-6276-4692-9922-4CDA9CF27B1D"_guid};
  static constexpr VariableName kSystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};

  void SetUp() override {
    DriverTest::SetUp();
    SystemAccessLevel = AccessLevel::kUndecided;
    asked = 0;
  }

  void SetPasswords(uint8_t which) {
    ByteVector value(kPasswordVariableSize, 0);
    if ((which & kFirstPasswordSet) != 0) value[kFirstPasswordOffset] = 1;
    if ((which & kSecondPasswordSet) != 0) value[kSecondPasswordOffset] = 1;
    firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, value);
  }

  // A provider that answers every password with the restricted level.
  void InstallProvider() {
    provider.CheckPassword = Efi([](size_t mode, size_t*, size_t) -> size_t {
      asked = mode + 1;
      return 1;
    });
    provider.ExchangeValue = Efi([](size_t, uint8_t, void*, void*) -> Status { return EFI_SUCCESS; });
    provider.Initialize = Efi([](Handle, SystemTable*) {});
    ASSERT_EQ(InstallProtocol(provider), EFI_SUCCESS);
  }

  static inline size_t asked = 0;
  SharedGlobalsProtocol provider{};
};

TEST_F(PasswordGateTest, OnlyThePlatformCanWaiveTheSetupPassword) {
  const struct {
    bool waive;
    uint32_t attributes;
    AccessLevel level;
  } cases[] = {
      {false, 0, AccessLevel::kRestricted},
      {true, kPersistentBoot, AccessLevel::kFull},
      // A waiver that the operating system could have written is no waiver.
      {true, kPersistentRuntime, AccessLevel::kRestricted},
  };
  SetPasswords(kSecondPasswordSet);
  InstallProvider();
  for (const auto& c : cases) {
    SystemAccessLevel = AccessLevel::kUndecided;
    asked = 0;
    firmware.runtime.Set(kAccess, c.attributes, BytesOf(uint32_t{c.waive ? 0x2u : 0x1u}));
    SetupEntryPasswordGate();
    EXPECT_EQ(SystemAccessLevel, c.level);
    EXPECT_EQ(asked != 0, c.level == AccessLevel::kRestricted);
  }
  EXPECT_EQ(firmware.runtime.Get(kSystemAccess), ByteVector{1});
  // Once a level is set, neither gate asks again.
  asked = 0;
  SetupEntryPasswordGate();
  EXPECT_FALSE(PostPasswordGate());
  EXPECT_EQ(asked, 0u);
}

TEST_F(PasswordGateTest, NoPasswordOpensSetupAndAPasswordNobodyCanAskForHoldsTheMachine) {
  SetupEntryPasswordGate();
  EXPECT_EQ(SystemAccessLevel, AccessLevel::kFull);
  EXPECT_EQ(firmware.runtime.Get(kSystemAccess), ByteVector{0});

  SystemAccessLevel = AccessLevel::kUndecided;
  SetPasswords(kFirstPasswordSet | kSecondPasswordSet);
  firmware.Start([] { PostPasswordGate(); });
  firmware.Press(Key::Enter, Key::Esc);
  EXPECT_TRUE(firmware.Running());
  EXPECT_EQ(SystemAccessLevel, AccessLevel::kUndecided);
}

TEST_F(PostKeysTest, ReservedFormsBecomePlainTopLevelPagesAndLeaveTheDynamicCount) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EngineForms& forms = Forms();
  PageRecord* reserved = nullptr;
  for (uint32_t number = 1; reserved == nullptr && number < forms.pages.Count(); ++number) {
    PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    const FormSetGuidEntry* formSet = page != nullptr ? forms.formSets.Entry(page->formSetIndex) : nullptr;
    if (formSet != nullptr && formSet->guid == MainFormSetGuid) reserved = page;
  }
  ASSERT_NE(reserved, nullptr);
  // As if another driver had added the form with a reserved id.
  reserved->formId = 0x2717;
  reserved->flags = (reserved->flags | page_flag::kDynamicTopLevel) & ~page_flag::kTopLevel;
  forms.dynamicPageCount = 1;
  PrepareSetupPagesDefault();
  EXPECT_EQ(reserved->flags & (page_flag::kDynamicTopLevel | page_flag::kTopLevel), page_flag::kTopLevel);
  EXPECT_EQ(forms.dynamicPageCount, 0u);
  EXPECT_EQ(ReadVariableAs<uint64_t>(VariableName{u"DynamicPageCount", DynamicPageCountGuid}).ValueOr(9), 0u);
}

}  // namespace
}  // namespace foyer::test
