/*
 * Tests the text browser from the inside out: single frames with hand-made controls, then frames
 * and pages built from the parsed form sets, then a whole application with hot keys, clicks and
 * Esc. The fixtures inherit from one another, and each SetUp runs its base's before adding its own
 * layer. Input travels as the pending action of an ActionSource into a HandleAction function, and
 * results are read from object fields, the screen buffer, the console or the variables. Steps that
 * open a dialog run under firmware.Start, which returns while the dialog waits; a later
 * firmware.Press lets them finish.
 */
#include "textui/browser/frame.h"

#include <deque>

#include "engine/entry/engine_main.h"
#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/records.h"
#include "engine/forms/setup_database.h"
#include "engine/values/defaults.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/protocols/drive_security.h"
#include "platform/services/protocol.h"
#include "platform/uefi/console.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/textconsole.h"
#include "tests/support/firmware_test.h"
#include "textui/browser/application.h"
#include "textui/browser/page.h"
#include "textui/dialogs/list_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

constexpr uint16_t kScanUp = 1, kScanDown = 2, kScanEnd = 6;

// A control area five rows high on the 80-column screen, filled with labels.
class FrameTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    ScreenColumns = firmware.console.Columns();
    ScreenRows = firmware.console.Rows();
    ASSERT_EQ(AllocScreenBuffers(), EFI_SUCCESS);
    Object* made = nullptr;
    ASSERT_EQ(FrameCreate(&made), EFI_SUCCESS);
    frame = static_cast<Frame*>(made);
    frame->pageNumber = 1;
    // Width 40, height 5, top 3, left 1: the first control lands on screen row 3, and the scroll
    // bar stands in column 1 + 40 = 41.
    FrameLayoutEntry area{FrameType::kControlArea, 1, 0, 0, 40, 5, 3, 1, 0x01, 0x70, {}};
    ASSERT_EQ(FrameInitialize(frame, &area), EFI_SUCCESS);
  }
  void TearDown() override { FrameDestroy(frame, true); }

  // Prompts are picked by the running number of statements, so a second call goes on where the
  // first stopped: after four labels the fifth takes kErrorTitle. A deque is needed because its
  // push_back leaves the earlier elements, which the controls point at, in place.
  void AddLabels(size_t count) {
    static constexpr StringId kPrompts[] = {str::kOk,        str::kCancel,           str::kYes,
                                            str::kNo,        str::kErrorTitle,       str::kWarningTitle,
                                            str::kInfoTitle, str::kInvalidInputRange};
    for (size_t i = 0; i < count; ++i) {
      statements.push_back(MakeSubtitle(kPrompts[statements.size() % std::size(kPrompts)]));
      const ControlRecord record = MakeRecord(kOwnHiiHandle, statements.back().data(), uint16_t(ControlType::Label));
      ASSERT_EQ(FrameAddControl(frame, &record), EFI_SUCCESS);
    }
  }

  // The whole pending action is reset first, so no character or pointer data from an earlier step
  // goes along with the scan code.
  Status Press(uint16_t scanCode) {
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.scanCode = scanCode;
    return FrameHandleAction(frame, &source);
  }

  char16_t CharacterAt(size_t column, size_t row) const { return ActiveScreen->characters[CellAt(column, row)]; }
  // Reads from the first cell of this row up to the first cell of the next, so the text includes
  // whatever stands outside the frame.
  String Row(size_t row) const {
    return String(ActiveScreen->characters + CellAt(0, row), ActiveScreen->characters + CellAt(0, row + 1));
  }

  Frame* frame = nullptr;
  std::deque<SubtitleStatement> statements;  // the controls point into it
  ActionSource source{};
};

TEST_F(FrameTest, TheFocusWalksTheWindowScrollsAndWrapsAtBothEnds) {
  AddLabels(8);
  ASSERT_TRUE(FrameSetFocus(frame, 0));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  // One row of the frame stays free: four one-row labels fit in five rows.
  EXPECT_EQ(frame->firstVisible, 0u);
  EXPECT_EQ(frame->lastVisible, 3u);
  EXPECT_EQ(frame->scrollBarShown, 1);
  // The arrows stand beside the first and the last of the four label rows, 3 and 3 + 3 = 6.
  EXPECT_EQ(CharacterAt(41, 3), u'\u25B2');
  EXPECT_EQ(CharacterAt(41, 6), u'\u25BC');

  // Seven presses lead from control 0 to 7. The window may move at each step, but the focus has to
  // stay inside it.
  for (uint32_t expected = 1; expected < 8; ++expected) {
    ASSERT_EQ(Press(kScanDown), EFI_SUCCESS);
    EXPECT_EQ(frame->current, expected);
    EXPECT_LE(frame->firstVisible, expected);
    EXPECT_GE(frame->lastVisible, expected);
  }
  // With four labels to a window, the last one showing means the window covers 4 to 7.
  EXPECT_EQ(frame->lastVisible, 7u);
  EXPECT_EQ(frame->firstVisible, 4u);
  ASSERT_EQ(Press(kScanDown), EFI_SUCCESS);  // past the last: back to the top
  EXPECT_EQ(frame->current, 0u);
  EXPECT_EQ(frame->firstVisible, 0u);
  ASSERT_EQ(Press(kScanUp), EFI_SUCCESS);  // before the first: to the bottom
  EXPECT_EQ(frame->current, 7u);
  EXPECT_EQ(frame->lastVisible, 7u);
  EXPECT_EQ(frame->firstVisible, 4u);

  // The draw gives the controls their rows: control 7 is the fourth in a window that begins at 4,
  // so it stands on row 3 + (7 - 4) = 6.
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_EQ(static_cast<Control*>(frame->controls[7])->row, 6);
}

