// Other drivers' forms as the platform's own drivers write them, used through the keys.

#include "board/forms/main_form_set.h"
#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/screens/search.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "strings/foyer/controls.h"
#include "strings/foyer/popups.h"
#include "tests/guisetup/form_rows.h"
#include "tests/support/firmware_test.h"
#include "tests/support/kinds_driver.h"
#include "tests/support/values_driver.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

class FormsTest : public DriverTest {
 protected:
  explicit FormsTest(bool browserGotos = false) : driver(browserGotos) {}

  void Open() {
    forms_ = driver.Forms();
    firmware.Start([this] { result = SendForm({&forms_, 1}); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // Setup itself, as the handshake opens it, on the board's tab of that form.
  void EnterOn(uint16_t formId) {
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    const PageRecord* page = FindPageByFormId(formId);
    ASSERT_NE(page, nullptr);
    OpenFormByIndex(page->pageNumber);
  }

  // The kinds driver's form set, opened from its row on the tab shown.
  void OpenTheKindsForms() {
    FocusByKeys(u"Kinds test driver");
    firmware.Press(Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([] { return Row(u"Port") != nullptr; }));
  }

  // A new port typed, whose change the driver answers with that request, which takes setup back to the tab.
  void ChangeThePortAnswering(BrowserActionRequest answer) {
    driver.onCallback = [answer](const KindsDriver::Call& call, IfrTypeValue*, BrowserActionRequest* request) {
      if (call.questionId == KindsDriver::kPort && call.action == BrowserAction::Changed) *request = answer;
      return EFI_SUCCESS;
    };
    FocusByKeys(u"Port");
    firmware.Press(u'6', Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([] { return Row(u"Kinds test driver") != nullptr; }));
  }

  void Leave() {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  static CView* FocusableIn(GuiNode* row) {
    for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
      if (child->View() != nullptr && child->View()->GetFocusable() && child->widget != nullptr) return child->View();
    }
    return nullptr;
  }

  // Moves the focus down the page with the keys until it is on the row.
  void FocusByKeys(StringView prompt) {
    for (int presses = 0; presses < 20; ++presses) {
      CView* wanted = FocusableIn(Row(prompt));
      ASSERT_NE(Row(prompt), nullptr) << "no row " << testing::PrintToString(String(prompt));
      if (wanted != nullptr && wanted == Focused()) return;
      firmware.Press(Key::Down);
    }
    FAIL() << "the keys never reached the row";
  }

  static CView* Focused() {
    CView* focused = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
    return focused;
  }

  static String ShownValue(StringView prompt) {
    for (GuiNode* child = Row(prompt)->firstChild; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == item_kind::kValue) {
        auto* box = static_cast<CEditBox*>(child->widget);
        return box != nullptr ? box->CurrentText() : u"(no widget)";
      }
    }
    return u"(no value)";
  }

  static uint64_t Cached(const KindsDriver::Number& number) {
    const ControlRecord& control = *Row(number.prompt)->item->control;
    uint64_t value = 0;
    EXPECT_EQ(GetVariableValue(control.variable, number.offset, GetControlStorageWidth(control), &value), EFI_SUCCESS);
    return value;
  }

  // The prompts of the rows on the form page shown, in order.
  static std::vector<String> Prompts() {
    std::vector<String> prompts;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || node->item->control == nullptr) return;
      const ControlRecord& control = *node->item->control;
      prompts.push_back(HiiText(reinterpret_cast<HiiHandle>(control.handle), control.prompt));
    });
    return prompts;
  }

  size_t CallsOf(uint16_t questionId, BrowserAction action) const {
    return static_cast<size_t>(std::count_if(driver.calls.begin(), driver.calls.end(), [&](const auto& call) {
      return call.questionId == questionId && call.action == action;
    }));
  }

  // What the help line shows: its label's text, which is what is drawn.
  static String HelpText() {
    GuiNode* line = NodeFindByObjectId(CurrentRun().advancedPage, object::kHelpLine);
    const auto* text = line != nullptr ? static_cast<CStaticText*>(line->widget) : nullptr;
    if (text == nullptr || !text->value) return u"(none)";
    return text->Label()->Text();
  }

  KindsDriver driver;
  Status result = EFI_NOT_READY;

 private:
  HiiHandle forms_ = nullptr;
};

