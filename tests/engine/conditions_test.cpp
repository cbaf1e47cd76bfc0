/*
 * Builds small form sets in memory, registers them as HII package lists, parses them and checks
 * what the condition code makes of their questions: shown, greyed out, suppressed or disabled,
 * along with page warnings, refused saves, computed defaults and read/write expressions. A test
 * calls Parse first, which also installs a zeroed cache of current values, then changes single
 * store bytes and evaluates again. The lookup helpers need that parsed form and panic without it.
 * The recorded dialogs and the condition mode are globals that outlive a test, so the fixture
 * resets them.
 */
#include "engine/expressions/conditions.h"

#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "platform/services/device_path.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer.h"
#include "strings/foyer/checks.h"
#include "strings/foyer/textconsole.h"
#include "tests/engine/expression_bytes.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr Guid kFormSet = "6C0D1E2F-0000-4000-8000-000000000001"_guid;
constexpr Guid kStore = "6C0D1E2F-0000-4000-8000-0000000000AA"_guid;
constexpr Guid kListGuid = "6C0D1E2F-0000-4000-8000-0000000000FF"_guid;
constexpr uint16_t kStoreId = 1, kStoreSize = 32;
// EnglishStrings hands out ids in list order, so the texts in Parse must keep the warning first
// and the error second.
constexpr StringId kWarningText = 20, kErrorText = 21;

// The dialogs that the POST protocol was asked for, by title.
std::vector<String> Dialogs;

// Both entries record the title and report success, so a test can tell which dialogs were asked
// for, and in what order, without a screen.
constexpr PostInterface kPost{
    .MessageBox = Efi([](const char16_t* title, const char16_t*, uint8_t, uint8_t*) {
      Dialogs.emplace_back(title);
      return EFI_SUCCESS;
    }),
    .InfoBox = Efi([](const char16_t* title, const char16_t*, size_t, EventHandle*) {
      Dialogs.emplace_back(title);
      return EFI_SUCCESS;
    }),
};

