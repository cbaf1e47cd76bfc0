/*
 * Runs the setup program on a simulated machine: keys, pointer moves, clicks and drags go in, and
 * the tests read back cached stores, widgets, pixels and stored variables. Enter and Leave bracket
 * a visit to setup; derived fixtures add a pointer, boot options to drag, or drives of the test's
 * own. Protocol functions are replaced by lambdas that capture nothing, so what they share with a
 * test is static or at namespace level. Language lists, boot options and some protocol tables
 * outlive a visit, and tests that change these put a saved copy back. The last two tests call
 * rules directly, without a screen.
 */
#include "strings/foyer/easy.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "boardtools/hardware/board_info.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/header_popups.h"
#include "guisetup/screens/search.h"
#include "guisetup/screens/system_summary.h"
#include "guisetup/upcalls.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/legacy_bios.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/device_path.h"
#include "platform/services/hii_strings.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "strings/foyer/setup.h"
#include "tests/support/firmware_test.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

// In units of 100 Hz: 1,000,500 of them make 100.05 MHz, the text the monitor test expects.
constexpr uint32_t kStoredClock = 1'000'500;

// Setup is opened by the test itself and not by the fixture, so variables, protocols and boot
// options can be prepared before Enter.
class EasyTest : public DriverTest {
 protected:
  // Starts the program and lets it run until its first form page exists; before that there are no
  // nodes for a test to look up.
  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    // InsideRun is asked first, because the run's pages may be read only once there is a run.
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // Asks for the end and then lets the machine run until the program has returned, so the next
  // Enter or reboot does not meet a program still at work.
  void Leave() {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  // Reads the cached copy of a store, which an edit changes at once; the stored variable follows
  // with a save.
  static uint8_t Byte(const SetupStoreInfo& store, size_t at) { return FindStore(store).Byte(at); }
  // Low byte first: 1 at `at` and 2 behind it read as 0x0201.
  static uint16_t Word(const SetupStoreInfo& store, size_t at) {
    return static_cast<uint16_t>(Byte(store, at) | Byte(store, at + 1) << 8);
  }
};

TEST_F(EasyTest, PowerSavingWritesItsPresetIntoTheCachedStoresAndAsksForAReset) {
  Enter();
  // Cleared here so that the check below shows this change of mode asking for the reset.
  ResetRequiredFlag = false;
  SetTuningMode(2);
  EXPECT_EQ(Byte(kSetupStore, 1972), 2);
  EXPECT_EQ(Byte(kSetupStore, 2022), 1);
  // Both bytes, 5 and 6, are 1. Back in mode 0 the word is 0x0201: byte 5 keeps its 1 and byte 6
  // becomes 2.
  EXPECT_EQ(Word(kSetupStore, 5), 0x0101);
  EXPECT_EQ(Byte(kCpuSetupStore, 70), 8);
  EXPECT_EQ(Byte(kSaSetupStore, 87), 3);
  EXPECT_TRUE(ResetRequiredFlag);
  // Back to Normal: the other column of the preset.
  SetTuningMode(0);
  EXPECT_EQ(Byte(kSetupStore, 2022), 0);
  EXPECT_EQ(Word(kSetupStore, 5), 0x0201);
  EXPECT_EQ(Byte(kCpuSetupStore, 70), 255);
  Leave();
}

TEST_F(EasyTest, ReSizeBarOnAlsoSetsItsPartnersAndOffChangesOnlyItsOwnByte) {
  Enter();
  ASSERT_TRUE(SetResizeBar(true));
  EXPECT_EQ(Byte(kSetupStore, 1916), 1);
  EXPECT_EQ(Byte(kSetupStore, 1960), 0);
  EXPECT_EQ(Byte(kSaSetupStore, 252), 1);
  EXPECT_EQ(ResizeBarOn(), true);
  // A mark that switching on does not leave there, since it writes 0. If switching off wrote this
  // partner too, the 7 would be gone.
  FindStore(kSetupStore).Set(1960, 7);
  ASSERT_TRUE(SetResizeBar(false));
  EXPECT_EQ(Byte(kSetupStore, 1916), 0);
  EXPECT_EQ(Byte(kSetupStore, 1960), 7);
  // Still the 1 from switching on: the partner in the other store is not taken back either.
  EXPECT_EQ(Byte(kSaSetupStore, 252), 1);
  Leave();
}

TEST_F(EasyTest, TheSummaryReadsTheBoardsSensorsAndMarksAStillFan) {
  Enter();
  EXPECT_EQ(foyer::GetSummaryText(kBoardLine, nullptr), u"Lumen K90-STX    BIOS Ver. 3001");
  EXPECT_EQ(foyer::GetSummaryText(kPlus12Text, nullptr), u"12.045 V");
  EXPECT_EQ(foyer::GetSummaryText(kBusClockText, nullptr), u"100.00 MHz");
  // The processor names itself.
  EXPECT_NE(foyer::GetSummaryText(kCpuNameLine, nullptr), u" ");
  // Starts at 1, so the 0 expected for the empty header must have been written by the call.
  uint64_t rpm = 1;
  // The board has nothing on its CPU OPT FAN header.
  EXPECT_EQ(foyer::GetSummaryText(kFirstFanText + 5, &rpm), u"\x1B[;37;mN/A");
  EXPECT_EQ(rpm, 0u);
  EXPECT_EQ(foyer::GetSummaryText(kFirstFanText, &rpm), u"2400 RPM");
  EXPECT_EQ(rpm, 2400u);
  // An unknown line number gives no value at all, which differs from a line whose text is blank.
  EXPECT_EQ(foyer::GetSummaryText(99, nullptr), std::nullopt);
  Leave();
}

TEST_F(EasyTest, ASearchFindsQuestionsInAnyCaseAndNothingForAStrangerWord) {
  Enter();
  // The odd mix of capitals cannot match the question's text by chance, so a hit means that case
  // is ignored.
  const auto found = BuildSearchIndex(u"oPENs");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].formId, kStartFormId);
  EXPECT_TRUE(BuildSearchIndex(u"zzz").empty());
  // A single letter is refused as a query, whereas "zzz" above is searched and simply finds
  // nothing.
  EXPECT_FALSE(RunSearchQuery(u"a"));
  Leave();
}

TEST_F(EasyTest, AQueryTypedInTheSearchBoxIsSearchedWhole) {
  Enter();
  firmware.Press(Key::F9);
  ASSERT_TRUE(SearchShown());
  // Longer than a string keeps in itself, so the box's text lives on the heap.
  firmware.Type(u"setup opens in");
  firmware.Press(Key::Enter);
  EXPECT_TRUE(SearchShown());
  // The same words given directly have one match, so the popup was opened for a query that does
  // find something.
  EXPECT_EQ(BuildSearchIndex(u"setup opens in").size(), 1u);
  // Esc on the popup gives the page back.
  firmware.Press(Key::Esc);
  EXPECT_FALSE(SearchShown());
  EXPECT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
  Leave();
}

// The advanced page's header and bottom row, under the pointer.
class FrameButtonTest : public EasyTest {
 protected:
  // Object ids of the buttons in the page's node tree. Looking them up by id keeps the tests free
  // of screen positions.
  static constexpr uint32_t kHotKeysButton = 30733, kShortlistButton = 30735, kLanguageButton = 30738,
                            kAiroButton = 30739, kResizeBarButton = 30744, kQikModeButton = 30774;

  // The tablet is plugged in before the base class sets up, so it is present from the start of
  // whatever runs there.
  void SetUp() override {
    firmware.tablet.Plug();
    EasyTest::SetUp();
  }

