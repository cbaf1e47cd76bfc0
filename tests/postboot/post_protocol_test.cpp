/*
 * Tests the POST protocol and its neighbours, the status message box, the screen saver and the
 * shared globals, through the interfaces that other drivers would call. Calls that return at once
 * are made directly, while a dialog is started through Open as a task of its own and waits there
 * until the test presses keys or lets time pass. The outcome is then read from the console's
 * cells, the driver's own text screen, the display's pixels and the values handed back. Settings
 * such as the language or the logo switch are written to variables first and take effect at the
 * next Reboot. The last test starts the driver by hand to see that a failed start cleans up.
 */
#include "postboot/post/post_protocol.h"

#include <algorithm>
#include <array>

#include "board/board.h"
#include "driver/driver.h"
#include "engine/entry/engine_main.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/shared_globals.h"
#include "platform/services/protocol.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "postboot/security/post_password.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "tests/postboot/console_box.h"
#include "tests/support/firmware_test.h"
#include "tests/support/test_files.h"
#include "textui/dialogs/post_dialogs.h"
#include "textui/screen/graphics.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

// Text attributes keep the background in the high four bits and the foreground in the low four:
// 0x1F is white on blue, 0x0F white on black.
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
    // The task owns a copy of the callable, because Open returns while the dialog may still be
    // waiting. Whatever the callable captured by reference still belongs to the test, so the test
    // has to see `done` before those variables go out of scope.
    firmware.Start([this, dialog] {
      result = dialog();
      done = true;
    });
  }

  const Console& screen() const { return firmware.console; }

  // The text screen as the driver holds it; the console itself gets its picture back with the graphics screen.
  static String ActiveRow(size_t row) {
    String text(&ActiveScreen->characters[CellAt(0, row)], ScreenColumns);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and an empty string comes back.
    return text.erase(text.find_last_not_of(u' ') + 1);
  }

  PostInterface* post = nullptr;
  // Written when the dialog returns and not reset by Open, so after a second Open it still holds
  // the earlier status until `done` is true.
  Status result = EFI_NOT_READY;
  bool done = false;
};