TEST_F(FrameTest, AListThatFitsHasNoScrollBarAndEndFocusesItsLastControl) {
  // Four one-row labels need 4 rows, one less than the frame's 5, which is the most that still
  // goes without a scroll bar.
  AddLabels(4);
  ASSERT_TRUE(FrameSetFocus(frame, 0));
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_EQ(frame->scrollBarShown, 0);
  EXPECT_EQ(frame->lastVisible, 3u);
  EXPECT_NE(CharacterAt(41, 3), u'\u25B2');
  ASSERT_EQ(Press(kScanEnd), EFI_SUCCESS);
  EXPECT_EQ(frame->current, 3u);

  // A fifth label makes the heights equal the frame's: it no longer fits.
  AddLabels(1);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_EQ(frame->scrollBarShown, 1);
  EXPECT_EQ(frame->lastVisible, 3u);
}

TEST_F(FrameTest, TypesWithoutAClassAreRefusedAndTheFrameGoesOn) {
  AddLabels(1);
  const SubtitleStatement statement = MakeSubtitle(str::kOk);
  const ControlRecord record = MakeRecord(kOwnHiiHandle, statement.data(), uint16_t(ControlType::Rule));
  // The refusal must leave the frame as it was: the count stays at the one label, and the next
  // draw still succeeds.
  EXPECT_EQ(FrameAddControl(frame, &record), EFI_UNSUPPORTED);
  EXPECT_EQ(frame->controlCount, 1u);
  EXPECT_EQ(FrameDraw(frame), EFI_SUCCESS);
}

// An unlocked drive with ATA security that remembers the password it was last given.
struct PasswordDrive {
  // Has to stay the first member, because Of turns the protocol pointer it is given straight into
  // a pointer to the whole drive.
  HddSecurityProtocol security{};
  std::string password;
  bool frozen = false;
  Handle handle = nullptr;

  PasswordDrive() {
    // The protocol slots filled with nullptr have no function here, so the code under test must
    // get by with reading the status, setting and disabling a password and reading the flags.
    security = {ReadStatus, SetPassword, nullptr, Disable, nullptr, nullptr, Flags, nullptr, HddSecurityProtocol::kRaid,
                0,          nullptr,     nullptr};
  }
  static PasswordDrive& Of(HddSecurityProtocol* self) { return *reinterpret_cast<PasswordDrive*>(self); }
  static Status EFIAPI ReadStatus(HddSecurityProtocol* self, uint16_t* status) {
    *status = HddSecurityProtocol::kSupported | (Of(self).frozen ? HddSecurityProtocol::kFrozen : 0);
    return EFI_SUCCESS;
  }
  static Status EFIAPI SetPassword(HddSecurityProtocol* self, uint8_t, const uint8_t* password, uint16_t) {
    // A frozen drive refuses before anything is stored, so an empty password afterwards shows that
    // nothing was accepted.
    if (Of(self).frozen) return EFI_DEVICE_ERROR;
    // Reads the buffer as a zero-terminated string and leaves the length argument unused.
    Of(self).password = reinterpret_cast<const char*>(password);
    return EFI_SUCCESS;
  }
  static Status EFIAPI Disable(HddSecurityProtocol*, uint8_t, const uint8_t*) { return EFI_SUCCESS; }
  static Status EFIAPI Flags(HddSecurityProtocol*, uint32_t* flags) {
    *flags = 0;
    return EFI_SUCCESS;
  }
};

// The user password of the drive-security page, typed into its text password control.
class DrivePasswordTest : public FrameTest {
 protected:
  static constexpr uint16_t kOffset = 18;  // where the drive's user password lies on the page
  static constexpr uint8_t kCharacters = 32;

  // The order matters: the drive is installed before the enumeration that must find exactly one,
  // and the blank page variable is written before the cache is built from the variables. The
  // control comes last, when its storage exists.
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_EQ(InstallInterface(drive.handle, HddSecurityProtocol::kGuid, &drive.security), EFI_SUCCESS);
    ASSERT_EQ(EnumerateHddSecurityDevices(), 1);
    ASSERT_GT(Forms().variables.Count(), kDriveSecurityVariable);
    const ByteVector blank(Forms().variables.Variable(kDriveSecurityVariable)->size, 0);
    ASSERT_EQ(WriteVariableByIndex(kDriveSecurityVariable, blank), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
    // A bare 17-byte password opcode. Bytes 10 and 11 hold the variable offset, and 18 fits in the
    // low one; bytes 15 and 16 hold the maximum length, 32, in the same way. It is a member, not a
    // local, because the control's record keeps pointing at it.
    question = {static_cast<uint8_t>(IfrOp::Password), 17};
    question[10] = kOffset;
    question[15] = kCharacters;
    ControlRecord record = MakeRecord(kOwnHiiHandle, question.data(), uint16_t(ControlType::Password));
    record.variable = kDriveSecurityVariable;
    ASSERT_EQ(FrameAddControl(frame, &record), EFI_SUCCESS);
    ASSERT_TRUE(FrameSetFocus(frame, 0));
  }

  ByteVector Page() const {
    // 32 characters of two bytes make 64. The 0xEE filling keeps a read that wrote nothing from
    // looking like a blank page.
    ByteVector bytes(kCharacters * 2, 0xEE);
    EXPECT_EQ(GetVariableValue(kDriveSecurityVariable, kOffset, kCharacters * 2, bytes.data()), EFI_SUCCESS);
    return bytes;
  }

  // Enter on the control, then the new password twice.
  void Type(StringView password) {
    bool done = false;
    // Enter opens the password dialog inside Hit, so done is set only after both entries below
    // have been typed and confirmed.
    firmware.Start([&] {
      Hit(u'\r');
      done = true;
    });
    firmware.Type(password);
    firmware.Press(Key::Enter);
    firmware.Type(password);
    firmware.Press(Key::Enter);
    ASSERT_TRUE(done);
  }

  // The counterpart of Press for characters: the scan code stays 0 from the reset.
  Status Hit(char16_t character) {
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.character = character;
    return FrameHandleAction(frame, &source);
  }

  PasswordDrive drive;
  std::array<uint8_t, 17> question{};
};

