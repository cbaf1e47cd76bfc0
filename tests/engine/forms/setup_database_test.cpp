/*
 * Checks how setup forms reach the engine: from the ready-made database where a form set's package
 * has the recorded length, and from its IFR otherwise. Tests that use the board's forms parse them
 * first and then follow page, control and variable records through Forms(). Two tests build
 * databases by hand, one to see static pages renumbered and one to see damaged headers refused.
 * Forms() and Database() are shared state, so the comparison of both paths and the renumbering
 * test put back what they change.
 */
#include "engine/forms/setup_database.h"

#include <map>
#include <set>

#include "board/forms/main_form_set.h"
#include "board/setup/setup_stores.h"
#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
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

// Copies the records by value, so that the result stays valid when a later parse rebuilds the
// lists. Controls are taken page by page, which makes their order part of what is compared.
Snapshot Take() {
  Snapshot snapshot;
  const EngineForms& forms = Forms();
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    PageRecord page = *forms.pages.Page(static_cast<uint16_t>(number));
    snapshot.pages.push_back(ToVector(BytesOf(page)));
    for (uint32_t i = 0; i < page.controlCount; ++i) {
      // A page's control offsets lie behind its record in the page block. ControlOffset must
      // therefore be asked of the record in place, as the local copy has only the fixed part.
      const ControlRecord* control =
          forms.controls.At(forms.pages.Page(static_cast<uint16_t>(number))->ControlOffset(i));
      // Size() covers the defaults and entries behind the fixed fields, so they are compared too.
      ByteVector bytes = ToVector(BytesAt(control, control->Size()));
      auto& copy = *reinterpret_cast<ControlRecord*>(bytes.data());
      const ByteSpan package = PackageHolding(control->Opcode());
      // An offset into the package stays the same wherever the package was loaded. An opcode that
      // no package holds becomes 0.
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
  // The database was made from the form set as it is installed, so its pages are the ones taken.
  ASSERT_EQ(Database().PackageLength(1), board::BuildMainFormsPackage().size());
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const Snapshot fromDatabase = Take();
  // The board's own form set must not count as a dynamic page, neither here nor after the parse
  // below.
  EXPECT_EQ(CountDynamicPages(), 0u);

  // A database made for another length of the package: the form set is parsed from its IFR instead.
  auto* lengths = const_cast<uint8_t*>(Database().packageLengths.data());
  // The recorded length is now off by 1, or by 255 if the byte wraps from 0xFF to 0. Either way it
  // no longer matches the installed package.
  ++lengths[0];
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const Snapshot parsed = Take();
  // Put back before the comparisons, since a failing ASSERT among them would leave the test with
  // the database still changed.
  --lengths[0];

  EXPECT_EQ(CountDynamicPages(), 0u);
  ASSERT_EQ(fromDatabase.pages.size(), parsed.pages.size());
  EXPECT_EQ(fromDatabase.pages, parsed.pages);
  // The loop below indexes both lists by the parsed count, so a difference in size has to end the
  // test first.
  ASSERT_EQ(fromDatabase.controls.size(), parsed.controls.size());
  for (size_t i = 0; i < parsed.controls.size(); ++i) EXPECT_EQ(fromDatabase.controls[i], parsed.controls[i]) << i;
  EXPECT_EQ(fromDatabase.variables, parsed.variables);
}

TEST_F(DriverTest, TheBoardsTabsAreRootEntriesAndItsStoresFollowTheFixedVariables) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  const EngineForms& forms = Forms();
  const PageRecord* first = forms.pages.Page(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->formId, kRootFormId);
  EXPECT_EQ(first->parentPage, kRootPage);
  // Form-set entry 1 is the main form set with its class and subclass; the boot flows look for it there.
  const FormSetGuidEntry* main = forms.formSets.Entry(first->formSetIndex);
  EXPECT_EQ(first->formSetIndex, 1);
  EXPECT_TRUE(main->guid == board::MainFormSetGuid && main->classCode == 1 && main->subclass == 0);

  // The board's health monitor publishes a form set too: a top-level page of its own, which no tab leads to.
  const uint64_t mainHandle = first->handle;
  std::vector<uint16_t> tabs;
  const PageRecord* root = forms.pages.Page(kRootPage);
  for (uint32_t i = 0; i < root->controlCount; ++i) {
    const ControlRecord* entry = forms.controls.At(root->ControlOffset(i));
    // An entry counts as a tab when it is an active submenu whose destination has the main form
    // set's handle. That leaves out the health monitor's entry. The list keeps the root page's
    // order, so the expectation below checks the order of the tabs as well.
    if (entry->Is(ControlType::Submenu) && (entry->flags & control_flag::kActive) != 0) {
      const PageRecord* destination = forms.pages.Page(entry->destinationPage);
      if (destination->handle == mainHandle) tabs.push_back(destination->formId);
    }
  }
  EXPECT_EQ(tabs, (std::vector<uint16_t>{kShortlistFormId, kStartFormId, kTuningFormId, kAdvancedFormId, kMonitorFormId,
                                         kBootFormId, kToolsFormId, kExitFormId}));
  uint32_t otherPages = 0;
  // Page 1 is the main form set's first page and hangs directly under the root. Its other pages
  // must be reached through a tab, so they are neither top-level nor children of the root page.
  for (uint32_t number = 2; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page->handle != mainHandle) {
      ++otherPages;
      continue;
    }
    EXPECT_EQ(page->flags & page_flag::kTopLevel, 0u) << page->formId;
    EXPECT_NE(page->parentPage, kRootPage) << page->formId;
  }
  EXPECT_EQ(otherPages, 1u);

  // The database's variables keep their indices and are claimed by the form set; its other stores follow them.
  const VariableRecord setup = *forms.variables.Variable(0);
  EXPECT_TRUE(setup.HasName(u"Setup"));
  EXPECT_EQ(setup.size, board::kSetupVarStore.size);
  const uint64_t handle = forms.pages.Page(1)->handle;
  // A sample of the fixed indices. Parsing the form set puts its handle into a variable's record,
  // so an unclaimed one would show another handle.
  for (const uint32_t index : {0u, 1u, 2u, 5u, 7u, 11u, 18u, 26u, 48u}) {
    const VariableRecord claimed = *forms.variables.Variable(index);
    EXPECT_EQ(claimed.handle, handle) << index;
  }
  // Conditions and callbacks name questions by id: no two questions of the form set share one.
  std::set<uint16_t> ids;
  forms.controls.ForEach([&](uint32_t, const ControlRecord& control) {
    // Rules and controls without a question id are left out, as they are not questions that can be
    // named by id.
    if (control.handle == handle && control.questionId != 0 && !control.Is(ControlType::Rule)) {
      EXPECT_TRUE(ids.insert(control.questionId).second) << control.questionId;
    }
  });
  // Stays 0 when the store is not found, which fails the check below just as an index among the
  // fixed variables would.
  uint32_t fan = 0;
  for (uint32_t i = 0; i < forms.variables.Count(); ++i) {
    if (forms.variables.Variable(i)->HasName(u"ZeloAiroSetupData")) fan = i;
  }
  EXPECT_GE(fan, 58u);
}

