/*
 * Works trees, split buttons and a sliding drawer by keys, clicks and hovering, and checks the
 * focus, the positions and the events their owner receives. Tests build the controls, settle the
 * layout, and then take click points from the views' own screen positions, so the order matters:
 * before settling, those positions are not final. Animated controls are moved along by Wait, and
 * the owner's record is cleared where an earlier event could be mistaken for a new one.
 */
#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/slide_drawer.h"
#include "widgets/containers/tree_node_container.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/split_button.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"
#include "widgets/core/ui_scale.h"

namespace foyer::test {
namespace {

class PanelControlsTest : public ControlsTest {
 protected:
  // Builds a node one row high whose height follows its content, so an opened node pushes the ones
  // below it down. A node's children go into its ItemView, which is how the tests nest them.
  CTreeNodeContainer* Node(CView* parent, StringView title, bool collapsible = true) {
    auto* node = Make<CTreeNodeContainer>(parent, 0, 0, 400, CTreeNodeContainer::kRowHeight);
    node->GetView()->SetAutoHeight(true);
    node->SetProperties(Properties().Set(kPropCollapsible, collapsible ? 1 : 0).List());
    node->SetValueType(kValueText);
    node->SetValue(BoundText(title));
    node->SetState(kStateNormal);
    return node;
  }
  static CView* Focused() { return CPointerDispatcher::Instance().FocusManager().CurrentView(); }
  // Settling after the tick puts the animation's new positions into effect before a test reads
  // them.
  void Wait(uint64_t milliseconds) {
    firmware.events.Advance(Milliseconds(milliseconds));
    CAnimationScheduler::Instance().Tick();
    Settle();
  }
};

TEST_F(PanelControlsTest, UpAndDownWalkTheShownNodesAndSkipDisabledOnes) {
  auto* list = Make<CVerticalListContainer>(PageLayer(), 100, 100, 420, 400);
  list->SetProperties(Properties().List());
  CTreeNodeContainer* a = Node(list->ItemView(), u"Processor");
  CTreeNodeContainer* a1 = Node(a->ItemView(), u"Cores");
  CTreeNodeContainer* a2 = Node(a->ItemView(), u"Cache");
  CTreeNodeContainer* a3 = Node(a->ItemView(), u"Microcode");
  CTreeNodeContainer* b = Node(list->ItemView(), u"Memory");
  Settle();
  // A tree starts with its top nodes shown and closed, and every inner node hidden.
  EXPECT_TRUE(a->GetView()->GetVisible());
  EXPECT_FALSE(a1->GetView()->GetVisible());
  EXPECT_EQ(a->Title()->Text(), u"Processor");

  a3->SetState(kStateDisabled);
  Focus(a);
  Press(Key::Down);
  EXPECT_EQ(Focused(), b->GetView());  // closed: the inner nodes are not walked
  // Up returns the focus to the closed node, and Right opens it without moving the focus.
  Press(Key::Up, Key::Right);
  EXPECT_TRUE(a->Expanded());
  EXPECT_TRUE(a1->GetView()->GetVisible());
  EXPECT_FALSE(a3->GetView()->GetVisible());  // a disabled node stays hidden
  EXPECT_GT(a2->GetView()->GetY(), a1->GetView()->GetY());
  EXPECT_EQ(a1->GetView()->GetX(), CTreeNodeContainer::kIndent);
  EXPECT_EQ(a->Title()->GetView()->GetX(), CTreeNodeContainer::kIndent);  // beside the mark, not over it

  std::vector<CView*> walk;
  for (int i = 0; i < 4; ++i) {
    Press(Key::Down);
    walk.push_back(Focused());
  }
  // Four presses pass the two enabled inner nodes and reach the last top node, where the fourth
  // has nowhere to go and leaves the focus in place. The disabled node is not visited.
  EXPECT_EQ(walk, (std::vector<CView*>{a1->GetView(), a2->GetView(), b->GetView(), b->GetView()}));
  walk.clear();
  for (int i = 0; i < 3; ++i) {
    Press(Key::Up);
    walk.push_back(Focused());
  }
  EXPECT_EQ(walk, (std::vector<CView*>{a2->GetView(), a1->GetView(), a->GetView()}));

  Press(Key::Left);
  EXPECT_FALSE(a->Expanded());
  EXPECT_FALSE(a2->GetView()->GetVisible());
  owner.widths[9] = 4;
  Press(Key::Enter);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 0u);