  // Null when the page has no node with that id; PointAt turns this into a failure.
  static CView* ButtonView(uint32_t object) {
    GuiNode* node = NodeFindByObjectId(CurrentRun().advancedPage, object);
    return node != nullptr ? node->View() : nullptr;
  }
  // Moves to the middle of the button and, for a click, presses and releases there. The time after
  // each step lets the program notice it before the next one. A failed assertion in here ends this
  // helper but not the calling test.
  void PointAt(uint32_t object, bool click = false) {
    const CView* view = ButtonView(object);
    ASSERT_NE(view, nullptr);
    const int32_t x = view->ScreenX() + view->GetWidth() / 2, y = view->ScreenY() + view->GetHeight() / 2;
    firmware.tablet.MoveTo(x, y);
    firmware.RunFor(Milliseconds(200));
    if (!click) return;
    firmware.tablet.Press(x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Release(x, y);
    firmware.RunFor(Milliseconds(200));
  }
  // One tooltip widget serves the buttons, so its text and place are those of the hint shown last.
  static CView* Hint() { return CGuiRoot::Instance().tooltipWidget->GetView(); }
};

TEST_F(FrameButtonTest, AButtonsHintStaysOnTheScreenBesideItAndGoesWithThePointer) {
  Enter();
  const int32_t width = ScreenWidth(), height = ScreenHeight();
  // Below a header button at its left edge, and below the bottom row's, which leaves room for it above the screen's
  // end; the long ReSize BAR text to its left; the Airo hint below the pointer.
  enum class Place { kBelow, kLeftBelow, kBelowPointer };
  // Each button is paired with the rule that places its hint; the switch below turns the rule into
  // coordinates.
  const struct {
    uint32_t button;
    Place place;
  } cases[] = {
      {kShortlistButton, Place::kBelow},   {kLanguageButton, Place::kBelow}, {kResizeBarButton, Place::kLeftBelow},
      {kAiroButton, Place::kBelowPointer}, {kHotKeysButton, Place::kBelow},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.button);
    PointAt(each.button);
    ASSERT_TRUE(Hint()->GetVisible());
    const CView* view = ButtonView(each.button);
    // These bounds hold for every placement: inside the screen at the left, right and lower edges,
    // and no smaller than 115 by 25.
    EXPECT_GE(Hint()->GetX(), 0);
    EXPECT_LE(Hint()->GetX() + Hint()->GetWidth(), width);
    EXPECT_LE(Hint()->GetY() + Hint()->GetHeight(), height);
    EXPECT_GE(Hint()->GetWidth(), 115);
    EXPECT_GE(Hint()->GetHeight(), 25);
    const int32_t pointerX = view->ScreenX() + view->GetWidth() / 2, pointerY = view->ScreenY() + view->GetHeight() / 2;
    switch (each.place) {
      case Place::kBelow:
        EXPECT_EQ(Hint()->GetX(), view->ScreenX());
        // Measured from the button's top, not from its lower edge.
        EXPECT_EQ(Hint()->GetY(), view->ScreenY() + 32);
        break;
      case Place::kLeftBelow:
        // The hint starts 300 pixels left of the button and is 295 wide, so its right edge ends 5
        // pixels short of the button.
        EXPECT_EQ(Hint()->GetX(), view->ScreenX() - 300);
        EXPECT_EQ(Hint()->GetY(), view->ScreenY() + view->GetHeight() + 3);
        EXPECT_EQ(Hint()->GetWidth(), 295);
        break;
      case Place::kBelowPointer:
        // Starts at the pointer unless it would pass the right edge. On a screen 1024 wide, a hint
        // of 200 with the pointer at 900 is moved back to 824.
        EXPECT_EQ(Hint()->GetX(), std::min(pointerX, width - Hint()->GetWidth()));
        EXPECT_EQ(Hint()->GetY(), pointerY + 32);
        break;
    }
    // A spot away from the buttons: the hint has to go when the pointer leaves, before the next
    // button is tried.
    firmware.tablet.MoveTo(width / 3, height / 2);
    firmware.RunFor(Milliseconds(200));
    EXPECT_FALSE(Hint()->GetVisible());
  }
  // A key puts the hint away, though the pointer stays on the button: the key may open something over it.
  PointAt(kLanguageButton);
  ASSERT_TRUE(Hint()->GetVisible());
  firmware.Press(Key::Down);
  EXPECT_FALSE(Hint()->GetVisible());
  firmware.tablet.MoveTo(width / 3, height / 2);
  firmware.RunFor(Milliseconds(200));
  // A click runs the button: the favourites page, the fan page, the general help, and the easy page.
  PointAt(kShortlistButton, true);
  EXPECT_TRUE(FavoritesPageShown());
  firmware.Press(Key::Esc);
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
  PointAt(kAiroButton, true);
  ASSERT_NE(CurrentRun().shownPage, CurrentRun().advancedPage);
  // The page's kind is remembered, so the page opened by F6 below can be compared with the one the
  // click opened.
  const uint32_t fans = CurrentRun().shownPage->item->kind;
  EXPECT_FALSE(Hint()->GetVisible());
  firmware.Press(Key::Esc);
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
  firmware.Press(Key::F6);  // the button's key
  ASSERT_NE(CurrentRun().shownPage, CurrentRun().advancedPage);
  EXPECT_EQ(CurrentRun().shownPage->item->kind, fans);
  firmware.Press(Key::Esc);
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
  PointAt(kHotKeysButton, true);
  EXPECT_TRUE(PopupDialog::AnyOpen());
  EXPECT_FALSE(Hint()->GetVisible());
  firmware.Press(Key::Esc);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  PointAt(kQikModeButton, true);
  EXPECT_TRUE(EasyPageShown());
  Leave();
}

TEST_F(FrameButtonTest, TheLanguageListOpensBelowItsButtonOnTheFirstRecordOfTheLanguageInUse) {
  Enter();
  const std::vector<LanguageRecord> languages = LanguageList;
  const std::string inUse = CachedPlatformLang();
  // The language in use stands at rows 1 and 2. A search that took the last match would focus row
  // 2, one that found nothing row 0; the test wants row 1.
  LanguageList = {{"fr-FR", u"Fran\u00E7ais"}, {inUse, u"English"}, {inUse, u"English (again)"}};
  // Both header popups must follow the same rule: the panel's top lies 3 scaled pixels below the
  // button, and its right and lower edges stay on the screen.
  for (const uint32_t button : {kLanguageButton, kResizeBarButton}) {
    PointAt(button, true);
    PopupDialog* popup = PopupDialog::Innermost();
    ASSERT_NE(popup, nullptr) << button;
    const CView* view = ButtonView(button);
    const CView* panel = popup->Panel();
    EXPECT_EQ(panel->ScreenY(), view->ScreenY() + view->GetHeight() + static_cast<int32_t>(3 * UiScaleY)) << button;
    EXPECT_LE(panel->ScreenX() + panel->GetWidth(), ScreenWidth()) << button;
    EXPECT_LE(panel->ScreenY() + panel->GetHeight(), ScreenHeight()) << button;
    if (button == kLanguageButton) {
      CView* focused = nullptr;
      // Key listener 0 answers for the keyboard focus. The focused view's owner is the list, whose
      // bound value starts with the chosen row's number.
      CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
      const auto* list = static_cast<const CControl*>(focused != nullptr ? focused->GetOwner() : nullptr);
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(list->value.has_value());
      EXPECT_EQ(list->value->data()[0], 1);
    }
    firmware.Press(Key::Esc);
    EXPECT_FALSE(PopupDialog::AnyOpen());
  }
  // The list is global, so the languages saved above go back before the next test.
  LanguageList = languages;
  Leave();
}

TEST_F(FrameButtonTest, AChoiceInAHeaderPopupBringsTheUserBackToTheTabLastChosen) {
  Enter();
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  ASSERT_NE(bar, nullptr);
  CView* boot = nullptr;
  // The tabs are the bar's children. Their bound values hold terminated UTF-16 text, so the Boot
  // tab is found by its name and not by its position.
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    const auto value = ItemGetValueForWidget(tab->item);
    if (value && reinterpret_cast<const char16_t*>(value->data()) == StringView(u"Boot")) boot = tab->View();
  }
  ASSERT_NE(boot, nullptr);
  CApplication::Instance().SetFocusView(boot);
  firmware.Press(Key::Enter);
  firmware.RunFor(Milliseconds(600));
  // Asks anew on each call, since every key may move the focus.
  const auto focused = [] {
    CView* view = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &view);
    return view;
  };
  // Down into the Boot form, so that the current item is one of its rows.
  firmware.Press(Key::Down);
  firmware.Press(Key::Down);
  ASSERT_NE(focused(), boot);
  // The same byte that SetResizeBar writes, kept to prove that the popup changed it.
  const uint8_t before = Byte(kSetupStore, 1916);
  PointAt(kResizeBarButton, true);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  // The popup opens on the current choice, so the key must go towards the other one: down from 0,
  // up otherwise.
  firmware.Press(before == 0 ? Key::Down : Key::Up);
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_NE(Byte(kSetupStore, 1916), before);
  // The focus had been on a row of the Boot form; after the popup it is on the Boot tab itself.
  EXPECT_EQ(focused(), boot);
  Leave();
}

