#include "engine/forms/form_parser.h"

#include "engine/forms/questions.h"
#include "engine/forms/refresh_events.h"
#include "engine/strings/strings.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"
#include "tests/support/values_driver.h"

namespace foyer::test {
namespace {

constexpr Guid kDriverFormSet = "1D2C3B4A-0000-4000-8000-000000000001"_guid;
constexpr Guid kStore = "1D2C3B4A-0000-4000-8000-0000000000AA"_guid;
constexpr Guid kListGuid = "1D2C3B4A-0000-4000-8000-0000000000FF"_guid;

// English texts from string id `first` on.
ByteVector EnglishStrings(StringId first, std::initializer_list<StringView> texts) {
  constexpr uint8_t kUcs2Block = 0x14, kSkip2Block = 0x21, kEndBlock = 0x00;
  ByteWriter body;
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  if (first > 1) body.Write(kSkip2Block).Write(static_cast<uint16_t>(first - 1));
  for (const StringView text : texts) body.Write(kUcs2Block).WriteUcs2String(text);
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

class FormParserTest : public FirmwareTest {
 protected:
  HiiHandle Install(const IfrBuilder& ifr, ByteSpan strings = {}) {
    Guid guid = kListGuid;
    guid.data1 += installed_++;
    const ByteVector list = MakeHiiPackageList(guid, {ifr.FormsPackage(), strings});
    return *AddHiiPackageList(list);
  }

  const PageRecord& Page(uint16_t number) {
    const PageRecord* page = Forms().pages.Page(number);
    if (page == nullptr) Panic("no such page");
    return *page;
  }

  const ControlRecord& Control(uint16_t page, uint32_t index) {
    const ControlRecord* control = Forms().controls.At(Page(page).ControlOffset(index));
    if (control == nullptr) Panic("no such control");
    return *control;
  }

  std::vector<ControlType> TypesOn(uint16_t page) {
    std::vector<ControlType> types;
    for (uint32_t i = 0; i < Page(page).controlCount; ++i) types.push_back(Control(page, i).Type());
    return types;
  }

  uint64_t Stored(const ByteSpan bytes) { return LoadLittleEndian(bytes); }

 private:
  uint32_t installed_ = 0;
};

// A small driver form set: a main form with a submenu, and a sub-form with one question of each kind.
IfrBuilder DriverForms(const Guid& formClass = PlatformSetupClassGuid, const Guid& formSet = kDriverFormSet) {
  IfrBuilder ifr;
  ifr.FormSet(formSet, 2, 3, {formClass}, [&] {
    ifr.VarStore(1, kStore, "DriverSetup", 32);
    ifr.Form(1, 4, [&] {
      ifr.Subtitle(5);
      ifr.Goto(2, 6, 7, {.questionId = 0x10});
    });
    ifr.Form(2, 8, [&] {
      ifr.OneOf(9, 10, {.questionId = 0x20, .varStore = 1, .offset = 0}, numeric_flag::kSize1, [&] {
        ifr.Option(11, 0);
        ifr.Option(12, 1, option_flag::kDefault);
        ifr.Option(13, 2, option_flag::kManufacturingDefault);
      });
      ifr.Numeric(14, 15, {.questionId = 0x21, .varStore = 1, .offset = 4}, numeric_flag::kSize4, 0, 100, 1, [&] {
        ifr.Default(kStandardDefaultId, IfrValueType::Uint32, 5);
        ifr.Refresh(60);
        ifr.InconsistentIf(16, [&] { ifr.Operator(IfrOp::False); });
        ifr.NoSubmitIf(17, [&] { ifr.Operator(IfrOp::False); });
      });
      ifr.Checkbox(18, 19, {.questionId = 0x22, .varStore = 1, .offset = 8},
                   checkbox_flag::kDefault | checkbox_flag::kManufacturingDefault);
      ifr.Date(20, 21, {.questionId = 0x23}, date_time_flag::kStorageRealTimeClock);
      ifr.Text(22, 23);
      // Removed while parsing, and kept.
      ifr.DisableIf([&] { ifr.Operator(IfrOp::True); }, [&] { ifr.Subtitle(24, 0, [&] { ifr.Text(26, 0); }); });
      ifr.DisableIf([&] { ifr.Operator(IfrOp::False); }, [&] { ifr.Subtitle(25); });
    });
  });
  return ifr;
}

TEST_F(FormParserTest, ChoosingAGroupOfOtherDriversPagesCountsOnlyTheGroupsThatHavePages) {
  const VariableName deviceCount{u"DynamicPageDeviceCount", "DD616C5C-7CFC-41DC-B8D9-CD24F6BB3A5D"_guid};
  std::fill(std::begin(Forms().dynamicPageGroups), std::end(Forms().dynamicPageGroups), 0);
  Forms().dynamicPageGroups[1] = 5;
  Forms().dynamicPageGroups[4] = 9;
  SelectDynamicPageGroup(1);
  EXPECT_EQ(firmware.runtime.Get(deviceCount), ByteVector({9, 0}));
  SelectDynamicPageGroup(2);  // there is no third group
  EXPECT_EQ(firmware.runtime.Get(deviceCount), ByteVector({9, 0}));
  SelectDynamicPageGroup(0);
  EXPECT_EQ(firmware.runtime.Get(deviceCount), ByteVector({5, 0}));
}

TEST_F(FormParserTest, AnotherDriversFormSetBecomesPagesUnderTheDynamicList) {
  Install(DriverForms());
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  ASSERT_EQ(Forms().pages.Count(), 3u);
  EXPECT_EQ(Page(1).flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel), 0x21u);
  EXPECT_EQ(Page(1).title, 2);  // the form set's title
  EXPECT_EQ(Page(2).parentPage, 1);
  EXPECT_EQ(Control(1, 1).destinationPage, 2);
  EXPECT_EQ(TypesOn(2), (std::vector{ControlType::OneOf, ControlType::Numeric, ControlType::InconsistentCheck,
                                     ControlType::NoSubmitCheck, ControlType::Checkbox, ControlType::Date,
                                     ControlType::Text, ControlType::Subtitle}));
  EXPECT_EQ(firmware.runtime.Get({u"DynamicPageCount", DynamicPageCountGuid}), ByteVector({1, 0, 0, 0, 0, 0, 0, 0}));
  // The root page leads to the form set's first page.
  const PageRecord& root = Page(0);
  EXPECT_EQ(Forms().controls.At(root.ControlOffset(root.controlCount - 1))->destinationPage, 1);
}

TEST_F(FormParserTest, QuestionsKeepTheirDefaultsFlagsAndStorage) {
  Install(DriverForms());
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  const ControlRecord& oneOf = Control(2, 0);
  EXPECT_EQ(oneOf.defaultWidth, 1);
  EXPECT_EQ(Stored(oneOf.OptimalDefault()), 1u);
  EXPECT_EQ(Stored(oneOf.FailSafeDefault()), 2u);
  EXPECT_EQ(oneOf.defaultCount, 0);

  const ControlRecord& numeric = Control(2, 1);
  EXPECT_EQ(numeric.defaultWidth, 4);
  EXPECT_EQ(numeric.Size(), 88u - 8u);  // one entry of a four-byte value
  EXPECT_EQ(Stored(numeric.OptimalDefault()), 5u);
  EXPECT_EQ(Stored(numeric.FailSafeDefault()), 5u);
  EXPECT_EQ(numeric.DefaultId(0), kStandardDefaultId);
  EXPECT_EQ((numeric.flags & control_flag::kRefreshMask) >> control_flag::kRefreshShift, 255u);
  EXPECT_EQ(GetQuestionStorageOffset(numeric), 4);
  EXPECT_EQ(GetQuestionMaximum(OpcodeOf(numeric)), 100u);

  const ControlRecord& checkbox = Control(2, 4);
  EXPECT_EQ(Stored(checkbox.OptimalDefault()), 1u);
  EXPECT_EQ(Stored(checkbox.FailSafeDefault()), 1u);
  const OptionList options = *BuildOptionList(checkbox);
  EXPECT_EQ(options.texts, (std::vector<StringId>{kDisabledStringId, kEnabledStringId}));

  // The clock's date refreshes by itself and, having no store, gets a record of its own.
  const ControlRecord& date = Control(2, 5);
  EXPECT_EQ((date.flags & control_flag::kRefreshMask) >> control_flag::kRefreshShift, 5u);
  const VariableRecord* dateStore = Forms().variables.Variable(date.variable);
  ASSERT_NE(dateStore, nullptr);
  EXPECT_NE(date.variable, 0u);
  EXPECT_EQ(dateStore->Name(), u"NonStorageVarDynamic 0");
  EXPECT_EQ(dateStore->storageFlags, storage_flag::kReadOnly | storage_flag::kNoStorage);

  const VariableRecord* store = Forms().variables.Variable(oneOf.variable);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Name(), u"DriverSetup");
  EXPECT_EQ(store->size, 32);
}

TEST_F(FormParserTest, SizesWideDefaultsAndLongOrdersStayWithinTheirQuestions) {
  ValuesDriver driver;
  auto* database = LocateProtocol<HiiDatabaseProtocol>();
  Handle driverHandle = nullptr;
  ASSERT_EQ(database->GetPackageListHandle(database, driver.Forms(), &driverHandle), EFI_SUCCESS);
  const uint8_t wide[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const uint8_t order[] = {3, 1, 2};
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, ValuesDriver::kStoreGuid, "TestStore", ValuesDriver::kStoreSize);
    ifr.Form(1, 4, [&] {
      // Reserved bits above the size: only the low two count.
      ifr.OneOf(5, 6, {.questionId = 0x10, .varStore = 1, .offset = 2}, 0x0C | numeric_flag::kSize2,
                [&] { ifr.Option(7, 0x1234, option_flag::kDefault); });
      ifr.String(5, 6, {.questionId = 0x11, .varStore = 1, .offset = 4}, 0, 4,
                 [&] { ifr.DefaultBuffer(kStandardDefaultId, wide); });
      // Three elements in the default, four options, two containers.
      ifr.OrderedList(5, 6, {.questionId = 0x12, .varStore = 1, .offset = 12}, 2, [&] {
        for (uint8_t value = 1; value <= 4; ++value) ifr.Option(7, value);
        ifr.DefaultBuffer(kStandardDefaultId, order);
      });
    });
  });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList(kListGuid, {ifr.FormsPackage()}), driverHandle));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  uint16_t page = 0;
  for (uint16_t number = 1; number < Forms().pages.Count(); ++number) {
    if (Forms().formSets.Entry(Page(number).formSetIndex)->guid == kDriverFormSet) page = number;
  }
  ASSERT_NE(page, 0);

  const ControlRecord& oneOf = Control(page, 0);
  EXPECT_EQ(oneOf.defaultWidth, 2);
  EXPECT_EQ(Stored(oneOf.OptimalDefault()), 0x1234u);
  const ControlRecord& text = Control(page, 1);
  EXPECT_EQ(text.defaultWidth, sizeof(wide));
  EXPECT_EQ(ToVector(text.OptimalDefault()), ToVector(wide));
  EXPECT_EQ(ToVector(text.FailSafeDefault()), ToVector(wide));
  const ControlRecord& list = Control(page, 2);
  EXPECT_EQ(list.defaultWidth, 2);
  EXPECT_EQ(ToVector(list.OptimalDefault()), (ByteVector{3, 1}));
  // The list stored nothing, so its default order was written while parsing.
  EXPECT_EQ(driver.store[12], 3);
  EXPECT_EQ(driver.store[13], 1);
  EXPECT_EQ(driver.store[14], 0);
}