const KindsDriver::Number& NumberOf(uint16_t questionId) {
  for (const KindsDriver::Number& number : KindsDriver::Numbers()) {
    if (number.questionId == questionId) return number;
  }
  std::abort();
}

// Numbers show and take what their display flags say, across every width, and a lone 0 gives way to the first digit.
TEST_F(FormsTest, NumbersAreTypedInTheBaseAndRangeTheirOpcodeGives) {
  const struct {
    uint16_t question;
    StringView typed;
    std::optional<uint64_t> stored;  // none: refused with the range notice
  } cases[] = {
      {KindsDriver::kHexByte, u"1f", 0x1F},
      {KindsDriver::kLevel, u"200", 200},
      {KindsDriver::kLevel, u"5", 5},
      {KindsDriver::kLevel, u"201", std::nullopt},
      {KindsDriver::kPort, u"60000", 60000},
      {KindsDriver::kMask, u"DEADBEEF", 0xDEADBEEF},
      {KindsDriver::kSerial, u"10000000000000000000", 10000000000000000000u},
      {KindsDriver::kPriority, u"5", 5},
  };
  Open();
  for (const auto& each : cases) {
    const KindsDriver::Number& number = NumberOf(each.question);
    SCOPED_TRACE(testing::PrintToString(String(number.prompt)) + " " + testing::PrintToString(String(each.typed)));
    const uint64_t before = Cached(number);
    FocusByKeys(number.prompt);
    firmware.Type(each.typed);
    firmware.Press(Key::Enter);
    EXPECT_EQ(PopupDialog::AnyOpen(), !each.stored.has_value());
    if (PopupDialog* notice = PopupDialog::Innermost()) {
      // The range notice has the one button that the edit box asks for.
      EXPECT_EQ(notice->Message()->Text(), u"Invalid Input Range");
      EXPECT_EQ(notice->ButtonCount(), 1u);
      firmware.Press(Key::Enter);
    }
    EXPECT_EQ(Cached(number), each.stored.value_or(before));
    // Back to 0, so that the next case of the same question starts from a lone zero.
    if (each.stored) {
      const ControlRecord& control = *Row(number.prompt)->item->control;
      const uint64_t zero = 0;
      ASSERT_EQ(SetVariableValue(control.variable, number.offset, GetControlStorageWidth(control), &zero), EFI_SUCCESS);
      RefreshCurrentPage();
    }
  }
  Leave();
}

// Keys that come in faster than the page draws: each typed digit is taken, while a held arrow moves the focus once.
TEST_F(FormsTest, KeysQueuedBehindASlowFrameAreTypedButAHeldArrowDoesNotRunOn) {
  Open();
  FocusByKeys(u"Port");
  for (const Key key : {Key(u'4'), Key(u'2')}) firmware.keyboard.Queue(key);
  firmware.Press(Key::Enter);
  EXPECT_EQ(Cached(NumberOf(KindsDriver::kPort)), 42u);
  FocusByKeys(u"Port");
  CView* port = Focused();
  for (int repeat = 0; repeat < 4; ++repeat) firmware.keyboard.Queue(Key::Up);
  firmware.Press(Key::Down);
  EXPECT_EQ(Focused(), port);  // one step up, and the Down after the held Up brings it back
  Leave();
}

TEST_F(FormsTest, EscWhileTypingANumberGivesUpTheTypingAndTheNextEscLeaves) {
  Open();
  GuiNode* page = CurrentRun().currentFormPage;
  FocusByKeys(u"Port");
  firmware.Type(u"123");
  EXPECT_EQ(ShownValue(u"Port"), u"0");  // the text confirmed; what is typed is shown by the label
  firmware.Press(Key::Esc);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(CurrentRun().currentFormPage, page);
  EXPECT_EQ(Cached(NumberOf(KindsDriver::kPort)), 0u);
  firmware.Press(u'7', Key::Enter);
  EXPECT_EQ(Cached(NumberOf(KindsDriver::kPort)), 7u);  // the typing started afresh
  firmware.Press(Key::Esc);
  EXPECT_TRUE(PopupDialog::AnyOpen());  // leaving the form set asks first
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
}