TEST_F(FrameButtonTest, TheRstSwitchSpeaksTheLanguageChosenAfterItWasBuilt) {
  Enter();
  const std::vector<LanguageRecord> languages = LanguageList;
  // Exactly two languages, so one Down in the popup leads from English to German.
  LanguageList = {{"en-US", u"English"}, {"de-DE", u"Deutsch"}};
  // Looks for the first switch on the page at each call and keeps no pointer, so it stays valid if
  // a change of language rebuilds the page.
  const auto texts = [] {
    CSwitch* rst = nullptr;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      if (rst == nullptr && node->kind == kSwitchNode && node->widget != nullptr)
        rst = static_cast<CSwitch*>(node->widget);
    });
    return rst != nullptr ? rst->FirstLabel()->Text() + u"/" + rst->SecondLabel()->Text() : u"(none)";
  };
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  EXPECT_EQ(texts(), u"On/Off");
  firmware.Press(Key::F7);
  PointAt(kLanguageButton, true);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Down, Key::Enter);
  ASSERT_FALSE(PopupDialog::AnyOpen());
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  EXPECT_EQ(texts(), u"Ein/Aus");
  // Back to English through the first page's language question.
  firmware.Press(Key::F7);
  GuiNode* language = nullptr;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    // The question is recognised by the variable it edits, which holds in whatever language the
    // page is shown.
    if (language != nullptr || !HasItem(*node) || node->item->kind != item_kind::kRowGroup) return;
    const ControlRecord* control = node->item->control;
    if (control != nullptr && control->variable == kLanguageVariable) language = node;
  });
  ASSERT_NE(language, nullptr);
  for (GuiNode* child = language->firstChild; child != nullptr; child = child->nextSibling) {
    // The row group itself takes no keys; its first focusable child with a widget is the control
    // to open.
    if (child->View() != nullptr && child->View()->GetFocusable() && child->widget != nullptr) {
      CApplication::Instance().SetFocusView(child->View());
      break;
    }
  }
  // Opens the list, goes up from German to English and chooses it.
  firmware.Press(Key::Enter, Key::Up, Key::Enter);
  ASSERT_EQ(CachedPlatformLang(), "en-US");
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  EXPECT_EQ(texts(), u"On/Off");
  LanguageList = languages;
  Leave();
}

TEST_F(FrameButtonTest, TheHelpLineSpeaksTheLanguageChosenInTheHeader) {
  Enter();
  const std::vector<LanguageRecord> languages = LanguageList;
  LanguageList = {{"en-US", u"English"}, {"fr-FR", u"Fran\u00E7ais"}, {"de-DE", u"Deutsch"}};
  // Gives "(none)" when the line or its value is missing, so that case is not mistaken for an
  // empty help text.
  const auto help = [] {
    GuiNode* line = NodeFindByObjectId(CurrentRun().advancedPage, object::kHelpLine);
    const auto* control = line != nullptr ? static_cast<CControl*>(line->widget) : nullptr;
    if (control == nullptr || !control->value) return String(u"(none)");
    return String(reinterpret_cast<const char16_t*>(control->value->data()));
  };
  // Not each row has a help text. At most ten steps are tried, and the assertion below fails if
  // none of them had one.
  for (int row = 0; row < 10 && help().empty(); ++row) firmware.Press(Key::Down);
  const String english = help();
  ASSERT_FALSE(english.empty());
  // Picks the language `downs` rows below the one in use: the first choose(1) goes from English to
  // French, the second from French to German.
  const auto choose = [&](int downs) {
    PointAt(kLanguageButton, true);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    for (int i = 0; i < downs; ++i) firmware.Press(Key::Down);
    firmware.Press(Key::Enter);
    ASSERT_FALSE(PopupDialog::AnyOpen());
  };
  choose(1);
  const String french = help();
  EXPECT_NE(french, english);
  // Over to the easy page and back, so the second choice is made on a page that was left and shown
  // again.
  firmware.Press(Key::F7, Key::F7);
  choose(1);
  EXPECT_NE(help(), french);
  EXPECT_NE(help(), english);
  LanguageList = languages;
  Leave();
}

TEST_F(FrameButtonTest, AClickOnATuningArrowStepsTheModeThoughTheKeysPassTheArrows) {
  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  uint8_t mode = 0, count = 0;
  GetTuningMode(&mode, &count);
  // The steps below count from mode 0, and at least two modes are needed for a click to change
  // anything.
  ASSERT_EQ(mode, 0);
  ASSERT_GE(count, 2);
  // Finds the visible button whose bound value is the arrow's mark, comparing the bytes as the
  // button stores them.
  const auto arrow = [](StringId mark) -> CControl* {
    CControl* found = nullptr;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      CView* view = node->View();
      if (found != nullptr || node->kind != kValueButtonNode || view == nullptr || !view->GetVisible()) return;
      auto* button = static_cast<CControl*>(view->GetOwner());
      if (button->value.has_value() && *button->value == BoundText(OwnText(mark))) found = button;
    });
    return found;
  };
  // Back from the first mode round to the end, back again, then on.
  for (const bool next : {false, false, true}) {
    const uint8_t expected = next ? NextTuningMode(mode, count) : PreviousTuningMode(mode, count);
    const StringId mark = next ? str::kEasyNextMark : str::kEasyPreviousMark;
    ASSERT_NE(expected, mode);  // each click shows a change
    CControl* button = arrow(mark);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->GetView()->GetFocusable());  // the keys still pass it
    const CView* view = button->GetView();
    const int32_t x = view->ScreenX() + view->GetWidth() / 2, y = view->ScreenY() + view->GetHeight() / 2;
    // Away first, so that the next move enters the arrow afresh and has to set its hover state.
    firmware.tablet.MoveTo(ScreenWidth() / 3, ScreenHeight() / 2);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.MoveTo(x, y);
    firmware.RunFor(Milliseconds(200));
    EXPECT_NE(button->hovered, 0U);
    firmware.tablet.Press(x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Release(x, y);
    firmware.RunFor(Milliseconds(200));
    // Back on the advanced page the mode shown is handed to the board.
    firmware.Press(Key::F7);
    ASSERT_FALSE(EasyPageShown());
    // Read after leaving the easy page, because a click there changes only the mode on show.
    GetTuningMode(&mode, &count);
    EXPECT_EQ(mode, expected) << next;
    firmware.Press(Key::F7);
    ASSERT_TRUE(EasyPageShown());
  }
  Leave();
}