// Each control of the board's form set, with its page.
template <typename Visit>
void ForEachBoardControl(Visit visit) {
  const EngineForms& forms = Forms();
  for (uint16_t number = 1; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(number);
    // ServesForm() stands in the loop's condition, so a page that serves no form gives no visit at
    // all. No handle is compared, so pages of other form sets, such as the health monitor's, are
    // visited as well.
    for (uint32_t i = 0; page->ServesForm() && i < page->controlCount; ++i) {
      visit(*page, *forms.controls.At(page->ControlOffset(i)));
    }
  }
}

TEST_F(DriverTest, EachSpecialKindHasItsQuestionUnderAMarkerOfItsVariable) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  struct Found {
    uint16_t value;
    uint16_t form;
    uint16_t destinationForm;
    ControlType type;
  };
  std::map<uint32_t, std::vector<Found>> byKind;
  bool shell = false;
  ForEachBoardControl([&](const PageRecord& page, const ControlRecord& control) {
    const SpecialControlRecord* special = nullptr;
    // Gives the compare value and, for a special control, also sets the pointer. It stays null for
    // an ordinary control, which is why it is cleared for each one.
    const uint16_t value = GetConditionCompareValue(control, &special);
    if (special == nullptr) return;
    // Looked at before the check for a kind, so that a boot file control without a kind is still
    // noticed.
    if ((special->flags & special_flag::kBootFile) != 0) shell = true;
    if ((special->flags & special_flag::kHasKind) == 0) return;
    const PageRecord* destination =
        control.destinationPage != kNoPage ? Forms().pages.Page(control.destinationPage) : nullptr;
    byKind[special->kind].push_back(
        {value, page.formId, destination != nullptr ? destination->formId : uint16_t{0}, control.Type()});
  });
  EXPECT_TRUE(shell);

  constexpr uint16_t kList = 0xFFFF;
  // Kind, how many questions, and the form that a goto among them opens when it is not its own.
  struct Expected {
    uint32_t kind;
    size_t questions;
    uint16_t subForm;
  };
  // Kinds that are found but not listed here are not compared. A form of 0 in the last column
  // stands for the page the question itself is on.
  const Expected expected[] = {
      {1, 3, 0},   // the boot order and the delete list, and the boot override gotos
      {2, 11, 0},  // the commands
      {3, 1, 0},
      {5, 1, 0},
      {7, 2, board::form::kLegacyGroup},
      {8, 1, board::form::kDriveSecurity},
      {14, 1, 0},
      {16, 1, board::form::kDriverHealth},
      {17, 1, 0},
      {18, 2, 0},
  };
  for (const Expected& e : expected) {
    // Indexing the map makes an empty list for a kind that was not found, so the count below fails
    // with the kind's number.
    const std::vector<Found>& found = byKind[e.kind];
    EXPECT_EQ(found.size(), e.questions) << "kind " << e.kind;
    for (const Found& question : found) {
      // Questions of kind 2 must each carry a value other than 0xFFFF, while those of the other
      // listed kinds must carry exactly that one.
      EXPECT_EQ(question.value == kList, e.kind != 2) << "kind " << e.kind;
      if (question.type != ControlType::Submenu) continue;
      // The goto of kind 8 must open the drive security form, for example, while the gotos of kind
      // 1 must lead back to the form they stand on.
      EXPECT_EQ(question.destinationForm, e.subForm != 0 ? e.subForm : question.form) << "kind " << e.kind;
    }
  }
}

