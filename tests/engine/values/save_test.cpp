#include "engine/values/save.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "platform/services/ifr_builder.h"
#include "strings/foyer.h"
#include "strings/foyer/values.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

constexpr Guid kBoardGuid = "6A2F4E81-0C3B-4D5A-9E7F-1B2C3D4E5F60"_guid;
constexpr uint32_t kFirst = 58, kSecond = 59, kStore = 60;

class SaveTest : public ValuesTest {
 protected:
  SaveTest() {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}, {"fr-FR"}};
    std::vector<VariableRecord> records(kStore + 1, Placeholder());
    records[kLanguageVariable] = Record(u"PlatformLang", kGlobalVariableGuid, 0);
    records[kFirst] = Record(u"First", kBoardGuid, 4, storage_flag::kEfiVariable);
    records[kSecond] = Record(u"Second", kBoardGuid, 4, storage_flag::kEfiVariable);
    records[kStore] = Store(kSetupStore, RegisterBoardForms());
    UseVariables(records);
    RecordMessageBoxes();
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("en-US")));
    firmware.runtime.Set({u"First", kBoardGuid}, kPersistentBoot, ByteVector{1, 1, 1, 1});
    firmware.runtime.Set({u"Second", kBoardGuid}, kPersistentBoot, ByteVector{2, 2, 2, 2});
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    EXPECT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  }

  ByteVector Stored(StringView name, const Guid& guid = kBoardGuid) const {
    return firmware.runtime.Get({String(name).c_str(), guid});
  }

  // One edit in each variable, each a different kind of store.
  void EditAll() {
    SetVariableValueAs<uint8_t>(kFirst, 0, 0xA1);
    SetVariableValueAs<uint8_t>(kSecond, 3, 0xA2);
    SetVariableValueAs<uint32_t>(kStore, 2000, 0xA3A3A3A3);
  }
};

TEST_F(SaveTest, AFailedWriteKeepsTheEditsAndTellsTheUser) {
  for (const StringView failing : {u"First", u"Second", u"Setup"}) {
    BuildVariableCache();
    const ByteVector before = Stored(failing, failing == u"Setup" ? kSetupStore.guid : kBoardGuid);
    EditAll();
    shownBoxes.clear();
    firmware.FailWritesTo(failing, EFI_DEVICE_ERROR);

    EXPECT_FALSE(SaveChangedVariables()) << ToAscii(failing);
    EXPECT_TRUE(UnsavedValuesFlag);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].title, OwnText(str::kSaveFailedTitle));
    // The variable that failed holds its old value, whole; the edits are all still there.
    EXPECT_EQ(Stored(failing, failing == u"Setup" ? kSetupStore.guid : kBoardGuid), before);
    EXPECT_EQ(*GetVariableValueAs<uint8_t>(kFirst, 0), 0xA1);
    EXPECT_EQ(*GetVariableValueAs<uint8_t>(kSecond, 3), 0xA2);
    EXPECT_EQ(*GetVariableValueAs<uint32_t>(kStore, 2000), 0xA3A3A3A3);

    firmware.FailWritesTo(failing, EFI_SUCCESS);
    shownBoxes.clear();
    EXPECT_TRUE(SaveChangedVariables());
    EXPECT_FALSE(UnsavedValuesFlag);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(Stored(u"First"), (ByteVector{0xA1, 1, 1, 1}));
    EXPECT_EQ(Stored(u"Second"), (ByteVector{2, 2, 2, 0xA2}));
    EXPECT_EQ(ReadAt<uint32_t>(Stored(u"Setup", kSetupStore.guid), 2000).ValueOr(0), 0xA3A3A3A3);
    firmware.runtime.Set({u"First", kBoardGuid}, kPersistentBoot, ByteVector{1, 1, 1, 1});
    firmware.runtime.Set({u"Second", kBoardGuid}, kPersistentBoot, ByteVector{2, 2, 2, 2});
    firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, ByteVector(kSetupStore.size));
  }
}

TEST_F(SaveTest, ASaveReconnectsTheDriversOfTheListedFormSetsOnce) {
  ReconnectHandleList().push_back(reinterpret_cast<HiiHandle>(FindVariableRecord(kStore)->handle));
  ASSERT_TRUE(SaveChangesWithoutConfirm());  // not this one
  EXPECT_TRUE(firmware.handles.disconnected.empty());
  ASSERT_TRUE(SaveChangedVariables());
  EXPECT_THAT(firmware.handles.disconnected, testing::ElementsAre(board::SetupStoresHandle()));
  EXPECT_THAT(firmware.handles.connected, testing::ElementsAre(board::SetupStoresHandle()));
  ASSERT_TRUE(SaveChangedVariables());
  EXPECT_EQ(firmware.handles.connected.size(), 1u);
}

TEST_F(SaveTest, AStoreThatRefusesAnUnchangedValueDoesNotFailTheSave) {
  firmware.FailWritesTo(u"Second", EFI_WRITE_PROTECTED);
  SetVariableValueAs<uint8_t>(kFirst, 0, 0xA1);
  EXPECT_TRUE(SaveChangedVariables());
  EXPECT_TRUE(shownBoxes.empty());
  EXPECT_EQ(Stored(u"First")[0], 0xA1);
}

