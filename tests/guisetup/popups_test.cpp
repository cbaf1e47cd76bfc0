/*
 * Exercises the setup popups and the logic behind them, partly with keys on a running screen and
 * partly by direct calls. A popup holds its caller until it is answered, so tests with keys run it
 * as a program beside the test, press the keys and check that the program has ended before they
 * read its result. The password tests add a form set package with one opcode, from which their
 * question records are made. Flags, hooks and form set records are global, so the order of steps
 * within a test matters.
 */
#include "guisetup/popups/popups.h"

#include <array>

#include "engine/strings/strings.h"
#include "engine/values/question_storage.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/special_options.h"
#include "guisetup/popups/date_time_popup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/password_popup.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/progress_box.h"
#include "guisetup/popups/selection_list.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/item_actions.h"
#include "platform/protocols/drive_security.h"
#include "platform/protocols/legacy_bios.h"
#include "postboot/boot/boot_options.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/setup.h"
#include "strings/foyer/textconsole.h"
#include "tests/guisetup/popups_fixture.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_variable.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"

namespace foyer::test {
namespace {

using namespace foyer::gui;

// Enter in an untouched box presses the first button, and Right moves to the second. Esc gives the
// cancel answer even in a box that has only an OK button.
TEST_F(PopupsTest, AMessageBoxAnswersZeroForOkOrYesAndOneForCancelNoAndEsc) {
  struct Case {
    uint8_t type;
    std::vector<Key> keys;
    uint8_t answer;
  };
  const Case cases[] = {
      {kOkButton, {Key::Enter}, kMessageAnswerOk},
      {kOkButton, {Key::Esc}, kMessageAnswerCancel},
      {kOkCancelButtons, {Key::Right, Key::Enter}, kMessageAnswerCancel},
      {kYesNoButtons, {Key::Enter}, kMessageAnswerOk},
      {kYesNoButtons, {Key::Esc}, kMessageAnswerCancel},
  };
  for (const Case& c : cases) {
    // 0xEE is neither answer, so a box that ends without writing one fails the comparison.
    uint8_t answer = 0xEE;
    firmware.Start([&] { ShowMessageBoxTexts(u"Title", u"A message", c.type, &answer); });
    for (Key key : c.keys) firmware.Press(key);
    ASSERT_FALSE(firmware.Running()) << int{c.type};
    EXPECT_EQ(answer, c.answer) << int{c.type};
  }
}

// The hidden row is left out of the list, so one Down from item 0 lands on item 2, and the
// selection is an index into the caller's array, not into the shown rows. Items 0 and 2 share
// their text, so a lookup by text would wrongly give 0.
TEST_F(PopupsTest, ThePostMenuMapsItsRowsBackByPositionAndRefusesAMenuWithNothingToChoose) {
  std::array<PostMenuItem, 4> items{};
  items[0].text = str::kOk;
  items[1].text = PostMenuItem::kHiddenText;
  items[2].text = str::kOk;  // the same text as the first
  items[3].text = str::kCancel;
  uint16_t selection = 0;
  Status status = EFI_NOT_READY;
  const auto menu = [&] {
    status = GuiPostMenu(nullptr, str::kInfoTitle, 0, items.data(), static_cast<uint16_t>(items.size()), &selection);
  };
  ASSERT_TRUE(Answer(menu, Key::Down, Key::Enter));
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(selection, 2);

  // Preset to 3, which Esc has to leave alone.
  selection = 3;
  ASSERT_TRUE(Answer(menu, Key::Esc));
  EXPECT_EQ(status, EFI_UNSUPPORTED);
  EXPECT_EQ(selection, 3);

  for (PostMenuItem& item : items) item.text = PostMenuItem::kHiddenText;
  selection = 1;
  ASSERT_TRUE(Answer(menu, Key::Enter));  // the error box that says there is nothing to choose
  EXPECT_EQ(status, EFI_UNSUPPORTED);
  EXPECT_EQ(selection, 1);
  // This call runs in the test itself with nobody to press a key, so a null menu has to be refused
  // without opening a box.
  EXPECT_EQ(GuiPostMenu(nullptr, 0, 0, nullptr, 0, &selection), EFI_INVALID_PARAMETER);
}

// Year, month and day go to the nearest valid value: 2105 becomes 2097, 1900 becomes 1998 and
// April 31 becomes April 30. The hour and the minute go to 0 instead when too large, so 24 and 60
// both give 0. A new month or year can also shorten the day, as January 31 with month 2 becomes
// February 28 in 2001.
TEST(DateTimeFieldTest, AFieldIsBroughtIntoRangeAndTheDayFollowsTheMonth) {
  struct Case {
    Time start;
    DateTimeField field;
    uint32_t typed;
    Time expected;
  };
  // The two helpers fix the half that a case does not touch, and all six fields are compared
  // below, so a setter that disturbs another field fails.
  const auto date = [](uint16_t y, uint8_t m, uint8_t d) { return Time{y, m, d, 10, 20, 30}; };
  const auto time = [](uint8_t h, uint8_t m, uint8_t s) { return Time{2024, 6, 1, h, m, s}; };
  const Case cases[] = {
      {date(2024, 6, 1), DateTimeField::kYear, 2105, date(2097, 6, 1)},
      {date(2024, 6, 1), DateTimeField::kYear, 1900, date(1998, 6, 1)},
      {date(2024, 6, 1), DateTimeField::kMonth, 0, date(2024, 1, 1)},
      {date(2024, 6, 1), DateTimeField::kMonth, 13, date(2024, 12, 1)},
      {date(2024, 4, 1), DateTimeField::kDay, 31, date(2024, 4, 30)},
      {date(2024, 4, 9), DateTimeField::kDay, 0, date(2024, 4, 1)},
      {date(2001, 1, 31), DateTimeField::kMonth, 2, date(2001, 2, 28)},
      {date(2024, 2, 29), DateTimeField::kYear, 2025, date(2025, 2, 28)},  // no February 29 in a common year
      {date(2000, 2, 29), DateTimeField::kYear, 2004, date(2004, 2, 29)},
      {time(5, 6, 7), DateTimeField::kHour, 24, time(0, 6, 7)},
      {time(5, 6, 7), DateTimeField::kMinute, 60, time(5, 0, 7)},
      {time(5, 6, 7), DateTimeField::kSecond, 59, time(5, 6, 59)},
  };
  for (const Case& c : cases) {
    Time value = c.start;
    SetDateTimeField(value, c.field, c.typed);
    EXPECT_EQ(std::tie(value.year, value.month, value.day, value.hour, value.minute, value.second),
              std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                       c.expected.second))
        << int(c.field) << " " << c.typed;
  }
}

// The network settings and the date fields of node-built screens reach their handler already in range.
// The date and time popup as the user fills it in: a typed field is brought into range when the focus leaves it,
// the day follows the month, and Save sets the clock.
TEST_F(PopupsTest, TypedDateAndTimeFieldsAreBroughtIntoRangeAndSaveSetsTheClock) {
  struct Case {
    size_t field;  // as the popup shows them: month, day, year, hour, minute, second
    const char16_t* typed;
    Time expected;
  };
  // The day is one that February lacks and the hour is not 0, so both corrections show in the
  // result.
  const Time start{2001, 1, 31, 5, 6, 7};
  const Case cases[] = {
      {2, u"2105", {2097, 1, 31, 5, 6, 7}},
      {0, u"2", {2001, 2, 28, 5, 6, 7}},  // the day follows the month
      {3, u"24", {2001, 1, 31, 0, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToAscii(c.typed));
    // The popup starts from the clock, and the case before has saved its own time there, so the
    // clock is set anew for each case.
    ASSERT_EQ(Runtime().SetTime(&start), EFI_SUCCESS);
    bool saved = false;
    firmware.Start([&] { saved = OpenDateTimePopup(); });
    ASSERT_TRUE(PopupDialog::AnyOpen());
    // The month has the focus when the popup opens, so the field's index is the number of Tabs to
    // reach it: 2 leads to the year.
    for (size_t step = 0; step < c.field; ++step) firmware.Press(Key::Tab);
    firmware.Type(c.typed);
    // Tab leaves the field for the next ones and then for "Save", which Enter presses.
    CView* save = PopupDialog::Innermost()->Button(0)->GetView();
    // The view starts as null, so a query that finds no focus does not compare equal to Save.
    const auto focused = [] {
      CView* view = nullptr;
      CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &view);
      return view;
    };
    // The bound of 8 ends the loop if the focus never reaches Save; the assertion after it then
    // fails instead of the test hanging.
    for (size_t step = 0; step < 8 && focused() != save; ++step) firmware.Press(Key::Tab);
    ASSERT_EQ(focused(), save);
    firmware.Press(Key::Enter);
    ASSERT_FALSE(firmware.Running());
    EXPECT_TRUE(saved);
    Time now{};
    ASSERT_EQ(Runtime().GetTime(&now, nullptr), EFI_SUCCESS);
    // Minutes and seconds are not compared, so a clock that moves on by a few seconds during the
    // test does not fail a case.
    EXPECT_EQ(std::tie(now.year, now.month, now.day, now.hour),
              std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour));
  }
}