TEST_F(PostProtocolTest, ThePostScreenIsTextAndTakesMessagesAtTheCursor) {
  EXPECT_EQ(post->GetStatus(), static_cast<uint32_t>(PostStatus::POST_STATUS_TEXT));
  EXPECT_EQ(screen().Columns(), 100u);

  EXPECT_EQ(post->DisplayMessage(u"Memory test"), EFI_SUCCESS);
  EXPECT_EQ(post->DisplayMessageEx(u"passed", 1), EFI_SUCCESS);
  // Of the values tried for the second argument, 1 is accepted, while its neighbours 0 and 2 are
  // refused.
  EXPECT_EQ(post->DisplayMessageEx(u"refused", 0), EFI_UNSUPPORTED);
  EXPECT_EQ(post->DisplayMessageEx(u"refused", 2), EFI_UNSUPPORTED);
  EXPECT_TRUE(screen().Shows(u"Memory test\npassed\n"));

  // With 100 columns the valid ones run from 0 to 99, so 100 is the first refused and 99 the last
  // accepted.
  EXPECT_EQ(post->SetCursorPosition(100, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(post->SetCursorPosition(99, 30), EFI_SUCCESS);
  size_t column = 0;
  size_t row = 0;
  // One missing output is enough to refuse the call, even though the other pointer is good.
  EXPECT_EQ(post->GetCursorPosition(&column, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(post->GetCursorPosition(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(column, 99u);
  EXPECT_EQ(row, 30u);

  uint8_t attribute = 0;
  EXPECT_EQ(post->SetAttribute(0x1E), EFI_SUCCESS);
  EXPECT_EQ(post->GetAttribute(&attribute), EFI_SUCCESS);
  EXPECT_EQ(attribute, 0x1E);
  // No bar has been set up yet, so there is nothing to advance. The next line then tries to set
  // one up with zero steps, which is refused as a bad argument.
  EXPECT_EQ(post->AdvanceProgressBar(), EFI_UNSUPPORTED);
  EXPECT_EQ(post->InitProgressBar(0, 0, 100, 10, 0), EFI_INVALID_PARAMETER);
}

TEST_F(PostProtocolTest, WithoutTheLogoTheFirstScreenNamesTheFirmwareAndTheKeysItAnswers) {
  // Returns copies of the first two and last two rows, so `shown` stays a snapshot that can be
  // compared after more text has been written.
  const auto rows = [this] {
    const size_t last = screen().Rows() - 1;
    return std::array{screen().Row(0), screen().Row(1), screen().Row(last - 1), screen().Row(last)};
  };
  const auto shown = rows();
  EXPECT_TRUE(shown[0].starts_with(u"Version ")) << ToAscii(shown[0]);
  // A percent sign left over would mean that a placeholder in the version text was not filled in.
  EXPECT_EQ(shown[0].find(u'%'), String::npos) << ToAscii(shown[0]);
  EXPECT_TRUE(shown[1].starts_with(u"ZELO Lumen K90-STX ACPI BIOS Revision 3001")) << ToAscii(shown[1]);
  EXPECT_TRUE(shown[2].starts_with(u"Please press DEL or F2")) << ToAscii(shown[2]);
  EXPECT_TRUE(shown[3].starts_with(u"Press F8")) << ToAscii(shown[3]);
  // POST's own messages go on below the two lines and leave the hints alone.
  EXPECT_EQ(post->DisplayMessage(u"Memory test"), EFI_SUCCESS);
  EXPECT_EQ(screen().Row(2), u"Memory test");
  EXPECT_EQ(rows(), shown);

  // The hints come in the language stored for the next start.
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("fr-FR")));
  // The hints are written when the driver starts, so the new language shows only after a restart.
  Reboot();
  EXPECT_TRUE(screen().Shows(u"Appuyez sur SUPPR ou F2")) << ToAscii(screen().Text());

  // Over the logo the hint is the logo's own, and the text screen stays empty.
  ByteVector quiet(kPasswordVariableSize, 0);
  // The last byte of the password variable is the switch for the logo; the zeros before it leave
  // both passwords unset.
  quiet.back() = 1;
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, quiet);
  Reboot();
  EXPECT_FALSE(screen().Shows(u"Press F8"));
}

// The console's font has plain ASCII only: a hint in a Latin language comes with its letters written plain, one in
// any other script in English.
TEST_F(PostProtocolTest, ThePostHintsComeInEachLanguageAsTheConsolesFontCanDrawThem) {
  const String setupHint = u"Please press DEL or F2 to enter UEFI BIOS setting";
  const String bootHint = u"Press F8 to choose the boot device";
  const struct {
    const char* language;
    String setup, boot;
  } cases[] = {
      {"en-US", setupHint, bootHint},
      {"de-DE", u"Bitte ENTF oder F2 druecken, um die UEFI-BIOS-Einstellungen zu oeffnen",
       u"F8 druecken, um das Startgeraet zu waehlen"},
      {"fr-FR", u"Appuyez sur SUPPR ou F2 pour ouvrir la configuration du BIOS UEFI",
       u"Appuyez sur F8 pour choisir le peripherique de demarrage"},
      {"es-ES", u"Pulse SUPR o F2 para entrar en la configuracion de la BIOS UEFI",
       u"Pulse F8 para elegir el dispositivo de arranque"},
      {"ru-RU", setupHint, bootHint},
      {"ja-JP", setupHint, bootHint},
      {"zh-chs", setupHint, bootHint},
      {"zh-cht", setupHint, bootHint},
      {"ko-KR", setupHint, bootHint},
  };
  // Limits the simulated font to characters up to the tilde, the last printable one of ASCII. This
  // is what forces the plain spelling, such as druecken for the German word, and the English text
  // for Russian, Japanese, Chinese and Korean.
  firmware.console.lastGlyph = u'\x7E';
  for (const auto& [language, setup, boot] : cases) {
    SCOPED_TRACE(language);
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
    Reboot();
    const size_t last = screen().Rows() - 1;
    EXPECT_EQ(ToAscii(screen().Row(last - 1)), ToAscii(setup));
    EXPECT_EQ(ToAscii(screen().Row(last)), ToAscii(boot));
  }
}

TEST_F(PostProtocolTest, AMessageBoxAnswersItsKeysAndPutsTheScreenBack) {
  post->DisplayMessage(u"under the box");
  // Taken from the driver's own copy of the screen before the box opens; row 14 is where the box
  // will put its text, so it shows whether the cells were given back.
  const String under = ActiveRow(14);
  // A value that no button answers with, so an answer that was never written is noticed.
  uint8_t answer = 0xAA;
  Open([&] { return post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer); });
  ASSERT_FALSE(done);
  // The 19 characters of the text and two cells on either side make 23 columns. Centred in 100
  // columns the box starts at (100 - 23) / 2 = 38 and ends at 60, so column 61 is already outside.
  // The two letters of the button start at 38 + (23 - 2) / 2 = 48.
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
  // Esc closes the box with an answer of its own: 1 here, not the 0 that Enter gave on the first
  // box.
  firmware.Press(Key::Esc);
  ASSERT_TRUE(done);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ActiveRow(14), under);
}

TEST_F(PostProtocolTest, TheStatusMessageBoxNamesItsButtonsTheSameWayWhateverTheSet) {
  auto* messages = LocateProtocol<StatusMessageInterface>();
  ASSERT_NE(messages, nullptr);
  // This protocol takes its text as a string id together with a string package handle, so the text
  // has to be stored first to get an id.
  const StringId text = StoreDialogText(0, u"Fan speed low");
  uint32_t answer = 99;
  // Each row spoils one argument: the set of buttons 4, the level 3, the string id 0 and the
  // invalid id. The answer starts at 99 and must still be 99 afterwards, since a refused call may
  // not touch it.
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
  // Enter takes the button on which the selection stands. It starts on Yes, one Right moves it to
  // No and two move it to Cancel. The answer is a constant for the button's meaning and not its
  // position.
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

// Each level and set of buttons of the status message box, in every language: its title, its text and every button
// stand whole in the box.
TEST_F(PostProtocolTest, TheStatusMessageBoxFitsItsTitleTextAndButtonsInEveryLanguage) {
  auto* messages = LocateProtocol<StatusMessageInterface>();
  ASSERT_NE(messages, nullptr);
  const StringId text = StoreDialogText(0, u"Fan speed low");
  const struct {
    StatusMessageLevel level;
    StatusMessageButtons buttons;
    std::vector<StringId> texts;
  } cases[] = {
      {StatusMessageLevel::kInfo, StatusMessageButtons::kOk, {str::kInfoTitle, str::kOk}},
      {StatusMessageLevel::kWarning, StatusMessageButtons::kOkCancel, {str::kWarningTitle, str::kOk, str::kCancel}},
      {StatusMessageLevel::kError, StatusMessageButtons::kYesNo, {str::kErrorTitle, str::kYes, str::kNo}},
      {StatusMessageLevel::kWarning,
       StatusMessageButtons::kYesNoCancel,
       {str::kWarningTitle, str::kYes, str::kNo, str::kCancel}},
  };
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    UseLanguage(firmware, language);
    for (const auto& c : cases) {
      uint32_t answer = 0;
      Open(
          [&] { return messages->ShowStatusMessageBox(messages, c.level, c.buttons, EngineHiiHandle, text, &answer); });
      // Looked up while the language under test is active, so the expected words are those the box
      // should be showing. The text itself was stored by the test and is the same in each
      // language.
      std::vector<String> texts;
      for (const StringId id : c.texts) texts.push_back(ConsoleOwnText(id));
      texts.push_back(u"Fan speed low");
      checks.Check(std::string(language) + " status message " + std::to_string(static_cast<int>(c.buttons)), texts);
      // The box has to be closed before the next Open, which reuses `done`; otherwise two dialogs
      // would wait for the same keys.
      firmware.Press(Key::Enter);
      ASSERT_TRUE(done);
    }
  }
  checks.Report();
}

// The messages that POST itself shows through the message box, of the driver health and of a deleted option, in
// every language: the title, the text and the buttons stand whole in the box.
TEST_F(PostProtocolTest, PostsOwnMessagesFitTheirBoxInEveryLanguage) {
  const struct {
    StringId title, text;
    uint8_t buttons;
  } cases[] = {
      {str::kDriverHealthTitle, str::kProceedReconnect, ButtonsCode(PostButtons::kOkCancel)},
      {str::kDriverHealthTitle, str::kProceedReboot, ButtonsCode(PostButtons::kOkCancel)},
      {str::kDeletedTitle, str::kBootOptionDeleted, kOkButton},
      {str::kDeletedTitle, str::kDriverOptionDeleted, kOkButton},
  };
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    UseLanguage(firmware, language);
    for (const auto& c : cases) {
      // The dialog gets bare pointers into these strings, so they have to live until it closes.
      // They do, because the pass ends only after `done` is true.
      const String title = ConsoleOwnText(c.title), text = ConsoleOwnText(c.text);
      uint8_t answer = 0;
      Open([&] { return post->MessageBox(title.c_str(), text.c_str(), c.buttons, &answer); });
      std::vector<String> texts{title, text, ConsoleOwnText(str::kOk)};
      // The table uses just two sets, Ok alone and Ok with Cancel, so whatever is not kOkButton
      // must show Cancel too.
      if (c.buttons != kOkButton) texts.push_back(ConsoleOwnText(str::kCancel));
      checks.Check(std::string(language) + " message " + std::to_string(c.text), texts);
      firmware.Press(Key::Enter);
      ASSERT_TRUE(done);
    }
  }
  checks.Report();
}