// A goto that asks for its callback lets the driver write the form before it opens; a refusing driver keeps the
// user where they were.
TEST_F(FormsTest, AnInteractiveGotoOpensTheFormItsDriverFillsInTheCallback) {
  driver.entries = 2;
  Open();
  FocusByKeys(u"Entries");
  firmware.Press(Key::Enter);
  EXPECT_EQ(CallsOf(KindsDriver::kOpenList, BrowserAction::Changing), 1u);
  ASSERT_TRUE(firmware.RunUntil([] { return CurrentRun().currentFormPage != nullptr; }));
  EXPECT_THAT(Prompts(), testing::IsSupersetOf({u"Entry 1", u"Entry 2"}));
  EXPECT_THAT(Prompts(), testing::Not(testing::Contains(u"Entry 3")));
  EXPECT_EQ(HelpText(), u"");  // not the help of the goto that opened it

  firmware.Press(Key::Esc);  // back to the first form
  ASSERT_TRUE(firmware.RunUntil([] { return !Prompts().empty() && Prompts()[0] == u"Hex Byte"; }));
  driver.onCallback = [](const KindsDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    return call.questionId == KindsDriver::kOpenList ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  };
  driver.entries = 3;
  FocusByKeys(u"Entries");
  firmware.Press(Key::Enter);
  EXPECT_EQ(CallsOf(KindsDriver::kOpenList, BrowserAction::Changing), 2u);
  EXPECT_EQ(Prompts()[0], u"Hex Byte");
  EXPECT_THAT(Prompts(), testing::Not(testing::Contains(u"Entry 3")));
  Leave();
}

// A driver whose device goes takes its forms away while a form under its first one is shown: setup goes on, on the
// page that lists the drivers' forms, not on a page of its own choosing.
TEST_F(FormsTest, AFormWhoseFormSetGoesLeavesSetupOnThePageThatListsTheDrivers) {
  ValuesDriver values;
  driver.entries = 1;
  EnterOn(kAdvancedFormId);
  const uint16_t listing = CurrentRun().currentFormPageNumber;
  FocusByKeys(u"Kinds test driver");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([] { return !Prompts().empty() && Prompts()[0] == u"Hex Byte"; }));
  FocusByKeys(u"Entries");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([] { return CurrentRun().currentFormPage != nullptr && Row(u"Entry 1") != nullptr; }));

  ASSERT_EQ(driver.RemoveForms(), EFI_SUCCESS);
  firmware.RunFor(Milliseconds(300));
  ASSERT_NE(CurrentRun().currentFormPage, nullptr);
  EXPECT_EQ(CurrentRun().currentFormPageNumber, listing);
  EXPECT_EQ(foyer::CurrentFormPage, listing);  // where form-level requests act
  EXPECT_EQ(Row(u"Kinds test driver"), nullptr);
  EXPECT_NE(Row(u"Values test driver"), nullptr);
  firmware.Press(Key::Down);
  Leave();
}

// An application that a boot attempt started shows a driver's forms through SendForm: the options that run read go
// with it, and the attempt goes on with the very lists it was walking, or with none when it had none.
TEST_F(FormsTest, ASendFormOutsideSetupLeavesTheBootListsAsItFoundThem) {
  DevicePath disk;
  disk.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 1});
  firmware.AddFileSystem(disk);
  for (const bool walking : {true, false}) {
    SCOPED_TRACE(walking ? "a boot attempt under way" : "no lists");
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 1)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, u"First Disk", disk, {}));
    firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                         ElementBytes(std::vector<uint16_t>{1}));
    if (walking) ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    const BootOptionRecord* held = walking ? &BootOptions.records.at(0) : nullptr;
    // What the run reads: an option that the attempt's lists do not have.
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 2)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, u"Second Disk", disk, {}));
    firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                         ElementBytes(std::vector<uint16_t>{1, 2}));
    Open();
    ASSERT_EQ(BootOptions.records.size(), 2u);
    Leave();
    if (walking) {
      ASSERT_EQ(BootOptions.records.size(), 1u);
      EXPECT_EQ(&BootOptions.records[0], held);
      EXPECT_EQ(held->description, u"First Disk");
    } else {
      EXPECT_TRUE(BootOptions.records.empty());
    }
    BootOptions = {};
  }
}