TEST_F(DrivePasswordTest, ADrivePasswordGoesToTheDriveAndIsNeverCachedAsASetupPassword) {
  // Taken once for both passes, so the second pass also notices a change that the first one left
  // behind.
  const ByteVector before = Page();
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen drive" : "unlocked drive");
    drive.frozen = frozen;
    // The password and the changed flag are cleared on each pass; otherwise the frozen pass would
    // still see "secret" and the mark from the unlocked one.
    drive.password.clear();
    SettingsChangedFlag = false;
    Type(u"secret");
    EXPECT_EQ(drive.password, frozen ? "" : "secret");
    EXPECT_EQ(Page(), before) << "the page keeps no copy, encoded or not";
    // The settings count as changed only when the drive took the password.
    EXPECT_EQ(SettingsChangedFlag, !frozen);
  }
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

// A one-of of three options and a signed one-byte numeric from -100 to 100, stored in the first variable.
class QuestionControlTest : public FrameTest {
 protected:
  // The two questions lie next to each other, so one two-byte write in SetUp gives both their
  // starting values.
  static constexpr uint16_t kOneOfOffset = 2000, kNumericOffset = 2001;

  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
    // Raw opcode bytes, low byte first: the offset 2000 is 0x07D0 and is stored as D0 07. The bit
    // 0x80 in the length byte opens a scope, which takes in the options appended below until the
    // End opcode. The last three bytes are minimum 0, maximum 2 and step 1.
    oneOf = {static_cast<uint8_t>(IfrOp::OneOf),
             0x80 | 17,
             u8(str::kYes),
             0,
             0,
             0,
             1,
             0,
             1,
             0,
             u8(kOneOfOffset),
             u8(kOneOfOffset >> 8),
             0,
             0,
             0,
             2,
             1};
    // Each option is 7 bytes long and ends in its one-byte value, so the values 0, 1 and 2 show as
    // the texts of kOk, kCancel and kNo.
    for (uint8_t value = 0; value < 3; ++value) {
      const StringId text = value == 0 ? str::kOk : value == 1 ? str::kCancel : str::kNo;
      const uint8_t option[] = {0x09, 7, u8(text), u8(text >> 8), 0, 0, value};
      oneOf.insert(oneOf.end(), std::begin(option), std::end(option));
    }
    // Closes the scope that the one-of opened; without it the numeric that follows in the package
    // would be read as part of the one-of.
    oneOf.insert(oneOf.end(), {0x29, 2});
    // Display flags 0: signed decimal. Minimum -100, maximum 100, step 1.
    numeric = {static_cast<uint8_t>(IfrOp::Numeric),
               17,
               u8(str::kNo),
               0,
               0,
               0,
               2,
               0,
               1,
               0,
               u8(kNumericOffset),
               u8(kNumericOffset >> 8),
               0,
               0,
               0x9C,
               100,
               1};
    // The one-of starts at 1, its second option, and the numeric behind it at 0.
    const uint8_t start[] = {1, 0};
    ASSERT_EQ(SetVariableValue(kBoardSetupVariable, kOneOfOffset, 2, start), EFI_SUCCESS);
    // The engine reads a question only inside a form set's package copy.
    std::vector<uint8_t> package = oneOf;
    package.insert(package.end(), numeric.begin(), numeric.end());
    FormSetRecord formSet;
    formSet.package = *Bytes::Copy(package);
    formSet.handle = 1;
    // Taken before the record is moved into the list. The controls rely on the move handing over
    // the same buffer, so that this address still points into the package.
    const uint8_t* copy = formSet.package.data();
    // Placed at the front, where TearDown expects to find it. A test that adds a record of its own
    // has to put it further back and remove it again.
    Forms().formSetRecords.insert(Forms().formSetRecords.begin(), std::move(formSet));
    Add(copy, ControlType::OneOf);
    // The numeric follows the complete one-of: 17 bytes, three options of 7 and an End of 2 put it
    // at offset 40.
    Add(copy + oneOf.size(), ControlType::Numeric);
    ASSERT_TRUE(FrameSetFocus(frame, 0));
    ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  }

  static uint8_t u8(uint32_t value) { return static_cast<uint8_t>(value); }

  // The frame goes first, since its controls point into the package that is erased after it.
  void TearDown() override {
    FrameTest::TearDown();
    Forms().formSetRecords.erase(Forms().formSetRecords.begin());
  }

  void Add(const uint8_t* statement, ControlType type) {
    ControlRecord record = MakeRecord(kOwnHiiHandle, statement, uint16_t(type));
    ASSERT_EQ(FrameAddControl(frame, &record), EFI_SUCCESS);
  }

  uint8_t Stored(uint16_t offset) {
    // No option has the value 0xEE, so a failed read cannot pass for a stored choice.
    uint8_t value = 0xEE;
    EXPECT_EQ(GetVariableValue(kBoardSetupVariable, offset, 1, &value), EFI_SUCCESS);
    return value;
  }

  Status Hit(char16_t character) {
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.character = character;
    return FrameHandleAction(frame, &source);
  }

  // The opcode bytes of the two questions. The numeric's minimum byte 0x9C is 156 unsigned, which
  // as a signed byte is 156 - 256 = -100.
  std::vector<uint8_t> oneOf, numeric;
};

TEST_F(QuestionControlTest, AOneOfStepsWithWrapAndChoosesFromItsList) {
  // The stored 1 belongs to the option with kCancel's text, and the one-of is the first control,
  // hence row 3.
  EXPECT_EQ(Row(3).find(u"[Cancel]") != String::npos, true) << "the stored value selects its option";
  SettingsChangedFlag = false;
  // From the stored 1 the steps go to 2, around to 0, and with minus back around to 2.
  ASSERT_EQ(Hit(u'+'), EFI_SUCCESS);
  EXPECT_EQ(Stored(kOneOfOffset), 2);
  ASSERT_EQ(Hit(u'+'), EFI_SUCCESS);  // after the last comes the first
  EXPECT_EQ(Stored(kOneOfOffset), 0);
  ASSERT_EQ(Hit(u'-'), EFI_SUCCESS);
  EXPECT_EQ(Stored(kOneOfOffset), 2);
  EXPECT_TRUE(SettingsChangedFlag);

  // Enter opens the list on the selected option; Up and Enter choose the one above it.
  ASSERT_EQ(Hit(u'\r'), EFI_SUCCESS);
  // The control stays active while its list is open, so the next keys go to the list until Enter
  // closes it. Up from option 2 then gives 1.
  EXPECT_EQ(frame->Current()->active, 1);
  ASSERT_EQ(Press(kScanUp), EFI_SUCCESS);
  ASSERT_EQ(Hit(u'\r'), EFI_SUCCESS);
  EXPECT_EQ(frame->Current()->active, 0);
  EXPECT_EQ(Stored(kOneOfOffset), 1);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Row(3).find(u"[Cancel]"), String::npos);
}