TEST_F(DriverTest, OneOfsOverPresetBytesOfferEveryValueThePresetsWrite) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  struct Byte {
    const char16_t* store;
    uint16_t offset;
    std::vector<uint64_t> written;
  };
  const Byte bytes[] = {
      {u"CpuSetup", 9, {1, 255}},     {u"CpuSetup", 11, {1, 255}},
      {u"CpuSetup", 15, {1, 255}},    {u"CpuSetup", 70, {8, 255}},
      {u"SaSetup", 62, {1}},          {u"SaSetup", 87, {0, 3}},
      {u"SaSetup", 91, {3}},          {u"SaSetup", 382, {0, 2, 3}},
      {u"SaSetup", 811, {0, 2}},      {u"SaSetup", 815, {0, 2}},
      {u"PchSetup", 67, {1}},         {u"PchSetup", 68, {0, 1}},
      {u"PchSetup", 142, {0, 1}},     {u"PchSetup", 270, {0, 2, 3, 4}},
      {u"PchSetup", 1270, {0, 2, 3}}, {u"Setup", 1972, {0, 1, 2, 3}},
  };
  for (const Byte& byte : bytes) {
    // Empty until a matching question is seen, which tells a missing question from one that offers
    // no options.
    std::optional<std::vector<uint64_t>> offered;
    ForEachBoardControl([&](const PageRecord&, const ControlRecord& control) {
      const VariableRecord* variable = Forms().variables.Variable(control.variable);
      // A question is found by where its value is stored, not by its id. If several match, the
      // last one visited gives the options.
      if (!control.Is(ControlType::OneOf) || !variable->HasName(byte.store) ||
          GetQuestionStorageOffset(control) != byte.offset) {
        return;
      }
      offered = BuildOptionList(control)->values;
    });
    ASSERT_TRUE(offered) << String(byte.store).size() << " " << byte.offset;
    // The check goes one way: byte 9 of CpuSetup must offer 1 and 255, and may offer more. A
    // preset could otherwise store a value that its question has no option for.
    for (const uint64_t value : byte.written) {
      EXPECT_NE(std::find(offered->begin(), offered->end(), value), offered->end()) << byte.offset << " " << value;
    }
  }
}