// The key hints at the foot of the text POST screen, in every language: each stands whole on its own row.
TEST_F(PostProtocolTest, TheTextScreensKeyHintsStandWholeOnTheirRowsInEveryLanguage) {
  for (const char* language : kLanguages) {
    UseLanguage(firmware, language);
    Reboot();
    const size_t last = screen().Rows() - 1;
    // The whole row is compared and not searched, so a hint that was cut off, wrapped or mixed
    // with other text fails.
    EXPECT_EQ(Utf8(screen().Row(last - 1)), Utf8(ConsoleOwnText(str::kSetupKeyHint))) << language;
    EXPECT_EQ(Utf8(screen().Row(last)), Utf8(ConsoleOwnText(str::kBootMenuKeyHint))) << language;
  }
}

TEST_F(PostProtocolTest, TheTextBoxTakesOnlyItsCharactersAndCancelLeavesTheCallersText) {
  // Four characters, the limit given in the field below, and one for the terminator.
  char16_t digits[5] = u"";
  TextEntryField fields[] = {{kYesText, 4, EntryCharacterClass::kDigits, 0, {}, digits}};
  const HiiHandle own = EngineHiiHandle;
  EXPECT_EQ(post->DisplayTextBox(own, str::kYes, nullptr, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(post->DisplayTextBox(own, str::kYes, fields, 0, nullptr), EFI_INVALID_PARAMETER);

  Open([&] { return post->DisplayTextBox(own, str::kYes, fields, 1, nullptr); });
  // The letter is dropped because the field takes digits only, so the box ends with just the 7.
  firmware.Press(u'a', u'7', Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(String(digits), u"7");

  Open([&] { return post->DisplayTextBox(own, str::kYes, fields, 1, nullptr); });
  // The 1 went into the box's own copy. Esc drops that copy and returns EFI_ABORTED, so the
  // caller's buffer still has the 7 from the confirmed entry.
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
  // Two seconds are short of the three asked for, so the box still stands; two more make four and
  // it must have closed by itself.
  firmware.RunFor(Seconds(2));
  EXPECT_FALSE(done);
  firmware.RunFor(Seconds(2));
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(event, nullptr);

  // A time of 0 means no limit: ten seconds pass without effect, and then a key that is not bound
  // to anything closes the box.
  Open([&] { return post->InfoBox(u"INFO", u"Until a key", 0, &event); });
  firmware.RunFor(Seconds(10));
  EXPECT_FALSE(done);
  firmware.Press(u'x');
  EXPECT_TRUE(done);
}

TEST_F(PostProtocolTest, TheMenuSkipsWhatCannotBeChosenAndReportsTheCallersIndex) {
  // Five kinds of entry: item 0 can be chosen, item 1 has no text and is a separator, item 2 is
  // grey, item 3 can be chosen and item 4 aborts the menu through its hot key F4.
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
  // On the text POST screen the menu is refused, hence the change of status before the first one
  // is opened.
  EXPECT_EQ(post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection), EFI_NOT_READY);
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);

  Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection); });
  // From item 0 the selection passes the separator and the grey item and lands on 3. The caller's
  // variable follows each move, so it can be read before Enter.
  firmware.Press(Key::Down);
  EXPECT_EQ(selection, 3);
  firmware.Press(Key::Down, Key::Enter);  // wraps round to the first
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_EQ(selection, 0);

  Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection); });
  // Esc does not close a menu. The way out without a choice is the abort item, here by its hot
  // key, and the status is then EFI_ABORTED.
  firmware.Press(Key::Esc);
  EXPECT_FALSE(done);
  firmware.Press(Key::F4);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_ABORTED);

  // With every item hidden there is nothing to select, so the menu is refused at once and the
  // direct call cannot hang.
  for (PostMenuItem& item : items) item.state = PostMenuItemState::kHidden;
  EXPECT_EQ(post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 5, &selection), EFI_UNSUPPORTED);
}

TEST_F(PostProtocolTest, ADialogFromATimerRunsAtApplicationLevelAndGivesTheLevelBack) {
  ASSERT_EQ(post->GetStatus(), static_cast<uint32_t>(PostStatus::POST_STATUS_TEXT));
  // The notification is a plain function pointer, so its lambda cannot capture anything and shares
  // these two values through statics.
  static PostInterface* called;
  static Tpl after;
  called = post;
  const EventNotify open = Efi([](EventHandle event, void*) {
    // Closed first, so the timer cannot signal again while the dialog waits inside this very
    // notification.
    Boot().CloseEvent(event);
    uint8_t answer = 0;
    called->MessageBox(u"INFO", u"From a timer", 1, &answer);
    // Reached after the dialog has returned, so this is the level that the dialog gave back. The
    // event was created for TPL_CALLBACK, and that is the level expected below.
    after = CurrentTpl();
  });
  EventHandle timer = nullptr;
  Boot().CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, open, nullptr, &timer);
  Boot().SetTimer(timer, TimerType::Relative, Milliseconds(10).ticks);
  // Some running code is needed for time to pass and the timer to fire. The loop never ends, so it
  // plays the part of a caller that is interrupted by the dialog.
  firmware.Start([] {
    for (;;) Stall(Milliseconds(10));
  });
  EXPECT_TRUE(screen().Shows(u"From a timer"));
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);  // the level the dialog lowered goes back all the same
  firmware.Press(Key::Enter);
  for (size_t row = 0; row < ScreenRows; ++row) EXPECT_EQ(ActiveRow(row).find(u"From a timer"), String::npos);
  EXPECT_EQ(after, TPL_CALLBACK);
  EXPECT_EQ(firmware.events.ArmedTimers(), 1u);  // the POST key poll runs again
}