// The ReSize BAR hint, the longest, keeps room around its text in every language, and its box keeps away from the
// screen's edges, on the setup page and on the easy page.
TEST_F(FrameButtonTest, TheResizeBarHintKeepsRoomAroundItsTextAndAwayFromTheScreensEdges) {
  // Least distances in pixels: from the text to its box, and from the box to the screen's edges.
  static constexpr int32_t kTextRoom = 4, kScreenRoom = 8;
  // Works out the rectangle that the text really covers inside its label and compares it with the
  // box around it.
  const auto check = [](const char* where) {
    SCOPED_TRACE(where);
    const CView* box = Hint();
    ASSERT_TRUE(box->GetVisible());
    CLabel* label = CGuiRoot::Instance().tooltipWidget->Label();
    const CView* text = label->GetView();
    const int32_t left = text->ScreenX() + label->marginX + label->leftIndent;
    const int32_t room = text->GetWidth() - 2 * label->marginX - label->rightInset;
    const int32_t top = text->ScreenY() + label->marginY;
    // The height after wrapping at the given width, rounded up so that part of a pixel counts as a
    // whole one.
    const auto lines = static_cast<int32_t>(std::ceil(label->TextHeight(static_cast<float>(room), label->WrapMode())));
    // Wrapped text is no wider than its room: a line measuring 500 in a room of 280 counts as 280.
    const int32_t widest = std::min(room, static_cast<int32_t>(std::ceil(label->MeasureWidth())));
    EXPECT_GE(left - box->ScreenX(), kTextRoom);
    EXPECT_GE(box->ScreenX() + box->GetWidth() - (left + widest), kTextRoom);
    EXPECT_GE(top - box->ScreenY(), kTextRoom);
    EXPECT_GE(box->ScreenY() + box->GetHeight() - (top + lines), kTextRoom);
    EXPECT_GE(box->ScreenX(), kScreenRoom);
    EXPECT_LE(box->ScreenX() + box->GetWidth(), ScreenWidth() - kScreenRoom);
    EXPECT_LE(box->ScreenY() + box->GetHeight(), ScreenHeight() - kScreenRoom);
  };
  for (const char* language : {"en-US", "de-DE", "zh-cht"}) {
    SCOPED_TRACE(language);
    // A reboot for each language, so the program builds all its texts in that language from the
    // start.
    RebootIn(language);
    Enter();
    ASSERT_EQ(CachedPlatformLang(), language);
    PointAt(kResizeBarButton);
    check("setup page");
    firmware.tablet.MoveTo(ScreenWidth() / 3, ScreenHeight() / 2);
    firmware.RunFor(Milliseconds(200));
    firmware.Press(Key::F7);
    ASSERT_TRUE(EasyPageShown());
    // The easy header's buttons: language, search, ReSize BAR.
    CView* button = nullptr;
    size_t nth = 0;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      // The counter stands last in the condition, so hidden buttons and other nodes are not
      // counted; index 2 is the third visible button.
      if (node->kind == kValueButtonNode && node->View() != nullptr && node->View()->GetVisible() && nth++ == 2)
        button = node->View();
    });
    ASSERT_NE(button, nullptr);
    firmware.tablet.MoveTo(button->ScreenX() + button->GetWidth() / 2, button->ScreenY() + button->GetHeight() / 2);
    firmware.RunFor(Milliseconds(200));
    check("easy page");
    Leave();
  }
}

TEST_F(FrameButtonTest, TheEasyHeaderHasAClockAndItsButtonsAndTheRstSwitchShowHintsUnderThePointer) {
  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  // Returns the nth visible view of a kind. The count goes down only for matching nodes, and once
  // a view is found no further node touches it.
  const auto easyView = [](int32_t kind, size_t nth = 0) -> CView* {
    CView* found = nullptr;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      if (found == nullptr && node->kind == kind && node->View() != nullptr && node->View()->GetVisible() &&
          (nth-- == 0)) {
        found = node->View();
      }
    });
    return found;
  };
  const auto pointAt = [&](const CView* view) {
    firmware.tablet.MoveTo(view->ScreenX() + view->GetWidth() / 2, view->ScreenY() + view->GetHeight() / 2);
    firmware.RunFor(Milliseconds(200));
  };
  // Read from the shared hint at the time of the call, so the pointer must already be on the
  // button.
  const auto hintText = [&] { return CGuiRoot::Instance().tooltipWidget->Label()->Text(); };
  const auto away = [&] {
    firmware.tablet.MoveTo(ScreenWidth() / 3, ScreenHeight() / 2);
    firmware.RunFor(Milliseconds(200));
  };
  // The header's buttons, in order: language, search, ReSize BAR. Coming over one shows its hint and opens nothing.
  const struct {
    size_t nth;
    String hint;
  } buttons[] = {{0, u"Select your preferred language"}, {1, u"Search"}};
  for (const auto& button : buttons) {
    CView* view = easyView(kValueButtonNode, button.nth);
    ASSERT_NE(view, nullptr);
    pointAt(view);
    EXPECT_TRUE(Hint()->GetVisible()) << button.nth;
    EXPECT_EQ(hintText(), button.hint);
    EXPECT_FALSE(PopupDialog::AnyOpen());
    EXPECT_TRUE(EasyPageShown());
    away();
    EXPECT_FALSE(Hint()->GetVisible());
  }
  CView* rst = easyView(kSwitchNode);
  ASSERT_NE(rst, nullptr);
  pointAt(rst);
  ASSERT_TRUE(Hint()->GetVisible());
  EXPECT_EQ(hintText(), u"SATA mode: AHCI or RAID");
  // The hint may not start above the switch's top.
  EXPECT_GE(Hint()->GetY(), rst->ScreenY());
  away();
  EXPECT_FALSE(Hint()->GetVisible());

  // The clock stands in the header and a click on it opens the date and time.
  const Time time{2024, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0};
  // A known time whose month, day, hour and minute have one digit each, so the leading zeros below
  // are put to the test.
  ASSERT_EQ(Runtime().SetTime(&time), EFI_SUCCESS);
  CView* clock = easyView(kCalendarNode);
  ASSERT_NE(clock, nullptr);
  // The clock has to end within the top eighth of the screen, which is what standing in the header
  // means here.
  EXPECT_LT(clock->ScreenY() + clock->GetHeight(), ScreenHeight() / 8);
  pointAt(clock);
  // Its calendar button, at the right end.
  const int32_t x = clock->ScreenX() + static_cast<int32_t>(161 * UiScaleX),
                y = clock->ScreenY() + clock->GetHeight() / 2;
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(200));
  firmware.tablet.Release(x, y);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  // Its fields show the clock as a clock reads: two digits each, four for the year.
  std::vector<String> fields;
  const PopupDialog& popup = *PopupDialog::Innermost();
  for (CView* view = popup.Panel()->GetFirstChild(); view != nullptr; view = view->GetNext()) {
    // The content's keyboard stops, past the popup's own buttons, are its fields.
    if (!view->GetFocusable() || view->GetOwner() == popup.Button(0) || view->GetOwner() == popup.Button(1)) continue;
    fields.push_back(static_cast<const CEditBox*>(view->GetOwner())->Label()->Text());
  }
  // Month, day, year, hour, minute and second, in that order.
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(std::vector<String>(fields.begin(), fields.begin() + 5),
            (std::vector<String>{u"03", u"04", u"2024", u"05", u"06"}));
  // The seconds go on from 07 while the popup opens, so only the two digits and the leading zero
  // are checked.
  EXPECT_EQ(fields[5].size(), 2u);
  EXPECT_EQ(fields[5][0], u'0');
  firmware.Press(Key::Esc);
  firmware.RunFor(Milliseconds(200));
  EXPECT_TRUE(EasyPageShown());
  Leave();
}

// The easy page with boot options to drag.
class EasyBootTest : public FrameButtonTest {
 protected:
  static inline const VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};

  // Gives the numbers as bytes in memory order, the form BootOrder is stored in. The copy is
  // needed because the list ends with the function.
  static ByteVector Words(std::initializer_list<uint16_t> words) {
    const std::vector<uint16_t> list(words);
    const ByteSpan bytes = ElementBytes(list);
    return ByteVector(bytes.begin(), bytes.end());
  }

  void PutBootOptions(std::initializer_list<uint16_t> numbers) {
    for (const uint16_t number : numbers) {
      DevicePath path;
      // Each option gets a PCI device of its own, so the paths differ: options 1, 2 and 3 sit on
      // devices 2, 3 and 4.
      path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number + 1)});
      firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                           BuildLoadOption(LOAD_OPTION_ACTIVE, u"Disk", path, {}));
    }
    // The order is written after its options, and the enumeration comes last so that it finds
    // both.
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, Words(numbers));
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  }

  // The rows of the easy page's boot list, top to bottom.
  static std::vector<CView*> BootRows() {
    std::vector<CView*> rows;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      // Once rows are collected, later lists are passed over.
      if (rows.empty() && node->kind == kReorderListNode && node->View() != nullptr) {
        for (GuiNode* row = node->firstChild; row != nullptr; row = row->nextSibling) {
          if (row->View() != nullptr) rows.push_back(row->View());
        }
      }
    });
    // Sorted by height on the screen, because the order of the nodes need not be the order the
    // user sees.
    std::sort(rows.begin(), rows.end(), [](const CView* a, const CView* b) { return a->ScreenY() < b->ScreenY(); });
    return rows;
  }

  // A hand's drag with the tablet, in small steps, from the middle of one view to the middle of another.
  void Drag(const CView* from, const CView* to) {
    const int32_t x1 = from->ScreenX() + from->GetWidth() / 2, y1 = from->ScreenY() + from->GetHeight() / 2;
    const int32_t x2 = to->ScreenX() + to->GetWidth() / 2, y2 = to->ScreenY() + to->GetHeight() / 2;
    // The pointer rests on the row before the button goes down, so the press lands on a view that
    // already knows of it.
    firmware.tablet.MoveTo(x1, y1);
    firmware.RunFor(Milliseconds(40));
    firmware.tablet.Press(x1, y1);
    firmware.RunFor(Milliseconds(40));
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
      // Pressing at a new place is a move with the button held. Multiplying before dividing keeps
      // the steps even and puts the last one exactly on the target: from 400 to 200, step 4 of 8
      // is at 300.
      firmware.tablet.Press(x1 + (x2 - x1) * step / kSteps, y1 + (y2 - y1) * step / kSteps);
      firmware.RunFor(Milliseconds(40));
    }
    firmware.tablet.Release(x2, y2);
    firmware.RunFor(Milliseconds(40));
  }
};