// The device type alone picks the prompt, except for a hard disk whose description is exactly
// "USB"; "USB Stick" stays among the hard drives. A type without a group of its own, here 0x7F,
// gets the unknown prompt.
TEST(LegacyGroupTest, ALegacyGroupIsNamedByItsDeviceTypeAndAHardDiskNamedUsbIsAUsbDevice) {
  struct Case {
    uint16_t type;
    const char16_t* name;
    StringId prompt;
  };
  const Case cases[] = {
      {bbs_device::kFloppy, u"Floppy", str::kFloppyBbsPriorities},
      {bbs_device::kHardDisk, u"SATA Disk", str::kHardDriveBbsPriorities},
      {bbs_device::kHardDisk, u"USB", str::kUsbBbsPriorities},
      {bbs_device::kHardDisk, u"USB Stick", str::kHardDriveBbsPriorities},
      {bbs_device::kCdRom, u"CD", str::kCdDvdBbsPriorities},
      {bbs_device::kPcmcia, u"Card", str::kPcmciaBbsPriorities},
      {bbs_device::kUsb, u"Stick", str::kUsbBbsPriorities},
      {bbs_device::kNetwork, u"LAN", str::kNetworkBbsPriorities},
      {bbs_device::kBev, u"PXE", str::kBevBbsPriorities},
      {0x7F, u"Other", str::kUnknownBbsPriorities},
  };
  for (const Case& c : cases) {
    BootOptionRecord option;
    option.description = c.name;
    // A BBS node holds the device type in its first 16-bit word and a status flag in its second,
    // which is 0 here.
    option.devicePath.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{c.type, 0}));
    EXPECT_EQ(LegacyGroupPrompt(option), c.prompt) << c.type << " " << testing::PrintToString(String(c.name));
  }
}

