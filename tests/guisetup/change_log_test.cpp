/*
 * Checks the list of changed settings shown before a save, the log text built from it, and the
 * popup that saves and resets. The fixture installs a small form set, parses it, builds the
 * variable cache and copies the cached values into `entry`. A test then edits the cache and passes
 * Snapshot as the reader of the old values, so a difference between cache and copy is a change.
 * BuildChangeLog adds to ChangeLogText, which a successful OnSaveResetOk stores as a variable; the
 * fixture clears that global text before each test.
 */
#include "guisetup/screens/change_log.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "platform/graphics/theme.h"
#include "platform/services/ifr_builder.h"
#include "strings/foyer.h"
#include "strings/foyer/popups.h"
#include "tests/guisetup/popups_fixture.h"
#include "widgets/core/application.h"

namespace foyer::test {
namespace {

using namespace foyer::gui;

// Gives the texts consecutive string ids from `first` on, so the order of the list decides which
// id a form must use.
ByteVector EnglishStrings(StringId first, std::initializer_list<StringView> texts) {
  constexpr uint8_t kUcs2Block = 0x14, kSkip2Block = 0x21, kEndBlock = 0x00;
  ByteWriter body;
  // 52 bytes, counted from the package's start: 4 for the package header, two 4-byte offsets, 32
  // for the language window, 2 for the language's name id and 6 for "en-US" with its terminator.
  // The string blocks follow at once, so both offsets hold this number.
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  // Ids start at 1. With `first` 2 one id is skipped and the first text becomes string 2.
  if (first > 1) body.Write(kSkip2Block).Write(static_cast<uint16_t>(first - 1));
  for (const StringView text : texts) body.Write(kUcs2Block).WriteUcs2String(text);
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// The setup's own form set: a one-of, a hexadecimal number and a greyed number on the first tab, and a checkbox
// on a sub-form that two gotos lead to, in a cycle of three forms.
class ChangeLogTest : public ValuesTest {
 protected:
  // Offsets in the Setup store. The ratio takes two bytes, 502 and 503, so the questions do not
  // overlap.
  static constexpr uint16_t kChoiceAt = 500, kRatioAt = 502, kLockedAt = 504, kWakeAt = 506;

  ChangeLogTest() {
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet(MainFormSetGuid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      ifr.Form(kRootFormId, 4, [&] {
        ifr.OneOf(5, 3, {.questionId = 0x60, .varStore = 1, .offset = kChoiceAt}, numeric_flag::kSize1, [&] {
          ifr.Option(6, 0);
          ifr.Option(7, 1);
        });
        // The hexadecimal flag makes the log print 0x1A2B as 1a2b.
        ifr.Numeric(8, 3, {.questionId = 0x61, .varStore = 1, .offset = kRatioAt},
                    numeric_flag::kSize2 | numeric_flag::kDisplayHex, 0, 0xFFFF, 1);
        // The condition is the constant True, so this question is greyed whatever the store holds.
        ifr.GrayOutIf(
            [&] { ifr.Operator(IfrOp::True); },
            [&] { ifr.Numeric(9, 3, {.questionId = 0x62, .varStore = 1, .offset = kLockedAt}, 0, 0, 99, 1); });
        ifr.Goto(10001, 10, 3, {.questionId = 0x63});
        ifr.Goto(10001, 10, 3, {.questionId = 0x64});
      });
      // This form leads back to the root and on through 10003 and 10004 to itself, so a walk over
      // the forms has to remember where it has been.
      ifr.Form(10001, 10, [&] {
        ifr.Checkbox(11, 3, {.questionId = 0x65, .varStore = 1, .offset = kWakeAt});
        ifr.Goto(kRootFormId, 4, 3, {.questionId = 0x66});
        ifr.Goto(10003, 12, 3, {.questionId = 0x67});
      });
      ifr.Form(10003, 12, [&] { ifr.Goto(10004, 13, 3, {.questionId = 0x68}); });
      ifr.Form(10004, 13, [&] { ifr.Goto(10001, 10, 3, {.questionId = 0x69}); });
    });
    // These become strings 2 to 13, the numbers used in the forms above. The blanks around "Fast
    // Boot" and "Ratio" are there to be trimmed in the log.
    const ByteVector strings = EnglishStrings(2, {u"Setup", u"", u"Main", u"Fast Boot  ", u"Off", u"On", u"  Ratio",
                                                  u"Locked", u"Power", u"Wake Up", u"Deeper", u"Deepest"});
    EXPECT_TRUE(AddHiiPackageList(
        MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D80"_guid, {ifr.FormsPackage(), strings}),
        board::SetupStoresHandle()));
    // Stored before the cache is built, and all zero, so the old values read Off, 0 and disabled.
    firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, ByteVector(kSetupStore.size));
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    // ~0u means not found. The four questions with storage share variable store 1, so the cache
    // index taken from question 0x60 serves them all.
    setup = ~0u;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      if (control.questionId == 0x60 && control.Opcode() != nullptr) setup = control.variable;
    });
    entry.clear();
    // A copy of the bytes, not a view, because the tests change the cache afterwards. Position i
    // matches the cache's variable index.
    for (uint32_t i = 0; i < CurrentValues()->Count(); ++i) {
      const ByteSpan value = CurrentValues()->Value(i);
      entry.emplace_back(value.begin(), value.end());
    }
    ChangeLogText.clear();
    ChangeLogEnabled = true;
    StartScreen(firmware);
  }
  ~ChangeLogTest() override { StopScreen(); }

  // Static, as it is handed over as a plain function pointer; an index past the copies gives an
  // empty span.
  static ByteSpan Snapshot(uint32_t variable) {
    return variable < entry.size() ? ByteSpan(entry[variable].data(), entry[variable].size()) : ByteSpan();
  }

  static inline std::vector<ByteVector> entry;
  uint32_t setup = 0;
};