ByteVector EnglishStrings(StringId first, std::initializer_list<StringView> texts) {
  constexpr uint8_t kUcs2Block = 0x14, kSkip2Block = 0x21, kEndBlock = 0x00;
  ByteWriter body;
  // The package header, two 32-bit offsets, the language window, the id of the language name and
  // "en-US" with its terminator make 52 bytes. The sum is written twice because the string blocks
  // begin right where the header ends.
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  // String ids count from 1, so skipping first - 1 of them gives the first text the id asked for:
  // for 20, the block passes over 19 ids.
  body.Write(kSkip2Block).Write(static_cast<uint16_t>(first - 1));
  for (const StringView text : texts) body.Write(kUcs2Block).WriteUcs2String(text);
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// Low variable indices have meanings of their own: these stores take them, so that the tests' stores get plain ones.
void Fillers(IfrBuilder& ifr) {
  for (uint16_t filler = 0; filler <= kLastSystemVariable; ++filler) {
    // The index goes into data2 to tell the fillers apart. Filler 0 ends up with the very GUID of
    // kStore, whose data2 is 0, and differs from the tests' store by its name and id.
    Guid guid = kStore;
    guid.data2 = filler;
    // Ids run upwards from 2, clear of kStoreId.
    ifr.VarStore(static_cast<uint16_t>(kStoreId + 1 + filler), guid, "Filler", 1);
  }
}

IfrStorage Byte(uint16_t questionId, uint16_t offset) {
  return {.questionId = questionId, .varStore = kStoreId, .offset = offset};
}

class ConditionsTest : public FirmwareTest {
 protected:
  ConditionsTest() {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}};
    Dialogs.clear();
  }
  // Runs even when an assertion has ended the test early, so a mode set by one test cannot reach
  // the next.
  ~ConditionsTest() override { ConditionMode = ConditionModeSetting::RunTime; }

  // Parses one form set whose form 1 the body fills, over a 32-byte store whose bytes start at zero.
  void Parse(const std::function<void(IfrBuilder&)>& form) {
    IfrBuilder ifr;
    ifr.FormSet(kFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
      // Has to come first: a store declared ahead of the fillers would take one of the low indices
      // itself.
      Fillers(ifr);
      ifr.VarStore(kStoreId, kStore, "Conditions", kStoreSize);
      ifr.Form(1, 4, [&] { form(ifr); });
    });
    // The texts get the ids 20, 21 and 22; the last is the device path text that one test refers
    // to by number.
    const ByteVector strings = EnglishStrings(kWarningText, {u"Too fast", u"Not allowed", u"VenHw(6C0D1E2F)"});
    ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList(kListGuid, {ifr.FormsPackage(), strings})));
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    VariableCache cache;
    // Each parsed variable gets an entry, the one-byte fillers too, so that the index held by a
    // control record finds a buffer.
    cache.Resize(Forms().variables.Count());
    for (uint32_t i = 0; i < cache.Count(); ++i) cache.Entry(i) = *Bytes::Allocate(kStoreSize);
    InstallCache(CacheKind::Current, std::move(cache));
  }

  // Walks the page numbers from 1 until there is no such page. The form id alone is not enough,
  // because a test may register a second form set that has a form 1 as well; hence the comparison
  // of the form set's GUID.
  const PageRecord& FormPage() {
    for (uint16_t number = 1; const PageRecord* page = Forms().pages.Page(number); ++number) {
      const FormSetGuidEntry* formSet = Forms().formSets.Entry(page->formSetIndex);
      if (page->ServesForm() && page->formId == 1 && formSet != nullptr && formSet->guid == kFormSet) return *page;
    }
    Panic("the form was not parsed");
  }

  // The position counts within the page; ControlOffset turns it into a place in the control table
  // that all pages share. The result is the live record, so a test can change its flags through
  // it.
  ControlRecord& At(uint32_t position) { return *Forms().controls.At(FormPage().ControlOffset(position)); }

  // Check controls are passed over even when their question id matches, so the caller gets the
  // question itself and not a warning or no-submit check attached to it.
  ControlRecord& Question(uint16_t questionId) {
    for (uint32_t i = 0; i < FormPage().controlCount; ++i) {
      if (At(i).questionId == questionId && !IsCheckControl(At(i).Type())) return At(i);
    }
    Panic("no such question");
  }

  // Writes the question's one byte straight into the current values, without refreshing any flags
  // derived from conditions.
  void Store(uint16_t questionId, uint8_t value) {
    const ControlRecord& control = Question(questionId);
    ASSERT_EQ(SetVariableValue(control.variable, GetQuestionStorageOffset(control), 1, &value), EFI_SUCCESS);
  }

  uint8_t Stored(uint16_t questionId) {
    const ControlRecord& control = Question(questionId);
    uint8_t value = 0;
    // EXPECT rather than ASSERT, since ASSERT can only return from a void function. After a
    // failure the caller gets 0.
    EXPECT_EQ(GetVariableValue(control.variable, GetQuestionStorageOffset(control), 1, &value), EFI_SUCCESS);
    return value;
  }

  ConditionResult Conditions(uint16_t questionId) { return EvaluateControlConditions(Question(questionId)); }

  // A one-byte question. The offset picks its byte in the 32-byte store, so questions at different
  // offsets hold independent values.
  void Numeric(IfrBuilder& ifr, uint16_t questionId, uint16_t offset, IfrBody body = {}) {
    ifr.Numeric(10, 11, Byte(questionId, offset), numeric_flag::kSize1, 0, 255, 1, body);
  }
};