TEST_F(FormParserTest, ADriverSignallingARefreshGroupHasItsQuestionsReadAgain) {
  constexpr Guid kQuestionGroup = "1D2C3B4A-0000-4000-8000-0000000000C1"_guid;
  constexpr Guid kFormGroup = "1D2C3B4A-0000-4000-8000-0000000000C2"_guid;
  const auto refreshEvents = [&] {
    return firmware.events.InGroup(kQuestionGroup) + firmware.events.InGroup(kFormGroup);
  };
  const VariableName stored{u"Refreshed", kStore};
  firmware.runtime.Set(stored, 7, ByteVector{1, 2});
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kStore, 7, 2, "Refreshed");
    ifr.Form(1, 4, [&] {
      ifr.RefreshId(kFormGroup);
      ifr.Numeric(5, 6, {.questionId = 0x10, .varStore = 1, .offset = 0}, numeric_flag::kSize1, 0, 9, 1,
                  [&] { ifr.RefreshId(kQuestionGroup); });
      ifr.Numeric(5, 6, {.questionId = 0x11, .varStore = 1, .offset = 1}, numeric_flag::kSize1, 0, 9, 1);
    });
  });
  Install(ifr);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EXPECT_EQ(refreshEvents(), 2u);
  const uint32_t variable = Control(1, 0).variable;

  firmware.runtime.Set(stored, 7, ByteVector{5, 6});
  ASSERT_EQ(SignalEventGroup(kQuestionGroup), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 0), 5);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 1), 2);  // not in that group
  ASSERT_EQ(SignalEventGroup(kFormGroup), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 1), 6);

  // A nested setup sets the lists aside with their events, and both come back after it.
  ASSERT_EQ(PushSetupContext(), EFI_SUCCESS);
  EXPECT_EQ(refreshEvents(), 0u);
  ASSERT_EQ(PopSetupContext(), EFI_SUCCESS);
  EXPECT_EQ(refreshEvents(), 2u);
  firmware.runtime.Set(stored, 7, ByteVector{8, 9});
  ASSERT_EQ(SignalEventGroup(kFormGroup), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 0), 8);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(variable, 1), 9);

  // The events read records of this parse, and end with it.
  FreeParsedSetupData();
  EXPECT_EQ(refreshEvents(), 0u);
}