  // A removed child leaves the layout's table, so the next relink cannot link it again.
  CView* removed = a2->GetView();
  a->ItemView()->RemoveChild(removed);
  const auto& items = a->Layout()->Items();
  EXPECT_EQ(std::count(items.begin(), items.end(), removed), 0);
  a->Layout()->RelinkChildren(a->ItemView());
  // Opened again, the node has one inner node left to walk, since one was removed and one is
  // disabled. The second Down therefore already reaches the next top node.
  Press(Key::Right, Key::Down, Key::Down);
  EXPECT_EQ(Focused(), b->GetView());
}

TEST_F(PanelControlsTest, ClicksOpenACollapsibleNodeAndTheRightZoneReportsIt) {
  auto* list = Make<CVerticalListContainer>(PageLayer(), 100, 100, 420, 400);
  list->SetProperties(Properties().List());
  CTreeNodeContainer* open = Node(list->ItemView(), u"Storage");
  Node(open->ItemView(), u"SATA");
  CTreeNodeContainer* fixed = Node(list->ItemView(), u"Fans", false);
  Settle();
  owner.widths[9] = 4;
  const int32_t left = open->GetView()->ScreenX() + open->ContentView()->GetX();
  const int32_t top = open->GetView()->ScreenY() + open->ContentView()->GetY();
  // A click near the left end of the row toggles the node, so the same click twice opens and
  // closes it again.
  Click(left + 8, top + 10);
  EXPECT_TRUE(open->Expanded());
  Click(left + 8, top + 10);
  EXPECT_FALSE(open->Expanded());
  // Ten pixels from the right edge lies the zone that reports to the owner instead of toggling.
  Click(left + open->ContentView()->GetWidth() - 10, top + 10);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  owner.Clear();
  // A node that cannot collapse neither opens nor sends an event when its row is clicked.
  Click(fixed->GetView()->ScreenX() + fixed->ContentView()->GetX() + 8, fixed->GetView()->ScreenY() + 10);
  EXPECT_FALSE(fixed->Expanded());
  EXPECT_EQ(owner.Last(kEventActivated), nullptr);
}

// At 1920 x 1080 a title row grows with its text, and the rows below it move on by that much; a click in the lower
// part of the grown row still reaches the row's right zone.
TEST_F(PanelControlsTest, TitleRowsGrowWithTheScreen) {
  // The scale is a global, so it is saved here and put back at the end. The checks in between are
  // all EXPECT for that reason: a failing ASSERT would leave the test early and the changed scale
  // would reach later tests.
  const float y = UiScaleY;
  UiScaleY = 1080.0f / 768;
  auto* list = Make<CVerticalListContainer>(PageLayer(), 100, 100, 420, 400);
  list->SetProperties(Properties().List());
  CTreeNodeContainer* open = Node(list->ItemView(), u"Storage");
  CTreeNodeContainer* inner = Node(open->ItemView(), u"SATA");
  open->Expand();
  Settle();
  EXPECT_EQ(CTreeNodeContainer::RowHeight(), 32);
  EXPECT_EQ(inner->GetView()->ScreenY() - open->GetView()->ScreenY(), 32);
  owner.Clear();
  const int32_t right = open->GetView()->ScreenX() + open->ContentView()->GetX() + open->ContentView()->GetWidth();
  // 29 pixels down is close to the bottom of the 32 pixel row, so the click works only if the zone
  // has grown with the row.
  Click(right - 10, open->GetView()->ScreenY() + open->ContentView()->GetY() + 29);
  EXPECT_NE(owner.Last(kEventActivated), nullptr);
  UiScaleY = y;
}

// The band behind a node's row: the fill under the pointer, the focus band when focused, hovered or not.
TEST_F(PanelControlsTest, ANodesBandShowsTheHoverAndTheFocusOverIt) {
  auto* list = Make<CVerticalListContainer>(PageLayer(), 100, 100, 420, 400);
  list->SetProperties(Properties().List());
  CTreeNodeContainer* node = Node(list->ItemView(), u"Storage");
  CTreeNodeContainer* other = Node(list->ItemView(), u"Fans");
  Settle();
  // One pixel of the row is sampled in four states: plain, hovered, hovered with focus, and
  // focused alone.
  const int32_t x = node->GetView()->ScreenX() + node->ContentView()->GetX() + 250;
  const int32_t y = node->GetView()->ScreenY() + node->ContentView()->GetY() + 3;
  const auto pixel = [&] { return Shown()[static_cast<size_t>(y * width + x)]; };
  // The focus is moved to the other node, so that the first sample shows the row without focus and
  // without hover.
  CApplication::Instance().SetFocusView(other->GetView());
  Settle();
  const uint32_t plain = pixel();
  pointer.MoveTo(x, y);
  Settle();
  const uint32_t hovered = pixel();
  CApplication::Instance().SetFocusView(node->GetView());
  Settle();
  const uint32_t both = pixel();
  // The pointer leaves but the focus stays, which gives the colour of the focus alone. It must
  // match the sample taken with both, so the focus band wins over the hover fill.
  pointer.MoveTo(10, 10);
  Settle();
  const uint32_t focused = pixel();
  EXPECT_NE(hovered, plain);
  EXPECT_NE(focused, hovered);
  EXPECT_EQ(both, focused);
}

TEST_F(PanelControlsTest, ASplitButtonTellsItsTwoActionsApart) {
  auto* button = Make<CSplitButton>(PageLayer(), 100, 100, 300, 40);
  button->SetProperties(Properties().Set(kPropArrowIcon, 2621).Set(kPropHotArrowIcon, 2622).List());
  button->SetValueType(kValueText);
  button->SetValue(BoundText(u"Boot Priority"));
  owner.widths[9] = 4;
  Settle();
  const CView* view = button->GetView();
  const int32_t right = view->ScreenX() + button->ContentView()->GetWidth();
  const int32_t middle = view->ScreenY() + 20;

  // Forty pixels from the right edge is on the button but outside the arrow's zone; 8 pixels from
  // the edge is inside it. The first makes the arrow appear, and the second makes it hot.
  pointer.MoveTo(right - 40, middle);
  Settle();
  EXPECT_TRUE(button->Arrow()->GetVisible());  // shown on hover
  EXPECT_FALSE(button->Hot());
  pointer.MoveTo(right - 8, middle);
  Settle();
  EXPECT_TRUE(button->Hot());

  Click(right - 8, middle);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), kSplitArrowAction);

  Focus(button);
  owner.Clear();
  Press(Key::Enter);
  EXPECT_EQ(owner.Last(kEventActivated), nullptr);  // handled, and nothing sent
  // By keys the two actions are told apart through F4 for the main one and Del for the arrow's.
  // The number in the event is what differs, not its code.
  Press(Key::F4);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), kSplitMainAction);
  Press(Key::Del);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), kSplitArrowAction);
}