// An ACTION sends its configuration to its driver, and then tells the driver's callback.
TEST_F(FormsTest, AnActionRoutesItsConfigurationAndThenCallsItsDriver) {
  Open();
  FocusByKeys(u"Apply");
  firmware.Press(Key::Enter);
  ASSERT_EQ(driver.routed.size(), 1u);
  EXPECT_TRUE(driver.routed[0].ends_with(u"&OFFSET=0014&WIDTH=0001&VALUE=01"));
  EXPECT_EQ(driver.store[KindsDriver::kAppliedOffset], 1);
  EXPECT_EQ(CallsOf(KindsDriver::kApply, BrowserAction::Changing), 1u);
  Leave();
}

// A reset button takes the focus as the rows that act do, and Enter gives the questions of its form the defaults of
// its store; a question with no such default keeps its value.
TEST_F(FormsTest, AResetButtonGivesItsFormTheDefaultsOfItsStore) {
  Open();
  const KindsDriver::Number &level = NumberOf(KindsDriver::kLevel), &port = NumberOf(KindsDriver::kPort);
  for (const auto& [number, typed] : {std::pair{&level, u"7"}, {&port, u"60000"}}) {
    FocusByKeys(number->prompt);
    firmware.Type(typed);
    firmware.Press(Key::Enter);
  }
  ASSERT_EQ(Cached(level), 7u);
  FocusByKeys(u"Reset to defaults");
  firmware.Press(Key::Enter);
  EXPECT_EQ(Cached(level), KindsDriver::kLevelDefault);
  EXPECT_EQ(ShownValue(level.prompt), u"100");
  EXPECT_EQ(Cached(port), 60000u);
  EXPECT_EQ(Focused(), FocusableIn(Row(u"Reset to defaults")));
  Leave();
}

// Search results are rows of the engine's records; another driver that rebuilds its forms moves every record, and
// the rows read the new ones.
TEST_F(FormsTest, SearchResultsStayUsableWhenADriverRebuildsItsForms) {
  EnterOn(kStartFormId);
  firmware.Press(Key::F9);
  firmware.Type(u"Start-up Option");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(SearchShown());
  ASSERT_NE(Row(u"Start-up Option Word"), nullptr);
  ASSERT_EQ(driver.RebuildForms(), EFI_SUCCESS);
  firmware.RunFor(Milliseconds(300));
  FocusByKeys(u"Start-up Option Word");
  firmware.Type(u"42");
  firmware.Press(Key::Enter);
  const ControlRecord& control = *Row(u"Start-up Option Word")->item->control;
  EXPECT_EQ(GetVariableValueAs<uint16_t>(control.variable, GetQuestionStorageOffset(control)).ValueOr(0), 42);
  firmware.Press(Key::Esc);
  Leave();
}

// Every text the innermost popup shows.
std::vector<String> PopupTexts() {
  std::vector<String> texts;
  const PopupDialog* popup = PopupDialog::Innermost();
  const auto walk = [&](auto& self, const CView* view) -> void {
    for (const CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->GetVisible()) continue;
      if (child->GetOwner() != nullptr && child->GetOwner()->IsKindOf(kLabelClass))
        texts.push_back(static_cast<const CLabel*>(child->GetOwner())->Text());
      self(self, child);
    }
  };
  if (popup != nullptr) walk(walk, popup->Panel());
  return texts;
}

