/*
 * Runs the POST password prompt against a simulated board. A test first stores the two passwords
 * in their variable, then starts the gate or the bare prompt as a firmware task, which waits while
 * the test feeds it keys. Once `done` is set, the level, the attempts left, the console and the
 * published SystemAccess variable can be judged. The order matters: the passwords go in before the
 * prompt starts, and the level means nothing while the task still waits.
 */
#include "postboot/security/post_password.h"

#include <cstring>

#include "platform/protocols/board_settings.h"
#include "platform/services/variable.h"
#include "postboot/handshake/handshake.h"
#include "postboot/hooks/default_hooks.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "tests/postboot/console_box.h"
#include "tests/support/firmware_test.h"
#include "textui/passwords/password_variable.h"

namespace foyer::test {
namespace {

constexpr VariableName kSystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};

class PostPasswordTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // The level is a global and the gate leaves its answer there, so a test must not start with
    // the answer of the one before.
    SystemAccessLevel = AccessLevel::kUndecided;
  }

  // Stores the passwords; `plain` keeps the first as typed, as an older board did.
  void Store(StringView first, StringView second, bool plain = false) {
    // The buffer starts as zeros, so the characters behind a short password are zero and an empty
    // password leaves its whole field zero.
    std::vector<uint8_t> value(kPasswordVariableSize);
    const auto put = [&](StringView text, size_t offset, bool encode) {
      std::memcpy(&value[offset], text.data(), text.size() * sizeof(char16_t));
      // Encoding covers the whole field of kPasswordCharacters, not just the typed part. An empty
      // password is left out, because its field has to stay zero to count as not set.
      if (encode && !text.empty()) {
        EncodePasswordDefault(std::span<char16_t>(reinterpret_cast<char16_t*>(&value[offset]), kPasswordCharacters));
      }
    };
    put(first, kFirstPasswordOffset, !plain);
    put(second, kSecondPasswordOffset, true);
    ASSERT_EQ(WriteVariable(kPasswordVariableName, kPersistentBoot, ByteSpan(value.data(), value.size())), EFI_SUCCESS);
  }

  // Through the POST gate, which keeps the level; `direct` asks the box alone.
  void Ask(bool direct = false) {
    done = false;
    remaining = 3;
    firmware.Start([this, direct] {
      if (direct) {
        level = PostPasswordPrompt(remaining);
      } else {
        PostPasswordGate();
        level = SystemAccessLevel;
      }
      done = true;
    });
  }

  void Enter(StringView text) {
    firmware.Type(text);
    firmware.Press(Key::Enter);
  }

  bool done = false;
  size_t remaining = 0;
  // Starts at a level that none of the cases expects, so a prompt that never wrote it cannot pass
  // by chance.
  AccessLevel level = AccessLevel::kGranted;
};

TEST_F(PostPasswordTest, EachPasswordGivesItsLevelAndPublishesIt) {
  const struct {
    StringView first, second, typed;
    bool plain;
    AccessLevel access;
    bool burst = false;  // every key arrives before the prompt reads the first, as from a pasting console
  } cases[] = {
      {u"user1", u"", u"user1", false, AccessLevel::kFull},  // the only password is the full level
      {u"user1", u"admin1", u"user1", false, AccessLevel::kRestricted},
      {u"user1", u"admin1", u"admin1", false, AccessLevel::kFull},
      {u"same", u"same", u"same", false, AccessLevel::kFull},
      {u"plain", u"", u"plain", true, AccessLevel::kFull},  // stored as typed
      {u"user1", u"admin1", u"admin1", false, AccessLevel::kFull, true},
  };
  for (const auto& c : cases) {
    SystemAccessLevel = AccessLevel::kUndecided;
    Store(c.first, c.second, c.plain);
    Ask();
    ASSERT_FALSE(done);
    EXPECT_TRUE(firmware.console.Shows(u" Enter Password "));
    if (c.burst) {
      // Queue hands the keys over without letting the prompt run between them; it gets its turn in
      // the second that follows. Enter below works through Type and Press instead.
      for (const char16_t character : c.typed) firmware.keyboard.Queue(character);
      firmware.keyboard.Queue(Key::Enter);
      firmware.RunFor(Seconds(1));
    } else {
      Enter(c.typed);
    }
    ASSERT_TRUE(done) << static_cast<int>(c.access);
    EXPECT_EQ(level, c.access);
    // SystemAccess holds 1 for the restricted level and 0 for the full one. The 9 stands in when
    // the variable is missing, so a level that was not published fails either way.
    EXPECT_EQ(ReadVariableAs<uint8_t>(kSystemAccess).ValueOr(9), c.access == AccessLevel::kRestricted ? 1 : 0);
    EXPECT_FALSE(firmware.console.Shows(u"*"));
  }
}

TEST_F(PostPasswordTest, ThreeWrongEntriesLeaveTheMessageAndNoLevelWhileEscCostsNothing) {
  Store(u"user1", u"");
  // Asked directly, the prompt returns its level without the gate, which is why the global level
  // is still undecided at the end.
  Ask(true);
  // The count shows that Esc is free: the empty entry, USER1 and user12 use up the three attempts.
  // Had Esc cost one, the prompt would have ended before user12 was typed.
  firmware.Press(Key::Esc);
  Enter(u"");  // an empty entry is no password
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password"));
  // The refusal waits for a key, so this Enter dismisses it and is not a second empty entry.
  firmware.Press(Key::Enter);
  Enter(u"USER1");
  firmware.Press(Key::Enter);
  // The right password with one character more: a comparison that stopped at the stored length
  // would let it in. It also gives the six stars checked next.
  firmware.Type(u"user12");
  EXPECT_TRUE(firmware.console.Shows(u"******"));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(level, AccessLevel::kUndecided);
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(SystemAccessLevel, AccessLevel::kUndecided);
  EXPECT_FALSE(ReadVariableAs<uint8_t>(kSystemAccess));
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password"));
}

// The box at the gate and its refusal, in every language: the title and the message stand whole inside the frame.
TEST_F(PostPasswordTest, ThePasswordBoxAndItsRefusalFitTheirFrameInEveryLanguage) {
  Store(u"user1", u"");
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    UseLanguage(firmware, language);
    const std::string in = std::string(language) + " ";
    const String title = ConsoleOwnText(str::kPostPasswordTitle), refused = ConsoleOwnText(str::kInvalidPassword);
    SystemAccessLevel = AccessLevel::kUndecided;
    Ask();
    ASSERT_FALSE(done);
    checks.Check(in + "prompt", {title});
    Enter(u"wrong");
    checks.Check(in + "refusal", {title, refused});
    // Closes the refusal. The wrong entry used one attempt of three, so the right one still gets
    // through and ends the task before the next language starts.
    firmware.Press(Key::Enter);
    Enter(u"user1");
    ASSERT_TRUE(done);
    EXPECT_EQ(level, AccessLevel::kFull);
  }
  checks.Report();
}

}  // namespace
}  // namespace foyer::test
