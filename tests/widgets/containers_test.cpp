/*
 * Builds small trees of containers and value buttons under PageLayer(), drives them with keys,
 * direct HandleKey calls, timer ticks and simulated time, and checks where the focus, the events
 * and the views end up. Focus() sets the starting control, Press() feeds the keys and Focused()
 * reads the result from the focus manager. The inherited owner is bound to containers as well as
 * buttons and adds to one event list, so a test clears it just before the step whose events it
 * compares.
 */
#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/horizontal_list_container.h"
#include "widgets/containers/page_container.h"
#include "widgets/containers/popup_container.h"
#include "widgets/containers/setup_page_container.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_object.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"

namespace foyer::test {
namespace {

class ContainersTest : public ControlsTest {
 protected:
  // A container with a column of buttons.
  template <typename C>
  C* WithButtons(CView* parent, int32_t y, size_t count, std::vector<CValueButton*>& buttons, int32_t mode = -1) {
    // Buttons are 40 high and 50 apart, so a count of 3 gives a container 150 high with buttons at
    // y 0, 50 and 100. They are appended to the vector, whatever it already holds.
    auto* container = Make<C>(parent, 0, y, 600, static_cast<int32_t>(count) * 50);
    container->GetView()->SetFocusable(false);
    // navigationMode is set only for CPageContainer and types derived from it; for other
    // containers a mode passed in has no effect, and a negative mode keeps the container's own
    // default.
    if constexpr (std::is_base_of_v<CPageContainer, C>) {
      if (mode >= 0) container->navigationMode = mode;
    }
    CView* inside = container->GetContainerView();
    for (size_t i = 0; i < count; ++i) {
      buttons.push_back(Make<CValueButton>(inside, 10, static_cast<int32_t>(i) * 50, 200, 40));
    }
    return container;
  }

  CView* Focused() const { return CPointerDispatcher::Instance().FocusManager().CurrentView(); }
};

TEST_F(ContainersTest, NavigationModesWrapOrPassTheArrowsUp) {
  std::vector<CValueButton*> outer, inner;
  auto* page = WithButtons<CPageContainer>(PageLayer(), 0, 1, outer, kNavigateWrapOnTopLevel);
  WithButtons<CPageContainer>(page->GetView(), 100, 2, inner, kNavigateWrapOnTopLevel);

  // The inner panel is no page of its own: Down on its last control goes up, where the page wraps to its first.
  Focus(inner[1]);
  Press(Key::Down);
  EXPECT_EQ(Focused(), outer[0]->GetView());
  Press(Key::Down);
  EXPECT_EQ(Focused(), inner[1]->GetView());  // the panel gives back the control it last had

  std::vector<CValueButton*> leaving;
  auto* downLeaves = WithButtons<CPageContainer>(page->GetView(), 300, 2, leaving, kNavigateDownLeaves);
  (void)downLeaves;
  Focus(leaving[0]);
  Press(Key::Up);
  EXPECT_EQ(Focused(), leaving[0]->GetView());  // swallowed
  Press(Key::Down);
  EXPECT_NE(Focused(), leaving[1]->GetView());  // left the panel at once
}

TEST_F(ContainersTest, KeysThatAContainerDoesNotUseAreOfferedToItsOwner) {
  std::vector<CValueButton*> buttons;
  auto* page = WithButtons<CPageContainer>(PageLayer(), 0, 2, buttons);
  // WithButtons turned the container's focusability off, so it is turned on and registered again
  // to let the page itself, not a button, hold the focus when the keys arrive.
  CApplication::Instance().SetFocusView(nullptr);
  page->GetView()->SetFocusable(true);
  page->RegisterFocus();
  Focus(page);
  owner.Clear();
  Press(Key::Esc);
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventKeyOffered}));
  EXPECT_EQ(owner.events.back().key, ActionCode::kEscape);
  Press(Key::Down);
  EXPECT_EQ(Focused(), buttons[0]->GetView());
}

TEST_F(ContainersTest, EndFocusesTheLastControlAndOffersTheKeyOnlyToWhatLiesInsideThePage) {
  std::vector<CValueButton*> outer, inner;
  auto* page = WithButtons<CPageContainer>(PageLayer(), 0, 2, outer);
  auto* panel = WithButtons<CPageContainer>(page->GetView(), 100, 2, inner);
  // Both passes start on outer[0], outside the panel, and must end on the panel's last button,
  // which is also the last control of the page. Resetting the focus keeps the first pass from
  // satisfying the second.
  for (CPageContainer* container : {page, panel}) {
    Focus(outer[0]);
    EXPECT_TRUE(container->HandleKey(ActionCode::kEnd));
    EXPECT_EQ(Focused(), inner[1]->GetView());
  }
}