// The change list logs the board's forms only; an edit of another driver's form is not "no change", but a driver's
// store that came after setup opened is no change of the user's. Asked by F10 and by the Exit tab's save row alike.
TEST_F(FormsTest, TheSavePopupDoesNotCallAnEditOfAnotherDriversFormNoChange) {
  enum class Edit { kNone, kVisitOnly, kOtherDriversForm, kStoreAfterEntry };
  // A driver stays installed once it is: the one that comes after entry is the last case.
  std::optional<ValuesDriver> late;
  for (const bool fromExitTab : {true, false}) {
    for (const auto& [edit, said] :
         std::initializer_list<std::pair<Edit, uint16_t>>{{Edit::kNone, str::kNoChangesText},
                                                          {Edit::kVisitOnly, str::kNoChangesText},
                                                          {Edit::kOtherDriversForm, str::kOtherChangesText},
                                                          {Edit::kStoreAfterEntry, str::kNoChangesText}}) {
      SCOPED_TRACE(testing::Message() << "edit " << int(edit) << (fromExitTab ? " from the Exit tab" : " by F10"));
      if (edit == Edit::kStoreAfterEntry && fromExitTab) continue;
      EnterOn(kAdvancedFormId);
      if (edit == Edit::kVisitOnly || edit == Edit::kOtherDriversForm) {
        OpenTheKindsForms();
        if (edit == Edit::kOtherDriversForm) {
          FocusByKeys(u"Port");
          firmware.Press(u'8', Key::Enter);
          ASSERT_EQ(Cached(NumberOf(KindsDriver::kPort)), 8u);
        }
        firmware.Press(Key::Esc);
      }
      if (edit == Edit::kStoreAfterEntry) {
        late.emplace();
        firmware.RunFor(Milliseconds(300));
      }
      if (fromExitTab) {
        OpenFormByIndex(FindPageByFormId(kExitFormId)->pageNumber);
        FocusByKeys(u"Save Changes & Reset");
        firmware.Press(Key::Enter);
      } else {
        firmware.Press(Key::F10);
      }
      ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
      const std::vector<String> texts = PopupTexts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), OwnText(said)), texts.end()) << testing::PrintToString(texts);
      EXPECT_TRUE(ChangeLogText.empty());  // nothing of another driver's form is logged
      firmware.Press(Key::Esc);
      ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
      Leave();
    }
  }
}

// A driver that comes while setup runs: its store as it came is no change, an edit of its form is one.
TEST_F(FormsTest, AnEditOfADriversFormThatCameAfterEntryIsAChange) {
  EnterOn(kAdvancedFormId);
  ValuesDriver late;
  firmware.RunFor(Milliseconds(300));
  OpenFormByIndex(FindPageByFormId(kAdvancedFormId)->pageNumber);
  ASSERT_NE(Row(u"Values test driver"), nullptr);
  FocusByKeys(u"Values test driver");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([] { return Row(u"Kinds test driver") == nullptr; }));
  FocusByKeys(u"Values test driver");  // its number
  firmware.Press(u'7', Key::Enter);
  firmware.Press(Key::Esc, Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  const std::vector<String> texts = PopupTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), OwnText(str::kOtherChangesText)), texts.end())
      << testing::PrintToString(texts);
  firmware.Press(Key::Esc);
  ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
  Leave();
}

// Leaving another driver's form set focuses its own row again, not the first of the rows that list the drivers.
TEST_F(FormsTest, LeavingADriversFormFocusesTheRowItWasOpenedFrom) {
  ValuesDriver values;
  EnterOn(kAdvancedFormId);
  GuiNode* kinds = Row(u"Kinds test driver");
  GuiNode* other = Row(u"Values test driver");
  ASSERT_NE(kinds, nullptr);
  ASSERT_NE(other, nullptr);
  for (const StringView prompt : {u"Kinds test driver", u"Values test driver"}) {
    SCOPED_TRACE(testing::PrintToString(String(prompt)));
    FocusByKeys(prompt);
    firmware.Press(Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([] { return Row(u"Kinds test driver") == nullptr; }));
    firmware.Press(Key::Esc);
    ASSERT_TRUE(firmware.RunUntil([] { return Row(u"Kinds test driver") != nullptr; }));
    EXPECT_EQ(Focused(), FocusableIn(Row(prompt)));
  }
  Leave();
}

// A driver that draws its own error box on the text console in its callback: the page is put back over it, and
// the console's cursor is hidden again.
TEST_F(FormsTest, WhatADriverDrawsOnTheConsoleInItsCallbackIsPaintedOver) {
  Open();
  driver.onCallback = [](const KindsDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == KindsDriver::kPort && call.action == BrowserAction::Changing) {
      SimpleTextOutputProtocol* console = System().conOut;
      console->SetCursorPosition(console, 30, 10);
      console->EnableCursor(console, true);
      console->OutputString(console, u"Port taken");
    }
    return EFI_SUCCESS;
  };
  FocusByKeys(u"Port");
  firmware.display.bltAreas.clear();
  firmware.Press(u'9', Key::Enter);
  ASSERT_EQ(Cached(NumberOf(KindsDriver::kPort)), 9u);
  const bool whole = std::any_of(firmware.display.bltAreas.begin(), firmware.display.bltAreas.end(), [&](auto& area) {
    return area.x == 0 && area.y == 0 && area.width == firmware.display.Width() &&
           area.height == firmware.display.Height();
  });
  EXPECT_TRUE(whole);
  EXPECT_FALSE(System().conOut->mode->cursorVisible);
  Leave();
}