TEST_F(EasyBootTest, LoadedDefaultsDropAnOrderDraggedOnTheEasyPageSoTheNextSaveKeepsTheStoredOne) {
  PutBootOptions({1, 2, 3});
  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  std::vector<CView*> rows = BootRows();
  ASSERT_EQ(rows.size(), 3u);
  // The third row goes to the top, which would make the order 3, 1, 2.
  Drag(rows[2], rows[0]);
  firmware.Press(Key::F5);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Enter);  // Ok
  ASSERT_FALSE(PopupDialog::AnyOpen());
  // F10 asks and Enter confirms. Saving ends the program by itself, so this test waits for that
  // and does not call Leave.
  firmware.Press(Key::F10, Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  // Still 1, 2, 3: loading the defaults threw the drag away, and the save did not write it.
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), Words({1, 2, 3}));
}

TEST_F(EasyBootTest, F10OffTheSetupPagesStillTakesTheDraggedOrderIntoTheSettings) {
  PutBootOptions({1, 2, 3});
  Enter();
  firmware.Press(Key::F7);
  std::vector<CView*> rows = BootRows();
  ASSERT_EQ(rows.size(), 3u);
  Drag(rows[2], rows[0]);
  // On the fan page F10 asks nothing, but the order is taken.
  firmware.Press(Key::F6);
  ASSERT_FALSE(EasyPageShown());
  firmware.Press(Key::F10);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  // The first entry of the cached order. Option 3 was dragged to the top, and 0, the value for a
  // failed read, is none of the options here.
  EXPECT_EQ(GetVariableValueAs<uint16_t>(kBootOrderVariable, 0).ValueOr(0), 3);
  Leave();
}

// A Legacy BIOS with two hard disks in one group, which notes the priorities each boot attempt finds.
struct TwoDiskLegacyBios {
  LegacyBiosProtocol protocol{};
  std::array<BbsTableEntry, 5> table{};
  std::array<DevicePath, 2> paths;
  // The protocol functions carry no state of their own and reach the object through this pointer,
  // so one object at a time can serve them.
  static inline TwoDiskLegacyBios* self = nullptr;
  static inline std::vector<std::array<uint16_t, 5>> attempts;

  TwoDiskLegacyBios() {
    self = this;
    attempts.clear();
    // All entries start as ignored; AddDisks opens entries 3 and 4, and 0 to 2 stay out of the
    // boot.
    for (BbsTableEntry& entry : table) entry = {bbs_priority::kIgnore, {}, 0, {}, 0};
    // Hands out the object's own table, so the priorities that the caller writes into it are there
    // when LegacyBoot reads them.
    protocol.GetBbsInfo =
        Efi([](LegacyBiosProtocol*, uint16_t* hdd, void** info, uint16_t* count, BbsTableEntry** bbs) {
          *hdd = 0;
          *info = nullptr;
          *count = static_cast<uint16_t>(self->table.size());
          *bbs = self->table.data();
          return EFI_SUCCESS;
        });
    protocol.LegacyBoot = Efi([](LegacyBiosProtocol*, const DevicePathProtocol*, uint32_t, const void*) {
      // Copies the priorities at the moment of the attempt, since the table may be changed again
      // afterwards.
      std::array<uint16_t, 5> priorities{};
      for (size_t i = 0; i < priorities.size(); ++i) priorities[i] = self->table[i].bootPriority;
      attempts.push_back(priorities);
      return EFI_DEVICE_ERROR;  // the disk held nothing to boot
    });
  }
  ~TwoDiskLegacyBios() { self = nullptr; }

  // Hard disks at BBS indices 3 and 4, each on a handle of its own.
  void AddDisks() {
    for (uint16_t at = 0; at < 2; ++at) {
      // Disk 0 takes index 3 and disk 1 index 4; the index also serves as the PCI device number,
      // which keeps the paths apart.
      const uint16_t index = static_cast<uint16_t>(3 + at);
      paths[at].Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(index)});
      Handle handle = nullptr;
      // The handle is null on entry, so a new one is made for each disk.
      InstallInterface(handle, DevicePathProtocol::kGuid, paths[at].get());
      // The entry's last field carries the disk's handle, which links the table's row to the
      // device path installed on it.
      table[index] = {bbs_priority::kUnprioritized, {}, 2, {}, reinterpret_cast<uint64_t>(handle)};
    }
  }
};

TEST_F(EasyBootTest, TheBootMenuOfTheEasyPageBootsTheLegacyDiskChosenFirstThroughTheLegacyBios) {
  TwoDiskLegacyBios bios;
  bios.AddDisks();
  ASSERT_EQ(InstallProtocol(bios.protocol), EFI_SUCCESS);
  DevicePath bbs;
  // A BBS path node: device type 2, hard disk, then a status word of 0.
  bbs.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{2, 0}));
  firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 1)), kPersistentRuntime,
                       BuildLoadOption(LOAD_OPTION_ACTIVE, u"Hard Disk", bbs, {}));
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, Words({1}));
  // Type 2 in four bytes, then the length 6, which counts itself and the two indices that follow,
  // each a 16-bit number with its low byte first.
  ByteVector group = {2, 0, 0, 0, 6, 0, 3, 0, 4, 0};  // hard disks: 3, then 4
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, group);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  firmware.Press(Key::F8);
  ASSERT_TRUE(PopupDialog::AnyOpen()) << "F8 opens the boot menu";
  firmware.Press(Key::Down, Key::Enter);  // the second disk
  // Checked before front() is read, which needs at least one attempt.
  ASSERT_FALSE(TwoDiskLegacyBios::attempts.empty()) << "the chosen entry went to the Legacy BIOS";
  const auto& first = TwoDiskLegacyBios::attempts.front();
  // The menu choice turns the stored order round: disk 4 gets priority 0 and disk 3 moves to 1.
  EXPECT_EQ(first[4], 0) << "the chosen disk boots first";
  EXPECT_EQ(first[3], 1);
  EXPECT_TRUE(InsideRun()) << "a boot that returns leaves the user in setup";
  Leave();
}

// The memory modules' answer, and the codes the easy page applied.
uint8_t profilesAvailable = 0;
// At namespace level because the Apply lambda captures nothing and has to record its codes
// somewhere.
std::vector<uint8_t> appliedProfiles;

