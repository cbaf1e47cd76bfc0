#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/flow_container.h"
#include "widgets/containers/flow_layout.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"

namespace foyer::test {
namespace {

using FlowTest = ControlsTest;

CView* Box(CView* parent, int32_t width, int32_t height) {
  auto* view = new CView(parent);
  view->SetWidth(width);
  view->SetHeight(height);
  parent->OnChildAdded(view);
  return view;
}

TEST_F(FlowTest, ChildrenFlowInRowsAroundTheFixedOnes) {
  auto* area = new CView(PageLayer());
  area->SetWidth(250);
  area->SetHeight(400);
  auto* flow = new CFlowLayout();
  flow->SetHorizontalSpacing(10);
  flow->SetVerticalSpacing(5);
  area->SetLayout(flow);
  flow->Release();

  CView* a = Box(area, 100, 30);
  CView* b = Box(area, 100, 40);
  CView* c = Box(area, 100, 30);
  EXPECT_EQ(std::pair(a->GetX(), a->GetY()), std::pair(0, 0));
  EXPECT_EQ(std::pair(b->GetX(), b->GetY()), std::pair(110, 0));
  EXPECT_EQ(std::pair(c->GetX(), c->GetY()), std::pair(0, 45));  // below the taller second, and its gap

  // A fixed child stays and the others go around it; an invisible one still takes its place.
  CView* fixed = Box(area, 240, 20);
  fixed->SetFixedPosition(true);
  fixed->SetY(100);
  b->SetVisible(false);
  flow->PlaceChildren(area);
  EXPECT_EQ(fixed->GetY(), 100);
  EXPECT_EQ(b->GetX(), 110);
  EXPECT_EQ(flow->ContentHeight(), 30);  // the run of visible children ends at the hidden second

  // A removed child leaves the table, so that relinking never links it again.
  area->RemoveChild(c);
  EXPECT_EQ(std::count(flow->Items().begin(), flow->Items().end(), c), 0);
  flow->RelinkChildren(area);
  size_t children = 0;
  for (CView* child = area->GetFirstChild(); child != nullptr; child = child->GetNext()) ++children;
  EXPECT_EQ(children, 3u);
}

TEST_F(FlowTest, RightToLeftStartsAtTheBottomRightCorner) {
  auto* area = new CView(PageLayer());
  area->SetWidth(300);
  area->SetHeight(100);
  auto* flow = new CFlowLayout();
  flow->mode = kFlowRightToLeft;
  area->SetLayout(flow);
  flow->Release();
  CView* first = Box(area, 50, 20);
  CView* last = Box(area, 60, 20);
  EXPECT_EQ(std::pair(last->GetX(), last->GetY()), std::pair(300 - 10 - 60, 80));
  EXPECT_EQ(first->GetX(), last->GetX() - 50 - 15);
}

TEST_F(FlowTest, AGroupReportsTheFocusEnteringAndLeavingAndWrapsOnlyWhenAsked) {
  auto* group = Make<CFlowContainer>(PageLayer(), 0, 0, 600, 60);
  group->GetView()->SetFocusable(false);
  group->SetProperties(Properties().Set(kPropFocusedBackColor, 0xFF2A3A52).List());
  std::vector<CValueButton*> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back(Make<CValueButton>(group->ItemView(), 0, 0, 150, 40));
  group->Layout()->PlaceChildren(group->ItemView());

  Focus(buttons[0]);
  EXPECT_TRUE(group->IsFocused());
  EXPECT_EQ(group->Band()->GetBackgroundColor(), 0xFF2A3A52u);
  owner.Clear();
  Focus(buttons[1]);
  // Lost, then gained: each control's change passes through the group.
  std::vector<uint32_t> groupEvents;
  for (const Owner::Event& event : owner.events) {
    if (event.code == kEventGroupFocus) groupEvents.push_back(event.hasValue ? 3 : 0);
  }
  EXPECT_EQ(groupEvents, (std::vector<uint32_t>{3, 0}));

  // In left-to-right mode the arrows leave the group; in right-to-left mode they wrap inside it.
  group->SetProperties(Properties().Set(kPropFlowMode, kFlowRightToLeft).List());
  Focus(buttons[0]);
  Press(Key::Left);
  EXPECT_EQ(CPointerDispatcher::Instance().FocusManager().CurrentView(), buttons[2]->GetView());
}

}  // namespace
}  // namespace foyer::test