TEST_F(QuestionControlTest, TheListOfAOneOfRefusesAGreyedOptionAndPagesOnlyWithoutOne) {
  // The same one-of with its second option greyed out.
  std::vector<uint8_t> greyed(oneOf.begin(), oneOf.begin() + 17 + 7);
  // 0x19 opens a gray-out condition with a scope and 0x46 is the constant true, so the condition
  // holds at once. The scope wraps bytes 24 to 30 of the one-of, its second option, and is closed
  // by an End of its own; the third option and the one-of's End follow unchanged.
  const uint8_t grayOutIf[] = {0x19, 0x80 | 2, 0x46, 2};
  greyed.insert(greyed.end(), std::begin(grayOutIf), std::end(grayOutIf));
  greyed.insert(greyed.end(), oneOf.begin() + 17 + 7, oneOf.begin() + 17 + 14);
  greyed.insert(greyed.end(), {0x29, 2});
  greyed.insert(greyed.end(), oneOf.begin() + 17 + 14, oneOf.end());
  FormSetRecord formSet;
  formSet.package = *Bytes::Copy(greyed);
  formSet.handle = 2;
  // Made while the package is still at hand in the local record; the pointer has to stay good
  // through the move on the next line.
  const ControlRecord greyedRecord = MakeRecord(kOwnHiiHandle, formSet.package.data(), uint16_t(ControlType::OneOf));
  // Second place keeps the fixture's record at the front, where TearDown erases it.
  Forms().formSetRecords.insert(Forms().formSetRecords.begin() + 1, std::move(formSet));

  // Static because the callback below is a plain function without captures. It outlives the test,
  // so it is cleared before use.
  static std::vector<uint16_t> chosen;
  chosen.clear();
  // Opens a list box for the record and has its choices collected in chosen. The caller has to
  // destroy the box.
  const auto open = [](const ControlRecord& record) {
    Object* made = nullptr;
    EXPECT_EQ(ListBoxCreate(&made), EFI_SUCCESS);
    EXPECT_EQ(ListBoxInitialize(made, &record), EFI_SUCCESS);
    ObjectSetCallback(
        made, 0,
        [](uint64_t, Object*, void* index) {
          // The callback can come with a null index, which is not counted as a choice.
          if (index != nullptr) chosen.push_back(*static_cast<uint16_t*>(index));
          return EFI_SUCCESS;
        },
        nullptr);
    return static_cast<ListBox*>(made);
  };
  // A scan code, or Enter for 0.
  const auto keys = [this](ListBox* box, std::initializer_list<uint16_t> scans) {
    for (const uint16_t scan : scans) {
      source.pending = {};
      source.pending.kind = ActionKind::kKey;
      source.pending.key.scanCode = scan;
      // Enter has no scan code, so 0 in the list is turned into a carriage return; for real scan
      // codes the character stays 0.
      source.pending.key.character = scan == 0 ? u'\r' : 0;
      ListBoxHandleAction(box, &source);
    }
  };
  ListBox* box = open(greyedRecord);
  EXPECT_EQ(box->count, 3);
  EXPECT_EQ(ViewOf(box->title), u"Yes");
  keys(box, {kScanDown, 0});
  // The selection may rest on the greyed option at index 1; what is refused is choosing it.
  EXPECT_EQ(box->selection, 1);
  EXPECT_TRUE(chosen.empty()) << "Enter on a greyed option chooses nothing";
  ListBoxDestroy(box, true);

  // Without a greyed option the box works on the option ids, and Page Down goes a window further.
  box = open(frame->controls[0]->record);
  EXPECT_EQ(box->items, nullptr);
  constexpr uint16_t kScanPageDown = 10;
  keys(box, {kScanPageDown, 0});
  // With three options one page down reaches the last, index 2. The first box chose nothing, so
  // this is the only entry.
  EXPECT_EQ(chosen, std::vector<uint16_t>{2});
  ListBoxDestroy(box, true);
  Forms().formSetRecords.erase(Forms().formSetRecords.begin() + 1);
}

TEST_F(QuestionControlTest, ANumericTakesTheTrueTypedNumberAndStepsOnlyWithinItsRange) {
  // Moves the focus from the one-of to the numeric; the keys that follow go to it.
  ASSERT_EQ(Press(kScanDown), EFI_SUCCESS);
  ASSERT_EQ(frame->current, 1u);
  const uint8_t first = Stored(kNumericOffset);

  // 300 does not fit a signed byte: it is refused, not stored as 44.
  bool done = false;
  // The digits only collect in the control. The range is checked at Enter, which opens the error
  // dialog and keeps this step from finishing until the dialog is closed.
  firmware.Start([&] {
    Hit(u'3');
    Hit(u'0');
    Hit(u'0');
    Hit(u'\r');
    done = true;
  });
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Input Range"));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(Stored(kNumericOffset), first);

  // A number made negative while it is typed, then steps that stop at the bound.
  Hit(u'9');
  Hit(u'9');
  Hit(u'-');
  ASSERT_EQ(Hit(u'\r'), EFI_SUCCESS);
  // The byte is read as signed: -99 is stored as 0x9D, which unsigned would be 157.
  EXPECT_EQ(static_cast<int8_t>(Stored(kNumericOffset)), -99);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  // The numeric is the second control and so stands one row below the one-of.
  EXPECT_NE(Row(4).find(u"-99"), String::npos);
  // After typed digits minus changed the sign; with no entry open it steps down instead. The first
  // step reaches the minimum -100, the second leaves it there, and plus goes back to -99.
  Hit(u'-');
  EXPECT_EQ(static_cast<int8_t>(Stored(kNumericOffset)), -100);
  Hit(u'-');
  EXPECT_EQ(static_cast<int8_t>(Stored(kNumericOffset)), -100);
  Hit(u'+');
  EXPECT_EQ(static_cast<int8_t>(Stored(kNumericOffset)), -99);
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

// The board's own pages, as the parser leaves them.
class BoardPageFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  }

  // The rows follow one another without line breaks, so a search covers the whole screen and a hit
  // does not tell its row.
  String Screen() const { return String(ActiveScreen->characters, ActiveScreen->characters + ScreenCells()); }
};