TEST_F(ChangeLogTest, OnlyChangedShownSettingsAreListedOnceWithTheirOldAndNewTexts) {
  EXPECT_EQ(ProvideChangeListRows(&Snapshot), std::vector<String>{OwnText(str::kNoChangesText)});
  EXPECT_TRUE(ChangeLogText.empty());  // the line that says so is never logged
  EXPECT_TRUE(ChangeLogEnabled);

  SetVariableValueAs<uint8_t>(setup, kChoiceAt, 1);
  SetVariableValueAs<uint16_t>(setup, kRatioAt, 0x1A2B);
  SetVariableValueAs<uint8_t>(setup, kLockedAt, 5);  // greyed: not listed
  SetVariableValueAs<uint8_t>(setup, kWakeAt, 1);
  // Root form first, then the sub-form. The checkbox appears once although two gotos reach it.
  const std::vector<String> lines = BuildChangeLog(&Snapshot);
  EXPECT_EQ(lines, (std::vector<String>{
                       u"Fast Boot [Off]->[On]", u"Ratio [0]->[1a2b]",
                       u"Wake Up [" + OwnText(kDisabledStringId) + u"]->[" + OwnText(kEnabledStringId) + u"]"}));
  // A time stamp, then the lines, each terminated.
  ASSERT_FALSE(ChangeLogText.empty());
  EXPECT_EQ(ChangeLogText[0], u'[');
  EXPECT_NE(ChangeLogText.find(String(u"Fast Boot [Off]->[On]") + u'\0'), String::npos);

  // Opened again after a cancel: a second group.
  BuildChangeLog(&Snapshot);
  size_t stamps = 0;
  // Steps from line to line. The last line is terminated too, so the step past it lands on the
  // size and ends the loop.
  for (size_t at = 0; at < ChangeLogText.size(); at = ChangeLogText.find(u'\0', at) + 1) {
    if (ChangeLogText[at] == u'[') ++stamps;
  }
  EXPECT_EQ(stamps, 2u);
}