TEST_F(PostProtocolTest, BadArgumentsGetTheirStatusAndDrawNothing) {
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);
  char16_t buffer[4] = u"";
  TextEntryField noBuffer[] = {{kYesText, 3, EntryCharacterClass::kAny, 0, {}, nullptr}};
  TextEntryField noLength[] = {{kYesText, 0, EntryCharacterClass::kAny, 0, {}, buffer}};
  TextEntryField field[] = {{kYesText, 3, EntryCharacterClass::kAny, 0, {}, buffer}};
  PostMenuItem items[2] = {};
  items[0].text = str::kYes;
  // One past the end: the menu has two items, with the indices 0 and 1.
  uint16_t outside = 2;
  const StringId five[] = {str::kOk, str::kOk, str::kOk, str::kOk, str::kOk};
  // A valid key that is passed with a count of 0, so the pointer is good and the empty list is the
  // reason for the refusal.
  const PostKeyListEntry f2{SCAN_F2, 0, 0};
  uint8_t answer = 0;
  void* noBox = nullptr;
  const HiiHandle own = EngineHiiHandle;
  struct Case {
    const char* what;
    std::function<Status()> call;
    Status status;
  };
  const Case cases[] = {
      {"box without title",
       [&] { return post->MessageBoxEx(nullptr, u"x", nullptr, 0, 1, nullptr, 0, nullptr, 0, &answer, nullptr); },
       EFI_INVALID_PARAMETER},
      {"custom without list",
       [&] { return post->MessageBoxEx(u"T", u"x", nullptr, 0, 4, nullptr, 0, nullptr, 0, &answer, nullptr); },
       EFI_INVALID_PARAMETER},
      {"five custom buttons",
       [&] { return post->MessageBoxEx(u"T", u"x", nullptr, 0, 6, five, 5, nullptr, 0, &answer, nullptr); },
       EFI_UNSUPPORTED},
      {"keys without list",
       [&] { return post->MessageBoxEx(u"T", u"x", nullptr, 0, 1, nullptr, 0, nullptr, 1, &answer, nullptr); },
       EFI_INVALID_PARAMETER},
      {"key wait without keys",
       [&] {
         return post->MessageBoxEx(u"T", u"x", nullptr, kMessageBoxWaitForKey, 0, nullptr, 0, &f2, 0, &answer, nullptr);
       },
       EFI_INVALID_PARAMETER},
      {"info box without event", [&] { return post->InfoBox(u"T", u"x", 1, nullptr); }, EFI_INVALID_PARAMETER},
      {"text box without fields", [&] { return post->DisplayTextBox(own, str::kYes, nullptr, 1, nullptr); },
       EFI_INVALID_PARAMETER},
      {"field without buffer", [&] { return post->DisplayTextBox(own, str::kYes, noBuffer, 1, nullptr); },
       EFI_INVALID_PARAMETER},
      {"field of no length", [&] { return post->DisplayTextBox(own, str::kYes, noLength, 1, nullptr); },
       EFI_INVALID_PARAMETER},
      {"text box without strings", [&] { return post->DisplayTextBox(nullptr, str::kYes, field, 1, nullptr); },
       EFI_UNSUPPORTED},
      {"menu without selection", [&] { return post->DisplayMenu(nullptr, 0, 0, items, 2, nullptr); },
       EFI_INVALID_PARAMETER},
      {"menu selection outside", [&] { return post->DisplayMenu(nullptr, 0, 0, items, 2, &outside); },
       EFI_INVALID_PARAMETER},
      {"progress without box",
       [&] { return post->DisplayProgress(ProgressOperation::kUpdate, nullptr, nullptr, nullptr, 5, &noBox, nullptr); },
       EFI_UNSUPPORTED},
      {"bar of no steps", [&] { return post->InitProgressBar(0, 0, 100, 10, 0); }, EFI_INVALID_PARAMETER},
  };
  for (const Case& test : cases) {
    // Drawing can reach the screen in two ways, as text written to the console or as pixels
    // through Blt. The record of the first is emptied and the count of the second is remembered,
    // so neither can happen unseen.
    firmware.console.writes.clear();
    const size_t blts = firmware.display.bltCount;
    EXPECT_EQ(test.call(), test.status) << test.what;
    EXPECT_TRUE(firmware.console.writes.empty()) << test.what;
    EXPECT_EQ(firmware.display.bltCount, blts) << test.what;
  }
}

TEST_F(PostProtocolTest, CustomButtonsWithoutAnyDrawNoLabelAndAnswerTheFirst) {
  const StringId none[] = {str::kOk};
  uint8_t answer = 0xAA;
  // Two ways to ask for custom buttons and give none: MessageBox has no parameter for a list at
  // all, and MessageBoxEx gets a list but with a count of 0, so its Ok label must not be used.
  for (const auto& open : std::vector<std::function<Status()>>{
           [&] { return post->MessageBox(u"T", u"No buttons", 4, &answer); },
           [&] {
             return post->MessageBoxEx(u"T", u"No buttons", nullptr, 0, 6, none, 0, nullptr, 0, &answer, nullptr);
           },
       }) {
    // Reset in each round, because the first round leaves a 0 that would hide a missing answer in
    // the second.
    answer = 0xAA;
    Open(open);
    ASSERT_FALSE(done);
    EXPECT_TRUE(screen().Shows(u"No buttons"));
    EXPECT_FALSE(screen().Shows(u"Ok"));
    // There is no second button for Right to reach, so Enter still answers 0.
    firmware.Press(Key::Right, Key::Enter);
    ASSERT_TRUE(done);
    EXPECT_EQ(result, EFI_SUCCESS);
    EXPECT_EQ(answer, 0);
  }
}