TEST_F(BoardPageFrameTest, APageShowsItsQuestionsWithValuesAndPageZeroTheExitItems) {
  // The first page that holds a one-of.
  const PageRecord* chosen = nullptr;
  // Page numbers run on from 1 until the lookup gives null. Page 0 is left out here because it is
  // tested separately below.
  for (uint16_t number = 1; chosen == nullptr && Forms().pages.Page(number) != nullptr; ++number) {
    const PageRecord* page = Forms().pages.Page(number);
    // The page's control offsets lie directly behind its record, controlCount of them, and each is
    // looked up in the shared control store.
    const auto* offsets = reinterpret_cast<const uint32_t*>(page + 1);
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* record = Forms().controls.At(offsets[i]);
      if (record != nullptr && record->Is(ControlType::OneOf) && (record->flags & control_flag::kActive)) {
        chosen = page;
        // Leaves just the inner loop; the outer one ends because chosen is now set.
        break;
      }
    }
  }
  ASSERT_NE(chosen, nullptr);
  // Tall enough for the texts above its first question.
  FrameLayoutEntry tall{FrameType::kControlArea, 1, 0, 0, 60, 20, 3, 1, 0x01, 0x70, {}};
  ASSERT_EQ(FrameInitialize(frame, &tall), EFI_SUCCESS);
  BrowserCurrentPage = chosen->pageNumber;
  ASSERT_EQ(FrameBuildForPage(frame, *chosen), EFI_SUCCESS);
  ASSERT_GT(frame->controlCount, 0u);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  // Values are drawn in brackets, as in "[Cancel]", so a bracket shows that a question came with
  // its value.
  EXPECT_NE(Screen().find(u"["), String::npos);
  EXPECT_NE(frame->Current(), nullptr);

  // With false the contents go but the object stays, so the same frame can be given a number, a
  // layout and a page again. TearDown later destroys it together with the object.
  FrameDestroy(frame, false);
  frame->pageNumber = 1;
  FrameLayoutEntry area{FrameType::kControlArea, 1, 0, 0, 40, 8, 3, 1, 0x01, 0x70, {}};
  ASSERT_EQ(FrameInitialize(frame, &area), EFI_SUCCESS);
  const PageRecord* root = Forms().pages.Page(0);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(FrameBuildForPage(frame, *root), EFI_SUCCESS);
  EXPECT_EQ(frame->controlCount, 6u);
  ASSERT_EQ(FrameDraw(frame), EFI_SUCCESS);
  EXPECT_NE(Screen().find(u"Load Fail-Safe Defaults"), String::npos);
  EXPECT_NE(Screen().find(u"Reset Without Saving"), String::npos);
  EXPECT_EQ(frame->current, 0u);
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

class TextPageTest : public BoardPageFrameTest {
 protected:
  // Finds the first page with an active control of this type, or null. Pages that are their own
  // parent are passed over, since Esc on them could not be seen to lead anywhere else.
  const PageRecord* PageWith(ControlType type) {
    for (uint16_t number = 1; Forms().pages.Page(number) != nullptr; ++number) {
      const PageRecord* page = Forms().pages.Page(number);
      const auto* offsets = reinterpret_cast<const uint32_t*>(page + 1);
      for (uint32_t i = 0; i < page->controlCount; ++i) {
        const ControlRecord* record = Forms().controls.At(offsets[i]);
        if (record != nullptr && record->Is(type) && (record->flags & control_flag::kActive) &&
            page->parentPage != page->pageNumber) {
          return page;
        }
      }
    }
    return nullptr;
  }
};