TEST_F(SaveTest, ARefusedConfirmationSavesNothing) {
  SetVariableValueAs<uint8_t>(kFirst, 0, 0xA1);
  answer = 1;
  EXPECT_FALSE(SaveChangesAndReset());
  EXPECT_EQ(Stored(u"First")[0], 1);
  EXPECT_FALSE(ResetRequiredFlag);
  answer = 0;
  EXPECT_TRUE(SaveChangesAndReset());
  EXPECT_EQ(Stored(u"First")[0], 0xA1);
  EXPECT_TRUE(ResetRequiredFlag && ChangesSavedFlag);
  EXPECT_EQ(shownBoxes.back().text, OwnText(str::kSaveResetText));
}

TEST_F(SaveTest, ADiscardPutsBackTheLanguageOfSetupEntryUnlessANewerOneWasSaved) {
  SetVariableValueAs<uint16_t>(kLanguageVariable, 0, 1);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid), ToVector(TerminatedBytes(std::string("fr-FR"))));
  SetVariableValueAs<uint8_t>(kFirst, 0, 0xA1);
  ASSERT_EQ(DiscardChanges(false), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid), ToVector(TerminatedBytes(std::string("en-US"))));
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kFirst, 0), 1);
  EXPECT_FALSE(UnsavedValuesFlag);

  SetVariableValueAs<uint16_t>(kLanguageVariable, 0, 1);
  ASSERT_TRUE(SaveChangedVariables());
  ASSERT_EQ(DiscardChanges(false), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid), ToVector(TerminatedBytes(std::string("fr-FR"))));
}

TEST_F(SaveTest, QuittingWithoutSavingKeepsTheResetOfAnEarlierSave) {
  ASSERT_TRUE(SaveChangesAndReset());
  SetVariableValueAs<uint8_t>(kFirst, 0, 0xA1);
  uint8_t refused = 0;
  answer = 1;
  EXPECT_EQ(DiscardChanges(true, &refused), EFI_ABORTED);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kFirst, 0), 0xA1);
  answer = 0;
  EXPECT_TRUE(DiscardChangesConfirmed());
  EXPECT_TRUE(ResetRequiredFlag);
  EXPECT_FALSE(ChangesSavedFlag);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kFirst, 0), 1);
}

// The board's form set over its "Setup" store, parsed as setup parses it.
class LoadDefaultsTest : public ValuesTest {
 protected:
  static constexpr uint16_t kCovered = 104, kImageCovered = 2017, kUncovered = 50, kDerived = 105;

  LoadDefaultsTest() {
    // Only this test's form set, without the board's own.
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      ifr.Form(1, 4, [&] {
        ifr.Numeric(5, 6, {.questionId = 0x20, .varStore = 1, .offset = kCovered}, numeric_flag::kSize1, 0, 200, 1,
                    [&] { ifr.Default(kStandardDefaultId, IfrValueType::Uint8, 7); });
        ifr.OneOf(7, 8, {.questionId = 0x21, .varStore = 1, .offset = kImageCovered}, numeric_flag::kSize1, [&] {
          ifr.Option(9, 0, option_flag::kDefault);
          ifr.Option(10, 1);
        });
        // default value = the first question's value + 10
        ifr.Numeric(5, 6, {.questionId = 0x22, .varStore = 1, .offset = kDerived}, numeric_flag::kSize1, 0, 200, 1,
                    [&] {
                      ifr.DefaultExpression(kStandardDefaultId, IfrValueType::Other, [&] {
                        ifr.QuestionRef(0x20);
                        ifr.Constant(IfrValueType::Uint8, 10);
                        ifr.Operator(IfrOp::Add);
                      });
                    });
      });
    });
    const ByteVector list = MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4DFF"_guid, {ifr.FormsPackage()});
    EXPECT_TRUE(AddHiiPackageList(list, board::SetupStoresHandle()));
    ByteVector stored(kSetupStore.size);
    stored[kCovered] = 9;
    stored[kUncovered] = 0x42;
    stored[kDerived] = 3;
    firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, stored);
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    EXPECT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
    setup = IndexOf(u"Setup");
  }

  uint32_t setup = UINT32_MAX;
};

TEST_F(LoadDefaultsTest, TheDefaultStoreImageWinsOverTheFormsAndOnlyQuestionsChange) {
  ASSERT_NE(setup, UINT32_MAX);
  ASSERT_FALSE(IsSystemVariableIndex(setup));
  EXPECT_EQ(OptimalDefaults()->Value(setup)[kImageCovered], 1);  // the board's image, over the form's 0
  EXPECT_EQ(FailSafeDefaults()->Value(setup)[kImageCovered], 1);

  // An edit outside any question survives the defaults; the questions take them.
  SetVariableValueAs<uint8_t>(setup, kUncovered, 0x43);
  EXPECT_EQ(LoadDefaultsConfirmed(*OptimalDefaults()), 0);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kCovered), 0);  // the image's byte
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kImageCovered), 1);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kUncovered), 0x43);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kDerived), 0 + 10);  // computed over the loaded default
  EXPECT_TRUE(ResetRequiredFlag);

  ASSERT_TRUE(SaveChangedVariables());
  const ByteVector saved = firmware.runtime.Get({u"Setup", kSetupStore.guid});
  EXPECT_EQ(saved[kImageCovered], 1);
  EXPECT_EQ(saved[kUncovered], 0x43);
}

}  // namespace
}  // namespace foyer::test