// Walking the full order, each place whose option is shown takes the next number of the shown
// list, and the others keep theirs. For {1, 2, 3, 4} with {4, 3, 1}, place 0 takes 4, option 2
// stays, and the last two places take 3 and 1. In {1, 1, 2} with {2, 1} the first 1 gives way to
// 2, the second 1 stays, and the place of 2 takes 1.
TEST(BootOrderTest, RearrangedRowsTakeThePlacesOfShownOptionsAndHiddenOnesStay) {
  struct Case {
    std::vector<uint16_t> full, shown, expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {4, 3, 1}, {4, 2, 3, 1}},  // option 2 has no row
      {{7, 8}, {8, 7}, {8, 7}},
      {{5, 6, 7}, {}, {5, 6, 7}},
      {{9, 1, 2}, {2, 1}, {9, 2, 1}},
      {{1, 1, 2}, {2, 1}, {2, 1, 1}},  // a repeated number moves once; the repeat keeps its place
  };
  for (const Case& c : cases) EXPECT_EQ(MergeShownBootOrder(c.full, c.shown), c.expected);
}

// Below 100 the number is shown as it is and the dot count is left alone. At 100 the text stays at
// 99%, and each call adds a dot up to three and then starts again with none. The caller keeps the
// count between calls, so each box needs its own.
TEST_F(PopupsTest, FullProgressShowsNinetyNineAndCountingDots) {
  uint8_t dots = 0;
  EXPECT_EQ(ProgressText(42, dots), u"Progress: 42%");
  EXPECT_EQ(dots, 0);
  std::vector<String> shown;
  for (int i = 0; i < 5; ++i) shown.push_back(ProgressText(100, dots));
  EXPECT_EQ(shown, (std::vector<String>{u"Progress: 99%", u"Progress: 99%.", u"Progress: 99%..", u"Progress: 99%...",
                                        u"Progress: 99%"}));

  void* box = nullptr;
  // A progress box returns at once and waits for no key, so these calls need no program beside the
  // test. An update while no box is open is refused; opening fills the handle, which the later
  // calls pass back.
  EXPECT_EQ(ShowProgressBox(ProgressOperation::kUpdate, u"T", u"M", 5, &box), EFI_UNSUPPORTED);
  EXPECT_EQ(ShowProgressBox(ProgressOperation::kOpen, u"T", u"M", 5, &box), EFI_SUCCESS);
  EXPECT_TRUE(PopupDialog::AnyOpen());
  EXPECT_EQ(ShowProgressBox(ProgressOperation::kUpdate, u"T", u"M", 50, &box), EFI_SUCCESS);
  EXPECT_EQ(ShowProgressBox(ProgressOperation::kClose, u"T", u"M", 100, &box), EFI_SUCCESS);
  EXPECT_FALSE(PopupDialog::AnyOpen());
}