// A small loop of its own drives the page, as a text-only setup would.
TEST_F(TextPageTest, APageDrawsItsSixFramesAndEscReturnsToItsParent) {
  const PageRecord* record = PageWith(ControlType::OneOf);
  ASSERT_NE(record, nullptr);
  // The page is opened here without an application, so the test sets the current page itself; the
  // Esc at the end is expected to change the same variable.
  BrowserCurrentPage = record->pageNumber;
  Object* made = nullptr;
  ASSERT_EQ(PageCreate(&made), EFI_SUCCESS);
  auto* page = static_cast<Page*>(made);
  PageInitialize(page, record);
  ASSERT_EQ(PageDraw(page), EFI_SUCCESS);
  // Drawing fills the screen buffer; the console shows it only after the flush.
  FlushScreen();
  EXPECT_TRUE(firmware.console.Shows(u"F1: General Help"));
  EXPECT_TRUE(firmware.console.Shows(u"ESC: Exit"));
  EXPECT_TRUE(firmware.console.Shows(u"["));
  Frame* area = PageFrame(page, FrameType::kControlArea);
  ASSERT_NE(area, nullptr);
  // 51 is the control area's width in the 80-column layout, the screen size this fixture takes
  // from the console.
  EXPECT_EQ(area->layout.width, 51);
  ASSERT_NE(area->Current(), nullptr);

  // The help area follows the focus.
  for (int i = 0; i < 3; ++i) {
    // The three presses check that moving the focus and redrawing the page work together; where
    // the focus ends up depends on the page and is not checked.
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.scanCode = kScanDown;
    EXPECT_EQ(PageHandleAction(page, &source), EFI_SUCCESS);
    PageDraw(page);
  }
  FlushScreen();

  source.pending = {};
  source.pending.kind = ActionKind::kKey;
  source.pending.key.scanCode = 0x17;  // Esc
  EXPECT_EQ(PageHandleAction(page, &source), EFI_SUCCESS);
  EXPECT_EQ(BrowserCurrentPage, record->parentPage);
  PageDestroy(page, true);
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

// The application over the board's pages, driven by a small loop of the test's own.
class TextApplicationTest : public TextPageTest {
 protected:
  void SetUp() override {
    TextPageTest::SetUp();
    // The engine's entry fills the title and version strings before any setup is shown.
    FillTitleVersionStrings();
    Object* made = nullptr;
    ASSERT_EQ(ApplicationCreate(&made), EFI_SUCCESS);
    application = static_cast<Application*>(made);
    // The global is set before initialization, so code that runs during it already finds this
    // application.
    ActiveApplication = application;
    ASSERT_EQ(ApplicationInitialize(application, nullptr), EFI_SUCCESS);
  }
  // The application is destroyed before the base fixture takes down what lies beneath it.
  void TearDown() override {
    ApplicationDestroy(application, true);
    TextPageTest::TearDown();
  }

  // Draws the page that is current now, which after a key may be a different one. A page number
  // without an object draws nothing, but the flush still takes place.
  void Show() {
    if (Page* page = ApplicationPage(application, application->currentPage)) PageDraw(page);
    FlushScreen();
  }
  // The status is kept from before the redraw. If the key opens a dialog, neither the redraw nor
  // the return happens until the dialog is closed.
  Status Send(uint16_t scanCode, char16_t character = 0) {
    source.pending = {};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.scanCode = scanCode;
    source.pending.key.character = character;
    const Status status = ApplicationHandleAction(application, &source);
    Show();
    return status;
  }

  Application* application = nullptr;
};

TEST_F(TextApplicationTest, EnterOnAGoToOpensItsPageAndEscComesBack) {
  const PageRecord* record = PageWith(ControlType::Submenu);
  ASSERT_NE(record, nullptr);
  application->currentPage = record->pageNumber;
  Page* page = ApplicationPage(application, record->pageNumber);
  ASSERT_NE(page, nullptr);
  Frame* area = PageFrame(page, FrameType::kControlArea);
  uint32_t gotoIndex = kNoControl;
  // Not each goto can take the focus, so the loop goes on until FrameSetFocus accepts one; the
  // index then also marks the focused control.
  for (uint32_t i = 0; i < area->controlCount && gotoIndex == kNoControl; ++i) {
    if (area->controls[i]->record.Is(ControlType::Submenu) && FrameSetFocus(area, i)) gotoIndex = i;
  }
  ASSERT_NE(gotoIndex, kNoControl);
  // Read before Enter is sent, since the key changes the current page.
  const uint16_t destination = area->controls[gotoIndex]->record.destinationPage;
  Show();
  EXPECT_TRUE(firmware.console.Shows(u"\u25BA "));

  ASSERT_EQ(Send(0, u'\r'), EFI_SUCCESS);
  ASSERT_EQ(application->currentPage, destination);
  ASSERT_NE(ApplicationPage(application, destination), nullptr);
  const uint16_t parent = ApplicationPage(application, destination)->header.parentPage;
  ASSERT_EQ(Send(0x17), EFI_SUCCESS);
  EXPECT_EQ(application->currentPage, parent);
  // Going back one page must not count as leaving setup.
  EXPECT_EQ(application->exitRequested, 0);
}

TEST_F(TextApplicationTest, EnterOnTheShellsGoToBootsTheShellFromTheFirmwareVolume) {
  // The goto that boots a firmware file: a special question whose entry has no kind.
  const ControlRecord* shell = nullptr;
  const SpecialControlRecord* special = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    const SpecialControlRecord* entry = nullptr;
    // ForEach has no early end, so once a goto is found the remaining controls are passed over
    // here and the first match is kept.
    if (shell != nullptr || !control.Is(ControlType::Submenu)) return;
    if (GetConditionCompareValue(control, &entry) == kNotSpecial || entry == nullptr) return;
    if ((entry->flags & special_flag::kBootFile) == 0) return;
    shell = &control;
    special = entry;
  });
  ASSERT_NE(shell, nullptr);
  bool started = false;
  // The image is filed under the GUID that the special entry names, so it is started only if the
  // goto looks for that very file. Its entry point does no more than set the flag.
  firmware.volume.AddSection(special->variable, SectionType::Pe32, firmware.images.Define("shell", [&](Handle) {
    started = true;
    return EFI_SUCCESS;
  }));

  application->currentPage = shell->page;
  Page* page = ApplicationPage(application, shell->page);
  ASSERT_NE(page, nullptr);
  Frame* area = PageFrame(page, FrameType::kControlArea);
  bool focused = false;
  for (uint32_t i = 0; i < area->controlCount && !focused; ++i) {
    // The frame's controls hold copies of the records, so the goto is recognized by its question
    // id and not by its address.
    focused = area->controls[i]->record.questionId == shell->questionId && FrameSetFocus(area, i);
  }
  ASSERT_TRUE(focused);
  ASSERT_EQ(Send(0, u'\r'), EFI_SUCCESS);
  EXPECT_TRUE(started);
}

TEST_F(TextApplicationTest, AShellThatCannotBeStartedIsExplainedBySecureBoot) {
  const ControlRecord* shell = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    const SpecialControlRecord* entry = nullptr;
    if (shell != nullptr || !control.Is(ControlType::Submenu)) return;
    if (GetConditionCompareValue(control, &entry) == kNotSpecial || entry == nullptr) return;
    if ((entry->flags & special_flag::kBootFile) != 0) shell = &control;
  });
  ASSERT_NE(shell, nullptr);
  // No volume holds the shell.
  application->currentPage = shell->page;
  Frame* area = PageFrame(ApplicationPage(application, shell->page), FrameType::kControlArea);
  bool focused = false;
  for (uint32_t i = 0; i < area->controlCount && !focused; ++i) {
    focused = area->controls[i]->record.questionId == shell->questionId && FrameSetFocus(area, i);
  }
  ASSERT_TRUE(focused);
  bool done = false;
  // With no image to start, Enter ends in a message that waits for a key, so Send has not returned
  // when the texts are checked.
  firmware.Start([&] {
    Send(0, u'\r');
    done = true;
  });
  ASSERT_FALSE(done);
  EXPECT_TRUE(firmware.console.Shows(u"WARNING"));
  EXPECT_TRUE(firmware.console.Shows(u"The Secure Boot is enabled"));
  firmware.Press(Key::Enter);
  EXPECT_TRUE(done);
}