TEST_F(FormParserTest, OptionsThatAConditionHidesAreLeftOutAndGreyedOnesMarked) {
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] {
      ifr.OneOf(5, 6, {.questionId = 0x10}, numeric_flag::kSize1, [&] {
        for (uint8_t value = 0; value < 12; ++value) {
          if (value == 2) {
            ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { ifr.Option(100, value); });
          } else if (value == 3) {
            ifr.GrayOutIf([&] { ifr.Operator(IfrOp::True); }, [&] { ifr.Option(100, value); });
          } else {
            ifr.Option(100 + value, value);
          }
        }
      });
    });
  });
  Install(ifr);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const OptionList options = *BuildOptionList(Control(1, 0));
  ASSERT_EQ(options.Count(), 11u);
  EXPECT_EQ(options.values[2], 3u);

  std::vector<OptionRecord> records(12);
  EXPECT_EQ(BuildOptionRecords(Control(1, 0), records), EFI_SUCCESS);
  EXPECT_EQ(records[2].grayedOut, 1);
  EXPECT_EQ(records[3].grayedOut, 0);
  EXPECT_EQ(records[11].text, 0);  // one record fewer than options were written
}

TEST_F(FormParserTest, TheClassFilterKeepsOnlySetupAndDriverHealthFormSets) {
  Install(DriverForms(Guid{}));
  Install(DriverForms("00000000-0000-0000-0000-0000000000AB"_guid));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_EQ(Forms().pages.Count(), 1u);

  // A driver-health form set is parsed but not counted.
  Install(DriverForms(DriverHealthClassGuid, DriverHealthClassGuid));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  EXPECT_EQ(Forms().pages.Count(), 3u);
  // The count starts again at 0, in the same 8 bytes that later changes write.
  EXPECT_EQ(firmware.runtime.Get({u"DynamicPageCount", DynamicPageCountGuid}), ByteVector(8));
}

