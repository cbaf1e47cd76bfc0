#include "engine/forms/setup_database.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// What a parse gave, with addresses turned into offsets into their package so that two parses compare.
struct Snapshot {
  std::vector<ByteVector> pages;
  std::vector<ByteVector> controls;
  std::vector<ByteVector> variables;
};

Snapshot Take() {
  Snapshot snapshot;
  const EngineForms& forms = Forms();
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    PageRecord page = *forms.pages.Page(static_cast<uint16_t>(number));
    snapshot.pages.push_back(ToVector(BytesOf(page)));
    for (uint32_t i = 0; i < page.controlCount; ++i) {
      const ControlRecord* control =
          forms.controls.At(forms.pages.Page(static_cast<uint16_t>(number))->ControlOffset(i));
      ByteVector bytes = ToVector(BytesAt(control, control->Size()));
      auto& copy = *reinterpret_cast<ControlRecord*>(bytes.data());
      const ByteSpan package = PackageHolding(control->Opcode());
      copy.opcode = package.empty() ? 0 : control->Opcode() - package.data();
      const ByteSpan held = PackageHolding(control->Condition());
      copy.condition = held.empty() ? 0 : control->Condition() - held.data();
      snapshot.controls.push_back(std::move(bytes));
    }
  }
  for (uint32_t i = 0; i < forms.variables.Count(); ++i) {
    snapshot.variables.push_back(ToVector(BytesOf(*forms.variables.Variable(i))));
  }
  return snapshot;
}

uint32_t CountDynamicPages() {
  uint32_t count = 0;
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    if ((Forms().pages.Page(static_cast<uint16_t>(number))->flags & page_flag::kDynamicTopLevel) != 0) ++count;
  }
  return count;
}

TEST_F(DriverTest, TheStaticAndTheParsedPathGiveTheSameForms) {
  ASSERT_TRUE(Database().Loaded());
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const Snapshot fromDatabase = Take();
  EXPECT_EQ(CountDynamicPages(), 0u);

  // A database made for another length of the package: the form set is parsed from its IFR instead.
  auto* lengths = const_cast<uint8_t*>(Database().packageLengths.data());
  ++lengths[0];
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const Snapshot parsed = Take();
  --lengths[0];

  EXPECT_EQ(CountDynamicPages(), 0u);
  ASSERT_EQ(fromDatabase.pages.size(), parsed.pages.size());
  EXPECT_EQ(fromDatabase.pages, parsed.pages);
  ASSERT_EQ(fromDatabase.controls.size(), parsed.controls.size());
  for (size_t i = 0; i < parsed.controls.size(); ++i) EXPECT_EQ(fromDatabase.controls[i], parsed.controls[i]) << i;
  EXPECT_EQ(fromDatabase.variables, parsed.variables);
}

TEST_F(DriverTest, TheBoardsTabsAreRootEntriesAndItsStoresFollowTheFixedVariables) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const EngineForms& forms = Forms();
  const PageRecord* first = forms.pages.Page(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->formId, board::form::kRoot);
  EXPECT_EQ(first->parentPage, kRootPage);

  std::vector<uint16_t> tabs;
  const PageRecord* root = forms.pages.Page(kRootPage);
  for (uint32_t i = 0; i < root->controlCount; ++i) {
    const ControlRecord* entry = forms.controls.At(root->ControlOffset(i));
    if (entry->Is(ControlType::Submenu) && (entry->flags & control_flag::kActive) != 0) {
      tabs.push_back(forms.pages.Page(entry->destinationPage)->formId);
    }
  }
  EXPECT_EQ(tabs, (std::vector<uint16_t>{10002, 10003, 10004, 10005, 10006, 10008, 10009, 10010}));
  for (uint32_t number = 2; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    EXPECT_EQ(page->flags & page_flag::kTopLevel, 0u) << page->formId;
    EXPECT_NE(page->parentPage, kRootPage) << page->formId;
  }

  // The database's variables keep their indices and are claimed by the form set; its other stores follow them.
  const VariableRecord setup = *forms.variables.Variable(0);
  EXPECT_TRUE(setup.HasName(u"Setup"));
  EXPECT_EQ(setup.size, board::kSetupVarStore.size);
  const uint64_t handle = forms.pages.Page(1)->handle;
  for (const uint32_t index : {0u, 1u, 2u, 5u, 7u, 11u, 18u, 26u, 48u}) {
    const VariableRecord claimed = *forms.variables.Variable(index);
    EXPECT_EQ(claimed.handle, handle) << index;
  }
  uint32_t fan = 0;
  for (uint32_t i = 0; i < forms.variables.Count(); ++i) {
    if (forms.variables.Variable(i)->HasName(u"ZeloAiroSetupData")) fan = i;
  }
  EXPECT_GE(fan, 58u);
}

TEST_F(DriverTest, AnotherDriversFormSetHangsUnderTheGotoThatListsThem) {
  IfrBuilder ifr;
  ifr.FormSet("4E5F6A7B-0000-4000-8000-000000000001"_guid, 2, 3, {PlatformSetupClassGuid},
              [&] { ifr.Form(1, 4, [&] { ifr.Text(5, 6); }); });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("4E5F6A7B-0000-4000-8000-0000000000FF"_guid, {ifr.FormsPackage()})));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  const EngineForms& forms = Forms();
  const PageRecord* driver = forms.pages.Page(static_cast<uint16_t>(forms.pages.Count() - 1));
  EXPECT_EQ(driver->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel), 0x21u);
  EXPECT_EQ(forms.pages.Page(driver->parentPage)->formId, board::form::kAdvanced);
  EXPECT_EQ(firmware.runtime.Get({u"DynamicPageCount", DynamicPageCountGuid}), ByteVector({1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FirmwareTest, ADatabaseIsFoundOnlyWithAWholeHeaderInside) {
  const auto section = [](ByteVector database, size_t lead) {
    ByteVector bytes(16 + lead);
    bytes.insert(bytes.end(), database.begin(), database.end());
    return *Bytes::Copy(bytes);
  };
  SetupDatabaseHeader header{};
  header.signature = kSetupDatabaseSignature;
  ByteVector database(256);
  header.screenStrings = header.pageTable = header.controlSection = header.variableList = header.packageLengths =
      header.specialControls = header.formSetList = 100;
  CopyBytes(database, BytesOf(header));

  EXPECT_EQ(UseSetupDatabase(section(database, 3), 16), EFI_SUCCESS);
  EXPECT_EQ(Forms().pages.Count(), 0u);
  EXPECT_EQ(GetPageRecord(0).status(), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(IsModalPage(7));

  // The signature in the last three bytes is no database.
  EXPECT_EQ(UseSetupDatabase(section({0x24, 0x53, 0x50}, 0), 16), EFI_NOT_FOUND);
  for (const size_t field : {offsetof(SetupDatabaseHeader, pageTable), offsetof(SetupDatabaseHeader, formSetList)}) {
    ByteVector broken = database;
    StoreLittleEndian(MutableByteSpan(broken).subspan(field, 4), 0x10000);
    EXPECT_NE(UseSetupDatabase(section(broken, 0), 16), EFI_SUCCESS) << field;
  }
  ByteVector truncated(database.begin(), database.begin() + 40);
  EXPECT_NE(UseSetupDatabase(section(truncated, 0), 16), EFI_SUCCESS);
}

}  // namespace
}  // namespace foyer::test