TEST_F(PostProtocolTest, AClosedBoxIsForgottenSoTheSameBoxIsSentAgain) {
  uint8_t answer = 0;
  for (const PostStatus status :
       {PostStatus::POST_STATUS_TEXT, PostStatus::POST_STATUS_HANDSHAKE, PostStatus::POST_STATUS_SETUP}) {
    SetPostStatus(status);
    for (int pass = 0; pass < 2; ++pass) {
      // Both passes draw identical cells. A screen that still remembered the first box would see
      // no change and send nothing, so the writes of the first pass must be gone before the second
      // is judged.
      firmware.console.writes.clear();
      Open([&] { return post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer); });
      const bool sent = std::any_of(screen().writes.begin(), screen().writes.end(), [](const Console::Write& write) {
        return write.text.find(u"Invalid Input Range") != String::npos;
      });
      EXPECT_TRUE(sent) << "status " << static_cast<int>(status) << ", pass " << pass;
      firmware.Press(Key::Enter);
      ASSERT_TRUE(done);
    }
  }
}

TEST_F(PostProtocolTest, AProgressBoxShowsItsShareAndKeepsTheCallersMessage) {
  // A writable array on purpose: the last line of the test checks that the box did not change the
  // caller's text while it replaced its own.
  char16_t message[] = u"Do not power off";
  void* box = nullptr;
  PostKeyListEntry key{};
  ASSERT_EQ(post->DisplayProgress(ProgressOperation::kOpen, u"Update", u"Writing", message, 0, &box, &key),
            EFI_SUCCESS);
  ASSERT_NE(box, nullptr);
  const auto barCells = [&](size_t row) {
    const String line = screen().Row(row);
    return std::count(line.begin(), line.end(), u'\u2588');
  };
  // The box covers columns 24 to 75, 52 cells, which leaves 50 for the bar inside the frame. 37
  // percent of 50 is 18.5, cut down to 18 full blocks. The texts passed as null stay as they were.
  EXPECT_EQ(post->DisplayProgress(ProgressOperation::kUpdate, nullptr, nullptr, nullptr, 37, &box, &key), EFI_SUCCESS);
  EXPECT_EQ(screen().At(24, 12).attribute, kBoxAttribute);
  EXPECT_EQ(screen().At(75, 12).attribute, kBoxAttribute);
  EXPECT_NE(screen().At(76, 12).attribute, kBoxAttribute);
  EXPECT_NE(screen().Row(16).find(u"37%"), String::npos);
  EXPECT_EQ(barCells(17), 18);
  EXPECT_TRUE(screen().Shows(u"Do not power off"));

  // A share above 100 is held at 100. This update also replaces one of the texts, while the null
  // ones are kept.
  EXPECT_EQ(post->DisplayProgress(ProgressOperation::kUpdate, nullptr, u"Verifying", nullptr, 150, &box, &key),
            EFI_SUCCESS);
  EXPECT_NE(screen().Row(16).find(u"100%"), String::npos);
  EXPECT_TRUE(screen().Shows(u"Verifying"));
  // Closing clears the caller's handle, so it cannot be used for another update by mistake.
  EXPECT_EQ(post->DisplayProgress(ProgressOperation::kClose, nullptr, nullptr, nullptr, 0, &box, &key), EFI_SUCCESS);
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(String(message), u"Do not power off");
}

TEST_F(PostProtocolTest, AMaskedEntryLeavesNoCopyOfItsTextBehind) {
  const String secret = u"old99";
  // The bytes of the text as it lies in memory, two for each character, since the memory is
  // searched byte by byte.
  const std::vector<uint8_t> pattern(reinterpret_cast<const uint8_t*>(secret.data()),
                                     reinterpret_cast<const uint8_t*>(secret.data() + secret.size()));
  for (const bool confirm : {true, false}) {
    char16_t text[9] = u"old99";
    TextEntryField fields[] = {{kYesText, 8, EntryCharacterClass::kAny, 1, {}, text}};
    // Blocks are examined at the moment they are freed, which catches a copy that was released
    // without being wiped. Holds further down looks for copies that are still allocated.
    firmware.memory.WatchFreedBlocksFor(pattern);
    Open([&] { return post->DisplayTextBox(EngineHiiHandle, str::kYes, fields, 1, nullptr); });
    // The text already in the buffer is masked from the start, one star for each of its five
    // characters.
    EXPECT_TRUE(screen().Shows(u"[*****"));
    EXPECT_FALSE(screen().Shows(u"old99"));
    firmware.Press(u'x', confirm ? Key::Enter : Key::Esc);
    ASSERT_TRUE(done);
    // Enter hands back the old text with the new character, while Esc leaves the buffer alone. In
    // both cases the box's own copies must be gone, whichever way it ended.
    EXPECT_EQ(String(text), confirm ? u"old99x" : u"old99");
    EXPECT_FALSE(firmware.memory.Holds(pattern.data(), pattern.size()));
    EXPECT_EQ(firmware.memory.FreedHolding(), 0u);
  }
}

TEST_F(PostProtocolTest, ADialogThatCannotBeBuiltSaysSoAndNeverAnswers) {
  uint8_t answer = 0;
  EventHandle event = nullptr;
  char16_t text[5] = u"12";
  TextEntryField fields[] = {{kYesText, 4, EntryCharacterClass::kAny, 0, {}, text}};
  struct Case {
    const char* what;
    std::function<Status()> open;
  };
  const Case cases[] = {
      {"message box", [&] { return post->MessageBox(u"T", u"Short of memory", 1, &answer); }},
      {"extended box",
       [&] {
         return post->MessageBoxEx(u"T", u"Short of memory", nullptr, 0, 2, nullptr, 0, nullptr, 0, &answer, nullptr);
       }},
      {"information box", [&] { return post->InfoBox(u"T", u"Short of memory", 0, &event); }},
      {"text box", [&] { return post->DisplayTextBox(EngineHiiHandle, str::kYes, fields, 1, nullptr); }},
  };
  for (const Case& test : cases) {
    // Sweeps the failure through the dialog: in round n the first n allocations succeed and the
    // next one fails. The sweep ends with the first round in which the dialog stands and the
    // failure was never reached, which means that every allocation before that point has had its
    // turn.
    for (size_t successes = 0;; ++successes) {
      answer = 0xAA;
      firmware.memory.FailAllocationAfter(successes);
      Open(test.open);
      // Has to be read before StopFailing, which ends the failure and with it the information
      // whether it was ever hit.
      const bool failurePassed = !firmware.memory.FailurePending();
      firmware.memory.StopFailing();
      // A dialog that is already over without a key could not be built. It must say so by its
      // status and leave the answer and the entry text as they were, so that the caller does not
      // take 0 for the first button.
      if (done) {
        EXPECT_EQ(result, EFI_OUT_OF_RESOURCES) << test.what << " after " << successes;
        EXPECT_EQ(answer, 0xAA) << test.what << " after " << successes;
        EXPECT_EQ(String(text), u"12") << test.what << " after " << successes;
        continue;
      }
      // The dialog did come up, so it is closed by hand, with a limit on the keys so that a stuck
      // one fails the test and does not loop forever.
      for (int key = 0; key < 3 && !done; ++key) firmware.Press(Key::Esc);
      ASSERT_TRUE(done) << test.what << " after " << successes;
      // A dialog that stood before the failing allocation came has been swept whole.
      if (!failurePassed) break;
    }
  }
}