// A driver that asks to submit and leave its form, from the top form of its form set opened from a tab, is taken
// back to that tab with its values saved; setup goes on.
TEST_F(FormsTest, ADriversSubmitAndExitFromItsTopFormGoesBackToTheTab) {
  EnterOn(kAdvancedFormId);
  OpenTheKindsForms();
  ChangeThePortAnswering(BrowserActionRequest::FormSubmitExit);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_TRUE(firmware.Running());
  EXPECT_EQ(driver.store[2], 6);  // submitted to the driver
  Leave();
}

// The path row names the form, no setting: Home and Up from the first row stay on the form's rows, and the help
// line tells of the row that has the focus.
TEST_F(FormsTest, ThePathRowOfADriversFormTakesNoFocusButAClickOnItGoesBack) {
  firmware.tablet.Plug();
  EnterOn(kAdvancedFormId);
  OpenTheKindsForms();
  GuiNode* page = CurrentRun().currentFormPage;
  GuiNode* path = NodeFindByObjectId(page, object::kBackRow);
  ASSERT_NE(path, nullptr);
  const String first = Prompts().front();
  FocusByKeys(u"Port");
  EXPECT_EQ(HelpText(), u"Port");
  firmware.Press(Key::Home);
  EXPECT_EQ(Focused(), FocusableIn(Row(first)));
  EXPECT_EQ(HelpText(), first);
  firmware.Press(Key::Up);
  ASSERT_NE(Focused(), nullptr);
  EXPECT_FALSE(path->View()->IsAncestorOf(Focused()));
  EXPECT_EQ(CurrentRun().currentFormPage, page);
  const GuiNode* back = NodeFindByObjectId(page, object::kBackButton);
  ASSERT_TRUE(back != nullptr && back->View() != nullptr);
  const int32_t x = back->View()->ScreenX() + back->View()->GetWidth() / 2;
  const int32_t y = back->View()->ScreenY() + back->View()->GetHeight() / 2;
  firmware.tablet.MoveTo(x, y);
  firmware.RunFor(Milliseconds(200));
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(200));
  firmware.tablet.Release(x, y);
  EXPECT_TRUE(firmware.RunUntil([] { return Row(u"Kinds test driver") != nullptr; }));
  Leave();
}

// A driver that asks to submit its form set from a form that a tab opened: its values are stored, the form set is
// left for the tab's page, and setup goes on without asking.
TEST_F(FormsTest, ADriversSubmitStoresItsFormSetAndGoesBackToTheTab) {
  EnterOn(kAdvancedFormId);
  OpenTheKindsForms();
  ChangeThePortAnswering(BrowserActionRequest::Submit);
  firmware.RunFor(Milliseconds(300));
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_TRUE(firmware.Running());
  EXPECT_EQ(driver.store[2], 6);
  EXPECT_EQ(CallsOf(KindsDriver::kPort, BrowserAction::Submitted), 1u);
  Leave();
}

TEST_F(FormsTest, ATextShorterThanItsQuestionTakesIsRefusedAloud) {
  Open();
  FocusByKeys(u"Description");
  firmware.Type(u"ab");
  firmware.Press(Key::Enter);
  PopupDialog* notice = PopupDialog::Innermost();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Message()->Text(), OwnText(str::kTextTooShort));
  firmware.Press(Key::Enter);
  EXPECT_EQ(driver.store[KindsDriver::kDescriptionOffset], 0);
  firmware.Type(u"abc");
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  const ControlRecord& control = *Row(u"Description")->item->control;
  char16_t stored[4] = {};
  ASSERT_EQ(GetVariableValue(control.variable, KindsDriver::kDescriptionOffset, sizeof(stored), stored), EFI_SUCCESS);
  EXPECT_EQ(String(stored, 3), u"abc");
  Leave();
}

TEST_F(FormsTest, AHexadecimalNumberShowsItsDigits) {
  driver.store[4] = 0x00;
  driver.store[5] = 0x02;  // the mask 0x200
  Open();
  EXPECT_EQ(ShownValue(u"Mask"), u"200");
  Leave();
}

