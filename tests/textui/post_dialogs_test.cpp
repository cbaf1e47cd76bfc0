#include "textui/dialogs/post_dialogs.h"

#include <algorithm>
#include <functional>

#include "engine/strings/strings.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer/textconsole.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// Another driver's calls of the POST dialogs, run beside the test as the firmware would run them.
class PostDialogTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    post = LocateProtocol<PostInterface>();
    ASSERT_NE(post, nullptr);
  }

  void Open(std::function<Status()> dialog) {
    done = false;
    firmware.Start([this, dialog] {
      result = dialog();
      done = true;
    });
  }

  PostInterface* post = nullptr;
  Status result = EFI_NOT_READY;
  bool done = false;
};

// Each field of a three-field box ends the box from where it stands: Esc cancels in any of them, Enter moves on and
// confirms on the last, also in fields that take any character.
TEST_F(PostDialogTest, EscAndEnterInEachFieldOfAThreeFieldEntryBox) {
  for (const auto characterClass : {EntryCharacterClass::kAny, EntryCharacterClass::kDigits}) {
    for (size_t field = 0; field < 3; ++field) {
      for (const bool confirm : {false, true}) {
        SCOPED_TRACE(testing::Message() << "field " << field << (confirm ? " Enter" : " Esc") << " class "
                                        << static_cast<int>(characterClass));
        char16_t texts[3][5] = {u"1", u"2", u"3"};
        TextEntryField fields[3];
        for (size_t i = 0; i < 3; ++i) fields[i] = {str::kYes, 4, characterClass, 0, {}, texts[i]};
        Open([&] { return post->DisplayTextBox(EngineHiiHandle, str::kYes, fields, 3, nullptr); });
        for (size_t i = 0; i < field; ++i) firmware.Press(Key::Down);
        firmware.Press(u'9');
        ASSERT_FALSE(done);
        if (confirm) {
          for (size_t i = field; i < 3; ++i) firmware.Press(Key::Enter);
        } else {
          firmware.Press(Key::Esc);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(result, confirm ? EFI_SUCCESS : EFI_ABORTED);
        for (size_t i = 0; i < 3; ++i) {
          const String expected =
              confirm && i == field ? String(1, char16_t(u'1' + i)) + u"9" : String(1, char16_t(u'1' + i));
          EXPECT_EQ(String(texts[i]), expected) << "field " << i;
        }
      }
    }
  }
}

TEST_F(PostDialogTest, AMenuOfGreyItemsStillOpensAndOnlyAMenuOfHiddenOnesIsRefused) {
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);
  PostMenuItem items[3] = {};
  items[0].text = str::kYes;
  items[0].state = PostMenuItemState::kGrey;
  items[1].text = str::kNo;
  items[1].state = PostMenuItemState::kGrey;
  items[2].text = str::kOk;
  items[2].state = PostMenuItemState::kHidden;
  items[2].hotKeyScanCode = SCAN_F4;
  uint16_t selection = 1;
  Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 3, &selection); });
  EXPECT_FALSE(done);
  EXPECT_TRUE(firmware.console.Shows(u"Yes"));
  firmware.Press(Key::Enter);  // a grey item cannot be chosen
  EXPECT_FALSE(done);
  firmware.Press(Key::F4);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(selection, 2);

  items[0].state = items[1].state = PostMenuItemState::kHidden;
  selection = 0;
  EXPECT_EQ(post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 3, &selection), EFI_UNSUPPORTED);
}

// The width of the framed box around a text on the console: from its top-left corner to the top-right one.
size_t BoxWidth(const Console& console, StringView text) {
  size_t row = 0;
  while (row < console.Rows() && console.Row(row).find(text) == String::npos) ++row;
  for (; row < console.Rows(); --row) {
    const String line = console.Row(row);
    const size_t left = line.find(u'\u250C');
    const size_t right = line.find(u'\u2510', left);
    if (left != String::npos && right != String::npos) return right - left + 1;
  }
  return 0;
}

TEST_F(PostDialogTest, AFullBarTakesTheWholeInsideAndOnlyAWiderFooterWidensTheBox) {
  void* box = nullptr;
  PostKeyListEntry key{};
  ASSERT_EQ(post->DisplayProgress(ProgressOperation::kOpen, u"Update", u"Writing", nullptr, 100, &box, &key),
            EFI_SUCCESS);
  EXPECT_EQ(post->DisplayProgress(ProgressOperation::kUpdate, nullptr, nullptr, nullptr, 100, &box, &key), EFI_SUCCESS);
  size_t cells = 0;
  for (size_t row = 0; row < firmware.console.Rows(); ++row) {
    const String line = firmware.console.Row(row);
    cells = std::max<size_t>(cells, std::count(line.begin(), line.end(), u'\u2588'));
  }
  EXPECT_EQ(cells, 50u) << "a bar of 52 columns fills its 50 inner cells";
  EXPECT_EQ(post->DisplayProgress(ProgressOperation::kClose, nullptr, nullptr, nullptr, 0, &box, &key), EFI_SUCCESS);

  // A text of 20 characters makes the box 24 wide; a footer as wide as the text leaves it so, a wider one widens it.
  const struct {
    const char16_t* footer;
    size_t width;
  } cases[] = {{u"ffffffffffffffffffff", 24}, {u"fffffffffffffffffffffffff", 33}};
  for (const auto& c : cases) {
    uint8_t answer = 0;
    Open([&] {
      return post->MessageBoxEx(u"T", u"tttttttttttttttttttt", c.footer, 0, 0, nullptr, 0, nullptr, 0, &answer,
                                nullptr);
    });
    EXPECT_EQ(BoxWidth(firmware.console, u"tttt"), c.width) << String(c.footer).size();
    firmware.Press(u'x');
    ASSERT_TRUE(done);
  }
}

}  // namespace
}  // namespace foyer::test