// A PASSWORD question of at most 20 characters.
class PasswordPopupTest : public PopupsTest {
 protected:
  // The opcode lies in a form set's package, as the engine reads questions only there.
  PasswordPopupTest() {
    // In the UEFI form layout byte 1 holds the opcode's length and byte 15 the low byte of the
    // greatest password length. The bytes left at zero include the offset in the variable at byte
    // 10, so the question starts at the variable's first byte.
    std::array<uint8_t, 17> opcode{static_cast<uint8_t>(IfrOp::Password), 17};
    opcode[15] = 20;
    FormSetRecord forms;
    forms.package = *Bytes::Copy(opcode);
    Forms().formSetRecords.push_back(std::move(forms));
  }
  // The form set list is shared by the whole program, so it is emptied for the next test. Question
  // records made from the package must not be used after this.
  ~PasswordPopupTest() override { Forms().formSetRecords.clear(); }

  // The opcode comes from the last form set record, so the fixture's record has to stay last. A
  // test that needs other opcode bytes patches them before it calls this.
  ControlRecord Question(uint32_t variable) {
    ControlRecord record =
        MakeRecord(0, Forms().formSetRecords.back().package.data(), static_cast<uint16_t>(ControlType::Password));
    record.variable = variable;
    return record;
  }

  // Reads the edited value that setup holds, which can differ from the saved variable. The field
  // of 40 bytes has room for 20 UCS-2 characters, and the text ends at the first zero.
  String StoredText(uint32_t variable) {
    ByteVector value(kPasswordSize);
    GetVariableValue(variable, 0, kPasswordSize, value.data());
    return Ucs2FromBytes(value);
  }

  // Fills the three fields as if they had been typed and checks them without a screen. A result of
  // kChanged means that the new password has already been written.
  static PasswordResult Validate(const ControlRecord& question, StringView current, StringView fresh,
                                 StringView confirmation) {
    TypedPasswords typed;
    typed.current = current;
    typed.fresh = fresh;
    typed.confirmation = confirmation;
    return ValidatePasswordFields(question, typed);
  }
};

TEST_F(PasswordPopupTest, TheCurrentPasswordGuardsEveryChangeAndClearingAsksFirst) {
  const ControlRecord question = Question(kPlainPassword);
  EXPECT_FALSE(IsPasswordSet(question));
  // While no password is set, the current field stays empty and only the two new fields have to
  // agree.
  EXPECT_EQ(Validate(question, u"", u"abc", u"abd"), PasswordResult::kInvalid);
  // The fields agree, but 21 characters is one more than the opcode's limit of 20.
  EXPECT_EQ(Validate(question, u"", String(21, u'x'), String(21, u'x')), PasswordResult::kInvalid);
  EXPECT_FALSE(IsPasswordSet(question));
  EXPECT_EQ(Validate(question, u"", u"abc", u"abc"), PasswordResult::kChanged);
  EXPECT_EQ(StoredText(kPlainPassword), u"abc");

  // With a password set, an empty current field is reported as kInvalid, while a filled but wrong
  // one gives kWrongCurrent.
  EXPECT_EQ(Validate(question, u"", u"new", u"new"), PasswordResult::kInvalid);
  EXPECT_EQ(Validate(question, u"abx", u"new", u"new"), PasswordResult::kWrongCurrent);
  // Two empty new fields with the right current password only ask for confirmation; the password
  // stays until ClearPassword is called.
  EXPECT_EQ(Validate(question, u"abc", u"", u""), PasswordResult::kAskClear);
  EXPECT_EQ(StoredText(kPlainPassword), u"abc");
  EXPECT_EQ(Validate(question, u"abc", u"new", u"new"), PasswordResult::kChanged);
  EXPECT_EQ(StoredText(kPlainPassword), u"new");

  ASSERT_EQ(ClearPassword(question), EFI_SUCCESS);
  // Filled with 0xEE, so the comparison shows that all 40 bytes were read back as zero and not
  // just the first character.
  ByteVector cleared(kPasswordSize, 0xEE);
  GetVariableValue(kPlainPassword, 0, kPasswordSize, cleared.data());
  EXPECT_EQ(cleared, ByteVector(kPasswordSize));
}