// The board's own numbers: an Enter on the value shown is taken, and typed values within the range are stored.
TEST_F(FormsTest, TheBoardsNumbersTakeTheValueTheyShowAndTypedOnes) {
  const struct {
    uint16_t form;
    StringView prompt;
    StringView typed;  // empty: Enter on what is shown
  } cases[] = {
      {kTuningFormId, u"Memory Speed (MT/s)", u""},
      {kTuningFormId, u"Memory Speed (MT/s)", u"5333"},
      {kBootFormId, u"Boot Menu Wait (s)", u"10"},
      {kBootFormId, u"Start-up Option Word", u"60000"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::PrintToString(String(each.prompt)) + " " + testing::PrintToString(String(each.typed)));
    EnterOn(each.form);
    FocusByKeys(each.prompt);
    const String shown = ShownValue(each.prompt);
    if (!each.typed.empty()) {
      for (size_t i = 0; i < shown.size(); ++i) firmware.Press(Key::Backspace);
    }
    firmware.Type(each.typed);
    firmware.Press(Key::Enter);
    EXPECT_FALSE(PopupDialog::AnyOpen()) << testing::PrintToString(shown);
    if (PopupDialog::AnyOpen()) firmware.Press(Key::Enter);
    const ControlRecord& control = *Row(each.prompt)->item->control;
    uint64_t stored = 0;
    ASSERT_EQ(
        GetVariableValue(control.variable, GetQuestionStorageOffset(control), GetControlStorageWidth(control), &stored),
        EFI_SUCCESS);
    uint64_t expected = 0;
    for (const char16_t digit : each.typed.empty() ? StringView(shown) : each.typed)
      expected = expected * 10 + (digit - u'0');
    EXPECT_EQ(stored, expected);
    Leave();
  }
}

// The Boot tab's override rows boot what they name, and setup comes back in its own display mode, whatever the
// program left.
TEST_F(FormsTest, ABootOverrideRowBootsItsOptionAndSetupComesBackInItsMode) {
  int runs = 0;
  for (uint16_t number = 1; number <= 2; ++number) {
    DevicePath disk;
    disk.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number)});
    firmware.AddFileSystem(disk).Put(u"\\EFI\\BOOT\\BOOTX64.EFI",
                                     firmware.images.Define(number == 1 ? "first" : "second", [&, number](Handle) {
                                       if (number == 2) ++runs;
                                       auto* display = LocateProtocol<GraphicsOutputProtocol>();
                                       if (display != nullptr) display->SetMode(display, 0);
                                       return EFI_SUCCESS;
                                     }));
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, number == 1 ? u"First Disk" : u"Second Disk", disk, {}));
  }
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EnterOn(kBootFormId);
  const uint32_t width = firmware.display.Width();
  GuiNode* page = CurrentRun().currentFormPage;
  FocusByKeys(u"Second Disk");
  firmware.Press(Key::Enter);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(firmware.display.Width(), width);
  EXPECT_EQ(CurrentRun().currentFormPage, page);
  EXPECT_TRUE(firmware.Running());
  Leave();
}

// A driver that refuses a switched checkbox keeps the value it had, as the browser contract has it; the row reads
// it again and shows it, and a change the driver takes is stored and shown.
TEST_F(FormsTest, ARefusedCheckboxShowsTheValueItKeeps) {
  Open();
  bool refuse = true;
  driver.onCallback = [&](const KindsDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    return call.questionId == KindsDriver::kSwitch && refuse ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  };
  FocusByKeys(u"Switch");
  const auto shown = [] {
    for (GuiNode* child = Row(u"Switch")->firstChild; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == item_kind::kValue && child->widget != nullptr &&
          child->widget->value && !child->widget->value->empty())
        return static_cast<int>((*child->widget->value)[0]);
    }
    return -1;
  };
  const auto cached = [] {
    const ControlRecord& control = *Row(u"Switch")->item->control;
    return GetVariableValueAs<uint8_t>(control.variable, KindsDriver::kSwitchOffset).ValueOr(0xFF);
  };
  ASSERT_EQ(shown(), 0);
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    refuse = refused;
    firmware.Press(Key::Enter);
    const uint8_t expected = refused ? 0 : 1;
    EXPECT_EQ(cached(), expected);
    EXPECT_EQ(shown(), expected);
  }
  EXPECT_EQ(CallsOf(KindsDriver::kSwitch, BrowserAction::Changing), 2u);
  EXPECT_EQ(Focused(), FocusableIn(Row(u"Switch")));
  Leave();
}