TEST_F(PostProtocolTest, TheMenuWrapsOntoChoosableItemsAndReportsTheCallersIndex) {
  SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);
  PostMenuItem items[6] = {};
  items[0].text = 0;  // a separator first
  items[1].text = str::kYes;
  items[2].text = str::kNo;
  items[2].state = PostMenuItemState::kGrey;
  items[3].text = str::kCancel;
  // With two equal labels, a menu that looked its choice up again by text would report 1 where 4
  // was chosen.
  items[4].text = str::kYes;  // the same text as item 1
  items[5].text = str::kOk;
  items[5].state = PostMenuItemState::kHidden;
  items[5].hotKeyScanCode = SCAN_F5;
  struct Case {
    uint16_t start;
    std::vector<Key> keys;
    uint16_t chosen;
  };
  // Up from 1 meets the separator at 0, wraps past the hidden item 5 and stops at 4. Down from 4
  // skips 5 and 0 and stops at 1. Down from 3 goes straight to 4. The last case shows that a
  // hidden item can still be chosen by its hot key, F5.
  for (const Case& test : {Case{1, {Key::Up, Key::Enter}, 4}, Case{4, {Key::Down, Key::Enter}, 1},
                           Case{3, {Key::Down, Key::Enter}, 4}, Case{1, {Key::F5}, 5}}) {
    uint16_t selection = test.start;
    Open([&] { return post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 6, &selection); });
    for (const Key& key : test.keys) firmware.Press(key);
    ASSERT_TRUE(done) << test.start;
    EXPECT_EQ(result, EFI_SUCCESS) << test.start;
    EXPECT_EQ(selection, test.chosen) << test.start;
  }
}

TEST_F(PostProtocolTest, OnlyAWholePasswordVariableTurnsTheLogoOnAndTheBarIsDrawnOverIt) {
  struct Case {
    size_t size;
    PostStatus status;
  };
  for (const Case& test : {Case{kPasswordVariableSize - 1, PostStatus::POST_STATUS_TEXT},
                           Case{kPasswordVariableSize, PostStatus::POST_STATUS_LOGO}}) {
    ByteVector value(test.size, 0);
    // The switch byte is set in both cases. In the variable that is one byte short it is still the
    // last byte, but it must not count, and the start stays on the text screen.
    value.back() = 1;
    firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, value);
    Reboot();
    // Reboot starts the driver anew, so the pointer found before it is no longer the one to use.
    post = LocateProtocol<PostInterface>();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetStatus(), static_cast<uint32_t>(test.status)) << test.size;
  }

  // Three steps of a bar 100 pixels wide: 33 pixels each, 99 drawn, in a frame of two.
  constexpr size_t kX = 20;
  constexpr size_t kY = 40;
  ASSERT_EQ(post->InitProgressBar(kX, kY, 100, 10, 3), EFI_SUCCESS);
  ASSERT_EQ(post->AdvanceProgressBar(), EFI_SUCCESS);
  constexpr uint32_t kGrey = 0xC0C0C0;
  const Display& display = firmware.display;
  // The first step fills pixels 0 to 32, so 33 is still black. The frame takes rows 0 and 1 at the
  // top and columns 97 and 98 at the right, so row 2 and column 96 are inside it and column 99 is
  // beyond the bar.
  EXPECT_EQ(display.PixelAt(kX + 32, kY + 5), kGrey);
  EXPECT_EQ(display.PixelAt(kX + 33, kY + 5), 0u);
  EXPECT_EQ(display.PixelAt(kX + 50, kY + 1), kGrey);
  EXPECT_EQ(display.PixelAt(kX + 50, kY + 2), 0u);
  EXPECT_EQ(display.PixelAt(kX + 98, kY + 5), kGrey);
  EXPECT_EQ(display.PixelAt(kX + 96, kY + 5), 0u);
  EXPECT_NE(display.PixelAt(kX + 99, kY + 5), kGrey);
  ASSERT_EQ(post->AdvanceProgressBar(), EFI_SUCCESS);
  // Two steps of 33 pixels fill 0 to 65, and 66 is the first one left black.
  EXPECT_EQ(display.PixelAt(kX + 65, kY + 5), kGrey);
  EXPECT_EQ(display.PixelAt(kX + 66, kY + 5), 0u);
}

class ScreenSaveTest : public PostProtocolTest {
 protected:
  void SetUp() override {
    PostProtocolTest::SetUp();
    saver = LocateProtocol<ScreenSaveInterface>();
    ASSERT_NE(saver, nullptr);
    control = LocateProtocol<ConsoleControlProtocol>();
    ASSERT_NE(control, nullptr);
    // Sets the global ConsoleGraphicsOutput, which has to be done before it is read on the next
    // line.
    FindGraphicsOutput();
    gop = ConsoleGraphicsOutput;
    ASSERT_NE(gop, nullptr);
  }
  void TearDown() override {
    // Both are undone here and not in the tests, because an assertion that fails returns early and
    // would leave memory failing or the logo hook changed for the tests that follow.
    firmware.memory.StopFailing();
    HOOK_DRAW_POST_LOGO.group = logoGroup;
  }

