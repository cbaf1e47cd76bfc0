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

  ByteVector StoredSetup() { return firmware.runtime.Get({u"Setup", board::kSetupVarStore.guid}); }
};

TEST_F(PageAccessTest, ControlsAreReadOnlyFromPagesThatServeAForm) {
  const uint32_t rootCount = *GetPageControlCount(kRootPage);
  EXPECT_GT(rootCount, 0u);
  EXPECT_EQ(GetPageControl(kRootPage, 0).status(), EFI_NOT_FOUND);
  const uint16_t boot = PageOfForm(board::form::kBoot);
  const uint32_t count = *GetPageControlCount(boot);
  EXPECT_TRUE(GetPageControl(boot, count - 1));
  EXPECT_EQ(GetPageControl(boot, count).status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(GetPageControlCount(static_cast<uint16_t>(Forms().pages.Count())).status(), EFI_INVALID_PARAMETER);
}

TEST_F(PageAccessTest, SubmitWritesOnlyThePagesQuestionsAndDiscardTakesThemBack) {
  const uint8_t on = 1, off = 0;
  ASSERT_EQ(SetVariableValue(0, board::setup::kFastBoot, 1, &on), EFI_SUCCESS);
  ASSERT_EQ(SetVariableValue(0, board::setup::kCpuRatio, 1, &on), EFI_SUCCESS);  // a question of another page
  const ByteVector before = StoredSetup();

  ASSERT_EQ(SubmitPage(PageOfForm(board::form::kBoot)), EFI_SUCCESS);
  const ByteVector after = StoredSetup();
  EXPECT_EQ(after[board::setup::kFastBoot], 1);
  EXPECT_EQ(after[board::setup::kCpuRatio], before[board::setup::kCpuRatio]);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(0, board::setup::kCpuRatio), 1);  // still an unsaved edit
  EXPECT_FALSE(FormList().empty());

  ASSERT_EQ(SetVariableValue(0, board::setup::kFastBoot, 1, &off), EFI_SUCCESS);
  ASSERT_EQ(DiscardPage(PageOfForm(board::form::kBoot)), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(0, board::setup::kFastBoot), 1);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(0, board::setup::kCpuRatio), 1);
}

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
