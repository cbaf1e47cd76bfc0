/*
 * Checks page-level access to the parsed forms: which controls a page hands out, and what
 * submitting or discarding a single page does to cached values and stored variables. The fixture
 * first parses the form sets and then builds the variable cache, because the cache is made for the
 * variables that the parse found. Tests edit the cache through SetVariableValue or Entry and
 * compare it with the bytes held by the test firmware's runtime. The last test uses the plain
 * firmware fixture and parses a package of its own.
 */
#include "engine/forms/page_access.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// The search goes by form id alone, so with two form sets sharing an id the lower page number
// wins. Page 0 is skipped, and kNoPage tells that no page has the form.
uint16_t PageOfForm(uint16_t formId) {
  for (uint32_t number = 1; number < Forms().pages.Count(); ++number) {
    if (Forms().pages.Page(static_cast<uint16_t>(number))->formId == formId) return static_cast<uint16_t>(number);
  }
  return kNoPage;
}

class PageAccessTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  }

  // Reads the stored bytes and not the cache, so a test can tell a saved value from a pending
  // edit.
  ByteVector StoredSetup() { return firmware.runtime.Get({u"Setup", board::kSetupVarStore.guid}); }
};

TEST_F(PageAccessTest, ControlsAreReadOnlyFromPagesThatServeAForm) {
  const uint32_t rootCount = *GetPageControlCount(kRootPage);
  EXPECT_GT(rootCount, 0u);
  // The count above is not zero, so this refusal comes from the kind of page and not from an index
  // out of range.
  EXPECT_EQ(GetPageControl(kRootPage, 0).status(), EFI_NOT_FOUND);
  const uint16_t boot = PageOfForm(kBootFormId);
  const uint32_t count = *GetPageControlCount(boot);
  EXPECT_TRUE(GetPageControl(boot, count - 1));
  // With n controls, n - 1 is the last index accepted and n the first refused. The next line tries
  // the same boundary on page numbers.
  EXPECT_EQ(GetPageControl(boot, count).status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(GetPageControlCount(static_cast<uint16_t>(Forms().pages.Count())).status(), EFI_INVALID_PARAMETER);
}

TEST_F(PageAccessTest, SubmitWritesOnlyThePagesQuestionsAndDiscardTakesThemBack) {
  const uint8_t on = 1, off = 0;
  ASSERT_EQ(SetVariableValue(kBoardSetupVariable, board::setup::kFastBoot, 1, &on), EFI_SUCCESS);
  ASSERT_EQ(SetVariableValue(kBoardSetupVariable, board::setup::kCpuRatio, 1, &on),
            EFI_SUCCESS);  // a question of another page
  // Taken from storage after both cache edits, so a later difference is the work of the submit.
  const ByteVector before = StoredSetup();

  ASSERT_EQ(SubmitPage(PageOfForm(kBootFormId)), EFI_SUCCESS);
  const ByteVector after = StoredSetup();
  EXPECT_EQ(after[board::setup::kFastBoot], 1);
  EXPECT_EQ(after[board::setup::kCpuRatio], before[board::setup::kCpuRatio]);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kBoardSetupVariable, board::setup::kCpuRatio), 1);  // still an unsaved edit
  EXPECT_FALSE(FormList().empty());

  // The submit stored 1, and this edit puts 0 in the cache only. Discarding the page must bring
  // back the submitted 1, not the value from before the test, and must leave the other page's
  // pending edit at 1.
  ASSERT_EQ(SetVariableValue(kBoardSetupVariable, board::setup::kFastBoot, 1, &off), EFI_SUCCESS);
  ASSERT_EQ(DiscardPage(PageOfForm(kBootFormId)), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kBoardSetupVariable, board::setup::kFastBoot), 1);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kBoardSetupVariable, board::setup::kCpuRatio), 1);
}

