#include "engine/values/form_updates.h"

#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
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

  // The page that serves the handle's first form; kNoPage when none does.
  static uint16_t PageOf(HiiHandle handle) {
    for (uint32_t number = 1; number < Forms().pages.Count(); ++number) {
      const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
      if (page != nullptr && page->handle == reinterpret_cast<uint64_t>(handle)) return static_cast<uint16_t>(number);
    }
    return kNoPage;
  }

  // A platform-setup form set of one form with a question on a store of its own.
  static ByteVector OtherFormSet(uint16_t tag) {
    const Guid guid = {0x7A41C3E2, tag, 0x4E8F, {0x9A, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x70}};
    IfrBuilder ifr;
    ifr.FormSet(guid, 1, 1, {PlatformSetupClassGuid}, [&] {
      ifr.VarStoreEfi(1, kAddedGuid, kPersistentBoot, 2, "Other");
      ifr.Form(1, 1, [&] { ifr.Numeric(1, 1, {.questionId = 0x50, .varStore = 1}, numeric_flag::kSize2, 0, 100, 1); });
    });
    Guid list = guid;
    list.data4[7] = 0x71;
    return MakeHiiPackageList(list, {ifr.FormsPackage()});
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

TEST_F(FormUpdatesTest, PagesKeepTheirNumbersWhileFormSetsComeGoAndAreReplaced) {
  SetVariableValueAs<uint16_t>(store, 4, 0x1234);  // an edit not yet saved
  const uint16_t own = PageOf(driver->Forms());
  const HiiHandle first = *AddHiiPackageList(added);
  const HiiHandle second = *AddHiiPackageList(OtherFormSet(0x5A71));
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  const uint16_t firstPage = PageOf(first), secondPage = PageOf(second);
  ASSERT_NE(firstPage, kNoPage);
  ASSERT_EQ(secondPage, firstPage + 1);
  const uint32_t pages = Forms().pages.Count();
  const size_t controls = Forms().controls.UsedSize();

  // The driver replaces its forms with the same ones: the same page, the same control slots.
  ASSERT_EQ(driver->RebuildForms(false), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(PageOf(driver->Forms()), own);
  EXPECT_EQ(Forms().controls.UsedSize(), controls);
  // With one more question its page keeps its number all the same, and shows the question.
  ASSERT_EQ(driver->RebuildForms(true), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  ASSERT_EQ(PageOf(driver->Forms()), own);
  EXPECT_EQ(uint32_t{Forms().pages.Page(own)->controlCount}, 4u);
  EXPECT_EQ(Forms().pages.Count(), pages);

  // A form set that goes leaves an empty page behind; the pages after it stay where they were.
  ASSERT_EQ(RemoveHiiPackageList(first), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(PageOf(first), kNoPage);
  EXPECT_EQ(uint64_t{Forms().pages.Page(firstPage)->handle}, kEmptyPageHandle);
  EXPECT_EQ(PageOf(second), secondPage);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(IndexOf(u"TestStore"), 4), 0x1234);
  EXPECT_EQ(Value(u"Added"), 3);
}

TEST_F(FormUpdatesTest, DynamicPageCountFollowsOtherDriversFormSetsInEightBytes) {
  const VariableName count{u"DynamicPageCount", DynamicPageCountGuid};
  const auto Count = [&] {
    const ByteVector value = firmware.runtime.Get(count);
    uint64_t number = 0;
    std::memcpy(&number, value.data(), std::min(value.size(), sizeof(number)));
    return std::pair(value.size(), number);
  };
  const uint64_t start = Count().second;
  const HiiHandle handle = *AddHiiPackageList(added);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(Count(), std::pair(size_t{8}, start + 1));
  EXPECT_EQ(*GetVariableValueAs<uint64_t>(kDynamicPageCountVariable, 0), start + 1);
  // Replacing its forms takes one back and counts one again.
  ASSERT_EQ(UpdateHiiPackageList(handle, added), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(Count(), std::pair(size_t{8}, start + 1));
  // Every other driver's form set gone: 0, still in eight bytes.
  ASSERT_EQ(RemoveHiiPackageList(handle), EFI_SUCCESS);
  ASSERT_EQ(RemoveHiiPackageList(driver->Forms()), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(Count(), std::pair(size_t{8}, start - 1));
}

// A form that the setup keeps for itself stays one of its own top-level forms, however its form set comes back.
TEST_F(FormUpdatesTest, AReservedFormThatArrivesOrIsReplacedAtRunTimeStaysTheSetupsOwn) {
  constexpr uint16_t kReservedForm = 0x2717;
  IfrBuilder ifr;
  ifr.FormSet(MainFormSetGuid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kAddedGuid, kPersistentBoot, 2, "Reserved");
    ifr.Form(kReservedForm, 1,
             [&] { ifr.Numeric(1, 1, {.questionId = 0x70, .varStore = 1}, numeric_flag::kSize2, 0, 100, 1); });
  });
  const ByteVector reserved = MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A64"_guid, {ifr.FormsPackage()});
  const auto flags = [](HiiHandle handle) {
    const uint16_t number = PageOf(handle);
    return number != kNoPage ? Forms().pages.Page(number)->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel)
                             : 0xFFu;
  };
  const uint64_t start = *GetVariableValueAs<uint64_t>(kDynamicPageCountVariable, 0);
  const HiiHandle handle = *AddHiiPackageList(reserved);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(flags(handle), page_flag::kTopLevel) << "added";
  ASSERT_EQ(UpdateHiiPackageList(handle, reserved), EFI_SUCCESS);
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(flags(handle), page_flag::kTopLevel) << "replaced";
  // Not another driver's form, so not counted among them.
  EXPECT_EQ(*GetVariableValueAs<uint64_t>(kDynamicPageCountVariable, 0), start);
}

TEST_F(FormUpdatesTest, QueuedChangesFoldIntoWhatTheDatabaseHoldsAndOthersAreDropped) {
  // Two updates of one form set before anyone looked: its latest forms, parsed once.
  ASSERT_EQ(driver->RebuildForms(false), EFI_SUCCESS);
  ASSERT_EQ(driver->RebuildForms(true), EFI_SUCCESS);
  const uint64_t before = ListGeneration;
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  EXPECT_EQ(ListGeneration, before + 1);
  EXPECT_EQ(uint32_t{Forms().pages.Page(PageOf(driver->Forms()))->controlCount}, 4u);

  // A form set that came and went before anyone looked, and one that is not of setup, change nothing.
  ASSERT_EQ(RemoveHiiPackageList(*AddHiiPackageList(added)), EFI_SUCCESS);
  IfrBuilder other;
  other.FormSet("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A64"_guid, 1, 1, {}, [&] { other.Form(1, 1, [] {}); });
  ASSERT_TRUE(
      AddHiiPackageList(MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A65"_guid, {other.FormsPackage()})));
  EXPECT_EQ(ProcessHiiNotifications(), EFI_NOT_FOUND);
  EXPECT_EQ(ListGeneration, before + 1);
  EXPECT_FALSE(HiiNotificationsPending());
}

TEST_F(FormUpdatesTest, ARefreshEventWhoseDriverRebuildsItsFormsLeavesTheChangeToTheSetupLoop) {
  // The driver answers RETRIEVE by rebuilding its form, inside the refresh event that asked for the value.
  int rebuilds = 0;
  driver->onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action == BrowserAction::Retrieve && rebuilds++ == 0) EXPECT_EQ(driver->RebuildForms(true), EFI_SUCCESS);
    return EFI_SUCCESS;
  };
  const uint64_t before = ListGeneration;
  ASSERT_EQ(SignalEventGroup(ValuesDriver::kRefreshGroup), EFI_SUCCESS);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(ListGeneration, before);  // the lists the event was reading are still there
  EXPECT_TRUE(HiiNotificationsPending());

  // The setup loop takes the new form in.
  ASSERT_EQ(ProcessHiiNotifications(), EFI_SUCCESS);
  bool extra = false;
  Forms().controls.ForEach([&](uint32_t, const ControlRecord& control) {
    extra = extra || (control.handle != 0 && control.questionId == ValuesDriver::kExtra);
  });
  EXPECT_TRUE(extra);
  // The rebuilt question's event is there again, and the next refresh reads the lists that hold it.
  ASSERT_EQ(SignalEventGroup(ValuesDriver::kRefreshGroup), EFI_SUCCESS);
  EXPECT_EQ(rebuilds, 2);
}

// A refresh reads the stored value through the driver's ExtractConfig, which asks the browser for what setup holds:
// it is answered for its own form set, and only while the browser's read is under way.
TEST_F(FormUpdatesTest, ADriverAskingTheBrowserFromItsExtractConfigIsAnsweredForItsOwnFormSet) {
  FormBrowser2Protocol& browser = EngineFormBrowser();
  struct Asked {
    const Guid* guid;
    const char16_t* name;
    Status expected;
  };
  for (const Asked& asked : {Asked{&ValuesDriver::kStoreGuid, u"TestStore", EFI_SUCCESS},
                             // Without a store: its form set's buffer store, the same one.
                             Asked{nullptr, nullptr, EFI_SUCCESS}}) {
    SCOPED_TRACE(asked.guid != nullptr ? "its store" : "no store named");
    // Each refresh reads the driver's own value back into the cache.
    ASSERT_EQ(SetVariableValue(store, 0, 2, ByteVector{0x34, 0x12}.data()), EFI_SUCCESS);
    std::optional<Status> status;
    String answer;
    driver->onExtract = [&] {
      char16_t text[256] = {};
      size_t size = sizeof(text);
      status = browser.BrowserCallback(&browser, &size, text, true, asked.guid, asked.name);
      answer = text;
    };
    ASSERT_EQ(SignalEventGroup(ValuesDriver::kRefreshGroup), EFI_SUCCESS);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, asked.expected);
    if (asked.expected == EFI_SUCCESS) EXPECT_EQ(answer, u"OFFSET=0&WIDTH=10&VALUE=00000000000000000000000000001234");
    driver->onExtract = nullptr;
  }
  size_t size = 0;
  EXPECT_EQ(browser.BrowserCallback(&browser, &size, nullptr, true, nullptr, nullptr), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace foyer::test
