#include <algorithm>

#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_cache.h"
#include "platform/base/scope.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "tests/support/firmware_test.h"
#include "tests/support/values_driver.h"
#include "tests/textui/overridden_controls.h"
#include "textui/browser/application.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/screen/screen.h"

namespace foyer::test {
namespace {

constexpr Guid kFormSetGuid = "5B0F7A21-3C44-4E6D-9F80-1A2B3C4D5E01"_guid;
constexpr Guid kStoreGuid = "5B0F7A21-3C44-4E6D-9F80-1A2B3C4D5E02"_guid;
constexpr Guid kListGuid = "5B0F7A21-3C44-4E6D-9F80-1A2B3C4D5E03"_guid;
constexpr Guid kCountGuid = "5B0F7A21-3C44-4E6D-9F80-1A2B3C4D5E04"_guid;
constexpr uint16_t kChoice = 0x201, kCount = 0x202, kMore = 0x203, kBack = 0x205, kBackAgain = 0x206,
                   kBootEntry = 0x207, kLong = 0x208, kLongWay = 0x209, kRefreshed = 0x20A;
// On the values driver's form: an interactive action under the refresh comparison, and an interactive go-to.
constexpr uint16_t kPolled = 0x235, kLeave = 0x236;
constexpr uint8_t kChoiceOffset = 0;
const VariableName kStore{u"TextQs", kStoreGuid};
const VariableName kCountStore{u"TextQn", kCountGuid};

// Strings 1 to 10 of the form set, in English.
enum : StringId {
  kTitle = 1,
  kChoicePrompt,
  kFirst,
  kSecond,
  kThird,
  kCountPrompt,
  kMorePrompt,
  kBackPrompt,
  kNote,
  kInconsistent,
  kLongOption,
  kLongPrompt
};

ByteVector Strings() {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  ByteWriter body;
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  for (const char16_t* text :
       {u"Own forms", u"Choice", u"First", u"Second", u"Third", u"Count", u"More", u"Back", u"A note",
        u"Never consistent", u"An option whose name is far too long for one row",
        u"A way to a page whose name goes on and on until it no longer fits in one row of the page"}) {
    body.Write(kUcs2Block).WriteUcs2String(text);
  }
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// A top page with a one-of whose second option is always hidden and which refreshes every second, a signed numeric
// without a step, and a go-to to the second way back of a second page, whose first refreshes every three seconds
// and whose second is always inconsistent.
ByteVector OwnForms() {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, kTitle, kTitle, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kStoreGuid, kPersistentBoot, 4, "TextQs");
    ifr.VarStoreEfi(2, kGlobalVariableGuid, kPersistentBoot, 6, "BootOrder");
    ifr.VarStoreEfi(3, kCountGuid, kPersistentBoot, 1, "TextQn");
    ifr.Form(1, kTitle, [&] {
      ifr.OneOf(kChoicePrompt, 0, {.questionId = kChoice, .varStore = 1, .offset = kChoiceOffset}, 0, [&] {
        ifr.Option(kFirst, 0);
        ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); }, [&] { ifr.Option(kSecond, 1); });
        ifr.Option(kThird, 2);
        ifr.Refresh(1);
      });
      ifr.Numeric(kCountPrompt, 0, {.questionId = kCount, .varStore = 3}, 0, 0x9C, 100, 0, [&] { ifr.Refresh(2); });
      ifr.GotoQuestion(2, kBackAgain, kMorePrompt, 0, {.questionId = kMore});
      ifr.OneOf(kChoicePrompt, 0, {.questionId = kLong, .varStore = 1, .offset = 2}, 0,
                [&] { ifr.Option(kLongOption, 0); });
      ifr.Goto(2, kLongPrompt, 0, {.questionId = kLongWay});
      ifr.OneOf(kChoicePrompt, 0, {.questionId = kBootEntry, .varStore = 2, .offset = 2}, 1, [&] {
        for (const uint16_t number : {1, 2, 3}) ifr.Option(kFirst, number);
      });
    });
    ifr.Form(3, kMorePrompt, [&] {
      ifr.Action(kMorePrompt, 0, {.questionId = kRefreshed, .flags = question_flag::kCallback}, 0,
                 [&] { ifr.Refresh(1); });
    });
    ifr.Form(2, kMorePrompt, [&] {
      ifr.Text(kNote);
      ifr.Goto(1, kBackPrompt, 0, {.questionId = kBack}, [&] { ifr.Refresh(3); });
      ifr.Goto(1, kBackPrompt, 0, {.questionId = kBackAgain},
               [&] { ifr.InconsistentIf(kInconsistent, [&] { ifr.Operator(IfrOp::True); }); });
    });
  });
  return ifr.FormsPackage();
}