TEST_F(PageAccessTest, TheOrdersAndTheLanguageAreLeftToTheWholeSetupSaveAndDiscard) {
  firmware.runtime.Set({u"BootOrder", board::GlobalVariableGuid}, board::kRuntimeAccess, ByteVector{1, 0, 2, 0});
  // The cache from SetUp was built before this BootOrder was stored, so it has to be built again.
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  struct Case {
    uint16_t form;
    uint32_t variable;
    VariableName stored;
  };
  const Case cases[] = {{kBootFormId, 7, {u"BootOrder", board::GlobalVariableGuid}},
                        {kStartFormId, 1, {u"PlatformLang", board::GlobalVariableGuid}}};
  for (const Case& c : cases) {
    const ByteVector before = firmware.runtime.Get(c.stored);
    ASSERT_FALSE(before.empty()) << c.form;
    // The cache of these holds positions and markers, not the stored bytes.
    Bytes& cached = CurrentValues()->Entry(c.variable);
    ASSERT_FALSE(cached.empty());
    // Entry gives a reference, so this changes the cache directly. Submit must not carry 0x7F into
    // storage, and discard must not replace it with stored bytes.
    cached.data()[0] = 0x7F;
    EXPECT_EQ(SubmitPage(PageOfForm(c.form)), EFI_SUCCESS);
    EXPECT_EQ(firmware.runtime.Get(c.stored), before) << c.form;
    EXPECT_EQ(DiscardPage(PageOfForm(c.form)), EFI_SUCCESS);
    EXPECT_EQ(CurrentValues()->Entry(c.variable).data()[0], 0x7F) << c.form;
  }
}

TEST_F(PageAccessTest, DiscardGrowsACachedValueShorterThanTheStoredOne) {
  constexpr Guid kGuid = "6A2B3C4D-0000-4000-8000-0000000000EE"_guid;
  const VariableName grows{u"Grows", kGuid};
  // Only 4 bytes are stored, while the store is declared with 16 and its question sits at offset
  // 8, past the end of the cached value.
  firmware.runtime.Set(grows, board::kRuntimeAccess, ByteVector(4));
  IfrBuilder ifr;
  ifr.FormSet("6A2B3C4D-0000-4000-8000-000000000002"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kGuid, board::kRuntimeAccess, 16, "Grows");
    ifr.Form(1, 4, [&] {
      ifr.Numeric(5, 6, {.questionId = 0x10, .varStore = 1, .offset = 8}, numeric_flag::kSize1, 0, 9, 1);
    });
  });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("6A2B3C4D-0000-4000-8000-0000000000FE"_guid, {ifr.FormsPackage()})));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  // The package was added last, so its one form has the highest page number.
  const auto page = static_cast<uint16_t>(Forms().pages.Count() - 1);
  const uint32_t variable = (*GetPageControl(page, 0))->variable;
  ASSERT_EQ(CurrentValues()->Entry(variable).size(), 4u);

  // Storage grows behind the cache's back and the cache is not rebuilt. The question can read 7
  // only if the discard itself enlarges the 4-byte entry to reach offset 8.
  ByteVector longer(16);
  longer[8] = 7;
  firmware.runtime.Set(grows, board::kRuntimeAccess, longer);
  EXPECT_EQ(DiscardPage(page), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 8), 7);
}

// Every condition here is False, so the answers depend on nesting and not on a condition's result.
// Control 0 stands in a disable scope inside a suppress scope, control 1 in a suppress scope
// alone, and control 2 after a disable scope that has already closed.
TEST_F(FirmwareTest, OnlyAnEnclosingDisableIfCounts) {
  IfrBuilder ifr;
  ifr.FormSet("6A2B3C4D-0000-4000-8000-000000000001"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] {
      ifr.SuppressIf([&] { ifr.Operator(IfrOp::False); },
                     [&] { ifr.DisableIf([&] { ifr.Operator(IfrOp::False); }, [&] { ifr.Text(5, 6); }); });
      ifr.SuppressIf([&] { ifr.Operator(IfrOp::False); }, [&] { ifr.Text(7, 8); });
      ifr.DisableIf([&] { ifr.Operator(IfrOp::False); }, [] {});
      ifr.Text(9, 10);
    });
  });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("6A2B3C4D-0000-4000-8000-0000000000FF"_guid, {ifr.FormsPackage()})));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_TRUE(PushConditionScopes(**GetPageControl(1, 0)));
  EXPECT_FALSE(PushConditionScopes(**GetPageControl(1, 1)));
  EXPECT_FALSE(PushConditionScopes(**GetPageControl(1, 2)));
}

}  // namespace
}  // namespace foyer::test