TEST_F(DriverTest, TheFrontPanelsActionLeavesTheFormSetWithoutSaving) {
  HiiConfigAccessProtocol* access = nullptr;
  ASSERT_EQ(Boot().HandleProtocol(board::SetupStoresHandle(), &HiiConfigAccessProtocol::kGuid,
                                  reinterpret_cast<void**>(&access)),
            EFI_SUCCESS);
  BrowserActionRequest request = BrowserActionRequest::None;
  EXPECT_EQ(access->Callback(access, BrowserAction::Changed, board::question::kFrontPanel, 0, nullptr, &request),
            EFI_SUCCESS);
  // The callback answers through the request pointer: the browser is asked to leave the form and
  // discard, so no save goes with it.
  EXPECT_EQ(request, BrowserActionRequest::FormDiscardExit);
  // Reset by hand because the first call changed it. A question the callback does not handle must
  // leave it alone.
  request = BrowserActionRequest::None;
  EXPECT_EQ(access->Callback(access, BrowserAction::Changed, board::question::kTuningMode, 0, nullptr, &request),
            EFI_UNSUPPORTED);
  EXPECT_EQ(request, BrowserActionRequest::None);
}

TEST_F(DriverTest, AnActiveTimeShorterThanTheDelaysBeforeItRefusesTheSave) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  // Changes only the cache, which is what the conditions are evaluated against. A failing ASSERT
  // in here ends the lambda and not the test.
  const auto set = [](uint16_t offset, uint8_t value) {
    ASSERT_EQ(SetVariableValue(kBoardSetupVariable, offset, 1, &value), EFI_SUCCESS);
  };
  set(board::setup::kCasLatency, 16);
  set(board::setup::kRcdDelay, 18);
  set(board::setup::kRasTime, 0);  // left to the memory's profile
  // The limit is the sum of the two delays, 16 + 18 = 34. An active time of 0 is below it but is
  // accepted, 30 is refused, and 34 passes because equal is enough.
  EXPECT_FALSE(CheckNoSubmitConditions());
  set(board::setup::kRasTime, 30);
  // Queued before the call, because the box is shown and answered while the check runs.
  firmware.keyboard.Queue(Key::Enter);  // for the box that tells why
  EXPECT_TRUE(CheckNoSubmitConditions());
  set(board::setup::kRasTime, 34);
  EXPECT_FALSE(CheckNoSubmitConditions());
}

TEST_F(DriverTest, AnotherDriversFormSetHangsUnderTheGotoThatListsThem) {
  IfrBuilder ifr;
  ifr.FormSet("4E5F6A7B-0000-4000-8000-000000000001"_guid, 2, 3, {PlatformSetupClassGuid},
              [&] { ifr.Form(1, 4, [&] { ifr.Text(5, 6); }); });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("4E5F6A7B-0000-4000-8000-0000000000FF"_guid, {ifr.FormsPackage()})));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  const EngineForms& forms = Forms();
  // The added form set is parsed after the board's, so its only page is the last one.
  const PageRecord* driver = forms.pages.Page(static_cast<uint16_t>(forms.pages.Count() - 1));
  // Both flags are set, yet the parent is the advanced page and not the root: a dynamic page keeps
  // its top-level mark while it hangs under the goto.
  EXPECT_EQ(driver->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel), 0x21u);
  EXPECT_EQ(forms.pages.Page(driver->parentPage)->formId, kAdvancedFormId);
  // The count is stored as eight little-endian bytes, here 1 for the one dynamic page.
  EXPECT_EQ(firmware.runtime.Get({u"DynamicPageCount", DynamicPageCountGuid}), ByteVector({1, 0, 0, 0, 0, 0, 0, 0}));
}

constexpr Guid kFirstFormSet = "4E5F6A7B-0000-4000-8000-0000000000A1"_guid;
constexpr Guid kSecondFormSet = "4E5F6A7B-0000-4000-8000-0000000000B1"_guid;

// u32 count, u32 offsets from `base`, then the records.
void WriteBlock(ByteWriter& out, const std::vector<ByteVector>& records, uint32_t base) {
  out.Write(static_cast<uint32_t>(records.size()));
  // The first record follows the count and the offsets: with 3 records at 4 + 4 * 3 = 16. Each
  // later offset grows by the size of the record before it. A base of 0 makes the offsets relative
  // to the block, and the block's own position makes them relative to the whole database.
  uint32_t at = static_cast<uint32_t>(4 + 4 * records.size());
  for (const ByteVector& record : records) {
    out.Write(base + at);
    at += static_cast<uint32_t>(record.size());
  }
  for (const ByteVector& record : records) out.Append(record);
}