TEST_F(ContainersTest, ARefreshPeriodTicksTheOwnerAndOneTimerServesEverySetOfProperties) {
  auto* page = Make<CPageContainer>(PageLayer(), 0, 0, 100, 100);
  page->SetProperties(Properties().Set(kPropRefreshPeriod, 10).List());
  const uint32_t timer = page->RefreshTimer();
  // Setting the same period again must keep the timer. With a second one running, the 20 ticks
  // below would report four events instead of the two due after ticks 10 and 20.
  page->SetProperties(Properties().Set(kPropRefreshPeriod, 10).List());
  EXPECT_EQ(page->RefreshTimer(), timer);
  owner.Clear();
  for (int tick = 0; tick < 20; ++tick) CTimerService::Instance().Tick();
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventTick, kEventTick}));

  // The timer number was read earlier because page is not to be used once its view has left the
  // tree. Masking off kCallbackTimerBase turns the number into the index that CallbackEntry takes.
  PageLayer()->RemoveChild(page->GetView());
  EXPECT_FALSE(CTimerService::Instance().CallbackEntry(timer & ~CTimerService::kCallbackTimerBase).active);
}

// Whether the last page that said so is sliding.
bool pageSliding = false;

TEST_F(ContainersTest, ASlideComesInFromTheRightOfHomeAndAFadeEndsHidden) {
  auto* page = Make<CPageContainer>(PageLayer(), 40, 0, 300, 100);
  page->onSlide = [](bool sliding) { pageSliding = sliding; };
  page->StartSlide();
  EXPECT_TRUE(pageSliding);
  firmware.RunFor(Milliseconds(500));
  for (int pass = 0; pass < 5; ++pass) Pass();
  EXPECT_EQ(page->GetView()->GetX(), 40);
  EXPECT_FALSE(pageSliding);

  // Moving the view must not move its home. The slide starts at most one page width to the right
  // of 40, so after one pass x lies between 40 and 40 + 300 = 340; a home taken from 500 would
  // fail this.
  page->GetView()->SetX(500);
  page->StartSlide();
  Pass();
  EXPECT_GE(page->GetView()->GetX(), 40);
  EXPECT_LE(page->GetView()->GetX(), 340);

  // A fade finishes by hiding the view and putting its alpha back to 255, so making it visible
  // later would show it opaque.
  page->fadeOut = true;
  page->StartSlide();
  firmware.RunFor(Milliseconds(500));
  for (int pass = 0; pass < 5; ++pass) Pass();
  EXPECT_FALSE(page->GetView()->GetVisible());
  EXPECT_EQ(page->GetView()->GetAlpha(), 255);
}

TEST_F(ContainersTest, APageThatLeavesTheTreeMidSlideStopsItsSlideAndItsTicksAtOnce) {
  auto* page = Make<CPageContainer>(PageLayer(), 40, 0, 300, 100);
  page->SetProperties(Properties().Set(kPropRefreshPeriod, 1).List());
  page->onSlide = [](bool sliding) { pageSliding = sliding; };
  page->StartSlide();
  // pageSliding outlives each test, so it must be seen true here before the false below proves
  // that the removal stopped the slide.
  ASSERT_TRUE(pageSliding);
  owner.Clear();
  {
    DispatchScope dispatch;  // a handler closes the page; it dies when the handler returns
    PageLayer()->RemoveChild(page->GetView());
    EXPECT_FALSE(pageSliding);
    for (int tick = 0; tick < 5; ++tick) CTimerService::Instance().Tick();
    EXPECT_THAT(owner.Codes(), testing::IsEmpty());
  }
}

TEST_F(ContainersTest, APopupWrapsAndKeepsItsEventsToItself) {
  std::vector<CValueButton*> buttons;
  auto* popup = WithButtons<CPopupContainer>(PageLayer(), 100, 3, buttons);
  (void)popup;
  Focus(buttons[2]);
  Press(Key::Right);
  EXPECT_EQ(Focused(), buttons[0]->GetView());
  Press(Key::Left);
  EXPECT_EQ(Focused(), buttons[2]->GetView());
  Press(Key::Tab);
  EXPECT_EQ(Focused(), buttons[0]->GetView());

  // The focused button is disabled too, so a wrapping search finds no candidate anywhere in the
  // ring; it has to stop after going round, and the focus stays where it was.
  for (CValueButton* button : buttons) button->SetState(kStateDisabled);
  Press(Key::Down);  // nothing may take the focus: the search ends
  EXPECT_EQ(Focused(), buttons[0]->GetView());
}

