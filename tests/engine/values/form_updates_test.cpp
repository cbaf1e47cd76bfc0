#include "engine/values/form_updates.h"

#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/defaults.h"
#include "engine/values/save.h"
#include "platform/services/ifr_builder.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/values_driver.h"

namespace foyer::test {
namespace {

constexpr Guid kAddedGuid = "7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A61"_guid;

class FormUpdatesTest : public ValuesTest {
 protected:
  FormUpdatesTest() {
    RegisterFixedIndexStandIns();
    driver.emplace();
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    EXPECT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
    EXPECT_EQ(RegisterFormPackageNotify(), EFI_SUCCESS);
    store = IndexOf(u"TestStore");
    // Another driver's form set: "Added" is stored already, "Fresh" is not. Both questions default to 9.
    firmware.runtime.Set({u"Added", kAddedGuid}, kPersistentBoot, ByteVector{3, 0});
    IfrBuilder ifr;
    ifr.FormSet("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A62"_guid, 1, 1, {PlatformSetupClassGuid}, [&] {
      ifr.VarStoreEfi(1, kAddedGuid, kPersistentBoot, 2, "Added");
      ifr.VarStoreEfi(2, kAddedGuid, kPersistentBoot, 2, "Fresh");
      ifr.Form(1, 1, [&] {
        for (const uint16_t varStore : {1, 2}) {
          ifr.Numeric(1, 1, {.questionId = static_cast<uint16_t>(0x60 + varStore), .varStore = varStore},
                      numeric_flag::kSize2, 0, 100, 1,
                      [&] { ifr.Default(kStandardDefaultId, IfrValueType::Uint16, 9); });
        }
      });
    });
    added = MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A63"_guid, {ifr.FormsPackage()});
  }
  ~FormUpdatesTest() override { UnregisterFormPackageNotify(); }

  static uint16_t Value(StringView name, bool fromDefaults = false) {
    uint16_t value = 0;
    EXPECT_EQ(GetVariableValue(IndexOf(name), 0, sizeof(value), &value, fromDefaults), EFI_SUCCESS);
    return value;
  }

  std::optional<ValuesDriver> driver;
  uint32_t store = UINT32_MAX;
  ByteVector added;
};

TEST_F(FormUpdatesTest, AFormSetAddedByACallbackShowsItsStoredValuesAndEveryEditStays) {
  SetVariableValueAs<uint16_t>(store, 4, 0x1234);  // an edit not yet saved
  const ControlRecord* number = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (control.questionId == ValuesDriver::kNumber && control.Opcode() != nullptr) number = &control;
  });
  ASSERT_NE(number, nullptr);
  driver->onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action == BrowserAction::Changing) EXPECT_TRUE(AddHiiPackageList(added));
    return EFI_SUCCESS;
  };
  const uint64_t before = ListGeneration;
  CapturePendingValue(number);
  SetVariableValueAs<uint16_t>(store, 0, 7);
  ASSERT_EQ(InvokeQuestionCallback(*number, ValuesDriver::kNumber, EngineAction::Changed), EFI_SUCCESS);

  EXPECT_EQ(ListGeneration, before + 1);
  EXPECT_FALSE(HiiNotificationsPending());
  ASSERT_NE(IndexOf(u"Added"), UINT32_MAX);
  EXPECT_EQ(Value(u"Added"), 3);        // what is stored, not the default
  EXPECT_EQ(Value(u"Added", true), 9);  // which the defaults hold
  EXPECT_EQ(Value(u"Fresh"), 9);        // nothing stored: the default
  store = IndexOf(u"TestStore");
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(store, 0), 7);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(store, 4), 0x1234);
  // The driver heard CHANGED after the rebuild too.
  EXPECT_EQ(driver->calls.back().action, BrowserAction::Changed);
}

TEST_F(FormUpdatesTest, AFormSetAddedDuringAPassIsOpenedAndReadAfterTheKnownOnes) {
  IfrBuilder ifr;
  ifr.FormSet("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A66"_guid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kAddedGuid, kPersistentBoot, 2, "Added");
    ifr.Form(1, 1, [&] {
      ifr.Numeric(1, 1, {.questionId = 0x70, .varStore = 1, .flags = question_flag::kCallback}, numeric_flag::kSize2, 0,
                  100, 1);
    });
  });
  const ByteVector list = MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A67"_guid, {ifr.FormsPackage()});
  const Handle driverHandle = *GetPackageListDriver(driver->Forms());
  driver->onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == ValuesDriver::kNumber) EXPECT_TRUE(AddHiiPackageList(list, driverHandle));
    return EFI_SUCCESS;
  };
  const ScopedConditionMode running(ConditionModeSetting::RunTime);  // as while setup runs
  CallAllPageCallbacks(EngineAction::Retrieve);
  std::vector<std::pair<BrowserAction, uint16_t>> calls;
  for (const ValuesDriver::Call& call : driver->calls) calls.emplace_back(call.action, call.questionId);
  EXPECT_THAT(calls, testing::ElementsAre(std::pair(BrowserAction::Retrieve, ValuesDriver::kNumber),
                                          std::pair(BrowserAction::Retrieve, ValuesDriver::kCount),
                                          std::pair(BrowserAction::FormOpen, uint16_t{0x70}),
                                          std::pair(BrowserAction::Retrieve, uint16_t{0x70})));
  EXPECT_EQ(Value(u"Added"), 3);
}

TEST_F(FormUpdatesTest, LoadingDefaultsGoesOnOverListsThatADriverRebuilt) {
  // The driver sets the first question's default itself, and adds a form set while it does.
  driver->onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action != BrowserAction::DefaultStandard || call.questionId != ValuesDriver::kNumber)
      return EFI_UNSUPPORTED;
    EXPECT_TRUE(AddHiiPackageList(added));
    return EFI_SUCCESS;
  };
  const uint64_t before = ListGeneration;
  SetVariableValueAs<uint16_t>(store, 0, 7);
  EXPECT_EQ(LoadDefaultsConfirmed(*OptimalDefaults()), 0);
  EXPECT_EQ(ListGeneration, before + 1);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(IndexOf(u"TestStore"), 0), 7);  // the driver's to set
  EXPECT_EQ(Value(u"Added"), 9);  // the new form set's questions took their defaults
}

TEST_F(FormUpdatesTest, RemovedFormsLeaveTheListsAndChangesOutsideSetupAreDropped) {
  SetVariableValueAs<uint16_t>(store, 4, 0x1234);
  const HiiHandle handle = *AddHiiPackageList(added);
  ASSERT_TRUE(HiiNotificationsPending());
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  ASSERT_NE(IndexOf(u"Added"), UINT32_MAX);

  ASSERT_EQ(RemoveHiiPackageList(handle), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(IndexOf(u"Added"), UINT32_MAX);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(IndexOf(u"TestStore"), 4), 0x1234);

  // A form set that came and went before anyone looked, and one that is not of setup, change nothing.
  const uint64_t before = ListGeneration;
  ASSERT_EQ(RemoveHiiPackageList(*AddHiiPackageList(added)), EFI_SUCCESS);
  IfrBuilder other;
  other.FormSet("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A64"_guid, 1, 1, {}, [&] { other.Form(1, 1, [] {}); });
  ASSERT_TRUE(
      AddHiiPackageList(MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A65"_guid, {other.FormsPackage()})));
  EXPECT_EQ(ProcessHiiNotifications(), EFI_NOT_FOUND);
  EXPECT_EQ(ListGeneration, before);
  EXPECT_FALSE(HiiNotificationsPending());
}

}  // namespace
}  // namespace foyer::test
