#include "engine/values/variable_cache.h"
#include "platform/hardware/access.h"
#include "platform/services/variable.h"
#include "strings/foyer/textconsole.h"
#include "tests/support/firmware_test.h"
#include "textui/objects/action_source.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/passwords/password_variable.h"

namespace foyer::test {
namespace {

String Decoded(ByteSpan field) {
  String text(field.size() / 2, 0);
  std::memcpy(text.data(), field.data(), field.size());
  EncodePasswordDefault(text);  // the encoding is its own inverse
  return text;
}

class PasswordEncodingTest : public FirmwareTest {};

TEST_F(PasswordEncodingTest, APasswordFillsItsFieldAndALongerOneIsRefused) {
  const String twenty(kPasswordCharacters, u'p');
  const Result<EncodedPassword> full = EncodePassword(twenty, kPasswordFieldSize);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Field().size(), kPasswordFieldSize);
  EXPECT_EQ(Decoded(full->Field()), twenty);
  EXPECT_NE(full->Field()[0], 0);

  EXPECT_EQ(EncodePassword(twenty + u"q", kPasswordFieldSize).status(), EFI_BUFFER_TOO_SMALL);
  EXPECT_TRUE(EncodePassword(u"", kPasswordFieldSize)->Empty());

  const Result<EncodedPassword> short_ = EncodePassword(u"abc", kPasswordFieldSize);
  EXPECT_TRUE(PasswordMatches(short_->Field(), u"abc", kPasswordCharacters, true));
  EXPECT_FALSE(PasswordMatches(short_->Field(), u"abd", kPasswordCharacters, true));
  EXPECT_FALSE(PasswordMatches(full->Field(), twenty + u"p", kPasswordCharacters, true));
}

class PasswordTest : public DriverTest {
 protected:
  void StorePasswords(ByteVector value) { firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, value); }
};

TEST_F(PasswordTest, OnlyAWholeVariableTellsWhichPasswordsAreSet) {
  // The board's multiplier keeps the first encoded unit of an ASCII password from being 0.
  EXPECT_GE(hw::ReadPcd<uint16_t>(kPasswordMultiplierPcd), kLowestPasswordMultiplier);
  ByteVector value(kPasswordVariableSize, 0);
  StorePasswords(value);
  EXPECT_EQ(GetPasswordInstalledState(), 0);
  value[kSecondPasswordOffset + 3] = 7;
  StorePasswords(value);
  EXPECT_EQ(GetPasswordInstalledState(), kSecondPasswordSet);
  value[kFirstPasswordOffset] = 1;
  StorePasswords(value);
  EXPECT_EQ(GetPasswordInstalledState(), kFirstPasswordSet | kSecondPasswordSet);
  StorePasswords(ByteVector(value.begin(), value.end() - 1));
  EXPECT_EQ(GetPasswordInstalledState(), 0);
}

// A PASSWORD question of at most 20 characters on a variable of the form sets, not the setup passwords.
class PasswordControlTest : public DriverTest {
 protected:
  static constexpr uint32_t kVariable = 90;

  void SetUp() override {
    DriverTest::SetUp();
    question = {static_cast<uint8_t>(IfrOp::Password), 17};
    question[15] = 20;  // the maximum length; the minimum is 0
    Object* object = nullptr;
    ASSERT_EQ(PasswordCtrlCreate(&object), EFI_SUCCESS);
    control = static_cast<PasswordCtrl*>(object);
    ControlRecord record = MakeRecord(kOwnHiiHandle, question.data(), static_cast<uint16_t>(ControlType::Password));
    record.variable = kVariable;
    ASSERT_EQ(PasswordCtrlInitialize(control, &record), EFI_SUCCESS);
    ObjectSetCallback(control, 0, OnAccepted, &callbackRecord);
  }

  void TearDown() override { PasswordCtrlDestroy(control, true); }

  static Status OnAccepted(uint64_t, Object*, void* record) {
    const auto* filled = static_cast<ControlCallbackRecord*>(record);
    accepted = static_cast<const char16_t*>(filled->value);
    return EFI_SUCCESS;
  }

  void Change() {
    done = false;
    firmware.Start([this] {
      PasswordCtrlChangePassword(control);
      done = true;
    });
  }

  std::array<uint8_t, 17> question{};
  PasswordCtrl* control = nullptr;
  ControlCallbackRecord callbackRecord{};
  bool done = false;
  static inline String accepted;
};

TEST_F(PasswordControlTest, ANewPasswordIsTakenOnlyWhenItsConfirmationMatches) {
  accepted.clear();
  Change();
  EXPECT_TRUE(firmware.console.Shows(u"Create New Password"));
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  EXPECT_TRUE(firmware.console.Shows(u"Confirm New Password"));
  firmware.Type(u"abc");
  EXPECT_TRUE(firmware.console.Shows(u"***"));
  EXPECT_FALSE(firmware.console.Shows(u"abc"));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(accepted, u"abc");
  EXPECT_EQ(String(control->accepted), u"abc");

  accepted.clear();
  Change();
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  firmware.Type(u"abd");
  firmware.Press(Key::Enter);
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password"));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_TRUE(accepted.empty());

  // Esc at the first prompt changes nothing.
  Change();
  firmware.Press(Key::Esc);
  ASSERT_TRUE(done);
  EXPECT_TRUE(accepted.empty());
}

TEST_F(PasswordControlTest, APromptLeavesNoCopyOfWhatItWasGivenOrTyped) {
  const String given = u"old99";
  firmware.memory.WatchFreedBlocksFor(std::vector<uint8_t>(
      reinterpret_cast<const uint8_t*>(given.data()), reinterpret_cast<const uint8_t*>(given.data() + given.size())));
  for (const bool confirm : {true, false}) {
    String text = given;
    Status status = EFI_NOT_READY;
    done = false;
    firmware.Start([&] {
      status = PromptPasswordEntry(*control, str::kConfirmNewPassword, text);
      done = true;
    });
    EXPECT_TRUE(firmware.console.Shows(u"*****"));
    firmware.Press(u'x', confirm ? Key::Enter : Key::Esc);
    ASSERT_TRUE(done);
    EXPECT_EQ(status, confirm ? EFI_SUCCESS : EFI_UNSUPPORTED);
    EXPECT_EQ(text, confirm ? u"old99x" : u"old99");
    EXPECT_FALSE(firmware.memory.Holds(given.data(), given.size() * sizeof(char16_t)));
    EXPECT_EQ(firmware.memory.FreedHolding(), 0u);
  }
}

TEST_F(PasswordControlTest, APromptFitsItsFieldAndTakesNoMoreThanItHolds) {
  String text;
  done = false;
  firmware.Start([&] {
    PromptPasswordEntry(*control, str::kEnterCurrentPassword, text);
    done = true;
  });
  // 28 x 3 cells in the middle of 100 x 31: the prompt on the top border, the field below it.
  const Console& screen = firmware.console;
  EXPECT_NE(screen.Row(14).find(u"\u2500Enter Current Password\u2500"), String::npos);
  EXPECT_EQ(screen.At(36, 14).character, u'\u250C');
  EXPECT_EQ(screen.At(63, 16).character, u'\u2518');
  firmware.Type(String(kPasswordCharacters + 1, u'p'));
  EXPECT_NE(screen.Row(15).find(String(kPasswordCharacters, u'*')), String::npos);
  EXPECT_EQ(screen.Row(15).find(String(kPasswordCharacters + 1, u'*')), String::npos);
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(text, String(kPasswordCharacters, u'p'));
}

}  // namespace
}  // namespace foyer::test