TEST_F(ContainersTest, ASetupPageReportsNestedFocusAndSteersItsHorizontalList) {
  std::vector<CValueButton*> direct, nested, tabs;
  auto* setup = WithButtons<CZeloSetupPageContainer>(PageLayer(), 0, 1, direct);
  auto* form = WithButtons<CPageContainer>(setup->GetView(), 100, 2, nested);
  (void)form;
  auto* list = Make<CHorizontalListContainer>(setup->GetView(), 0, 300, 600, 50);
  list->GetView()->SetFocusable(false);
  list->stopAtEnds = true;
  for (int i = 0; i < 3; ++i) tabs.push_back(Make<CValueButton>(list->ItemView(), 0, 0, 120, 40));

  owner.Clear();
  Focus(nested[1]);
  ASSERT_NE(owner.Last(kEventFocusMoved), nullptr);
  owner.Clear();
  Focus(direct[0]);
  EXPECT_TRUE(owner.Last(kEventFocusMoved) == nullptr);

  Focus(tabs[1]);
  Press(Key::Left);
  EXPECT_EQ(Focused(), tabs[0]->GetView());
  Press(Key::Left);  // at the first tab the list hands Left back, and the page must not hand it in again
  EXPECT_EQ(Focused(), tabs[0]->GetView());
  Press(Key::Right, Key::Right, Key::Right);
  EXPECT_EQ(Focused(), tabs[2]->GetView());
}

TEST_F(ContainersTest, AVerticalListScrollsToTheFocusAndStopsAtItsEnds) {
  auto* list = Make<CVerticalListContainer>(PageLayer(), 0, 0, 400, 200);
  list->GetView()->SetFocusable(false);
  std::vector<CValueButton*> rows;
  // Twelve rows of 40 need at least 480 in a list 200 high, and row 7 starts no higher than 280,
  // so both visibility checks below require scrolling. Relayout first gives the rows, all made at
  // 0,0, their places.
  for (int i = 0; i < 12; ++i) rows.push_back(Make<CValueButton>(list->ItemView(), 0, 0, 300, 40));
  list->ItemView()->Relayout();
  CView* viewport = list->ContentView();
  const auto visible = [&](const CView* view) {
    return view->ScreenY() >= viewport->ScreenY() &&
           view->ScreenY() + view->GetHeight() <= viewport->ScreenY() + viewport->GetHeight();
  };

  Focus(rows[0]);
  for (int i = 0; i < 7; ++i) Press(Key::Down);
  firmware.RunFor(Milliseconds(200));
  Settle();
  EXPECT_EQ(Focused(), rows[7]->GetView());
  EXPECT_TRUE(visible(rows[7]->GetView()));

  Press(Key::End);
  firmware.RunFor(Milliseconds(200));
  Settle();
  EXPECT_EQ(Focused(), rows[11]->GetView());
  EXPECT_TRUE(visible(rows[11]->GetView()));
  Press(Key::Down);
  EXPECT_EQ(Focused(), rows[11]->GetView());

  // Rows taller than the list still page it, in the right direction.
  auto* tall = Make<CVerticalListContainer>(PageLayer(), 500, 0, 400, 100);
  tall->GetView()->SetFocusable(false);
  std::vector<CValueButton*> big;
  // No row of 150 fits in a list of 100, so the test watches the item view instead: paging down
  // moves it up, to a smaller y, and paging up moves it back.
  for (int i = 0; i < 4; ++i) big.push_back(Make<CValueButton>(tall->ItemView(), 0, 0, 300, 150));
  tall->ItemView()->Relayout();
  Focus(big[0]);
  int32_t before = tall->ItemView()->GetY();
  Press(Key::PageDown);
  EXPECT_LT(tall->ItemView()->GetY(), before);
  before = tall->ItemView()->GetY();
  Press(Key::PageUp);
  EXPECT_GT(tall->ItemView()->GetY(), before);
}

TEST_F(ContainersTest, AHorizontalListWrapsUnlessItStopsAtItsEnds) {
  auto* list = Make<CHorizontalListContainer>(PageLayer(), 0, 0, 300, 50);
  list->GetView()->SetFocusable(false);
  std::vector<CValueButton*> tabs;
  for (int i = 0; i < 5; ++i) tabs.push_back(Make<CValueButton>(list->ItemView(), 0, 0, 120, 40));
  list->ItemView()->Relayout();
  Focus(tabs[4]);
  Press(Key::Right);
  EXPECT_EQ(Focused(), tabs[0]->GetView());
  Press(Key::Left);
  EXPECT_EQ(Focused(), tabs[4]->GetView());

  list->stopAtEnds = true;
  // The focus is on tabs[4] after the Left above, so Right has nowhere to go; false tells the
  // caller that the key is still unused.
  EXPECT_FALSE(list->HandleKey(ActionCode::kRight));
  Focus(tabs[0]);
  EXPECT_FALSE(list->HandleKey(ActionCode::kLeft));

  list->stopAtEnds = false;
  list->selectOnMove = true;
  owner.Clear();
  Press(Key::Right);
  EXPECT_EQ(owner.Last(kEventActivated) != nullptr, true);
}

}  // namespace
}  // namespace foyer::test
