#include "postboot/post/post_protocol.h"

#include "engine/strings/strings.h"
#include "platform/services/protocol.h"
#include "strings/foyer/textconsole.h"
#include "tests/support/firmware_test.h"
#include "textui/dialogs/post_dialogs.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

constexpr uint8_t kBoxAttribute = 0x1F;
constexpr uint8_t kSelected = 0x0F;

class PostProtocolTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    post = LocateProtocol<PostInterface>();
    ASSERT_NE(post, nullptr);
  }

  // Runs a dialog beside the test, as the firmware would run another driver's call.
  void Open(std::function<Status()> dialog) {
    done = false;
    firmware.Start([this, dialog] {
      result = dialog();
      done = true;
    });
  }

  const Console& screen() const { return firmware.console; }

  // The text screen as the driver holds it; the console itself gets its picture back with the graphics screen.
  static String ActiveRow(size_t row) {
    String text(&ActiveScreen->characters[CellAt(0, row)], ScreenColumns);
    return text.erase(text.find_last_not_of(u' ') + 1);
  }

  PostInterface* post = nullptr;
  Status result = EFI_NOT_READY;
  bool done = false;
};

TEST_F(PostProtocolTest, ThePostScreenIsTextAndTakesMessagesAtTheCursor) {
  EXPECT_EQ(post->GetStatus(), static_cast<uint32_t>(PostStatus::kText));
  EXPECT_EQ(screen().Columns(), 100u);

  EXPECT_EQ(post->DisplayMessage(u"Memory test"), EFI_SUCCESS);
  EXPECT_EQ(post->DisplayMessageEx(u"passed", 1), EFI_SUCCESS);
  EXPECT_EQ(post->DisplayMessageEx(u"refused", 0), EFI_UNSUPPORTED);
  EXPECT_EQ(post->DisplayMessageEx(u"refused", 2), EFI_UNSUPPORTED);
  EXPECT_TRUE(screen().Shows(u"Memory test\npassed\n"));

  EXPECT_EQ(post->SetCursorPosition(100, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(post->SetCursorPosition(99, 30), EFI_SUCCESS);
  size_t column = 0;
  size_t row = 0;
  EXPECT_EQ(post->GetCursorPosition(&column, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(post->GetCursorPosition(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(column, 99u);
  EXPECT_EQ(row, 30u);

  uint8_t attribute = 0;
  EXPECT_EQ(post->SetAttribute(0x1E), EFI_SUCCESS);
  EXPECT_EQ(post->GetAttribute(&attribute), EFI_SUCCESS);
  EXPECT_EQ(attribute, 0x1E);
  EXPECT_EQ(post->AdvanceProgressBar(), EFI_UNSUPPORTED);
  EXPECT_EQ(post->InitProgressBar(0, 0, 100, 10, 0), EFI_INVALID_PARAMETER);
}

TEST_F(PostProtocolTest, AMessageBoxAnswersItsKeysAndPutsTheScreenBack) {
  post->DisplayMessage(u"under the box");
  const String under = ActiveRow(14);
  uint8_t answer = 0xAA;
  Open([&] { return post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer); });
  ASSERT_FALSE(done);
  EXPECT_EQ(screen().At(38, 12).attribute, kBoxAttribute);
  EXPECT_EQ(screen().At(60, 18).attribute, kBoxAttribute);
  EXPECT_NE(screen().At(61, 18).attribute, kBoxAttribute);
  EXPECT_EQ(screen().At(48, 17).character, u'O');
  EXPECT_EQ(screen().At(48, 17).attribute, kSelected);
  EXPECT_TRUE(screen().Row(12).find(u" ERROR ") != String::npos);
  EXPECT_TRUE(screen().Row(14).find(u"Invalid Input Range") != String::npos);

  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ActiveRow(14), under);

  // The second box is drawn whole, although the first was on the same cells.
  Open([&] { return post->MessageBox(u"WARNING", u"Really?", 3, &answer); });
  EXPECT_TRUE(screen().Row(12).find(u" WARNING ") != String::npos);
  EXPECT_TRUE(screen().Shows(u"Yes"));
  firmware.Press(Key::Esc);
  ASSERT_TRUE(done);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ActiveRow(14), under);
}

TEST_F(PostProtocolTest, TheStatusMessageBoxNamesItsButtonsTheSameWayWhateverTheSet) {
  auto* messages = LocateProtocol<StatusMessageInterface>();
  ASSERT_NE(messages, nullptr);
  const StringId text = StoreDialogText(0, u"Fan speed low");
  uint32_t answer = 99;
  for (const auto& [level, buttons, id] :
       {std::tuple{2u, 4u, text}, {3u, 0u, text}, {0u, 0u, StringId{0}}, {0u, 0u, kInvalidStringId}}) {
    EXPECT_EQ(messages->ShowStatusMessageBox(messages, StatusMessageLevel(level), StatusMessageButtons(buttons),
                                             EngineHiiHandle, id, &answer),
              EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(answer, 99u);

  struct Case {
    std::vector<Key> keys;
    uint32_t answer;
  };
  for (const Case& test : {Case{{Key::Enter}, kAnswerYes}, Case{{Key::Right, Key::Enter}, kAnswerNo},
                           Case{{Key::Right, Key::Right, Key::Enter}, kAnswerCancel}}) {
    Open([&] {
      return messages->ShowStatusMessageBox(messages, StatusMessageLevel::kWarning, StatusMessageButtons::kYesNoCancel,
                                            EngineHiiHandle, text, &answer);
    });
    EXPECT_TRUE(screen().Shows(u" WARNING "));
    for (const Key& key : test.keys) firmware.Press(key);
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, test.answer);
  }
}

}  // namespace
}  // namespace foyer::test