// The text setup over the board's forms, a form set of the test's own and the values test driver, driven by keys.
class TextQuestionsTest : public DriverTest {
 protected:
  void SetUp() override {
    // Three boot options before the drivers start, in the order 1, 2, 3.
    for (const char16_t* name : {u"Boot0001", u"Boot0002", u"Boot0003"}) {
      const ByteVector option{1, 0, 0, 0, 4, 0, u'A', 0, 0, 0, 0x7F, 0xFF, 4, 0};
      firmware.runtime.Set({name, kGlobalVariableGuid}, kPersistentBoot, option);
    }
    firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentBoot, ByteVector{1, 0, 2, 0, 3, 0});
    DriverTest::SetUp();
    ScreenColumns = firmware.console.Columns();
    ScreenRows = firmware.console.Rows();
    ASSERT_EQ(AllocScreenBuffers(), EFI_SUCCESS);
    firmware.runtime.Set(kStore, kPersistentBoot, ByteVector{1, 0, 0, 0});
    firmware.runtime.Set(kCountStore, kPersistentBoot, ByteVector{0x7F});
    const ByteVector forms = OwnForms(), strings = Strings();
    own = *AddHiiPackageList(MakeHiiPackageList(kListGuid, {forms, strings}));
    driver.emplace(false, [](IfrBuilder& ifr) {
      ifr.SuppressIf([&] { ifr.EqIdVal(ValuesDriver::kNumber, 11); },
                     [&] { ifr.Action(1, 1, {.questionId = kPolled, .flags = question_flag::kCallback}); });
      ifr.Goto(1, 1, 1, {.questionId = kLeave, .flags = question_flag::kCallback});
    });
    EnumerateBootOptions();
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    DropHiiNotifications();  // the parse read the forms as they are now
    ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
    ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
    Object* made = nullptr;
    ASSERT_EQ(ApplicationCreate(&made), EFI_SUCCESS);
    application = static_cast<Application*>(made);
    ActiveApplication = application;
    ASSERT_EQ(ApplicationInitialize(application, nullptr), EFI_SUCCESS);
  }
  void TearDown() override { ApplicationDestroy(application, true); }

  static const PageRecord* PageOf(HiiHandle handle, uint16_t formId) {
    for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
      const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
      if (page != nullptr && page->handle == reinterpret_cast<uint64_t>(handle) && page->formId == formId) return page;
    }
    return nullptr;
  }

  // Shows the page and focuses its control of the question.
  Control* Open(const PageRecord* page, uint16_t questionId) {
    application->currentPage = page->pageNumber;
    BrowserCurrentPage = page->pageNumber;
    Frame* area = PageFrame(ApplicationPage(application, page->pageNumber), FrameType::kControlArea);
    for (uint32_t i = 0; area != nullptr && i < area->controlCount; ++i) {
      if (area->controls[i]->record.questionId == questionId && FrameSetFocus(area, i)) {
        Show();
        return area->controls[i];
      }
    }
    return nullptr;
  }

  void Show() {
    if (Page* page = ApplicationPage(application, application->currentPage)) PageDraw(page);
    FlushScreen();
  }
  Status Send(ActionKind kind, uint16_t scanCode = 0, char16_t character = 0) {
    ActionSource& source = *application->source;
    source.pending = {};
    source.pending.kind = kind;
    source.pending.key.scanCode = scanCode;
    source.pending.key.character = character;
    const Status status = ApplicationHandleAction(application, &source);
    Show();
    return status;
  }
  Status Key(char16_t character) { return Send(ActionKind::kKey, 0, character); }
  Status Tick() { return Send(ActionKind::kTick); }
  // The ticks until one is taken, at most a minute's.
  int TicksUntilTaken() {
    for (int ticks = 1; ticks <= 60 * kTicksPerSecond; ++ticks) {
      if (Tick() == EFI_SUCCESS) return ticks;
    }
    return 0;
  }
  static constexpr int kTicksPerSecond = 5;

  static ByteVector Stored(StringView name = u"TextQs", size_t size = 4) {
    ByteVector bytes(size, 0xEE);
    uint32_t index = UINT32_MAX;
    for (uint32_t i = 0; i < VariableCount() && index == UINT32_MAX; ++i) {
      if (FindVariableRecord(i)->HasName(name)) index = i;
    }
    EXPECT_EQ(GetVariableValue(index, 0, static_cast<uint32_t>(size), bytes.data()), EFI_SUCCESS);
    return bytes;
  }
  static uint8_t StoredCount() { return Stored(u"TextQn", 1)[0]; }

  HiiHandle own = nullptr;
  std::optional<ValuesDriver> driver;
  Application* application = nullptr;
};

