#include "postboot/post/post_protocol.h"

#include "board/board.h"
#include "driver/driver.h"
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
constexpr StringId kYesText = str::kYes;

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

TEST_F(PostProtocolTest, TheTextBoxTakesOnlyItsCharactersAndCancelLeavesTheCallersText) {
  char16_t digits[5] = u"";
  TextEntryField fields[] = {{kYesText, 4, EntryCharacterClass::kDigits, 0, {}, digits}};
  const HiiHandle own = EngineHiiHandle;
  EXPECT_EQ(post->DisplayTextBox(own, str::kYes, nullptr, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(post->DisplayTextBox(own, str::kYes, fields, 0, nullptr), EFI_INVALID_PARAMETER);

  Open([&] { return post->DisplayTextBox(own, str::kYes, fields, 1, nullptr); });
  firmware.Press(u'a', u'7', Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(String(digits), u"7");

  Open([&] { return post->DisplayTextBox(own, str::kYes, fields, 1, nullptr); });
  firmware.Press(u'1', Key::Esc);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_ABORTED);
  EXPECT_EQ(String(digits), u"7");
}

TEST_F(PostProtocolTest, AnInformationBoxClosesAfterItsTimeOrAtAKey) {
  EventHandle event = nullptr;
  EXPECT_EQ(post->InfoBox(u"INFO", u"Wait", 3, nullptr), EFI_INVALID_PARAMETER);

  Open([&] { return post->InfoBox(u"INFO", u"Three seconds", 3, &event); });
  EXPECT_TRUE(screen().Shows(u"Three seconds"));
  firmware.RunFor(Seconds(2));
  EXPECT_FALSE(done);
  firmware.RunFor(Seconds(2));
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(event, nullptr);

  Open([&] { return post->InfoBox(u"INFO", u"Until a key", 0, &event); });
  firmware.RunFor(Seconds(10));
  EXPECT_FALSE(done);
  firmware.Press(u'x');
  EXPECT_TRUE(done);
}

TEST_F(PostProtocolTest, TheMenuSkipsWhatCannotBeChosenAndReportsTheCallersIndex) {
  PostMenuItem items[5] = {};
  items[0].text = str::kYes;
  items[1].text = 0;
  items[2].text = str::kNo;
  items[2].state = PostMenuItemState::kGrey;
  items[3].text = str::kCancel;
  items[4].text = str::kOk;
  items[4].state = PostMenuItemState::kAbort;
  items[4].hotKeyScanCode = SCAN_F4;
  uint16_t selection = 0;
  EXPECT_EQ(post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection), EFI_NOT_READY);
  SetPostStatus(PostStatus::kHandshake);

  Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection); });
  firmware.Press(Key::Down);
  EXPECT_EQ(selection, 3);
  firmware.Press(Key::Down, Key::Enter);  // wraps round to the first
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(selection, 0);

  Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection); });
  firmware.Press(Key::Esc);
  EXPECT_FALSE(done);
  firmware.Press(Key::F4);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_ABORTED);

  for (PostMenuItem& item : items) item.state = PostMenuItemState::kHidden;
  EXPECT_EQ(post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection), EFI_UNSUPPORTED);
}

TEST_F(PostProtocolTest, ADialogFromATimerRunsAtApplicationLevelAndGivesTheLevelBack) {
  ASSERT_EQ(post->GetStatus(), static_cast<uint32_t>(PostStatus::kText));
  static PostInterface* called;
  static Tpl after;
  called = post;
  const EventNotify open = Efi([](EventHandle event, void*) {
    Boot().CloseEvent(event);
    uint8_t answer = 0;
    called->MessageBox(u"INFO", u"From a timer", 1, &answer);
    after = CurrentTpl();
  });
  EventHandle timer = nullptr;
  Boot().CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, open, nullptr, &timer);
  Boot().SetTimer(timer, TimerType::Relative, Milliseconds(10).ticks);
  firmware.Start([] {
    for (;;) Stall(Milliseconds(10));
  });
  EXPECT_TRUE(screen().Shows(u"From a timer"));
  firmware.Press(Key::Enter);
  for (size_t row = 0; row < ScreenRows; ++row) EXPECT_EQ(ActiveRow(row).find(u"From a timer"), String::npos);
  EXPECT_EQ(after, TPL_CALLBACK);
  EXPECT_EQ(firmware.events.ArmedTimers(), 1u);  // the POST key poll runs again
}

class FailedStartTest : public FirmwareTest {};

TEST_F(FailedStartTest, AFailedStartLeavesNoInterfaceAndNoEventBehind) {
  LoadAssets(firmware);
  ASSERT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS);
  const size_t events = firmware.events.LiveCount();
  firmware.handles.refusedNotification = GraphicsOutputProtocol::kGuid;
  EXPECT_TRUE(Failed(firmware.StartImage(StartFoyer)));
  EXPECT_EQ(LocateProtocol<PostInterface>(), nullptr);
  EXPECT_FALSE(LocateInterface(LogoInvalidateInterface::kGuid));
  EXPECT_FALSE(LocateInterface(ScreenSaveInterface::kGuid));
  EXPECT_EQ(firmware.events.LiveCount(), events);
}

}  // namespace
}  // namespace foyer::test