TEST_F(FormParserTest, ThePackageWalkAndTheClassFilterReadOnlyWhatIsThere) {
  const ByteVector forms = DriverForms().FormsPackage();
  const ByteVector strings = MakeHiiPackage(HiiPackageType::Strings, ByteVector(8));
  const ByteVector empty = {0, 0, 0, static_cast<uint8_t>(HiiPackageType::Strings)};
  ByteVector overlong = strings;
  StoreLittleEndian(MutableByteSpan(overlong).first(3), 0x1000);
  ByteVector cut = MakeHiiPackageList(kListGuid, {strings, forms});
  StoreLittleEndian(MutableByteSpan(cut).subspan(offsetof(HiiPackageListHeader, length), 4),
                    sizeof(HiiPackageListHeader) + strings.size() + 8);
  struct Case {
    const char* what;
    ByteVector list;
    bool found;
  };
  const Case cases[] = {
      {"forms after another package", MakeHiiPackageList(kListGuid, {strings, forms}), true},
      {"a package of length 0 in front", MakeHiiPackageList(kListGuid, {empty, forms}), false},
      {"a package running past the list", MakeHiiPackageList(kListGuid, {overlong, forms}), false},
      {"a list that ends inside the forms", cut, false},
  };
  for (const Case& c : cases) {
    const ByteSpan package = FindFormsPackage(c.list);
    EXPECT_EQ(!package.empty(), c.found) << c.what;
    if (c.found) EXPECT_EQ(ToVector(package), forms) << c.what;
  }

  // The flags byte says how many class GUIDs the FORM_SET holds: bytes after a FORM_SET without one are no class.
  ByteWriter bare;
  bare.Write(IfrOp::FormSet).Write(uint8_t{23}).Write(kDriverFormSet).Write(StringId{2}).Write(StringId{3});
  bare.Write(uint8_t{0}).Write(PlatformSetupClassGuid);
  EXPECT_FALSE(IsSetupFormSetClass(bare.View()));
  ByteVector classed = ToVector(bare.View());
  classed[1] = 23 + sizeof(Guid);
  classed[22] = 1;
  EXPECT_TRUE(IsSetupFormSetClass(classed));
}