TEST_F(TextQuestionsTest, AStoredOptionThatIsHiddenGivesWayToTheNextOneShownAndTheOneOfRefreshes) {
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(Open(page, kChoice), nullptr);
  EXPECT_EQ(Stored()[kChoiceOffset], 2) << "the option after the hidden one, not the smallest";
  EXPECT_TRUE(firmware.console.Shows(u"[Third]"));

  // Behind the setup's back the variable changes: a second's ticks later it is read again.
  firmware.runtime.Set(kStore, kPersistentBoot, ByteVector{0, 0, 0, 0});
  EXPECT_EQ(TicksUntilTaken(), kTicksPerSecond);
  EXPECT_EQ(Stored()[kChoiceOffset], 0);
  EXPECT_TRUE(firmware.console.Shows(u"[First]"));
}

TEST_F(TextQuestionsTest, ANumericWithoutAStepTakesASignOnlyWhileTypedAndEnterTakesTheValueShown) {
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  auto* count = static_cast<NumericCtrl*>(Open(page, kCount));
  ASSERT_NE(count, nullptr);
  // 127 lies outside -100..100: the field shows it clamped, 100, and Enter stores that.
  EXPECT_EQ(StoredCount(), 0x7F);
  EXPECT_NE(Key(u'-'), EFI_SUCCESS);
  EXPECT_EQ(count->typing, 0) << "no sign is typed without a step";
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  EXPECT_EQ(StoredCount(), 100);

  Key(u'5');
  EXPECT_EQ(Key(u'-'), EFI_SUCCESS);
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  EXPECT_EQ(static_cast<int8_t>(StoredCount()), -5);
}

TEST_F(TextQuestionsTest, AGoToRefreshesLandsOnItsQuestionAndAPageSwitchedToHearsFormOpen) {
  const PageRecord* second = PageOf(own, 2);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(Open(second, kBack), nullptr);
  EXPECT_EQ(TicksUntilTaken(), 3 * kTicksPerSecond) << "a redraw at the end of three seconds";

  // The go-to lands on the question it names, not on the first that takes the focus.
  const PageRecord* first = PageOf(own, 1);
  Control* more = Open(first, kMore);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  ASSERT_EQ(application->currentPage, second->pageNumber);
  const Frame* area = PageFrame(ApplicationPage(application, second->pageNumber), FrameType::kControlArea);
  ASSERT_NE(area->Current(), nullptr);
  EXPECT_EQ(area->Current()->record.questionId, kBackAgain);

  // The go-to, led to the driver's page: that page hears FORM_OPEN for its interactive questions.
  more = Open(first, kMore);
  ASSERT_NE(more, nullptr);
  const PageRecord* target = PageOf(driver->Forms(), 1);
  ASSERT_NE(target, nullptr);
  more->record.destinationPage = target->pageNumber;
  driver->calls.clear();
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  ASSERT_EQ(application->currentPage, target->pageNumber);
  EXPECT_TRUE(std::any_of(driver->calls.begin(), driver->calls.end(), [](const ValuesDriver::Call& call) {
    return call.action == BrowserAction::FormOpen && call.questionId == ValuesDriver::kNumber;
  }));
}