// Down walks the rows that act one by one, from the tab's first row to its last: the Tools tab's, the front panel's
// among them, and the Exit tab's last rows, its reset button among them.
TEST_F(FormsTest, DownWalksTheRowsThatActOnTheToolsAndExitTabs) {
  EnterOn(kToolsFormId);
  firmware.Press(Key::Down, Key::Home);
  for (const StringView prompt :
       {u"Update Firmware", u"Secure Erase", u"Launch Shell from a Drive", u"Front Panel", u"User Profile"}) {
    SCOPED_TRACE(ToAscii(prompt));
    ASSERT_NE(FocusableIn(Row(prompt)), nullptr);
    EXPECT_EQ(Focused(), FocusableIn(Row(prompt)));
    firmware.Press(Key::Down);
  }
  OpenFormByIndex(FindPageByFormId(kExitFormId)->pageNumber);
  firmware.Press(Key::Down, Key::End, Key::Up);
  for (const StringView prompt : {u"Reset without Saving", u"Reset Page to Defaults"}) {
    SCOPED_TRACE(ToAscii(prompt));
    ASSERT_NE(FocusableIn(Row(prompt)), nullptr);
    EXPECT_EQ(Focused(), FocusableIn(Row(prompt)));
    firmware.Press(Key::Down);
  }
  Leave();
}

// The driver's form with the gotos that the browser acts on by their stores' GUIDs.
class BrowserGotosTest : public FormsTest {
 protected:
  BrowserGotosTest() : FormsTest(true) {}
};

// A goto that asks for its driver to be called back hands the driver the number it names, as question and value.
TEST_F(BrowserGotosTest, ACallBackGotoHandsItsDriverTheNumberItNames) {
  Open();
  FocusByKeys(u"Call back");
  driver.calls.clear();
  firmware.Press(Key::Enter);
  ASSERT_EQ(driver.calls.size(), 1u);
  EXPECT_EQ(driver.calls[0].questionId, KindsDriver::kCallBackNumber);
  EXPECT_EQ(driver.calls[0].value, KindsDriver::kCallBackNumber);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  Leave();
}

// Saving the values, or saving them as the user's defaults, makes the language then in use the one that leaving
// without saving goes back to.
TEST_F(BrowserGotosTest, ASaveMakesTheLanguageInUseTheOneLeavingWithoutSavingKeeps) {
  for (const StringView save : {u"Save values", u"Save as defaults"}) {
    SCOPED_TRACE(testing::PrintToString(String(save)));
    driver.onCallback = {};
    Open();
    // The driver's texts are English only: its rows are found before the language changes.
    CView* port = FocusableIn(Row(u"Port"));
    ASSERT_NE(port, nullptr);
    FocusByKeys(save);
    const std::string entry = CachedPlatformLang();
    // Another language of the list, written as the language question writes it: its place in the list.
    for (uint16_t place = 0; place < 3 && CachedPlatformLang() == entry; ++place) {
      ASSERT_EQ(SetVariableValue(kLanguageVariable, 0, sizeof(place), &place), EFI_SUCCESS);
    }
    const std::string chosen = CachedPlatformLang();
    ASSERT_NE(chosen, entry);
    firmware.Press(Key::Enter);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Enter);  // Ok
    ASSERT_FALSE(PopupDialog::AnyOpen());
    // The driver asks to leave its form without saving; setup asks first.
    driver.onCallback = [](const KindsDriver::Call& call, IfrTypeValue*, BrowserActionRequest* request) {
      if (call.questionId == KindsDriver::kPort && call.action == BrowserAction::Changed)
        *request = BrowserActionRequest::FormDiscardExit;
      return EFI_SUCCESS;
    };
    for (int presses = 0; presses < 20 && Focused() != port; ++presses) firmware.Press(Key::Up);
    ASSERT_EQ(Focused(), port);
    firmware.Press(u'3', Key::Enter);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Enter);  // Ok: quit without saving
    EXPECT_EQ(CachedPlatformLang(), chosen);
    if (firmware.Running()) Leave();
  }
}

}  // namespace
}  // namespace foyer::test