TEST_F(ChangeLogTest, ARefusedSaveWritesNoLogAsksForNoResetAndKeepsTheEdits) {
  SetVariableValueAs<uint8_t>(setup, kChoiceAt, 1);
  BuildChangeLog(&Snapshot);
  const String logged = ChangeLogText;
  firmware.FailWritesTo(u"Setup", EFI_DEVICE_ERROR);
  RecordMessageBoxes();

  EXPECT_FALSE(OnSaveResetOk(&Snapshot));
  EXPECT_FALSE(firmware.runtime.Find(kBiosEventLogVariable) != nullptr);
  EXPECT_FALSE(ResetRequiredFlag);
  EXPECT_FALSE(CApplication::Instance().QuitFlag());
  // The edit stays in the cache, which lets the second attempt below save it without a new choice.
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kChoiceAt), 1);
  EXPECT_EQ(ChangeLogText, logged);
  EXPECT_EQ(shownBoxes.size(), 1u);  // the user was told

  // Success as the write status lifts the failure.
  firmware.FailWritesTo(u"Setup", EFI_SUCCESS);
  EXPECT_TRUE(OnSaveResetOk(&Snapshot));
  const auto log = firmware.runtime.Find(kBiosEventLogVariable);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->attributes, kPersistentRuntime);
  // The conversion stops at the first terminator, so this compares the first line; the size check
  // covers the rest, at two bytes a character.
  EXPECT_EQ(Ucs2FromBytes(log->value), logged.substr(0, logged.find(u'\0')));
  EXPECT_EQ(log->value.size(), logged.size() * sizeof(char16_t));
  EXPECT_TRUE(ResetRequiredFlag);
  EXPECT_TRUE(CApplication::Instance().QuitFlag());
  EXPECT_EQ(firmware.runtime.Get({u"Setup", kSetupStore.guid})[kChoiceAt], 1);
  // The application object outlives the test, and a flag left set would carry over into the next
  // one.
  CApplication::Instance().SetQuitFlag(false);
}

TEST_F(ChangeLogTest, TheSaveAndResetPopupListsTheChangesAndCancelKeepsThemForTheNextOpening) {
  SetVariableValueAs<uint8_t>(setup, kChoiceAt, 1);
  firmware.Start([] { ConfirmSaveAndReset(&Snapshot); });
  firmware.Press(Key::Right, Key::Enter);  // Cancel
  ASSERT_FALSE(firmware.Running());
  EXPECT_FALSE(ResetRequiredFlag);
  EXPECT_FALSE(ChangeLogText.empty());

  firmware.Start([] { ConfirmSaveAndReset(&Snapshot); });
  firmware.Press(Key::Enter);  // Ok
  ASSERT_FALSE(firmware.Running());
  EXPECT_TRUE(ResetRequiredFlag);
  EXPECT_TRUE(firmware.runtime.Find(kBiosEventLogVariable) != nullptr);
  CApplication::Instance().SetQuitFlag(false);
}

TEST_F(ChangeLogTest, TheChangeListLeavesTheSameRoomAboveItsFirstLineAsBelowItsLast) {
  SetVariableValueAs<uint8_t>(setup, kChoiceAt, 1);
  firmware.Start([] { ConfirmSaveAndReset(&Snapshot); });
  ASSERT_TRUE(firmware.Running());
  // The list is the one well of the ground colour on the popup; its text is the only light ink inside it. Both are
  // read in the left half: the pointer rests in the middle of the screen, on the band.
  const Display& screen = firmware.display;
  // The bounds start inside out. If no pixel matches, top stays the screen height and the
  // assertion below stops the test.
  size_t top = screen.Height(), bottom = 0, left = screen.Width(), right = 0;
  for (size_t y = 0; y < screen.Height(); ++y) {
    for (size_t x = 0; x < screen.Width() / 2 - 40; ++x) {
      if (screen.PixelAt(x, y) != (theme::kGround & 0xFFFFFF)) continue;
      top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    }
  }
  ASSERT_LT(top, bottom);
  size_t firstInk = 0, lastInk = 0;
  for (size_t y = top; y <= bottom; ++y) {
    for (size_t x = left; x <= right; ++x) {
      const uint32_t pixel = screen.PixelAt(x, y);
      // A red part of at least 0x80 counts as light ink.
      if ((pixel >> 16 & 0xFF) < 0x80) continue;
      if (firstInk == 0) firstInk = y;
      lastInk = y;
    }
  }
  ASSERT_NE(firstInk, 0u);
  // With the well on rows 300 to 360 and ink on rows 310 to 352, this gives 10 above and 8 below,
  // which passes.
  const auto above = static_cast<int>(firstInk - top), below = static_cast<int>(bottom - lastInk);
  EXPECT_GE(above, 4);
  EXPECT_LE(std::abs(above - below), 3) << above << " above, " << below << " below";
  firmware.Press(Key::Right, Key::Enter);
  ASSERT_FALSE(firmware.Running());
}

}  // namespace
}  // namespace foyer::test