// The setup password does not lie in its variable as plain text, so a test cannot read it back
// with StoredText and has to go through PasswordMatches.
TEST_F(PasswordPopupTest, ASetupPasswordIsStoredEncodedAndComparedSo) {
  const ControlRecord question = Question(kPasswordVariable);
  ASSERT_EQ(Validate(question, u"", u"secret", u"secret"), PasswordResult::kChanged);
  ByteVector stored(kPasswordSize);
  GetVariableValue(kPasswordVariable, 0, kPasswordSize, stored.data());
  EXPECT_NE(Ucs2FromBytes(stored), u"secret");
  // The limit is given in characters: 40 bytes make 20.
  EXPECT_TRUE(PasswordMatches(stored, u"secret", kPasswordSize / 2, true));
  EXPECT_EQ(Validate(question, u"secret", u"", u""), PasswordResult::kAskClear);
  // Upper and lower case differ, also in the encoded form.
  EXPECT_EQ(Validate(question, u"Secret", u"x", u"x"), PasswordResult::kWrongCurrent);
}

// An unlocked drive with ATA security, which keeps the user password it is given.
struct PageDrive {
  // This has to stay the first member: the callbacks receive a pointer to it, and Of casts that
  // pointer to the whole drive.
  HddSecurityProtocol security{};
  uint8_t record[0x200] = {};  // a RAID volume without a model
  std::string user;
  bool frozen = false;

  PageDrive() {
    security = {Read, Set,     Unlock, Disable, Freeze, nullptr, Flags, record, HddSecurityProtocol::kRaid,
                0,    nullptr, nullptr};
  }
  static PageDrive& Of(HddSecurityProtocol* self) { return *reinterpret_cast<PageDrive*>(self); }
  // The enabled bit follows from whether a password is held, so a later read of the status
  // reflects every Set and Disable.
  static Status EFIAPI Read(HddSecurityProtocol* self, uint16_t* status) {
    *status = HddSecurityProtocol::kSupported | (Of(self).user.empty() ? 0 : HddSecurityProtocol::kEnabled);
    return EFI_SUCCESS;
  }
  // The password is read up to its first zero byte, so the caller has to pass it terminated. A
  // frozen drive refuses it, which gives the test its failing change.
  static Status EFIAPI Set(HddSecurityProtocol* self, uint8_t, const uint8_t* password, uint16_t) {
    if (Of(self).frozen) return EFI_DEVICE_ERROR;
    Of(self).user = reinterpret_cast<const char*>(password);
    return EFI_SUCCESS;
  }
  static Status EFIAPI Unlock(HddSecurityProtocol*, uint8_t, const uint8_t*) { return EFI_SUCCESS; }
  // Needs the password that is held; with another one the drive reports an error and keeps its
  // own.
  static Status EFIAPI Disable(HddSecurityProtocol* self, uint8_t, const uint8_t* password) {
    if (Of(self).user != reinterpret_cast<const char*>(password)) return EFI_DEVICE_ERROR;
    Of(self).user.clear();
    return EFI_SUCCESS;
  }
  static Status EFIAPI Freeze(HddSecurityProtocol* self) { return Of(self).frozen = true, EFI_SUCCESS; }
  static Status EFIAPI Flags(HddSecurityProtocol*, uint32_t* flags) { return *flags = 0, EFI_SUCCESS; }
};