TEST_F(FormParserTest, FormsThatLeadToEachOtherHaveNoCycleOfParents) {
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] { ifr.Goto(2, 5, 0); });
    ifr.Form(2, 4, [&] { ifr.Goto(3, 5, 0); });
    ifr.Form(3, 4, [&] {
      ifr.Goto(2, 5, 0);
      ifr.Goto(3, 5, 0);
    });
    ifr.Form(4, 4, [] {});
  });
  Install(ifr);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(Forms().pages.Count(), 5u);
  for (uint16_t start = 1; start < 5; ++start) {
    uint16_t page = start;
    for (int steps = 0; page != 0; ++steps) {
      ASSERT_LT(steps, 5) << "page " << start;
      page = Page(page).parentPage;
    }
  }
  EXPECT_EQ(Page(4).parentPage, 1);  // reached by no REF: under the first form
}

TEST_F(FormParserTest, ReferencesToOtherFormSetsLeadToTheirPagesOrBackHome) {
  constexpr Guid kOther = "1D2C3B4A-0000-4000-8000-000000000002"_guid;
  constexpr Guid kMissing = "1D2C3B4A-0000-4000-8000-000000000003"_guid;
  IfrBuilder other;
  other.FormSet(kOther, 2, 3, {PlatformSetupClassGuid}, [&] {
    other.Form(6, 4, [] {});
    other.Form(7, 4, [&] { other.Numeric(5, 6, {.questionId = 0x77}, numeric_flag::kSize1, 0, 9, 1); });
  });
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] {
      ifr.GotoFormSet(kOther, 7, 5, 6, {.questionId = 0x10});
      ifr.GotoFormSet(kMissing, 2, 5, 6, {.questionId = 0x11});  // falls back to this form set's form 2
      ifr.GotoFormSet(kMissing, 9, 5, 6, {.questionId = 0x12});  // no such form here either
      const HiiRef missingQuestion{0x99, 7, kOther, 0};
      ifr.GotoByValue(5, 6, {.questionId = 0x13},
                      [&] { ifr.DefaultBuffer(kStandardDefaultId, BytesOf(missingQuestion)); });
    });
    ifr.Form(2, 4, [] {});
  });
  Install(other);
  Install(ifr);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  uint16_t otherPage = 0, ownPage = 0, secondPage = 0;
  for (uint16_t number = 1; number < Forms().pages.Count(); ++number) {
    const FormSetGuidEntry* entry = Forms().formSets.Entry(Page(number).formSetIndex);
    if (entry->guid == kOther && Page(number).formId == 7) otherPage = number;
    if (entry->guid == kDriverFormSet) (Page(number).formId == 1 ? ownPage : secondPage) = number;
  }
  EXPECT_EQ(Control(ownPage, 0).destinationPage, otherPage);
  EXPECT_EQ(Page(otherPage).parentPage, ownPage);  // leaving it returns to the REF, not to its own form set
  EXPECT_EQ(Control(ownPage, 1).destinationPage, secondPage);
  EXPECT_EQ(Control(ownPage, 2).destinationPage, ownPage);
  // A REF5 leads to the page its value names, and to no question when the page lacks it.
  EXPECT_EQ(Control(ownPage, 3).destinationPage, otherPage);
  EXPECT_EQ(Control(ownPage, 3).destinationQuestion, 0);
}