  ConsoleScreenMode Mode() const {
    ConsoleScreenMode mode = ConsoleScreenMode::kText;
    control->GetMode(control, &mode, nullptr, nullptr);
    return mode;
  }
  void Fill(size_t x, size_t y, uint32_t rgb) {
    // A pixel is stored as blue, green, red and a reserved byte, so 0x123456 becomes 0x56, 0x34,
    // 0x12, 0.
    BltPixel colour{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16), 0};
    gop->Blt(gop, &colour, BltOperation::VideoFill, 0, 0, x, y, 1, 1, 0);
  }

  ScreenSaveInterface* saver = nullptr;
  ConsoleControlProtocol* control = nullptr;
  GraphicsOutputProtocol* gop = nullptr;
  // Copied when the fixture is built, before a test body can change the hook.
  decltype(HOOK_DRAW_POST_LOGO.group) logoGroup = HOOK_DRAW_POST_LOGO.group;
};

TEST_F(ScreenSaveTest, AMessageBoxBetweenSaveAndRestoreDoesNotComeBackOverTheTextPostScreen) {
  QuietBoot = 0;
  // The saver must see the text screen as the current one, so the switch for the logo is cleared
  // first and the screen is then brought back to text.
  ReturnToTextPostScreen();
  ASSERT_EQ(saver->SaveScreen(), EFI_SUCCESS);
  uint8_t answer = 0;
  Open([&] { return post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer); });
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  ASSERT_EQ(saver->RestoreScreen(), EFI_SUCCESS);
  EXPECT_EQ(Mode(), ConsoleScreenMode::kText);
  EXPECT_FALSE(screen().Shows(u"Invalid Input Range"));
}

TEST_F(ScreenSaveTest, OverTheLogoThePictureComesBackInItsOwnModeOrTheLogoIsDrawnAgain) {
  QuietBoot = 1;
  firmware.display.SetModes({{800, 600}, {1024, 768}});
  // A single marked pixel stands for the whole picture. It lies inside both modes, so it could
  // have been drawn in either.
  Fill(700, 500, 0x123456);
  ASSERT_EQ(saver->SaveScreen(), EFI_SUCCESS);
  // Someone changes the mode and draws over the screen.
  ASSERT_EQ(gop->SetMode(gop, 0), EFI_SUCCESS);
  ClearGraphicsScreen();
  ASSERT_EQ(saver->RestoreScreen(), EFI_SUCCESS);
  // The size comes first: the picture was taken at 1024 x 768, so that mode has to be back before
  // the pixel can be found at its old place.
  EXPECT_EQ(std::pair(firmware.display.Width(), firmware.display.Height()), std::pair(1024u, 768u));
  EXPECT_EQ(firmware.display.PixelAt(700, 500), 0x123456u);
  EXPECT_EQ(Mode(), ConsoleScreenMode::kGraphics);

  // Without memory for the picture nothing is kept, and the logo hook draws the logo again.
  HOOK_DRAW_POST_LOGO.group = std::nullopt;
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, ReadTestFile("logos/truecolor24.bmp"));
  ClearGraphicsScreen();
  // The picture needs 1024 * 768 pixels of four bytes, 3145728 bytes. Requests of that size are
  // made to fail while smaller ones still work, so SaveScreen succeeds without having kept a
  // picture.
  firmware.memory.FailAllocationsFrom(1024 * 768 * sizeof(BltPixel));
  ASSERT_EQ(saver->SaveScreen(), EFI_SUCCESS);
  firmware.memory.StopFailing();
  ASSERT_EQ(saver->RestoreScreen(), EFI_SUCCESS);
  // 37 x 21 in the golden row, from (493, 283).
  EXPECT_NE(firmware.display.PixelAt(500, 290), 0u);
}

TEST_F(PostProtocolTest, TheVersionLineTellsTheBoardsVersionAndFallsBackOnTheBuildsForAShortOne) {
  auto* board = LocateProtocol<BoardInfoStringProtocol>();
  ASSERT_NE(board, nullptr);
  const auto original = board->GetItem;
  // Static because the replacement for GetItem cannot capture, and because the pointer it hands
  // out has to stay valid after it returns.
  static std::string version;
  board->GetItem = Efi([](BoardInfoItem, const void** data, uint8_t* length) {
    *data = version.data();
    *length = static_cast<uint8_t>(version.size());
    return EFI_SUCCESS;
  });
  // The four digits of the last group become the year, so 3.14.0159.2027 is shown as 3.14.0159
  // with 2027. With only two digits there, or with no text at all, the whole line comes from the
  // build's own version.
  for (const auto& [given, shown] :
       {std::pair{"3.14.0159.2027", u"Version 3.14.0159. (C) 2027"},
        std::pair{"3.14.0159.20", u"Version 1.00.0001. (C) 2026"}, std::pair{"", u"Version 1.00.0001. (C) 2026"}}) {
    version = given;
    SetSetupTitleStrings();
    UpdateVersionStrings();
    const Result<String> line = GetHiiString(EngineHiiHandle, str::kVersionLine);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->starts_with(shown)) << given;
  }
  board->GetItem = original;
}

TEST_F(PostProtocolTest, AFailingWalkOfTheVariableNamesEndsTheHotKeyLookUp) {
  static int calls;
  calls = 0;
  const auto original = Runtime().GetNextVariableName;
  // Fails twice and then reports the end of the list. A walk that ignored the error would
  // therefore still stop, but with a count of 3 and not 1.
  Runtime().GetNextVariableName =
      Efi([](size_t*, char16_t*, Guid*) { return ++calls < 3 ? EFI_DEVICE_ERROR : EFI_NOT_FOUND; });
  RegisterBootHotkeys();
  // Put back before the check, since the table of runtime services is shared with everything that
  // runs later.
  Runtime().GetNextVariableName = original;
  EXPECT_EQ(calls, 1);
}

// The slots of the shared protocol are untyped pointers. The caller names the exact function type,
// so the lambda is first converted to that signature and only then loses its type.
template <typename Function>
void* AsSlot(Function function) {
  return reinterpret_cast<void*>(function);
}

// Another driver that shares the engine's globals and takes its dialogs and its password box over.
struct FakeProvider {
  SharedGlobalsProtocol protocol{};
  // The callbacks are plain function pointers without access to the object, so what they record is
  // static. The constructor empties it, as it would otherwise carry over from the test before.
  static inline std::vector<size_t> asked, unbound;
  static inline std::vector<String> heard;
  static inline size_t reads = 0;