TEST_F(PasswordPopupTest, ADrivePasswordGoesToTheDriveAndThePageKeepsNoneOfIt) {
  constexpr uint32_t kDrivePage = 6;
  constexpr uint16_t kUserPassword = 18;
  // The fixture's list has only a placeholder at the drive page's index, so the list is replaced
  // here and the cache built again for it.
  std::vector<VariableRecord> records(kSettings + 1, Placeholder());
  records[kLanguageVariable] = Record(u"PlatformLang", kGlobalVariableGuid, 0);
  records[kDrivePage] =
      Record(u"IDESecDev", "3DD0DE67-02D7-4129-914A-9F377CC34B0D"_guid, 146, storage_flag::kNoStorage);
  UseVariables(records);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  PageDrive drive;
  Handle handle = nullptr;
  // The order is fixed: the interface has to be installed before the enumeration can count the
  // drive, and the page is refreshed for device 0 once that is known.
  ASSERT_EQ(InstallInterface(handle, HddSecurityProtocol::kGuid, &drive.security), EFI_SUCCESS);
  ASSERT_EQ(EnumerateHddSecurityDevices(), 1);
  RefreshHddSecurityPage(0);
  // Byte 10 is the low byte of the question's offset in its variable. With 18 the password field
  // covers bytes 18 to 57 of the 146-byte page.
  Forms().formSetRecords.back().package.data()[10] = kUserPassword;  // the user password's place on the page
  ControlRecord question = Question(kDrivePage);

  EXPECT_FALSE(IsPasswordSet(question));
  EXPECT_EQ(Validate(question, u"", u"open4me", u"open4me"), PasswordResult::kChanged);
  EXPECT_EQ(drive.user, "open4me");
  EXPECT_TRUE(IsPasswordSet(question));  // the page now says the drive's security is on
  ByteVector field(kPasswordSize, 0xEE);
  GetVariableValue(kDrivePage, kUserPassword, kPasswordSize, field.data());
  EXPECT_EQ(field, ByteVector(kPasswordSize));  // no copy of the password in the page

  // A drive that refuses the change keeps its password, and the popup says the password is not valid.
  drive.frozen = true;
  EXPECT_EQ(Validate(question, u"open4me", u"other", u"other"), PasswordResult::kInvalid);
  EXPECT_EQ(drive.user, "open4me");
  drive.frozen = false;
  // An empty new password clears the drive's, given with the current one.
  EXPECT_EQ(Validate(question, u"open4me", u"", u""), PasswordResult::kChanged);
  // The plain password answered kAskClear at this point and stayed; the drive's password is gone
  // at once.
  EXPECT_TRUE(drive.user.empty());
  EXPECT_FALSE(IsPasswordSet(question));
  // The drive is a local object, so its interface is removed and the drive state reset before the
  // test returns; otherwise a pointer to a dead object would remain installed.
  UninstallInterface(handle, HddSecurityProtocol::kGuid, &drive.security);
  ResetDriveSecurityState();
}

TEST_F(PasswordPopupTest, ThePopupTakesTheTypedPasswordAndCancelChangesNothing) {
  const ControlRecord question = Question(kPlainPassword);
  std::optional<PasswordResult> result;
  const auto popup = [&] { result = RunPasswordPopup(question); };

  // Without a password the popup asks only for the new one and its confirmation.
  firmware.Start(popup);
  // The focus starts in the first field. Enter there moves on to the next field, and Enter in the
  // last one submits the popup.
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  ASSERT_FALSE(firmware.Running());
  EXPECT_EQ(result, PasswordResult::kChanged);
  EXPECT_EQ(StoredText(kPlainPassword), u"abc");

  // A password is stored now, so the first field asks for the current one. The result still holds
  // kChanged from the first run, so the empty value below shows that Esc replaced it.
  firmware.Start(popup);
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  firmware.Type(u"zzz");
  firmware.Press(Key::Esc);
  ASSERT_FALSE(firmware.Running());
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(StoredText(kPlainPassword), u"abc");

  // A wrong current password says so; Cancel on that message leaves the popup.
  firmware.Start(popup);
  firmware.Type(u"abd");
  firmware.Press(Key::Enter);
  firmware.Type(u"x");
  firmware.Press(Key::Enter);
  firmware.Type(u"x");
  firmware.Press(Key::Enter);
  // The popup is still running because the message about the wrong password waits for an answer;
  // Right moves to its Cancel button and Enter presses it.
  ASSERT_TRUE(firmware.Running());
  firmware.Press(Key::Right, Key::Enter);
  ASSERT_FALSE(firmware.Running());
  EXPECT_EQ(result, PasswordResult::kWrongCurrent);
  EXPECT_EQ(StoredText(kPlainPassword), u"abc");
}