TEST_F(ConditionsTest, TheInnermostTrueConditionDecidesAndOuterOnesReplaceAGreyOut) {
  Parse([&](IfrBuilder& ifr) {
    Numeric(ifr, 0x10, 0);  // the switch that the rows below compare
    ifr.GrayOutIf([&] { ifr.EqIdVal(0x10, 1); }, [&] { Numeric(ifr, 0x11, 1); });
    // The inner grey-out always holds, so 0x12 is greyed out until the switch is 2; then the outer
    // suppression replaces the weaker result.
    ifr.SuppressIf([&] { ifr.EqIdVal(0x10, 2); },
                   [&] { ifr.GrayOutIf([&] { ifr.Operator(IfrOp::True); }, [&] { Numeric(ifr, 0x12, 2); }); });
    ifr.SuppressIf([&] { ifr.Operator(IfrOp::False); },
                   [&] {
                     // The Refresh gives 0x13 a body, so a nested scope lies between the start of
                     // the grey-out and 0x14. Telling which scopes are still open at 0x14 takes
                     // matching each end with its own start.
                     ifr.GrayOutIf([&] { ifr.Operator(IfrOp::True); },
                                   [&] { Numeric(ifr, 0x13, 3, [&] { ifr.Refresh(1); }); });
                     Numeric(ifr, 0x14, 4);
                   });
    ifr.SuppressIf([&] { ifr.EqIdVal(0x10, 3); }, [&] { Numeric(ifr, 0x15, 5); });
  });

  // The switch still holds 0 here, so none of the comparisons is true and just the constant
  // grey-out around 0x12 counts.
  EXPECT_EQ(Conditions(0x10), ConditionResult::Shown);
  EXPECT_EQ(Conditions(0x11), ConditionResult::Shown);
  EXPECT_EQ(Conditions(0x12), ConditionResult::GreyedOut);
  Store(0x10, 1);
  EXPECT_EQ(Conditions(0x11), ConditionResult::GreyedOut);
  Store(0x10, 2);
  EXPECT_EQ(Conditions(0x12), ConditionResult::Suppressed);

  // A grey-out that closed before the row says nothing about it.
  EXPECT_EQ(Conditions(0x13), ConditionResult::GreyedOut);
  EXPECT_EQ(Conditions(0x14), ConditionResult::Shown);

  // Going from 3 to 4 shows that a result is worked out anew on each call and that a suppression
  // does not stick.
  Store(0x10, 3);
  EXPECT_EQ(Conditions(0x15), ConditionResult::Suppressed);
  Store(0x10, 4);
  EXPECT_EQ(Conditions(0x15), ConditionResult::Shown);
}

TEST_F(ConditionsTest, ConditionsNestedDeeperThanAnyFormNeedsStillCount) {
  constexpr int kDepth = 60;
  // A std::function, because the lambda has to name itself to recurse. Each level adds a false
  // grey-out, and depth 0 puts a true suppression directly around the question.
  std::function<void(IfrBuilder&, int)> nest = [&](IfrBuilder& ifr, int depth) {
    if (depth == 0) {
      ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { Numeric(ifr, 0x18, 0); });
      return;
    }
    ifr.GrayOutIf([&] { ifr.Operator(IfrOp::False); }, [&] { nest(ifr, depth - 1); });
  };
  Parse([&](IfrBuilder& ifr) {
    nest(ifr, kDepth);
    // The second copy also has a true grey-out as its outermost condition. If the evaluation lost
    // the innermost conditions at some depth, the first row would come out as shown and this one
    // as greyed out.
    ifr.GrayOutIf([&] { ifr.Operator(IfrOp::True); }, [&] { nest(ifr, kDepth); });
  });
  // Both questions have the id 0x18, so Question would find the first one twice. The rows are
  // collected by position instead.
  const std::vector<ControlRecord*> rows = [&] {
    std::vector<ControlRecord*> found;
    for (uint32_t i = 0; i < FormPage().controlCount; ++i) found.push_back(&At(i));
    return found;
  }();
  // Just the two questions take up control records; the 123 conditions around them take none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(EvaluateControlConditions(*rows[0]), ConditionResult::Suppressed);
  EXPECT_EQ(EvaluateControlConditions(*rows[1]), ConditionResult::Suppressed);
}