TEST_F(TextQuestionsTest, TabsDrawInTheTabLinesColoursAndHotKeysMeetThePagesWarnings) {
  const PageRecord* first = PageOf(own, 1);
  ASSERT_NE(Open(first, kChoice), nullptr);
  // Row 1 is the tab line: the chosen tab blue on grey, the others grey on blue, nothing white on blue.
  std::vector<uint8_t> attributes(ActiveScreen->attributes + CellAt(0, 1), ActiveScreen->attributes + CellAt(0, 2));
  EXPECT_NE(std::count(attributes.begin(), attributes.end(), 0x17), 0);
  EXPECT_NE(std::count(attributes.begin(), attributes.end(), 0x71), 0);
  EXPECT_EQ(std::count(attributes.begin(), attributes.end(), 0x1F), 0);

  // On the page whose question is inconsistent, setup's F9 shows the warning before it goes on.
  const PageRecord* second = PageOf(own, 2);
  ASSERT_NE(Open(second, kBack), nullptr);
  bool done = false;
  firmware.Start([&] {
    Send(ActionKind::kKey, SCAN_F9);
    done = true;
  });
  ASSERT_FALSE(done);
  EXPECT_TRUE(firmware.console.Shows(u"Never consistent"));
  firmware.Press(Key::Enter);
  for (int i = 0; i < 3 && !done; ++i) firmware.Press(Key::Esc);
  EXPECT_TRUE(done);
}