TEST_F(EasyTest, TheXmpChoiceAppliesTheCodeOfTheModulesProfileAndNothingForAnUnknownAnswer) {
  auto* profiles = LocateProtocol<MemoryProfileProtocol>();
  ASSERT_NE(profiles, nullptr);
  // The located table is the live one and is changed in place; this copy restores it at the end.
  const MemoryProfileProtocol board = *profiles;
  profiles->Available = Efi([]() -> uint8_t { return profilesAvailable; });
  profiles->Apply = Efi([](uint8_t code) -> Status {
    appliedProfiles.push_back(code);
    return EFI_SUCCESS;
  });
  profilesAvailable = 1;  // the list offers "Enabled" and "Disabled"
  Enter();
  firmware.Press(Key::F7);
  GuiNode* combo = nullptr;
  ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
    if (combo == nullptr && node->kind == kComboBoxNode && node->View() != nullptr) combo = node;
  });
  ASSERT_NE(combo, nullptr);
  struct Case {
    uint8_t available;
    std::vector<uint8_t> applied;
  };
  // Answers 1 and 2 apply code 0, answer 3 applies 254, and the unknown answer 4 applies nothing,
  // not even a default.
  for (const Case& each : {Case{1, {0}}, Case{2, {0}}, Case{3, {254}}, Case{4, {}}}) {
    // Changed while the page stays open, so the code must come from the answer at the time of the
    // choice.
    profilesAvailable = each.available;
    appliedProfiles.clear();
    // "Enabled", the first option, chosen from the list.
    CApplication::Instance().SetFocusView(combo->View());
    firmware.Press(Key::Enter);
    // The open list is opaque from its left edge, which is left of the profile's name line under the box, so no
    // letter of that line shows beside it.
    const auto* box = static_cast<CComboBox*>(combo->widget);
    ASSERT_TRUE(box->IsOpen());
    const COptionList& list = *box->List();
    const int32_t listLeft = list.GetView()->ScreenX() + list.boxInset;
    EXPECT_LE(listLeft, combo->View()->ScreenX());
    // Looks at the texts beside the box under the same parent; those that share rows with the open
    // list must start at or right of its left edge.
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      const CView* view = node->View();
      if (node->kind != kStaticTextNode || view == nullptr || node->parent != combo->parent) return;
      // Two ranges overlap when each starts before the other ends. A line that merely touches the
      // list does not count.
      const bool overlaps = view->ScreenY() < list.GetView()->ScreenY() + list.GetView()->GetHeight() &&
                            view->ScreenY() + view->GetHeight() > list.GetView()->ScreenY();
      if (overlaps) EXPECT_GE(view->ScreenX(), listLeft);
    });
    // Home goes to the first option wherever the list opened, so each round chooses "Enabled".
    firmware.Press(Key::Home, Key::Enter);
    // The braces widen the number, so a failure prints 4 and not the character with that code.
    EXPECT_EQ(appliedProfiles, each.applied) << int{each.available};
  }
  *profiles = board;
  Leave();
}

// The modules' profile in use: 0 the plain one, 254 the extended one, 255 none.
uint8_t profileInUse = 0;

TEST_F(EasyTest, TheLineUnderTheXmpBoxNamesTheModulesProfileUnlessItWasJustTurnedOffOrNoneIsOffered) {
  // What the user does before the box and the line under it are read.
  enum Step { kOpen, kChooseEnabled, kChooseDisabled, kChooseDisabledAndComeBack, kLoadDefaults };
  struct Case {
    const char* what;
    uint8_t available, inUse;
    Step step;
    const char16_t* box;
    const char16_t* line;
  };
  const Case cases[] = {
      {"modules without a profile", 0, 255, kOpen, u"Disabled", u"Disabled"},
      {"profile in use", 1, 0, kOpen, u"Enabled", u"DDR4-3200 plain"},
      {"profile offered, not in use", 3, 255, kOpen, u"Disabled", u"DDR4-3200 plain"},
      {"extended profile chosen", 3, 255, kChooseEnabled, u"Enabled", u"DDR4-3600 extended"},
      {"profile turned off in the box", 1, 0, kChooseDisabled, u"Disabled", u"Disabled"},
      {"turned off, then the page shown again", 2, 0, kChooseDisabledAndComeBack, u"Disabled", u"DDR4-3200 plain"},
      {"defaults loaded", 1, 0, kLoadDefaults, u"Disabled", u"Disabled"},
  };
  auto* profiles = LocateProtocol<MemoryProfileProtocol>();
  ASSERT_NE(profiles, nullptr);
  const MemoryProfileProtocol board = *profiles;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Each case starts from a fresh boot, so a choice made in the case before cannot colour the
    // line.
    Reboot();
    profilesAvailable = each.available;
    profileInUse = each.inUse;
    // Set again after the reboot, so they hold whatever the restart did to the table.
    profiles->Available = Efi([]() -> uint8_t { return profilesAvailable; });
    profiles->Current = Efi([]() -> uint8_t { return profileInUse; });
    // Keeps the code as the profile in use, so Current and Name answer for it from then on: with
    // answer 3, "Enabled" applies 254 and the line names the extended profile.
    profiles->Apply = Efi([](uint8_t code) -> Status {
      profileInUse = code;
      return EFI_SUCCESS;
    });
    profiles->Name = Efi([]() -> const char16_t* {
      return profileInUse == MemoryProfileProtocol::kExtendedProfile ? u"DDR4-3600 extended" : u"DDR4-3200 plain";
    });
    Enter();
    firmware.Press(Key::F7);
    ASSERT_TRUE(EasyPageShown());
    GuiNode* combo = nullptr;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      if (combo == nullptr && node->kind == kComboBoxNode && node->View() != nullptr) combo = node;
    });
    ASSERT_NE(combo, nullptr);
    // Home picks "Enabled" and End picks "Disabled", the two ends of the list.
    const auto choose = [&](Key row) {
      CApplication::Instance().SetFocusView(combo->View());
      firmware.Press(Key::Enter, row, Key::Enter);
    };
    switch (each.step) {
      case kOpen: break;
      case kChooseEnabled: choose(Key::Home); break;
      case kChooseDisabled: choose(Key::End); break;
      case kChooseDisabledAndComeBack:
        choose(Key::End);
        // Leaving the page and coming back makes the line name the profile again, while the box
        // stays on "Disabled".
        firmware.Press(Key::F7, Key::F7);
        ASSERT_TRUE(EasyPageShown());
        break;
      case kLoadDefaults:
        firmware.Press(Key::F5);
        ASSERT_TRUE(PopupDialog::AnyOpen());
        firmware.Press(Key::Enter);  // Ok
        break;
    }
    // The line is the first text under the box.
    const CView* box = combo->View();
    const CControl* line = nullptr;
    // Starts at the largest value, so the first text at or below the box's lower edge is taken and
    // a nearer one replaces it.
    int32_t lineY = std::numeric_limits<int32_t>::max();
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      const CView* view = node->View();
      if (node->kind != kStaticTextNode || view == nullptr || node->parent != combo->parent) return;
      if (view->ScreenY() >= box->ScreenY() + box->GetHeight() && view->ScreenY() < lineY) {
        lineY = view->ScreenY();
        line = node->widget;
      }
    });
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->value.has_value());
    // Compared as ASCII so that a failure prints readable text.
    EXPECT_EQ(ToAscii(static_cast<const CComboBox*>(combo->widget)->ValueLabel()->Text()), ToAscii(each.box));
    EXPECT_EQ(ToAscii(Ucs2FromBytes(*line->value)), ToAscii(each.line));
    Leave();
  }
  *profiles = board;
}

// Drives of a test's own, named by their driver, each on a PCI device that tells its bus.
class StorageTest : public EasyTest {
 protected:
  struct Drive {
    DevicePath path;
    String name;
  };

  // Tells the two controllers apart by the protocol object it is called with. Both report device
  // 23; they differ in the bus, 3 behind the bridge and 0 on the chipset.
  static Status EFIAPI Location(PciIoProtocol* self, size_t* segment, size_t* bus, size_t* device, size_t* function) {
    *segment = 0;
    *bus = self == &behindBridge ? 3 : 0;
    *device = 23;
    *function = 0;
    return EFI_SUCCESS;
  }