TEST_F(ConditionsTest, ADisableIfCountsOnlyWhereTheModeAsksForIt) {
  // A store byte that parsing cannot read yet, so that the DISABLE_IF stays for the run-time conditions.
  constexpr uint8_t kSwitchOffset = 10;
  // The fields of a GET in little-endian order: a two-byte store id, a two-byte offset and the
  // type of the value.
  const uint8_t get[] = {kStoreId, 0, kSwitchOffset, 0, static_cast<uint8_t>(IfrValueType::Uint8)};
  Parse([&](IfrBuilder& ifr) {
    // The two questions nest the DISABLE_IF in opposite ways, once outside and once inside the
    // other condition. It has to win in both places when the mode counts it and leave no trace
    // when it does not.
    ifr.DisableIf([&] { ifr.Raw(IfrOp::Get, get); },
                  [&] { ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { Numeric(ifr, 0x20, 0); }); });
    ifr.GrayOutIf([&] { ifr.Operator(IfrOp::True); },
                  [&] { ifr.DisableIf([&] { ifr.Raw(IfrOp::Get, get); }, [&] { Numeric(ifr, 0x21, 1); }); });
  });
  const uint8_t on = 1;
  // No question lies on the switch byte, so it is written through the variable that 0x20 shares.
  // The GET then gives the number 1, which counts as true although it is not a boolean.
  ASSERT_EQ(SetVariableValue(Question(0x20).variable, kSwitchOffset, 1, &on), EFI_SUCCESS);
  ConditionMode = ConditionModeSetting::RunTime;
  EXPECT_EQ(Conditions(0x20), ConditionResult::Suppressed);
  EXPECT_EQ(Conditions(0x21), ConditionResult::GreyedOut);
  {
    ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
    EXPECT_EQ(Conditions(0x20), ConditionResult::Disabled);
    EXPECT_EQ(Conditions(0x21), ConditionResult::Disabled);
  }
  EXPECT_EQ(ConditionMode, ConditionModeSetting::RunTime);

  RefreshAllPageConditions();
  // In run-time mode the suppressed question stays active: being hidden is not the same as being
  // disabled.
  EXPECT_NE(Question(0x20).flags & control_flag::kActive, 0u);
  {
    ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
    RefreshAllPageConditions();
  }
  // The whole flag word is cleared, not just the active bit. The flags live in the record, so they
  // stay cleared after the scoped mode has ended.
  EXPECT_EQ(Question(0x20).flags, 0u);
  EXPECT_EQ(Question(0x21).flags, 0u);
}

TEST_F(ConditionsTest, AccessBitsOverrideTheConditionsByAccessLevel) {
  Parse([&](IfrBuilder& ifr) { ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { Numeric(ifr, 0x30, 0); }); });
  ControlRecord& control = Question(0x30);
  struct Row {
    uint8_t bits, level;
    ConditionResult expected;
  };
  // The condition is true throughout, so a result other than Suppressed must come from the access
  // bits. At restricted access, bits 0 leave the decision to the condition, 2 greys the question
  // out and 1 shows it. In the rows with another level, the nonzero bits show it despite the
  // condition.
  const Row rows[] = {
      {0, kAccessRestricted, ConditionResult::Suppressed},
      {3, kAccessRestricted, ConditionResult::Suppressed},
      {2, kAccessRestricted, ConditionResult::GreyedOut},
      {1, kAccessRestricted, ConditionResult::Shown},
      {3, kAccessFull, ConditionResult::Shown},
      {2, kAccessNotDecided, ConditionResult::Shown},
  };
  for (const Row& row : rows) {
    // Replaces just the access bits and keeps the other flags, so the rows do not build on each
    // other.
    control.flags = (control.flags & ~control_flag::kAccessMask) | (uint32_t{row.bits} << control_flag::kAccessShift);
    AccessLevel = row.level;
    // The casts make the message print numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(EvaluateControlConditions(control), row.expected) << int(row.bits) << " at " << int(row.level);
  }
}

TEST_F(ConditionsTest, AWarningShowsOncePerTurnAndAnInconsistencyStopsThePage) {
  ASSERT_EQ(InstallProtocol(kPost), EFI_SUCCESS);
  Parse([&](IfrBuilder& ifr) {
    Numeric(ifr, 0x40, 0, [&] {
      // Operands come before their operator: this question's value, then 100, then the comparison.
      // So 150 triggers the warning and 50 does not.
      ifr.WarningIf(kWarningText, 3, [&] {
        ifr.Operator(IfrOp::This);
        ifr.Constant(IfrValueType::Uint8, 100);
        ifr.Operator(IfrOp::GreaterThan);
      });
      ifr.InconsistentIf(kErrorText, [&] { ifr.EqIdVal(0x40, 255); });
    });
  });
  const String warning = OwnText(str::kWarningTitle), error = OwnText(str::kCheckInconsistentTitle);
  // The result says whether the page must stop. A warning gives false even when its dialog has
  // just been shown.
  EXPECT_FALSE(ShowPageWarnings(FormPage()));
  Store(0x40, 150);
  EXPECT_FALSE(ShowPageWarnings(FormPage()));
  EXPECT_FALSE(ShowPageWarnings(FormPage()));
  EXPECT_THAT(Dialogs, testing::ElementsAre(warning));
  Store(0x40, 50);
  // This pass sees the condition false, which arms the warning again. The return to 150 then adds
  // a second dialog, whereas the repeated call at 150 above added none.
  EXPECT_FALSE(ShowPageWarnings(FormPage()));
  Store(0x40, 150);
  EXPECT_FALSE(ShowPageWarnings(FormPage()));
  EXPECT_THAT(Dialogs, testing::ElementsAre(warning, warning));

  // 255 is above 100 too, but the inconsistency is what makes the result true, and its dialog
  // comes last.
  Store(0x40, 255);
  EXPECT_TRUE(ShowPageWarnings(FormPage()));
  EXPECT_EQ(Dialogs.back(), error);
}