TEST_F(TextQuestionsTest, SaveAndExitStaysOnAPageWhoseCheckFailsAndWritesNothing) {
  const ControlRecord* choice = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (control.questionId == kChoice && control.Opcode() != nullptr) choice = &control;
  });
  ASSERT_NE(choice, nullptr);
  const uint32_t store = choice->variable;
  const struct {
    uint16_t form, question;
    bool saved;
  } cases[] = {{2, kBack, false}, {1, kChoice, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_NE(Open(PageOf(own, c.form), c.question), nullptr);
    ASSERT_EQ(SetVariableValueAs<uint8_t>(store, kChoiceOffset, 2), EFI_SUCCESS);
    SettingsChangedFlag = true;
    application->exitRequested = 0;
    bool done = false;
    firmware.Start([&] {
      NavigationHelpClick(application, 7);  // Save & Exit
      done = true;
    });
    ASSERT_FALSE(done);
    firmware.Press(Key::Enter);  // yes, save
    if (!c.saved) {
      ASSERT_FALSE(done);
      EXPECT_TRUE(firmware.console.Shows(u"Never consistent"));
      firmware.Press(Key::Enter);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(application->exitRequested, c.saved ? 1 : 0);
    EXPECT_EQ(firmware.runtime.Get(kStore)[kChoiceOffset], c.saved ? 2 : 1);
  }
}

TEST_F(TextQuestionsTest, ARedrawThatAsksForItMakesTheOpenControlAnewAndClosed) {
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(Open(page, kChoice), nullptr);
  ASSERT_EQ(Key(u'\r'), EFI_SUCCESS);
  ASSERT_TRUE(CurrentPageHasActiveControl());
  application->redraw = 1;
  application->redrawReason = kRedrawRecreateControl;
  Show();
  EXPECT_EQ(application->redrawReason, 0u);
  EXPECT_FALSE(CurrentPageHasActiveControl());
  const Frame* area = PageFrame(ApplicationPage(application, page->pageNumber), FrameType::kControlArea);
  ASSERT_NE(area->Current(), nullptr);
  EXPECT_EQ(area->Current()->record.questionId, kChoice);
  EXPECT_TRUE(firmware.console.Shows(u"[Third]"));
  EXPECT_EQ(Key(u'+'), EFI_SUCCESS) << "the new control works as the old";
  EXPECT_EQ(Stored()[kChoiceOffset], 0);
}

TEST_F(TextQuestionsTest, AOneOfAndAGoToTooLongForOneRowWrapIntoMore) {
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  const Control* choice = Open(page, kLong);
  ASSERT_NE(choice, nullptr);
  EXPECT_GT(choice->height, 1);
  EXPECT_TRUE(firmware.console.Shows(u"[An option whose name"));
  EXPECT_TRUE(firmware.console.Shows(u"one row]"));
  const Control* way = Open(page, kLongWay);
  ASSERT_NE(way, nullptr);
  EXPECT_GT(way->height, 1);
  EXPECT_TRUE(firmware.console.Shows(u"\u25BA A way to a page"));
  EXPECT_TRUE(firmware.console.Shows(u"row of the page"));
  EXPECT_FALSE(firmware.console.Shows(u"...")) << "nothing is cut";
}

TEST_F(TextQuestionsTest, UnderSendFormAGoToOutsideTheGivenFormsEndsTheSetup) {
  ShownHandleList().push_back(own);
  const ScopeExit shownNoMore([] { ShownHandleList().clear(); });
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  Control* more = Open(page, kMore);
  ASSERT_NE(more, nullptr);
  more->record.destinationPage = kRootPage;  // a page without forms of its own
  application->exitRequested = 0;
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  EXPECT_EQ(application->exitRequested, 1);
  EXPECT_EQ(application->currentPage, page->pageNumber);
}

TEST_F(TextQuestionsTest, AnActionRefreshesOnItsIntervalAndAsksItsDriverOnlyUnderTheRefreshComparison) {
  const struct {
    HiiHandle handle;
    uint16_t formId, questionId;
    int ticks;
    bool asks;
  } cases[] = {{own, 3, kRefreshed, kTicksPerSecond, false}, {driver->Forms(), 1, kPolled, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.questionId);
    const PageRecord* page = PageOf(c.handle, c.formId);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(Open(page, c.questionId), nullptr);
    driver->calls.clear();
    EXPECT_EQ(TicksUntilTaken(), c.ticks);
    EXPECT_EQ(std::any_of(driver->calls.begin(), driver->calls.end(),
                          [&](const ValuesDriver::Call& call) { return call.questionId == c.questionId; }),
              c.asks);
  }
}

TEST_F(TextQuestionsTest, AGoToWhoseDriverRefusesTheChangeLeavesItsPageAsItWas) {
  const PageRecord* page = PageOf(driver->Forms(), 1);
  const PageRecord* elsewhere = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  Control* leave = Open(page, kLeave);
  ASSERT_NE(leave, nullptr);
  // The go-to leads to another form set, onto a question whose id this page also has.
  leave->record.destinationPage = elsewhere->pageNumber;
  leave->record.destinationQuestion = ValuesDriver::kCount;
  driver->onCallback = [](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    return call.questionId == kLeave ? EFI_ACCESS_DENIED : EFI_SUCCESS;
  };
  EXPECT_EQ(Key(u'\r'), EFI_SUCCESS);
  EXPECT_EQ(application->currentPage, page->pageNumber);
  const Frame* area = PageFrame(ApplicationPage(application, page->pageNumber), FrameType::kControlArea);
  ASSERT_NE(area->Current(), nullptr);
  EXPECT_EQ(area->Current()->record.questionId, kLeave) << "the focus stays on the go-to";
}

TEST_F(TextQuestionsTest, FormsADriverChangesWhileAPageIsShownAreTakenInOnTheNextTick) {
  const PageRecord* page = PageOf(driver->Forms(), 1);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(Open(page, ValuesDriver::kNumber), nullptr);
  // Nothing on the page refreshes, so that no control takes the tick.
  Frame* shown = PageFrame(ApplicationPage(application, page->pageNumber), FrameType::kControlArea);
  for (uint32_t i = 0; i < shown->controlCount; ++i) shown->controls[i]->record.flags &= ~control_flag::kRefreshMask;
  ASSERT_EQ(driver->RebuildForms(true), EFI_SUCCESS);
  EXPECT_EQ(Tick(), EFI_SUCCESS);
  const PageRecord* rebuilt = PageOf(driver->Forms(), 1);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(application->currentPage, rebuilt->pageNumber) << "the page shown is found again by its form";
  const Frame* area = PageFrame(ApplicationPage(application, rebuilt->pageNumber), FrameType::kControlArea);
  ASSERT_NE(area, nullptr);
  bool extra = false;
  for (uint32_t i = 0; i < area->controlCount; ++i)
    extra |= area->controls[i]->record.questionId == ValuesDriver::kExtra;
  EXPECT_TRUE(extra) << "the page shows the driver's new question";
}

TEST_F(TextQuestionsTest, PlusAndMinusOnABootOrderEntryMoveIt) {
  // The second entry of BootOrder, as a form shows it.
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  Control* second = Open(page, kBootEntry);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->record.variable, kBootOrderVariable);
  ASSERT_NE(second, nullptr);
  Show();
  const auto stored = [] {
    std::vector<uint8_t> bytes(4, 0xEE);
    EXPECT_EQ(GetVariableValue(kBootOrderVariable, 0, 4, bytes.data()), EFI_SUCCESS);
    return bytes;
  };
  const std::vector<uint8_t> before = stored();
  ASSERT_EQ(before, (std::vector<uint8_t>{1, 0, 2, 0}));
  EXPECT_EQ(Key(u'+'), EFI_SUCCESS);
  EXPECT_EQ(stored(), (std::vector<uint8_t>{2, 0, 1, 0})) << "Boot0002 moved up";
  // The entry now at this place, Boot0001, moves down past Boot0003.
  EXPECT_EQ(Key(u'-'), EFI_SUCCESS);
  EXPECT_EQ(stored(), (std::vector<uint8_t>{2, 0, 3, 0}));
}

