/*
 * Feeds keys, pointer reports and timer ticks through the application loop and checks which
 * control receives them. Three rows sit on a page that fills the screen. A key goes to the focused
 * row first and climbs to the page if the row does not handle it; arrow keys come back to the page
 * as navigation events, which it turns into focus moves. The loop, dispatcher and compositor are
 * singletons, while time comes from the simulated firmware clock.
 */
#include "tests/widgets/screen.h"
#include "widgets/core/compositor.h"
#include "widgets/core/control.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"

namespace foyer::test {
namespace {

// A row of a page: it moves the focus on Up and Down, and counts what reaches it.
class Row : public CControl {
 public:
  explicit Row(CView* parent) : CControl(parent) {}

  bool HandleKey(ActionCode action) override {
    // Recorded before it is handled, so the list also shows keys that the row passes on.
    keys.push_back(action);
    // The comma operator counts the activation and then returns true, which stops the key from
    // climbing to the page.
    if (action == ActionCode::kEnter) return ++activations, true;
    return CControl::HandleKey(action);
  }
  void OnClick(int32_t x, int32_t y, uint32_t, CView*) override {
    ++clicks;
    lastClick = {x, y};
  }
  void OnClickOutside(int32_t, int32_t, uint32_t, CView*) override { ++clickedOutside; }

  std::vector<ActionCode> keys;
  int activations = 0, clicks = 0, clickedOutside = 0;
  std::pair<int32_t, int32_t> lastClick;
};

// The page: it takes navigation events from its rows and moves the focus along the chain.
class Page : public CControl {
 public:
  explicit Page(CView* parent) : CControl(parent) {}

  void HandleEvent(uint32_t event) override {
    CView* next = nullptr;
    if (event == kNavigateDown) QueryFocus(kFocusNextEnabled, &next);
    if (event == kNavigateUp) QueryFocus(kFocusPreviousEnabled, &next);
    // At either end of the chain the query leaves next null, and the focus stays where it is.
    if (next != nullptr) CApplication::Instance().SetFocusView(next);
  }
  bool HandleKey(ActionCode action) override {
    pageKeys.push_back(action);
    // Only Esc counts as handled; other keys are recorded and passed on.
    return action == ActionCode::kEscape;
  }
  void OnClick(int32_t, int32_t, uint32_t, CView*) override { ++clicks; }

  std::vector<ActionCode> pageKeys;
  int clicks = 0;
};

class InputTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    page = Adopt(new Page(PageLayer()));
    page->GetView()->SetWidth(width);
    page->GetView()->SetHeight(height);
    for (int i = 0; i < 3; ++i) {
      // The rows cover x from 100 to 400 and y from 100, 160 and 220, each 40 high. The pointer
      // positions in the tests rely on these places.
      Row* row = Adopt(new Row(page->ContentView()));
      CView* view = row->GetView();
      view->SetX(100);
      view->SetY(100 + 60 * i);
      view->SetWidth(300);
      view->SetHeight(40);
      view->SetFocusable(true);
      // Registering in this order makes the chain run from the top row to the bottom one.
      row->RegisterFocus();
      rows.push_back(row);
    }
    CApplication::Instance().FocusFirst();
  }

  Row* Focused() const {
    CView* view = CPointerDispatcher::Instance().FocusManager().CurrentView();
    for (Row* row : rows) {
      if (row->GetView() == view) return row;
    }
    // Null means that no view is focused or that the focused one is not a row.
    return nullptr;
  }

  void Click(int32_t x, int32_t y, int32_t releaseX, int32_t releaseY, bool moveBetween = false) {
    pointer.MoveTo(x, y);
    pointer.Press(x, y);
    // A second press report one pixel on, with no release before it, is a move with the button
    // held.
    if (moveBetween) pointer.Press(x + 1, y);
    pointer.Release(releaseX, releaseY);
    Settle();
  }

  Page* page = nullptr;
  std::vector<Row*> rows;
};

TEST_F(InputTest, KeysMoveTheFocusAndClimbToWhoeverHandlesThem) {
  EXPECT_EQ(Focused(), rows[0]);
  Press(Key::Down);
  EXPECT_EQ(Focused(), rows[1]);
  Press(Key::Down);
  // The focus is already on the last row after the step before, so this press must change nothing.
  Press(Key::Down);
  EXPECT_EQ(Focused(), rows[2]);
  Press(Key::Up);
  EXPECT_EQ(Focused(), rows[1]);
  Press(Key::Enter);
  EXPECT_EQ(rows[1]->activations, 1);
  // Esc is no row's business: it climbs to the page, and F9 past it to nobody.
  Press(Key::Esc);
  Press(Key::F9);
  EXPECT_EQ(page->pageKeys.size(), 2u);
  EXPECT_EQ(page->pageKeys[0], ActionCode::kEscape);
}