  // Finds the controller's position in `handles` and returns the name at the same position. The
  // pointer leads into `names`, so that list must stay unchanged while a name is in use.
  static Status EFIAPI Name(ComponentName2Protocol*, Handle controller, Handle, const char*, char16_t** name) {
    for (size_t i = 0; i < handles.size(); ++i) {
      if (handles[i] == controller) {
        *name = names[i].data();
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }

  void Add(std::initializer_list<Drive> drives) {
    // Static, because the installed interface is a pointer that has to remain valid after this
    // function returns.
    static ComponentName2Protocol naming{.getDriverName = {}, .GetControllerName = Name, .supportedLanguages = "en"};
    Handle driver = nullptr;
    ASSERT_EQ(InstallInterface(driver, ComponentName2Protocol::kGuid, &naming), EFI_SUCCESS);
    onChipset.GetLocation = behindBridge.GetLocation = Location;
    Handle chipset = firmware.handles.AddDevice(kChipset), bridged = firmware.handles.AddDevice(kBridged);
    ASSERT_EQ(InstallInterface(chipset, PciIoProtocol::kGuid, &onChipset), EFI_SUCCESS);
    ASSERT_EQ(InstallInterface(bridged, PciIoProtocol::kGuid, &behindBridge), EFI_SUCCESS);
    // Both lists are emptied together and filled in step below, since Name relies on equal
    // positions.
    handles.clear();
    names.clear();
    for (const Drive& drive : drives) {
      Handle disk = firmware.handles.AddDevice(drive.path);
      ASSERT_EQ(InstallInterface(disk, BlockIoProtocol::kGuid, &block), EFI_SUCCESS);
      void* opened = nullptr;
      // Opening the disk by driver records the naming driver as its manager, which is how a search
      // for the disk's name gets to this driver.
      ASSERT_EQ(Boot().OpenProtocol(disk, &BlockIoProtocol::kGuid, &opened, driver, disk, OpenAttribute::ByDriver),
                EFI_SUCCESS);
      handles.push_back(disk);
      names.push_back(drive.name);
    }
  }

  // The storage lines that the easy page shows, colour escapes left out.
  static std::vector<String> ShownLines() {
    std::vector<String> lines;
    ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
      if (node->widget == nullptr || !node->widget->value) return;
      String text = Ucs2FromBytes(*node->widget->value);
      if (!text.starts_with(u"AHCI:")) return;
      for (const StringView escape : {u"\x1B[;37;m", u"\x1B[;45;m"}) {
        // Searches again after each removal until the escape no longer occurs.
        for (size_t at = text.find(escape); at != String::npos; at = text.find(escape)) text.erase(at, escape.size());
      }
      // Cuts the text at its line ends; the last line has none and runs to the end of the text.
      // "AHCI:\nA" gives "AHCI:" and "A".
      for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
      }
    });
    return lines;
  }

  static inline const DevicePath kChipset =
      DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 23});
  // The controller is device 23 again, but behind a bridge at device 3, so its number alone looks
  // like the chipset's.
  static inline const DevicePath kBridged =
      DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 3}).Append(PciNode{0, 23});
  static inline PciIoProtocol onChipset{}, behindBridge{};
  // The last block's number is one less than the count: 1,953,525,168 blocks of 512 bytes are
  // 1,000,204,886,016 bytes, shown as 1000.2GB.
  static inline BlockIoMedia media{.present = true, .blockSize = 512, .lastBlock = 1'953'525'167};
  static inline BlockIoProtocol block{.media = &media};
  static inline std::vector<Handle> handles;
  static inline std::vector<String> names;
};

TEST_F(StorageTest, TheChipsetsSataPortsAreLabelledOnBusZeroOnlyAndEachLineIsCutToItsLimit) {
  const String longName(200, u'W');
  // Ports count from 0 and labels from 1, so port 0 is SATA6G_1. 0xFFFF says that no port
  // multiplier stands between.
  Add({{DevicePath(kChipset).Append(SataNode{0, 0xFFFF, 0}), u"Chipset Disk"},
       {DevicePath(kBridged).Append(SataNode{1, 0xFFFF, 0}), u"Card Disk"},
       {DevicePath(kChipset).Append(SataNode{2, 0xFFFF, 0}), longName},
       {DevicePath(kChipset).Append(SataNode{3, 0xFFFF, 0}), u"SER01     -Disk  Model    -0   "}});
  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  const std::vector<String> lines = ShownLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], u"AHCI:");
  EXPECT_EQ(lines[1], u"SATA6G_1: Chipset Disk (1000.2GB)");
  // Looks for a whole line, so a label in front of the name makes it a different line.
  const auto has = [&](StringView wanted) { return std::find(lines.begin(), lines.end(), wanted) != lines.end(); };
  // A controller behind a bridge is not the chipset's, whatever its device number: no chipset label.
  EXPECT_TRUE(has(u"Card Disk (1000.2GB)"));
  EXPECT_FALSE(has(u"SATA6G_2: Card Disk (1000.2GB)"));
  // The line of 142 characters, its line end and colour escapes counted, keeps the label and loses the name's end.
  const String cut = u"SATA6G_3: " + String(142 - 1 - 10 - 14, u'W');
  EXPECT_TRUE(has(cut)) << ToAscii(lines.back());
  // Padded fields lose their blanks, also those left of the hyphens that join them.
  EXPECT_TRUE(has(u"SATA6G_4: SER01-Disk Model-0 (1000.2GB)"));
  Leave();
}

TEST_F(EasyTest, TheMonitorShowsTheStoredBusClockUnlessThePlatformsHandOffForbidsIt) {
  constexpr Guid kClockPolicy = "2193D8E5-4A71-45BF-A326-B1485754D3AA"_guid;
  ByteVector settings(64, 0);
  settings[0] = 1;                                              // a clock of the user's own
  // Copied byte by byte, because offset 21 is not aligned for a 32-bit number.
  std::memcpy(&settings[21], &kStoredClock, sizeof(uint32_t));  // 100.05 MHz
  for (const bool forbidden : {false, true}) {
    SCOPED_TRACE(forbidden);
    constexpr uint16_t kGuidExtension = 4, kEnd = 0xFFFF;
    // The length covers the whole block: 2 bytes of type, 2 of length, 4 reserved and 16 of GUID
    // make a head of 24, which leaves 1600 for the body.
    constexpr uint16_t kPolicyLength = 1624;
    ByteWriter hobs;
    hobs.Write(kGuidExtension).Write(kPolicyLength).Write<uint32_t>(0).Write(kClockPolicy);
    ByteVector body(kPolicyLength - 24, 0);
    // Offset 1616 of the block is offset 1592 of the body. 0x10 sets one bit and 0xEF sets all the
    // others, so this single bit must decide.
    body[1616 - 24] = forbidden ? 0x10 : 0xEF;
    hobs.Append(ByteSpan(body.data(), body.size()));
    // The end block, 8 bytes long, which stops a walk along the list.
    hobs.Write(kEnd).Write<uint16_t>(8).Write<uint32_t>(0);
    // The configuration table keeps a pointer into this vector, so it has to live until the entry
    // is removed at the end of the round.
    ByteVector list = hobs.Take();
    // The clocks are read once a boot; the hand-off list is there before the drivers start.
    firmware.Reboot();
    ASSERT_EQ(Boot().InstallConfigurationTable(&kHobListGuid, list.data()), EFI_SUCCESS);
    ASSERT_EQ(StartDrivers(firmware), EFI_SUCCESS);
    firmware.runtime.Set({kOverclockStore.name.data(), kOverclockStore.guid}, kPersistentBoot, settings);
    Enter();
    // Gives the monitor time to renew its texts before one is read.
    firmware.RunFor(Seconds(3));
    EXPECT_EQ(HiiReadStringExactly(EngineHiiHandle, str::kMonitorValue3, "en-US").ValueOr({}),
              forbidden ? u"100.00 MHz" : u"100.05 MHz");
    Leave();
    (void)Boot().InstallConfigurationTable(&kHobListGuid, nullptr);
  }
}