TEST_F(TextApplicationTest, PreviousValuesClearTheChangedMarkOnlyWhenTheDiscardTookPlace) {
  application->currentPage = 1;
  for (const bool agree : {false, true}) {
    SettingsChangedFlag = true;
    bool done = false;
    firmware.Start([&] {
      // The lines of the key help count from 0, so 5 is the sixth, "F2: Previous Values".
      NavigationHelpClick(application, 5);
      done = true;
    });
    ASSERT_FALSE(done);  // the question is asked
    // Enter agrees to the discard and Esc declines it, so the mark set at the start of the pass
    // survives only the Esc.
    firmware.Press(agree ? Key::Enter : Key::Esc);
    ASSERT_TRUE(done);
    EXPECT_EQ(SettingsChangedFlag, !agree);
  }
}

TEST_F(TextApplicationTest, SetupHotKeysTakeWhatThePageLeavesAndTheKeyHelpAnswersClicks) {
  application->currentPage = 1;
  // F11's handler does nothing, but the key is taken; F4 is no hot key of setup.
  EXPECT_EQ(Send(SCAN_F11), EFI_SUCCESS);
  // A key that was taken is removed from the source, which tells it apart from one that nobody
  // handled.
  EXPECT_EQ(source.pending.kind, ActionKind::kNone);
  EXPECT_NE(Send(SCAN_F4), EFI_SUCCESS);
  // The valid bit alone says that the shift state is known, not that a key is held, so Esc with it
  // still counts as plain. F9 with the left Shift held is a different key and is no hot key of
  // setup.
  const struct {
    uint16_t scanCode;
    char16_t character;
    uint32_t shiftState;
    bool hotKey;
  } keys[] = {{SCAN_F9, 0, 0, true},
              {SCAN_ESC, 0, EFI_SHIFT_STATE_VALID, true},
              {SCAN_F4, 0, 0, false},
              {SCAN_F9, 0, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED, false},
              {0, u'a', 0, false}};
  for (const auto& k : keys) {
    KeyRecord key{};
    key.scanCode = k.scanCode;
    key.character = k.character;
    key.shiftState = k.shiftState;
    EXPECT_EQ(IsSetupHotKey(key), k.hotKey) << k.scanCode;
  }

  // A hot key that asks for either Shift key takes F9 with the left one.
  Object* made = nullptr;
  ASSERT_EQ(HotKeyCreate(&made), EFI_SUCCESS);
  const HotkeyEntry shiftF9{SCAN_F9, 0, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED,
                            nullptr, 0};
  HotKeyInitialize(made, &shiftF9);
  // Static because the callback captures nothing; set to 0 again because it keeps its value
  // between runs.
  static int calls = 0;
  calls = 0;
  ObjectSetCallback(
      made, 0, [](uint64_t, Object*, void*) { return ++calls, EFI_SUCCESS; }, nullptr);
  source.pending = {};
  source.pending.kind = ActionKind::kKey;
  source.pending.key.scanCode = SCAN_F9;
  // Without any shift state the entry must refuse F9. The count of 1 further down confirms that
  // this attempt did not reach the callback.
  EXPECT_NE(HotKeyHandleAction(made, &source), EFI_SUCCESS);
  source.pending.key.shiftState = EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED;
  EXPECT_EQ(HotKeyHandleAction(made, &source), EFI_SUCCESS);
  EXPECT_EQ(calls, 1);
  HotKeyDestroy(made, true);

  // On the 100-column screen the key help starts at row 16; its sixth line, "F2: Previous Values", asks to discard
  // the changes.
  ASSERT_EQ(ScreenColumns, kDefaultScreenColumns);
  ASSERT_EQ(ScreenRows, kDefaultScreenRows);
  ActionSource& own = *application->source;
  own.pending = {};
  own.pending.kind = ActionKind::kPointer;
  // Row 16 + 5 = 21 is the sixth help line, and column 70 lies inside the help frame, which begins
  // at column 67.
  own.pending.pointer = {16 + 5, 70, kPointerEventClick};
  SettingsChangedFlag = true;
  bool done = false;
  firmware.Start([&] {
    ApplicationHandleAction(application, &own);
    done = true;
  });
  ASSERT_FALSE(done);
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_FALSE(SettingsChangedFlag);
}

// A top page's first control area goto, focused; none: null.
Control* FocusGoto(Application* application, const PageRecord* record) {
  // The page is made current even when no goto is found; a caller that goes on searching has to
  // put the old number back.
  application->currentPage = record->pageNumber;
  Frame* area = PageFrame(ApplicationPage(application, record->pageNumber), FrameType::kControlArea);
  for (uint32_t i = 0; area != nullptr && i < area->controlCount; ++i) {
    Control* control = area->controls[i];
    // A goto counts only if its destination has a page object, so that Enter on it has somewhere
    // to go.
    if (control->record.Is(ControlType::Submenu) && ApplicationPage(application, control->record.destinationPage) &&
        FrameSetFocus(area, i)) {
      return control;
    }
  }
  return nullptr;
}

// Returns the first page directly under the root that has a usable goto. On success that page is
// left current with the goto focused; after a failed try the earlier page number is restored.
const PageRecord* TopPageWithGoto(Application* application) {
  for (uint16_t number = 1; Forms().pages.Page(number) != nullptr; ++number) {
    const PageRecord* page = Forms().pages.Page(number);
    if (page->parentPage != kRootPage || ApplicationPage(application, number) == nullptr) continue;
    const uint32_t shown = application->currentPage;
    if (FocusGoto(application, page) != nullptr) return page;
    application->currentPage = shown;
  }
  return nullptr;
}