TEST_F(InputTest, AWheelStepIsAnArrowKeyEvenAfterAShiftedKey) {
  // The shift of this key must not stick to the wheel step that follows, or it would no longer
  // count as a plain arrow.
  Press(Key(u'A').With(EFI_LEFT_SHIFT_PRESSED));
  PointerReport report;
  // This position is outside the rows, so the step reaches row 0 through the focus and not through
  // the pointer.
  report.x = 500;
  report.y = 500;
  report.wheelDown = true;
  pointer.Report(report);
  Settle();
  EXPECT_EQ(Focused(), rows[1]);
  EXPECT_EQ(rows[0]->keys.back(), ActionCode::kDown);
}

TEST_F(InputTest, APressAndReleaseClicksAndFocusesButAMoveBetweenCancelsTheClick) {
  Click(150, 230, 165, 240);  // 15 pixels apart
  EXPECT_EQ(rows[2]->clicks, 1);
  // The click is reported at the release, relative to the row: 165 - 100 = 65 and 240 - 220 = 20.
  EXPECT_EQ(rows[2]->lastClick, std::make_pair(65, 20));
  EXPECT_EQ(Focused(), rows[2]);
  // Row 0 held the focus until then and hears that the click fell elsewhere.
  EXPECT_EQ(rows[0]->clickedOutside, 1);

  Click(150, 110, 150, 110, true);
  EXPECT_EQ(rows[0]->clicks, 0);
  // The cancelled press does not move the focus to row 0 either.
  EXPECT_EQ(Focused(), rows[2]);
  // Released near the corner after a cancelled press: still no click.
  Click(5, 5, 5, 5, true);
  EXPECT_EQ(page->clicks, 0);
  Click(5, 5, 5, 5);
  EXPECT_EQ(page->clicks, 1);
}

TEST_F(InputTest, TheSecondButtonLeavesHoverAndPressAlone) {
  pointer.MoveTo(150, 110);
  Settle();
  CPointerDispatcher& dispatcher = CPointerDispatcher::Instance();
  EXPECT_EQ(dispatcher.HoveredView(), rows[0]->GetView());
  EXPECT_EQ(rows[0]->hovered, 1);
  PointerReport second;
  second.x = 150;
  second.y = 110;
  second.second = true;
  pointer.Report(second);
  pointer.MoveTo(150, 110);
  Settle();
  EXPECT_EQ(dispatcher.PressedView(), nullptr);
  pointer.MoveTo(150, 170);
  Settle();
  EXPECT_EQ(dispatcher.HoveredView(), rows[1]->GetView());
  EXPECT_EQ(rows[0]->hovered, 0);
}

TEST_F(InputTest, TheThirdButtonEndsALeftDrag) {
  pointer.Press(150, 110);
  Settle();
  EXPECT_EQ(CPointerDispatcher::Instance().PressedView(), rows[0]->GetView());
  PointerReport third;
  third.x = 150;
  third.y = 110;
  // This report has the third button down and the left one up, at the same place, and that is
  // enough to end the press.
  third.third = true;
  pointer.Report(third);
  Settle();
  EXPECT_EQ(CPointerDispatcher::Instance().PressedView(), nullptr);
}

TEST_F(InputTest, TheCursorFollowsThePointer) {
  CView* cursor = CCompositor::Instance().CursorView();
  EXPECT_EQ(std::make_pair(cursor->GetX(), cursor->GetY()), std::make_pair(width / 2, height / 2));
  pointer.MoveTo(40, 30);
  Settle();
  EXPECT_EQ(std::make_pair(cursor->GetX(), cursor->GetY()), std::make_pair(40, 30));
}

class Ticker : public ITimerTarget {
 public:
  void OnTick() override {
    ++ticks;
    // An empty function would throw when called, so a ticker without one only counts.
    if (then) then();
  }
  int ticks = 0;
  std::function<void()> then;
};