TEST_F(PopupsTest, ARefusedSaveSetsNoFlagAndAnExitKeepsAResetOnlyAfterAnExplicitSave) {
  // 9 differs from the stored 1, so there is an edit to save.
  SetVariableValueAs<uint8_t>(kSettings, 0, 9);
  firmware.FailWritesTo(u"Settings", EFI_DEVICE_ERROR);
  // All three types have to write the settings first. When the write fails they return false
  // before any flag is set, and the edit stays, so the user can try again.
  for (const ConfirmDialogType type :
       {ConfirmDialogType::kSubmit, ConfirmDialogType::kSaveAndReset, ConfirmDialogType::kSaveValues}) {
    EXPECT_FALSE(OnConfirmDialogOk(type));
    EXPECT_FALSE(ChangesSavedFlag);
    EXPECT_FALSE(ResetRequiredFlag);
    EXPECT_FALSE(CApplication::Instance().QuitFlag());
    EXPECT_EQ(*GetVariableValueAs<uint8_t>(kSettings, 0), 9);
  }
  EXPECT_EQ(Stored(u"Settings")[0], 1);

  // Without a save, leaving drops the reset that a setting asked for, and the edit.
  ResetRequiredFlag = true;
  // Writes still fail here, yet the exit succeeds, as it saves nothing: it takes the value back
  // from 9 to the stored 1.
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kExit));
  EXPECT_FALSE(ResetRequiredFlag);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kSettings, 0), 1);
  // Leaving sets this global flag; it is cleared so that the check after kSaveValues sees only
  // what that call does.
  CApplication::Instance().SetQuitFlag(false);

  // EFI_SUCCESS ends the forced failure, so the same edit can be saved now.
  firmware.FailWritesTo(u"Settings", EFI_SUCCESS);
  SetVariableValueAs<uint8_t>(kSettings, 0, 9);
  ResetRequiredFlag = true;
  // This type saves and stays in setup, so the quit flag remains clear.
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSaveValues));
  EXPECT_TRUE(ChangesSavedFlag);
  EXPECT_FALSE(CApplication::Instance().QuitFlag());
  EXPECT_EQ(Stored(u"Settings")[0], 9);
  // The same exit as above, but now the changes have been saved, so the request for a reset
  // survives it.
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kExit));
  EXPECT_TRUE(ResetRequiredFlag);
  EXPECT_TRUE(CApplication::Instance().QuitFlag());
  CApplication::Instance().SetQuitFlag(false);
}

TEST_F(PopupsTest, HotKeysActOnlyOnTheirPagesAndNeverWithAShiftKeyHeld) {
  // Static, so that the hook lambdas below can use them without a capture.
  static HotkeyPage shown = HotkeyPage::kAdvanced;
  static int saves = 0, pagesShown = 0;
  saves = pagesShown = 0;
  GuiHotkeys.shownPage = [] { return shown; };
  GuiHotkeys.saveAndReset = [] { ++saves; };
  GuiPopupHost.showBasePage = [] { ++pagesShown; };
  const auto key = [](uint16_t scan, uint32_t shift = 0) {
    KeyRecord record{};
    record.scanCode = scan;
    record.shiftState = shift;
    return record;
  };

  RunHotkeyHandler(key(SCAN_F10));
  EXPECT_EQ(saves, 1);
  // In UEFI the shift bits count only together with EFI_SHIFT_STATE_VALID, so both are set. The
  // number of saves stays at 1.
  RunHotkeyHandler(key(SCAN_F10, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED));
  EXPECT_EQ(saves, 1);
  // Only the page kind changes here: the same plain F10 that saved on the advanced page is ignored
  // on this one.
  shown = HotkeyPage::kOther;
  RunHotkeyHandler(key(SCAN_F10));
  EXPECT_EQ(saves, 1);

  // On the easy page F2 does nothing, and F5 asks first.
  shown = HotkeyPage::kEasy;
  RunHotkeyHandler(key(SCAN_F2));
  EXPECT_EQ(pagesShown, 0);
  // F5 opens a question and waits, so it runs beside the test, unlike the keys above. Declining
  // with Esc still shows the base page once, which takes the count from 0 to 1.
  ASSERT_TRUE(Answer([&] { RunHotkeyHandler(key(SCAN_F5)); }, Key::Esc));
  EXPECT_EQ(pagesShown, 1);
  // The hot key hooks outlive the test, so they are emptied here.
  GuiHotkeys = {};
}

}  // namespace
}  // namespace foyer::test