TEST_F(FormParserTest, AReferenceByDevicePathLeadsToThatDriversForms) {
  constexpr Guid kOther = "1D2C3B4A-0000-4000-8000-000000000004"_guid;
  static constexpr DevicePathToTextProtocol kConverter{
      .ConvertDevicePathToText =
          Efi([](const DevicePathProtocol*, Boolean, Boolean) { return AllocPoolString(u"VenHw(1D2C3B4A)"); })};
  ASSERT_EQ(InstallProtocol(kConverter), EFI_SUCCESS);
  Handle driver = nullptr;
  const DevicePath path = DevicePath().Append(VendorHardwareNode{kOther});
  ASSERT_EQ(InstallInterface(driver, DevicePathProtocol::kGuid, path.get()), EFI_SUCCESS);
  IfrBuilder other;
  other.FormSet(kOther, 2, 3, {PlatformSetupClassGuid}, [&] {
    other.Form(6, 4, [&] { other.Goto(7, 5, 6); });
    other.Form(7, 4, [] {});
  });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList(kListGuid, {other.FormsPackage()}), driver));

  constexpr StringId kDriverPath = 100, kNoDriverPath = 101;
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] {
      ifr.GotoDevice(kDriverPath, kOther, 7, 5, 6, {.questionId = 0x10});
      ifr.GotoDevice(kDriverPath, kOther, 0, 5, 6, {.questionId = 0x11});  // that driver's first form
      ifr.GotoDevice(kNoDriverPath, kOther, 7, 5, 6, {.questionId = 0x12});
    });
  });
  const ByteVector strings = EnglishStrings(kDriverPath, {u"VenHw(1D2C3B4A)", u"VenHw(0)"});
  Install(ifr, strings);
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  uint16_t first = 0, second = 0, own = 0;
  for (uint16_t number = 1; number < Forms().pages.Count(); ++number) {
    const FormSetGuidEntry* entry = Forms().formSets.Entry(Page(number).formSetIndex);
    if (entry->guid == kOther) (Page(number).formId == 6 ? first : second) = number;
    if (entry->guid == kDriverFormSet) own = number;
  }
  EXPECT_EQ(Control(own, 0).destinationPage, second);
  EXPECT_EQ(Page(second).parentPage, own);
  EXPECT_EQ(Control(own, 1).destinationPage, first);
  // A path that no page's driver has leads nowhere, even though the form set has that form.
  EXPECT_EQ(Control(own, 2).destinationPage, own);
  EXPECT_EQ(Control(own, 2).destinationQuestion, 0);
}

TEST_F(FormParserTest, AReferenceToADriverThatIsNotShownBringsItsFormSetInAndAValueCanNameADriver) {
  constexpr Guid kOther = "1D2C3B4A-0000-4000-8000-000000000005"_guid;
  static const DevicePath path = DevicePath().Append(VendorHardwareNode{kOther});
  static constexpr DevicePathToTextProtocol kToText{
      .ConvertDevicePathToText =
          Efi([](const DevicePathProtocol*, Boolean, Boolean) { return AllocPoolString(u"VenHw(1D2C3B4A)"); })};
  static const DevicePathFromTextProtocol kFromText{
      .ConvertTextToDevicePath = Efi([](const char16_t* text) -> DevicePathProtocol* {
        if (StringView(text) != u"VenHw(1D2C3B4A)") return nullptr;
        auto* copy = static_cast<DevicePathProtocol*>(AllocPool(path.View().size()));
        std::memcpy(copy, path.View().data(), path.View().size());
        return copy;
      })};
  ASSERT_EQ(InstallProtocol(kToText), EFI_SUCCESS);
  ASSERT_EQ(InstallProtocol(kFromText), EFI_SUCCESS);
  Handle driver = nullptr;
  ASSERT_EQ(InstallInterface(driver, DevicePathProtocol::kGuid, path.get()), EFI_SUCCESS);
  IfrBuilder other;
  other.FormSet(kOther, 2, 3, {PlatformSetupClassGuid}, [&] {
    other.Form(6, 4, [] {});
    other.Form(7, 4, [] {});
  });
  const HiiHandle otherHandle = *AddHiiPackageList(MakeHiiPackageList(kListGuid, {other.FormsPackage()}), driver);

  constexpr StringId kDriverPath = 100;
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 4, [&] {
      ifr.GotoDevice(kDriverPath, kOther, 7, 5, 6, {.questionId = 0x10});
      const HiiRef byDriver{0, 0, Guid{}, kDriverPath};
      ifr.GotoByValue(5, 6, {.questionId = 0x11}, [&] { ifr.DefaultBuffer(kStandardDefaultId, BytesOf(byDriver)); });
    });
  });
  const HiiHandle own = Install(ifr, EnglishStrings(kDriverPath, {u"VenHw(1D2C3B4A)"}));
  // Only this form set is shown, as SendForm shows the handles it was given.
  ShownHandleList() = {own};
  Forms().shownHandleList = ShownHandleList();
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  uint16_t first = 0, target = 0, ownPage = 0;
  for (uint16_t number = 1; number < Forms().pages.Count(); ++number) {
    const FormSetGuidEntry* entry = Forms().formSets.Entry(Page(number).formSetIndex);
    if (entry->guid == kOther) (Page(number).formId == 7 ? target : first) = number;
    if (entry->guid == kDriverFormSet) ownPage = number;
  }
  ASSERT_NE(target, 0);
  EXPECT_EQ(Control(ownPage, 0).destinationPage, target);
  EXPECT_EQ(Page(target).parentPage, ownPage);
  EXPECT_EQ(ShownHandleList(), (std::vector<HiiHandle>{own, otherHandle}));
  // A REF5 whose value names the driver leads to the first page of its forms.
  EXPECT_EQ(Control(ownPage, 1).destinationPage, first);
  ShownHandleList().clear();
}