// A database of two form sets: the first with one static page, the second with two, whose first leads to its
// second. The form sets' forms packages had these lengths when it was made.
ByteVector TwoFormSetDatabase(uint32_t firstLength, uint32_t secondLength) {
  SetupDatabaseHeader header{};
  header.signature = kSetupDatabaseSignature;
  ByteWriter out;
  // Holds the header's place. Each section's start is noted in the header just before the section
  // is written, and the finished header is patched in at the end.
  out.Zeros(sizeof(header));
  header.screenStrings = static_cast<uint32_t>(out.Size());
  out.Write(ScreenStringRecord{}).Zeros(2);
  header.controlSection = static_cast<uint32_t>(out.Size());
  ControlRecord first{};
  first.destinationPage = kNoPage;
  ControlRecord submenu{};
  submenu.type = static_cast<uint16_t>(ControlType::Submenu);
  submenu.flags = control_flag::kActive;
  // These are page numbers as the database counts them. They are right only while each form set
  // before this one takes as many pages as recorded.
  submenu.page = 2;
  submenu.destinationPage = 3;
  submenu.formSetIndex = 2;
  out.Write(first).Write(submenu);

  struct Page {
    uint16_t formSetIndex, formId, parent;
    std::vector<uint32_t> controls;
  };
  // Page 0 is the root and owns the first control, page 1 is the first form set's only page, and
  // pages 2 and 3 belong to the second form set. Page 2 owns the submenu, which starts one control
  // record into the section, and page 3 has page 2 as its parent.
  const Page pages[] = {{0, 0, 0, {0}}, {1, 1, 0, {}}, {2, 1, 0, {sizeof(ControlRecord)}}, {2, 2, 2, {}}};
  std::vector<ByteVector> records;
  for (uint16_t number = 0; number < std::size(pages); ++number) {
    PageRecord page{};
    page.formSetIndex = pages[number].formSetIndex;
    page.formId = pages[number].formId;
    page.pageNumber = number;
    page.parentPage = pages[number].parent;
    page.controlCount = static_cast<uint32_t>(pages[number].controls.size());
    ByteWriter record;
    record.Write(page);
    // The offsets go directly behind the page's fixed part, as many as controlCount says.
    for (const uint32_t offset : pages[number].controls) record.Write(offset);
    records.push_back(record.Take());
  }
  header.pageTable = static_cast<uint32_t>(out.Size());
  WriteBlock(out, records, header.pageTable);
  header.variableList = static_cast<uint32_t>(out.Size());
  out.Write(uint32_t{0});
  header.packageLengths = static_cast<uint32_t>(out.Size());
  // The form-set list begins with an empty entry that has no length here, so the first length
  // belongs to form set 1 and the second to form set 2.
  out.Write(PackageLengthEntry{firstLength, 0}).Write(PackageLengthEntry{secondLength, 0});
  header.specialControls = static_cast<uint32_t>(out.Size());
  out.Write(uint32_t{0});
  header.formSetList = static_cast<uint32_t>(out.Size());
  WriteBlock(out,
             {ToVector(BytesOf(FormSetGuidEntry{})), ToVector(BytesOf(FormSetGuidEntry{kFirstFormSet, 0, 0})),
              ToVector(BytesOf(FormSetGuidEntry{kSecondFormSet, 0, 0}))},
             0);
  out.Patch(0, header);
  return out.Take();
}