TEST_F(EasyTest, TheReadOutLabelsFitTheirBoxesAndEachTranslationStandsOnOneLine) {
  // Filled in the first round, which is why "en-US" must stand first in the list of languages.
  std::map<StringId, String> english;
  for (const char* language : {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"}) {
    SCOPED_TRACE(language);
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
    Reboot();
    Enter();
    // Else every language would be measured in English.
    ASSERT_EQ(CachedPlatformLang(), language);
    firmware.Press(Key::F7);
    ASSERT_TRUE(EasyPageShown());
    std::vector<int32_t> gaps;  // from the end of each name's text to the top of its value
    for (const StringId label : {str::kEasyCoreVoltage, str::kEasyBoardTemperature}) {
      const String text = OwnText(label);
      // The name found on the page below is this language's own.
      if (std::string(language) == "en-US") {
        english[label] = text;
      } else {
        // A text equal to the English one would mean the translation is missing, and the label
        // would be measured in the wrong language.
        EXPECT_NE(text, english[label]);
      }
      CLabel* shown = nullptr;
      // A std::function, since the lambda calls itself on each child; the search goes down the
      // views because the label need not have a node of its own.
      const std::function<void(CView*)> find = [&](CView* view) {
        for (CView* child = view->GetFirstChild(); child != nullptr && shown == nullptr; child = child->GetNext()) {
          CWidget* owner = child->GetOwner();
          if (owner != nullptr && owner->IsKindOf(kLabelClass) && static_cast<CLabel*>(owner)->Text() == text) {
            shown = static_cast<CLabel*>(owner);
          }
          find(child);
        }
      };
      find(CurrentRun().easyPage->View());
      ASSERT_NE(shown, nullptr) << ToAscii(text);
      const CView& box = *shown->GetView();
      // The width left for text once both margins, the right inset and the left indent are taken
      // off.
      const auto room = static_cast<float>(box.GetWidth() - 2 * shown->marginX - shown->rightInset - shown->leftIndent);
      EXPECT_LE(shown->TextHeight(room, shown->WrapMode()), static_cast<float>(box.GetHeight())) << ToAscii(text);
      // The English names stand as they are, and the longer one wraps at its space; each translation is short
      // enough for one line.
      if (std::string(language) != "en-US") EXPECT_LE(shown->MeasureWidth(), room) << ToAscii(text);
      // The value is the text node after its name's.
      const CView* value = nullptr;
      bool named = false;
      ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
        const CView* view = node->View();
        if (value != nullptr || view == nullptr || node->kind != kStaticTextNode) return;
        // Stands before the search for the name, so the name's own node is not taken for the
        // value; the next text node is.
        if (named) value = view;
        // Climbs from the label to its parents, because the node may own a view that encloses the
        // label.
        for (const CView* up = &box; up != nullptr && !named; up = up->GetParent()) named = up == view;
      });
      ASSERT_NE(value, nullptr) << ToAscii(text);
      // With the value at 150, the box at 100 and a text 40 high, the gap is 10.
      gaps.push_back(value->ScreenY() - box.ScreenY() -
                     static_cast<int32_t>(shown->TextHeight(room, shown->WrapMode())));
    }
    // The board temperature stands as close under its name, in one line or two, as the voltage under its own.
    ASSERT_EQ(gaps.size(), 2U);
    EXPECT_GE(gaps[0], 0);
    EXPECT_EQ(gaps[1], gaps[0]);
    Leave();
  }
}

TEST_F(EasyTest, F7SwitchesToTheEasyPageAndBackToTheTabLeft) {
  Enter();
  GuiRun& run = CurrentRun();
  ASSERT_NE(run.easyPage, nullptr);
  firmware.Press(Key::F7);
  EXPECT_TRUE(EasyPageShown());
  EXPECT_EQ(run.basePage, run.easyPage);
  firmware.Press(Key::F7);
  EXPECT_FALSE(EasyPageShown());
  EXPECT_EQ(run.basePage, run.advancedPage);
  CView* focused = nullptr;
  CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
  GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(focused, nullptr);
  // The focus is back on one of the bar's tabs, not on a row of the form below.
  EXPECT_TRUE(bar->View()->IsAncestorOf(focused));
  Leave();
}

TEST_F(EasyTest, TheTemperatureGraphIsASampledGraphOfFullScale100AndTheFanChartACurve) {
  Enter();
  OnHotkeyModeToggle();
  // Collected in node order: the temperature graph comes first and the fan chart second.
  std::vector<const CLineGraph*> graphs;
  ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
    if (node->kind == kLineGraphNode && node->widget != nullptr)
      graphs.push_back(static_cast<CLineGraph*>(node->widget));
  });
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_FALSE(graphs[0]->PresetMode());
  EXPECT_EQ(graphs[0]->FullScale(), 100);
  EXPECT_TRUE(graphs[1]->PresetMode());
  Leave();
}

TEST_F(EasyTest, TheTemperatureGraphFollowsTheSensorWhileTheEasyPageIsShown) {
  Enter();
  firmware.Press(Key::F7);
  ASSERT_TRUE(EasyPageShown());
  CLineGraph* graph = nullptr;
  ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
    if (graph == nullptr && node->kind == kLineGraphNode && node->widget != nullptr)
      graph = static_cast<CLineGraph*>(node->widget);
  });
  ASSERT_NE(graph, nullptr);
  const CView* view = graph->GetView();
  // Reads the graph's rectangle from the display, so two calls can be compared pixel by pixel.
  const auto graphPixels = [&] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < view->GetHeight(); ++y) {
      for (int32_t x = 0; x < view->GetWidth(); ++x) {
        pixels.push_back(firmware.display.PixelAt(view->ScreenX() + x, view->ScreenY() + y));
      }
    }
    return pixels;
  };
  // Lets the graph draw its usual readings first, which gives a picture to compare with.
  firmware.RunFor(Seconds(2));
  const std::vector<uint32_t> level = graphPixels();

  auto* sensors = LocateProtocol<BoardSensorProtocol>();
  ASSERT_NE(sensors, nullptr);
  // Static, so the lambda below can use it without a capture. It is assigned separately because a
  // static initialiser would run once, however often the test is repeated.
  static decltype(sensors->Read) board;
  board = sensors->Read;
  constexpr uint32_t hotter = 90;
  // Just the processor's temperature is replaced; the other sensors still go to the board's
  // function.
  sensors->Read = Efi([](uint16_t sensor) { return sensor == sensor::kCpuTemperature ? hotter : board(sensor); });
  firmware.RunFor(Seconds(6));
  EXPECT_EQ(graph->Samples().back(), hotter);
  EXPECT_NE(graphPixels(), level);  // the new samples are on the screen, not only in the history
  Leave();
}

TEST(CachedStoreTest, AStoreShorterThanTheBoardExpectsReadsZeroAndDropsWritesPastItsEnd) {
  uint8_t bytes[4] = {1, 2, 3, 4};
  const CachedStore store{bytes, sizeof(bytes)};
  EXPECT_EQ(store.Byte(3), 4);
  // Index 4 is the first one past the four bytes.
  EXPECT_EQ(store.Byte(4), 0);
  store.Set(4, 9);
  // Needs bytes 2 to 5, so the whole write is dropped and not cut to the two that would fit.
  store.SetValue<uint32_t>(2, 0xFFFFFFFF);  // would run past the end
  // Bytes 2 and 3 are the last two, so this one fits: low byte 7, then 8.
  store.SetValue<uint16_t>(2, 0x0807);
  EXPECT_THAT(bytes, testing::ElementsAre(1, 2, 7, 8));
  // A store without data holds no byte, not even the first.
  EXPECT_FALSE(CachedStore{}.Holds(0));
}

TEST(EasyRulesTest, QueriesTuningStepsAndBootRows) {
  // A lone digit is accepted but a lone letter is not; from two characters on letters pass as
  // well.
  for (const auto& [query, accepted] :
       std::initializer_list<std::pair<StringView, bool>>{{u"", false}, {u"a", false}, {u"7", true}, {u"ab", true}}) {
    EXPECT_EQ(SearchQueryAccepted(query), accepted) << String(query).size();
  }
  // The arrows skip Fast Tuning, whose preset is Normal's: with four modes they go between Normal and Power Saving.
  EXPECT_EQ(NextTuningMode(0, 4), 2);
  EXPECT_EQ(NextTuningMode(2, 4), 0);
  // From mode 3 the next step wraps to 0, while the previous one is 2.
  EXPECT_EQ(NextTuningMode(3, 4), 0);
  EXPECT_EQ(PreviousTuningMode(0, 4), 2);
  EXPECT_EQ(PreviousTuningMode(2, 4), 0);
  EXPECT_EQ(PreviousTuningMode(3, 4), 2);

  // Entries without an option, of a hidden option or repeated get no row; the rest keep their order.
  const BootOptionList saved = BootOptions;
  BootOptions.records.clear();
  // Pairs of option number and attributes: 1 is active, and 8 marks option 3 as hidden.
  for (const auto& [number, attributes] : {std::pair<uint16_t, uint32_t>{0, 1}, {1, 1}, {3, 1 | 8}, {4, 1}}) {
    BootOptionRecord record;
    record.number = number;
    record.attributes = attributes;
    BootOptions.records.push_back(record);
  }
  // 4 is kept, 0xFFFF and 9 have no option, 3 is hidden, the second 1 is a repeat, and 0 is a
  // valid number: 4, 1, 0 remain.
  const uint16_t order[] = {4, 0xFFFF, 3, 1, 9, 1, 0};
  EXPECT_EQ(ShownBootOptions(order), (std::vector<uint16_t>{4, 1, 0}));
  BootOptions = saved;
}

}  // namespace
}  // namespace foyer::test