TEST_F(ConditionsTest, ATrueNoSubmitIfRefusesTheSaveUnlessItsQuestionIsInactive) {
  Parse([&](IfrBuilder& ifr) {
    Numeric(ifr, 0x50, 0, [&] { ifr.NoSubmitIf(kErrorText, [&] { ifr.EqIdVal(0x50, 7); }); });
  });
  // True means that the save must be refused; with the byte at 0 the check against 7 does not
  // hold.
  EXPECT_FALSE(CheckNoSubmitConditions());
  Store(0x50, 7);
  EXPECT_TRUE(CheckNoSubmitConditions());  // refused even while no dialog can say why

  ASSERT_EQ(InstallProtocol(kPost), EFI_SUCCESS);
  EXPECT_FALSE(SaveChangesWithoutConfirm());
  EXPECT_THAT(Dialogs, testing::ElementsAre(OwnText(str::kCheckSubmitTitle)));  // and no word of a failed write

  // Clears the flag by hand, as a refresh of a disabled question would. The byte still holds 7, so
  // only the inactive owner can explain the change of result.
  Question(0x50).flags &= ~control_flag::kActive;
  EXPECT_FALSE(CheckNoSubmitConditions());
  // The position controlCount is just past the last control, so the owner is the nearest question
  // before it, 0x50. Nothing lies before position 0, which therefore has no inactive owner.
  EXPECT_TRUE(IsOwnerQuestionInactive(FormPage(), FormPage().controlCount));
  EXPECT_FALSE(IsOwnerQuestionInactive(FormPage(), 0));
}