TEST_F(FirmwareTest, StaticPagesAfterAChangedFormSetTakeTheirRealNumbers) {
  const auto twoForms = [](const Guid& guid) {
    IfrBuilder ifr;
    ifr.FormSet(guid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.Form(1, 4, [&] { ifr.Goto(2, 5, 6); });
      ifr.Form(2, 4, [] {});
    });
    return ifr.FormsPackage();
  };
  // Both form sets use form ids 1 and 2, so an id alone does not tell their pages apart.
  const ByteVector first = twoForms(kFirstFormSet), second = twoForms(kSecondFormSet);
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("4E5F6A7B-0000-4000-8000-0000000000A2"_guid, {first})));
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("4E5F6A7B-0000-4000-8000-0000000000B2"_guid, {second})));
  // The first form set gained a form since the database was made: it is parsed, and takes one page more.
  ASSERT_EQ(ReadSetupDatabaseHeader(*Bytes::Copy(TwoFormSetDatabase(static_cast<uint32_t>(first.size() - 8),
                                                                    static_cast<uint32_t>(second.size()))),
                                    0),
            EFI_SUCCESS);
  // The first length is recorded 8 bytes short, so that form set is parsed and takes pages 1 and
  // 2. The second length matches, so its static pages are used, but they move from 2 and 3 to 3
  // and 4.
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);

  const EngineForms& forms = Forms();
  // Looks for the form set's GUID together with the form id, and gives kNoPage when no page has
  // both.
  const auto numberOf = [&](const Guid& guid, uint16_t formId) {
    for (uint16_t number = 1; number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(number);
      if (forms.formSets.Entry(page->formSetIndex)->guid == guid && page->formId == formId) return number;
    }
    return kNoPage;
  };
  EXPECT_EQ(numberOf(kFirstFormSet, 2), 2);
  const uint16_t top = numberOf(kSecondFormSet, 1), below = numberOf(kSecondFormSet, 2);
  ASSERT_EQ(top, 3);
  ASSERT_EQ(below, 4);
  // A static page's number is repeated in its own record, in its children's parent field and in
  // its controls. Each of these copies has to move by the same one page, or the submenu would open
  // the wrong page.
  EXPECT_EQ(forms.pages.Page(top)->pageNumber, top);
  EXPECT_EQ(forms.pages.Page(below)->parentPage, top);
  const ControlRecord* submenu = forms.controls.At(forms.pages.Page(top)->ControlOffset(0));
  EXPECT_EQ(submenu->page, top);
  EXPECT_EQ(submenu->destinationPage, below);

  // Tidies the shared state for later tests. The database made here is replaced by an empty one
  // before the static lists are put to use again, so they no longer refer to it.
  FreeParsedSetupData();
  Database() = SetupDatabase();
  UseStaticLists();
}

TEST_F(FirmwareTest, ADatabaseIsFoundOnlyWithAWholeHeaderInside) {
  // Puts 16 bytes, and then lead more, before the database. The search begins at 16, so a lead of
  // 3 places the signature at 19 and shows that it need not be aligned.
  const auto section = [](ByteVector database, size_t lead) {
    ByteVector bytes(16 + lead);
    bytes.insert(bytes.end(), database.begin(), database.end());
    return *Bytes::Copy(bytes);
  };
  SetupDatabaseHeader header{};
  header.signature = kSetupDatabaseSignature;
  ByteVector database(256);
  // Every table points at offset 100, which is inside the 256 bytes and holds zeros, so each list
  // reads as having a count of 0.
  header.screenStrings = header.pageTable = header.controlSection = header.variableList = header.packageLengths =
      header.specialControls = header.formSetList = 100;
  CopyBytes(database, BytesOf(header));

  EXPECT_EQ(ReadSetupDatabaseHeader(section(database, 3), 16), EFI_SUCCESS);
  EXPECT_EQ(Forms().pages.Count(), 0u);
  // An empty database is accepted, but then even page 0 is out of range, and asking about a
  // missing page gives false.
  EXPECT_EQ(GetPageRecord(0).status(), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(IsModalPage(7));

  // The signature in the last three bytes is no database.
  EXPECT_EQ(ReadSetupDatabaseHeader(section({0x24, 0x53, 0x50}, 0), 16), EFI_NOT_FOUND);
  for (const size_t field : {offsetof(SetupDatabaseHeader, pageTable), offsetof(SetupDatabaseHeader, formSetList)}) {
    // A fresh copy for each round, so that only one offset is wrong at a time. 0x10000 lies far
    // past the database's 256 bytes.
    ByteVector broken = database;
    StoreLittleEndian(MutableByteSpan(broken).subspan(field, 4), 0x10000);
    EXPECT_NE(ReadSetupDatabaseHeader(section(broken, 0), 16), EFI_SUCCESS) << field;
  }
  // The 40 bytes end before offset 100, where the header says its tables are.
  ByteVector truncated(database.begin(), database.begin() + 40);
  EXPECT_NE(ReadSetupDatabaseHeader(section(truncated, 0), 16), EFI_SUCCESS);
}

}  // namespace
}  // namespace foyer::test