TEST_F(PanelControlsTest, ADrawerOpensFromItsCornerAndClosesToTheLeft) {
  auto* drawer = Make<CSlideDrawer>(PageLayer(), 500, 100, 300, 300);
  drawer->GetView()->SetFocusable(false);
  drawer->SetProperties(Properties().Set(kPropDirection, 0).List());
  auto* inside = Make<CValueButton>(drawer->Items(), 0, 0, 200, 40);
  auto* outside = Make<CValueButton>(PageLayer(), 50, 100, 200, 40);
  Settle();
  // Taken before anything slides, so these stay the drawer's resting position while the drawer
  // itself moves.
  const int32_t x = drawer->GetView()->ScreenX(), y = drawer->GetView()->ScreenY();

  pointer.MoveTo(x + 100, y + 100);
  Settle();
  EXPECT_FALSE(drawer->Shown());  // only the corner opens it
  // The drawer is 300 wide, so this point is 5 pixels from both its right and its top edge.
  pointer.MoveTo(x + 295, y + 5);
  Settle();
  EXPECT_TRUE(drawer->Moving());
  pointer.MoveTo(x + 290, y + 8);  // a touch while it slides does nothing
  // After 350 ms the drawer is still to the right of its place at 500. The next wait brings the
  // total to 750 ms, by which time it must have arrived.
  Wait(350);
  EXPECT_GT(drawer->GetView()->GetX(), 500);
  Wait(400);
  EXPECT_EQ(drawer->GetView()->GetX(), 500);
  EXPECT_TRUE(drawer->Items()->GetVisible());

  Focus(inside);
  pointer.MoveTo(x + 150, y - 30);  // out through the top: it stays open
  Settle();
  EXPECT_TRUE(drawer->Shown());
  // The pointer goes back inside first, so that its next move leaves through the left side, the
  // one that closes the drawer.
  pointer.MoveTo(x + 150, y + 150);
  Settle();
  pointer.MoveTo(x - 60, y + 150);
  Settle();
  EXPECT_FALSE(drawer->Shown());
  // The drawer counts as not shown as soon as closing begins, but its view is checked as hidden
  // only once the slide has had time to end.
  Wait(701);
  EXPECT_FALSE(drawer->GetView()->GetVisible());
  EXPECT_NE(Focused(), inside->GetView());  // the focus left the closed drawer
  (void)outside;
}

}  // namespace
}  // namespace foyer::test