TEST_F(TextQuestionsTest, AfterTheOverridesANumericDrawsNothingTakesNoKeyAndRefreshesOnlyWhileNothingIsOpen) {
  const OverriddenControls overridden;
  const PageRecord* page = PageOf(own, 1);
  ASSERT_NE(page, nullptr);
  auto* count = static_cast<NumericCtrl*>(Open(page, kCount));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(MethodsOf(count).Draw(count), EFI_UNSUPPORTED);
  EXPECT_FALSE(firmware.console.Shows(u"100")) << "no value is drawn";
  for (const char16_t key : {u'5', u'-', u'\r'}) EXPECT_NE(Key(key), EFI_SUCCESS);
  EXPECT_EQ(count->typing, 0);
  EXPECT_EQ(StoredCount(), 0x7F);

  // The one-of's list stays open over the page: the numeric's countdown stands.
  firmware.runtime.Set(kCountStore, kPersistentBoot, ByteVector{50});
  ASSERT_NE(Open(page, kChoice), nullptr);
  ASSERT_EQ(Key(u'\r'), EFI_SUCCESS);
  ASSERT_TRUE(CurrentPageHasActiveControl());
  for (int tick = 0; tick < 4 * kTicksPerSecond; ++tick) Tick();
  EXPECT_EQ(StoredCount(), 0x7F);
  Send(ActionKind::kKey, SCAN_ESC);
  ASSERT_FALSE(CurrentPageHasActiveControl());
  for (int tick = 0; tick < 2 * kTicksPerSecond; ++tick) Tick();
  EXPECT_EQ(StoredCount(), 50) << "read again once the list closed";
}

}  // namespace
}  // namespace foyer::test