TEST_F(InputTest, ALateLoopCatchesUpEveryMissedTimerPeriodOnce) {
  Ticker ticker;
  CApplication& application = CApplication::Instance();
  application.RegisterTimer(&ticker, 100);
  firmware.events.Advance(Milliseconds(350));
  application.RunTimers();
  // The periods end at 100, 200 and 300 ms, so 350 ms owes three ticks.
  EXPECT_EQ(ticker.ticks, 3);
  firmware.events.Advance(Milliseconds(40));
  application.RunTimers();
  EXPECT_EQ(ticker.ticks, 3);
  firmware.events.Advance(Milliseconds(20));
  application.RunTimers();
  // Now at 410 ms. The fourth period ends at 400, counted from the schedule and not from the late
  // run at 350, which would put it at 450.
  EXPECT_EQ(ticker.ticks, 4);

  // A tick that runs the loop again counts no period twice.
  int nested = 0;
  ticker.then = [&] {
    // Only the first tick runs the loop again, which keeps the nesting to one level. At 510 ms a
    // single period, ending at 500, is due, so the count must rise to 5 and not 6.
    if (nested++ == 0) application.RunTimers();
  };
  firmware.events.Advance(Milliseconds(100));
  application.RunTimers();
  EXPECT_EQ(ticker.ticks, 5);
}

TEST_F(InputTest, ClosingAnInnerLoopLeavesTheOuterOneRunning) {
  CApplication& application = CApplication::Instance();
  Ticker ticker;
  int outerPasses = 0;
  ticker.then = [&] {
    ++outerPasses;
    if (outerPasses == 1) {
      // A popup opened from the outer loop, closed from its own first tick.
      Ticker inner;
      inner.then = [&] { application.SetModalDone(); };
      CTimerService::Instance().AddCallbackTimer(&inner, 1);
      application.Run();
      // The timer service holds a pointer to inner, so its entry must be switched off before inner
      // goes out of scope. It is entry 1, as it was added after the outer ticker.
      CTimerService::Instance().CallbackEntry(1).active = false;
    } else if (outerPasses == 3) {
      application.SetModalDone();
    }
  };
  CTimerService::Instance().AddCallbackTimer(&ticker, 1);
  application.Run();
  // Had the inner close also ended the outer loop, the count would have stopped short of 3.
  EXPECT_EQ(outerPasses, 3);
}

TEST_F(InputTest, AGreyedRowThatKeepsTheFocusTakesNoEditsButLetsTheUserMoveOn) {
  rows[0]->SetState(kStateDisabled);
  rows[0]->GetView()->SetVisible(true);
  rows[0]->RegisterFocus();
  rows[0]->keys.clear();
  Press(Key::Enter);
  Press(Key(u'+'));
  EXPECT_EQ(rows[0]->activations, 0);
  // Neither Enter nor the plus key reaches the greyed row, not even to be recorded.
  EXPECT_TRUE(rows[0]->keys.empty());
  Press(Key::Esc);
  EXPECT_TRUE(rows[0]->keys.empty());
  // Esc skips the row as well but still arrives at the page, so the user can leave.
  EXPECT_EQ(page->pageKeys.back(), ActionCode::kEscape);
  Press(Key::Down);
  EXPECT_EQ(Focused(), rows[1]);
}

TEST_F(InputTest, KeysForTheNextEntryFallBackToTheLastEntryItself) {
  rows[2]->GetView()->SetKeysToNextEntry(true);
  CApplication::Instance().SetFocusView(rows[2]->GetView());
  Press(Key::Enter);
  // Row 2 is last and has no next entry, so it gets the key itself.
  EXPECT_EQ(rows[2]->activations, 1);
  rows[1]->GetView()->SetKeysToNextEntry(true);
  CApplication::Instance().SetFocusView(rows[1]->GetView());
  Press(Key::Enter);
  // Row 1 has a next entry, so its Enter activates row 2, whose count goes from 1 to 2.
  EXPECT_EQ(rows[2]->activations, 2);
}

TEST_F(InputTest, WithNothingFocusedKeysGoToTheDefaultKeyView) {
  CApplication::Instance().ClearFocusChain();
  Press(Key::Esc);
  // With an empty chain and no default view set, the key is dropped.
  EXPECT_TRUE(page->pageKeys.empty());
  CCompositor::Instance().SetDefaultKeyView(page->GetView());
  Press(Key::Esc);
  EXPECT_EQ(page->pageKeys.size(), 1u);
}

}  // namespace
}  // namespace foyer::test