TEST_F(FormParserTest, StoresAreMergedAndNameValueQuestionsGetARecordEach) {
  IfrBuilder ifr;
  ifr.FormSet(kDriverFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    // A name/value store under the GUID of a store declared before it leaves that store alone.
    ifr.VarStoreEfi(3, kStore, 7, 4, "EfiStore");
    ifr.VarStoreNameValue(2, kStore);
    ifr.Form(1, 4, [&] {
      for (uint16_t i = 0; i < 3; ++i) {
        ifr.Numeric(
            5, 6,
            {.questionId = static_cast<uint16_t>(0x30 + i), .varStore = 2, .offset = static_cast<uint16_t>(100 + i)},
            numeric_flag::kSize2, 0, 10, 1);
      }
      ifr.Numeric(5, 6, {.questionId = 0x40, .varStore = 3, .offset = 0}, numeric_flag::kSize4, 0, 10, 1);
      ifr.Numeric(5, 6, {.questionId = 0x41, .varStore = 9, .offset = 0}, numeric_flag::kSize4, 0, 10, 1);
    });
  });
  Install(ifr, EnglishStrings(100, {u"Name0", u"Name1", u"Name2"}));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  std::vector<String> nameValue;
  for (uint32_t i = 0; i < Forms().variables.Count(); ++i) {
    const VariableRecord* record = Forms().variables.Variable(i);
    if ((record->storageFlags & storage_flag::kNameValue) != 0) nameValue.push_back(record->Name());
  }
  EXPECT_EQ(nameValue, (std::vector<String>{u"Name0", u"Name1", u"Name2"}));
  EXPECT_EQ(GetQuestionStorageOffset(Control(1, 1)), 0);
  EXPECT_EQ(Forms().variables.Variable(Control(1, 3).variable)->Name(), u"EfiStore");
  // A varstore id that the form set never declared keeps its value nowhere but in the cache.
  const VariableRecord* unknown = Forms().variables.Variable(Control(1, 4).variable);
  EXPECT_EQ(unknown->storageFlags, storage_flag::kReadOnly | storage_flag::kNoStorage);
}

TEST_F(FormParserTest, ADamagedPackageIsLeftOut) {
  const IfrBuilder good = DriverForms();
  struct Case {
    const char* what;
    std::function<void(ByteVector&)> damage;
  };
  const Case cases[] = {
      {"an unclosed scope", [](ByteVector& p) { p.resize(p.size() - 2); }},
      {"an opcode of length 0", [](ByteVector& p) { p[4 + 23 + 16 + 1] = 0; }},
      {"a length past the package", [](ByteVector& p) { p[4 + 23 + 16 + 1] = 0x7F; }},
  };
  for (const Case& c : cases) {
    ByteVector package = good.FormsPackage();
    c.damage(package);
    StoreLittleEndian(MutableByteSpan(package).first(3), package.size());
    EXPECT_NE(ValidateFormsPackage(package), EFI_SUCCESS) << c.what;
    firmware.Reboot();
    ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList(kListGuid, {package})));
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS) << c.what;
    EXPECT_EQ(Forms().pages.Count(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace foyer::test