TEST_F(ConditionsTest, ComputedDefaultsRulesAndReadWriteExpressionsUseTheQuestionsValues) {
  Parse([&](IfrBuilder& ifr) {
    // The rule gives the value of 0x60 plus 10. It is evaluated when something refers to it, so it
    // may stand ahead of the question it reads.
    ifr.Rule(5, [&] {
      ifr.QuestionRef(0x60);
      ifr.Constant(IfrValueType::Uint8, 10);
      ifr.Operator(IfrOp::Add);
    });
    Numeric(ifr, 0x60, 0);
    Numeric(ifr, 0x61, 1, [&] { ifr.DefaultExpression(0, IfrValueType::Uint8, [&] { ifr.RuleRef(5); }); });
    Numeric(ifr, 0x62, 2, [&] {
      ifr.DefaultExpression(0, IfrValueType::Uint8, [&] {
        ifr.Constant(IfrValueType::Uint8, 1);
        ifr.Constant(IfrValueType::Uint8, 0);
        ifr.Operator(IfrOp::Divide);
      });
    });
    // Offset 5 leaves byte 4 free for the write expression of 0x63 below.
    Numeric(ifr, 0x64, 5, [&] {
      ifr.Default(0, IfrValueType::Uint8, 3);
      ifr.DefaultExpression(1, IfrValueType::Uint8, [&] { ifr.Constant(IfrValueType::Uint8, 9); });
    });
    Numeric(ifr, 0x63, 3, [&] {
      ifr.Raw(IfrOp::Read, {}, true, [&] {
        ifr.QuestionRef(0x60);
        ifr.Constant(IfrValueType::Uint8, 2);
        ifr.Operator(IfrOp::Multiply);
      });
      // Pushes the question's own value and stores it in byte 4 of the same store.
      ifr.Raw(IfrOp::Write, {}, true, [&] {
        ifr.Operator(IfrOp::This);
        const uint8_t set[] = {kStoreId, 0, 4, 0, static_cast<uint8_t>(IfrValueType::Uint8)};
        ifr.Raw(IfrOp::Set, set);
      });
    });
  });
  Store(0x60, 7);
  uint8_t value[8] = {};
  // The result is the size of the value in bytes, with 0 for no computed default. Here 7 + 10
  // gives the single byte 17.
  EXPECT_EQ(EvaluateValueExpression(Question(0x61), value), 1);
  EXPECT_EQ(value[0], 17);
  // A failed expression gives no default rather than a zero one.
  EXPECT_EQ(EvaluateValueExpression(Question(0x62), value), 0);
  EXPECT_EQ(EvaluateValueExpression(Question(0x60), value), 0);
  EXPECT_EQ(EvaluateValueExpression(Question(0x64), value), 1);  // past a constant default, to the expression
  EXPECT_EQ(value[0], 9);

  ASSERT_NE(Question(0x63).flags & control_flag::kReadWriteExpression, 0u);
  // Puts 7 * 2 into the byte of 0x63. This must run before the write expression, which passes on
  // that stored value and would otherwise copy a 0.
  RunReadExpressionsAllPages();
  EXPECT_EQ(Stored(0x63), 14);
  RunWriteExpressions(Question(0x63));
  uint8_t written = 0;
  ASSERT_EQ(GetVariableValue(Question(0x63).variable, 4, 1, &written), EFI_SUCCESS);
  EXPECT_EQ(written, 14);
}

TEST_F(ConditionsTest, ASpecialQuestionIsToldByTheVariableItsConditionCompares) {
  Parse([&](IfrBuilder& ifr) {
    ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { Numeric(ifr, 0x70, 0); });
    // The row is suppressed unless 0x70 is 11: the comparison is inverted by the NOT that follows
    // it.
    ifr.SuppressIf(
        [&] {
          ifr.EqIdVal(0x70, 11);
          ifr.Operator(IfrOp::Not);
        },
        [&] { Numeric(ifr, 0x71, 1); });
  });
  EXPECT_EQ(GetConditionQuestionVariable(Question(0x71)), Question(0x70).variable);
  // No special control is registered for the store yet, so the compared value is not reported. The
  // second argument may be null when the caller does not want the record.
  EXPECT_EQ(GetConditionCompareValue(Question(0x71), nullptr), kNotSpecial);

  ByteWriter table;
  // The record is tied to a variable by GUID, here the store that holds 0x70.
  SpecialControlRecord special{.variable = kStore, .flags = special_flag::kHasKind, .kind = 3};
  table.Write(uint32_t{1}).Write(uint32_t{8}).Write(special);
  const ByteVector bytes(table.View().begin(), table.View().end());
  Database().specialControls = RecordBlock(bytes);
  const SpecialControlRecord* found = nullptr;
  // The same call now gives 11, the constant in the condition, and hands back the matching record.
  EXPECT_EQ(GetConditionCompareValue(Question(0x71), &found), 11);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->kind, 3u);
  // The database is shared, so the table is taken out again before its bytes go away.
  Database().specialControls = RecordBlock();
}

