#include "platform/protocols/console.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

class ConsoleLockTest : public DriverTest {
 protected:
  // The keys that the console's key-code input hands out for these strokes.
  std::u16string Read(std::initializer_list<Key> keys) {
    for (const Key key : keys) firmware.keyboard.Queue(key);
    auto* input = HandleProtocol<KeyCodeInputProtocol>(System().consoleInHandle);
    EXPECT_NE(input, nullptr);
    std::u16string read;
    for (size_t i = 0; i < keys.size() && input != nullptr; ++i) {
      KeyRecord key{};
      if (Succeeded(input->ReadKeyStrokeEx(input, &key))) read += key.character;
    }
    return read;
  }
};

TEST_F(ConsoleLockTest, ALockedInputGivesNoKeyUntilItsPasswordIsTyped) {
  auto* console = LocateProtocol<ConsoleControlProtocol>();
  ASSERT_NE(console, nullptr);
  ASSERT_EQ(console->LockStdIn(console, u"K90FlashLck"), EFI_SUCCESS);
  Boolean locked = 0;
  ConsoleScreenMode mode{};
  ASSERT_EQ(console->GetMode(console, &mode, nullptr, &locked), EFI_SUCCESS);
  EXPECT_EQ(locked, 1);
  // Enter, a wrong try and then the password: none of it is read, and the keys after it are.
  EXPECT_EQ(Read({Key::Enter, u'K', u'9', u'x'}), u"");
  EXPECT_EQ(Read({u'K', u'9', u'0', u'F', u'l', u'a', u's', u'h', u'L', u'c', u'k'}), u"");
  EXPECT_EQ(Read({u'o', u'k'}), u"ok");
  ASSERT_EQ(console->GetMode(console, &mode, nullptr, &locked), EFI_SUCCESS);
  EXPECT_EQ(locked, 0);
  EXPECT_EQ(console->LockStdIn(console, u""), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace foyer::test