  FakeProvider() {
    asked.clear();
    unbound.clear();
    heard.clear();
    reads = 0;
    protocol.ExchangeValue = Efi([](size_t id, uint8_t, void* first, void* second) -> Status {
      asked.push_back(id);
      // With both pointers null the engine would have no variable to offer for this id.
      if (first == nullptr && second == nullptr) unbound.push_back(id);
      // Writes through the engine's own pointer, so the engine goes on with the provider's value.
      // The test later reads it back with GetAttribute.
      if (id == 7 && second != nullptr) *static_cast<uint8_t*>(second) = 0x4E;  // the POST text attribute
      return EFI_SUCCESS;
    });
    protocol.Initialize = Efi([](Handle, SystemTable*) {});
    protocol.dialogs[0] = AsSlot<Status(EFIAPI*)(const char16_t*, const char16_t*, uint8_t, uint8_t*)>(
        Efi([](const char16_t* title, const char16_t* text, uint8_t, uint8_t* answer) -> Status {
          heard.push_back(String(title) + u": " + text);
          *answer = 2;
          return EFI_SUCCESS;
        }));
    protocol.dialogs[9] = AsSlot<Status(EFIAPI*)(char16_t*, size_t, size_t, size_t, size_t)>(
        Efi([](char16_t* buffer, size_t maximum, size_t, size_t, size_t) -> Status {
          ++reads;
          std::u16string_view typed = u"not the password";
          // Copies no more than the caller's buffer takes. The text is wrong for any attempt, so
          // each read leads to a refusal.
          std::copy_n(typed.begin(), std::min(maximum, typed.size()), buffer);
          return EFI_SUCCESS;
        }));
    // The password box is given our string ids, which the provider looks up itself.
    protocol.dialogs[10] = AsSlot<void(EFIAPI*)(StringId, size_t, size_t*, size_t*)>(
        Efi([](StringId title, size_t, size_t* column, size_t* row) {
          heard.push_back(u"box " + OwnText(title));
          *column = 7;
          *row = 9;
        }));
    protocol.dialogs[11] = AsSlot<void(EFIAPI*)(size_t, StringId, size_t, size_t, Boolean)>(
        Efi([](size_t, StringId text, size_t column, size_t row, Boolean) {
          // Records the position it was given. The box above hands out 7 and 9, so a text at 7,9
          // shows that the engine passed the box's cell on.
          heard.push_back(Format(u"%s at %d,%d", OwnText(text), column, row));
        }));
  }
};

TEST_F(PostProtocolTest, AProviderIsHeardAndTakesTheDialogsWhileTheScreenMembersStepAside) {
  FakeProvider provider;
  ASSERT_EQ(InstallProtocol(provider.protocol), EFI_SUCCESS);
  uint8_t answer = 0;
  // Called directly and not through Open, because the provider's version answers at once and waits
  // for no key.
  EXPECT_EQ(post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer), EFI_SUCCESS);
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(FakeProvider::heard, std::vector<String>{u"ERROR: Invalid Input Range"});
  EXPECT_FALSE(screen().Shows(u" ERROR "));
  // The ids in the order in which they were offered, so a value that is left out, added or moved
  // shows up here.
  EXPECT_EQ(FakeProvider::asked, (std::vector<size_t>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13}));
  EXPECT_THAT(FakeProvider::unbound, testing::IsEmpty()) << "every value is one of the engine's variables";
  uint8_t attribute = 0;
  ASSERT_EQ(post->GetAttribute(&attribute), EFI_SUCCESS);
  EXPECT_EQ(attribute, 0x4E) << "the provider's value is the one the engine uses";

  auto* screens = LocateProtocol<ScreenSaveInterface>();
  ASSERT_NE(screens, nullptr);
  // While a provider is there, saving, restoring and clearing the screen are its business, and
  // these members refuse.
  EXPECT_EQ(screens->SaveScreen(), EFI_UNSUPPORTED);
  EXPECT_EQ(screens->RestoreScreen(), EFI_UNSUPPORTED);
  EXPECT_EQ(screens->ClearScreenWithAttribute(7), EFI_UNSUPPORTED);
}

TEST_F(PostProtocolTest, AProvidersPasswordBoxReadsEachAttemptAndShowsEachRefusal) {
  FakeProvider provider;
  ASSERT_EQ(InstallProtocol(provider.protocol), EFI_SUCCESS);
  size_t attempts = 3;
  // No password is stored and none is needed: the text that the provider reads is refused three
  // times, which uses up the attempts and leaves the level undecided.
  EXPECT_EQ(PostPasswordPrompt(attempts), AccessLevel::kUndecided);
  EXPECT_EQ(FakeProvider::reads, 3u);
  const String refused = Format(u"%s at 7,9", OwnText(str::kInvalidPassword));
  // The box is drawn once and serves all the attempts. The refusal is then heard four times for
  // three reads, each time at the cell that the box reported.
  EXPECT_EQ(FakeProvider::heard,
            (std::vector<String>{u"box " + OwnText(str::kPostPasswordTitle), refused, refused, refused, refused}));
  EXPECT_FALSE(screen().Shows(OwnText(str::kPostPasswordTitle))) << "nothing of ours is drawn";
}

// Built on the bare firmware fixture, because the test has to start the driver itself, with a
// failure prepared.
class FailedStartTest : public FirmwareTest {};

TEST_F(FailedStartTest, AFailedStartLeavesNoInterfaceAndNoEventBehind) {
  LoadAssets(firmware);
  ASSERT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS);
  // Counted after the board has started and before the driver does, so the number holds the
  // board's events and none of the driver's.
  const size_t events = firmware.events.LiveCount();
  // Makes the firmware refuse the driver's request to be told about graphics output, so the start
  // fails partway. The interfaces looked up below must then be missing and the number of events
  // must be back where it was.
  firmware.handles.refusedNotification = GraphicsOutputProtocol::kGuid;
  EXPECT_TRUE(Failed(firmware.StartImage(StartFoyer)));
  EXPECT_EQ(LocateProtocol<PostInterface>(), nullptr);
  EXPECT_FALSE(LocateInterface(LogoInvalidateInterface::kGuid));
  EXPECT_FALSE(LocateInterface(ScreenSaveInterface::kGuid));
  EXPECT_FALSE(LocateInterface("42544F90-B0C2-42F2-884D-2769AE6599C5"_guid));  // the POST control protocol
  EXPECT_EQ(firmware.events.LiveCount(), events);
}

}  // namespace
}  // namespace foyer::test