TEST_F(ConditionsTest, AQuestionOfAnotherFormSetIsFoundByItsGuidOrItsDriversPath) {
  static constexpr Guid kOtherFormSet = "6C0D1E2F-0000-4000-8000-000000000002"_guid;
  // Ignores its argument and gives one fixed text for any path. That text equals string 22, so
  // looking up the path by text leads to the driver below.
  static constexpr DevicePathToTextProtocol kConverter{
      .ConvertDevicePathToText =
          Efi([](const DevicePathProtocol*, Boolean, Boolean) { return AllocPoolString(u"VenHw(6C0D1E2F)"); })};
  ASSERT_EQ(InstallProtocol(kConverter), EFI_SUCCESS);
  // The other form set's driver, with a path of its own.
  Handle driver = nullptr;
  const DevicePath path = DevicePath().Append(VendorHardwareNode{kOtherFormSet});
  // The null handle makes this call create a new one. The package list is then registered with
  // that handle, which ties the form set to the path.
  ASSERT_EQ(InstallInterface(driver, DevicePathProtocol::kGuid, path.get()), EFI_SUCCESS);
  IfrBuilder other;
  // Must be registered before Parse, which parses the registered form sets in one go. Its store
  // has the id 1 and the GUID of the first form set's store, but another name.
  other.FormSet(kOtherFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    Fillers(other);
    other.VarStore(kStoreId, kStore, "Other", kStoreSize);
    other.Form(1, 4, [&] { Numeric(other, 0x95, 0); });
  });
  const Guid otherList = "6C0D1E2F-0000-4000-8000-0000000000FE"_guid;
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList(otherList, {other.FormsPackage()}), driver));

  constexpr StringId kPathText = 22;  // "VenHw(6C0D1E2F)" among this form set's strings
  // Pushes the id 0x95, lets the reference replace it by that question's value in the form set the
  // fields name, and compares the value with 3.
  const auto refer = [&](IfrBuilder& ifr, IfrBytes fields) {
    ifr.Constant(IfrValueType::Uint16, 0x95);
    ifr.Raw(IfrOp::QuestionRef3, fields);
    ifr.Constant(IfrValueType::Uint8, 3);
    ifr.Operator(IfrOp::Equal);
  };
  // A path string id of 0 says that there is no path, so the GUID after it has to find the form
  // set.
  IfrBytes byGuid = Fields({{0, 2}});
  byGuid.insert(byGuid.end(), BytesOf(kOtherFormSet).begin(), BytesOf(kOtherFormSet).end());
  Parse([&](IfrBuilder& ifr) {
    ifr.SuppressIf([&] { refer(ifr, Fields({{kPathText, 2}})); }, [&] { Numeric(ifr, 0x91, 1); });
    ifr.SuppressIf([&] { refer(ifr, byGuid); }, [&] { Numeric(ifr, 0x92, 2); });
  });
  EXPECT_EQ(Conditions(0x91), ConditionResult::Shown);
  uint8_t three = 3;
  const ControlRecord* target = nullptr;
  // Question searches just the page of kFormSet, so finding 0x95 takes a walk over the pages of
  // both form sets.
  for (uint16_t number = 1; const PageRecord* page = Forms().pages.Page(number); ++number) {
    for (uint32_t i = 0; page->ServesForm() && i < page->controlCount; ++i) {
      const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
      if (control->questionId == 0x95) target = control;
    }
  }
  ASSERT_NE(target, nullptr);
  // One write must change both results, since both references lead to the same byte.
  ASSERT_EQ(SetVariableValue(target->variable, 0, 1, &three), EFI_SUCCESS);
  EXPECT_EQ(Conditions(0x91), ConditionResult::Suppressed);
  EXPECT_EQ(Conditions(0x92), ConditionResult::Suppressed);
}

TEST_F(ConditionsTest, APrivateCopyKeepsTheConditionsInFrontOfTheQuestion) {
  Parse([&](IfrBuilder& ifr) {
    Numeric(ifr, 0x10, 0);
    ifr.SuppressIf([&] { ifr.EqIdVal(0x10, 1); }, [&] { Numeric(ifr, 0x80, 1); });
  });
  ControlRecord& control = Question(0x80);
  // Taken before the move, to prove that the record leaves its parsed bytes for a new block.
  const uint8_t* before = control.Opcode();
  uint8_t* moved = GrowControlIfrCopy(4, control);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, before);
  EXPECT_EQ(control.Opcode(), moved);
  EXPECT_EQ(moved[0], static_cast<uint8_t>(IfrOp::Numeric));
  EXPECT_EQ(GetQuestionStorageOffset(control), 1);  // every reader of the opcode finds the copy
  EXPECT_EQ(Conditions(0x80), ConditionResult::Shown);
  // The SUPPRESS_IF stood in front of the old opcode. It must still be found from the copy, whose
  // own address says nothing about what enclosed it.
  Store(0x10, 1);
  EXPECT_EQ(Conditions(0x80), ConditionResult::Suppressed);
}

}  // namespace
}  // namespace foyer::test