TEST_F(TextApplicationTest, EscOnATopPageLeavesSetupAskingOnlyWhenSomethingChanged) {
  const PageRecord* top = TopPageWithGoto(application);
  ASSERT_NE(top, nullptr);
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    application->currentPage = top->pageNumber;
    // The first pass leaves this at 1, so without the reset the second could pass without Esc
    // doing anything.
    application->exitRequested = 0;
    SettingsChangedFlag = changed;
    // Starts with a value the test does not expect, so the check below sees only what Send
    // returned.
    Status status = EFI_NOT_READY;
    bool done = false;
    firmware.Start([&] {
      status = Send(SCAN_ESC);
      done = true;
    });
    // Without changes Esc finishes inside Start and no key is needed. With changes it waits at the
    // question, and Enter agrees to leave.
    if (changed) {
      ASSERT_FALSE(done) << "the discard question is asked";
      EXPECT_TRUE(firmware.console.Shows(u"Quit without saving?"));
      firmware.Press(Key::Enter);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(status, EFI_ABORTED);
    EXPECT_EQ(application->exitRequested, 1);
    EXPECT_EQ(application->currentPage, top->pageNumber) << "no page without an object is made current";
  }
}

TEST_F(TextApplicationTest, EscGoesBackTheWayTheUserCameNotToTheParent) {
  const PageRecord* top = TopPageWithGoto(application);
  ASSERT_NE(top, nullptr);
  // A second top page's sub page, opened from the first top page as if its goto led there.
  const PageRecord* other = nullptr;
  for (uint16_t number = 1; Forms().pages.Page(number) != nullptr && other == nullptr; ++number) {
    const PageRecord* page = Forms().pages.Page(number);
    // The parent must be neither the root, nor the first top page, nor the page itself. Returning
    // to the first top page can then not be explained by following the parent.
    if (page->parentPage != kRootPage && page->parentPage != top->pageNumber && page->parentPage != number &&
        ApplicationPage(application, number) != nullptr) {
      other = page;
    }
  }
  ASSERT_NE(other, nullptr);
  Control* go = FocusGoto(application, top);
  ASSERT_NE(go, nullptr);
  // Changes the control's own copy of the record, so the parsed records keep their destination.
  go->record.destinationPage = other->pageNumber;
  Show();
  ASSERT_EQ(Send(0, u'\r'), EFI_SUCCESS);
  ASSERT_EQ(application->currentPage, other->pageNumber);
  ASSERT_EQ(Send(SCAN_ESC), EFI_SUCCESS);
  EXPECT_EQ(application->currentPage, top->pageNumber) << "its parent is " << other->parentPage;
  // The first Esc used up the one step back, so the second has nowhere to return to and leaves
  // setup.
  EXPECT_EQ(Send(SCAN_ESC), EFI_ABORTED) << "the way ends at the page it began on";
}

TEST_F(TextApplicationTest, TheKeyHelpLinesGiveHelpLoadDefaultsAndSaveAndExit) {
  const PageRecord* top = TopPageWithGoto(application);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  application->currentPage = top->pageNumber;
  Show();
  EXPECT_TRUE(firmware.console.Shows(u"Foyer Setup Utility - (C) 2026")) << "the title names the build year";
  // The line number is added to the help's first row: 4 gives row 20, 6 gives 22 and 7 gives 23.
  const struct {
    uint32_t line;
    const char16_t* shown;
  } lines[] = {{4, u"General Help"}, {6, u"Load Optimized Defaults?"}, {7, u"Save configuration and exit?"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.line);
    // Both results are reset for each line, so that what one click left behind is not credited to
    // the next.
    application->exitRequested = 0;
    ChangesSavedFlag = false;
    ActionSource& own = *application->source;
    own.pending = {};
    own.pending.kind = ActionKind::kPointer;
    own.pending.pointer = {16 + line.line, 70, kPointerEventClick};
    bool done = false;
    firmware.Start([&] {
      ApplicationHandleAction(application, &own);
      done = true;
    });
    ASSERT_FALSE(done);
    EXPECT_TRUE(firmware.console.Shows(line.shown));
    firmware.Press(Key::Enter);
    ASSERT_TRUE(done);
    EXPECT_EQ(application->exitRequested, line.line == 7 ? 1 : 0);
    EXPECT_EQ(ChangesSavedFlag, line.line == 7);
  }
}

TEST_F(TextApplicationTest, AfterACallbackAControlIsFoundOnItsPageWithAFreshRecordOrNotAtAll) {
  const PageRecord* record = PageWith(ControlType::OneOf);
  ASSERT_NE(record, nullptr);
  application->currentPage = record->pageNumber;
  Frame* area = PageFrame(ApplicationPage(application, record->pageNumber), FrameType::kControlArea);
  Control* shown = nullptr;
  for (uint32_t i = 0; i < area->controlCount && shown == nullptr; ++i) {
    if (area->controls[i]->record.Is(ControlType::OneOf)) shown = area->controls[i];
  }
  ASSERT_NE(shown, nullptr);
  // A full copy from before the damage: it is both what the search goes by and what the refreshed
  // fields are compared with.
  const ControlRecord before = shown->record;
  // As if the lists had been rebuilt under the control: its copy points at a package that is gone.
  shown->record.opcode = 0;
  // The same control object must come back, with the cleared opcode filled in again.
  EXPECT_EQ(FindControlAfterCallback(before, nullptr), shown);
  EXPECT_EQ(shown->record.opcode, before.opcode);
  EXPECT_EQ(shown->record.help, before.help);

  ControlRecord gone = before;
  // An id that the page is not expected to have. The result must be null even though a live
  // control is passed as the second argument.
  gone.questionId = 0xFFF0;
  EXPECT_EQ(FindControlAfterCallback(gone, shown), nullptr);
}

}  // namespace
}  // namespace foyer::test
