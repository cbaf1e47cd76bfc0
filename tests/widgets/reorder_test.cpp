#include <cstring>

#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/reorder_grid.h"
#include "widgets/containers/reorder_list.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"

namespace foyer::test {
namespace {

class ReorderTest : public ControlsTest {
 protected:
  CReorderList* List(int32_t orientation, size_t items, int32_t length = 40) {
    auto* list = Make<CReorderList>(PageLayer(), 100, 60, orientation == 0 ? 300 : 700, orientation == 0 ? 700 : 100);
    list->SetProperties(Properties().Set(kPropDirection, static_cast<uint32_t>(orientation)).List());
    for (size_t i = 0; i < items; ++i) {
      rows.push_back(
          Make<CValueButton>(list->ItemView(), 0, 0, orientation == 0 ? 200 : length, orientation == 0 ? length : 40));
    }
    list->ResetScroll();
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < items; ++i) ids.push_back(static_cast<uint16_t>(10 + i));
    list->SetOrder(ids);
    owner.widths[9] = 2 * items;
    Settle();
    return list;
  }

  void Drag(const CView* item, int32_t dx, int32_t dy) {
    const auto [x, y] = Centre(item);
    pointer.Press(x, y);
    // In small steps, as a hand moves, so that each neighbour is passed in turn.
    const int32_t steps = std::max(std::abs(dx), std::abs(dy)) / 10 + 1;
    for (int32_t step = 1; step <= steps; ++step) pointer.MoveTo(x + dx * step / steps, y + dy * step / steps);
    pointer.Release(x + dx, y + dy);
    Settle();
  }

  static std::vector<uint16_t> Ids(const Owner::Event* event) {
    std::vector<uint16_t> ids(event->value.size() / 2);
    std::memcpy(ids.data(), event->value.data(), event->value.size());
    return ids;
  }

  static CFocusManager& Chain() { return CPointerDispatcher::Instance().FocusManager(); }

  std::vector<CValueButton*> rows;
};

TEST_F(ReorderTest, DraggingPastHalfANeighbourSwapsAndTheDropReportsTheNewOrder) {
  CReorderList* list = List(0, 4);
  CView* second = rows[1]->GetView();
  CView* third = rows[2]->GetView();

  Drag(second, 0, 30);  // past half of the third row
  EXPECT_EQ(second->GetY(), 80);
  EXPECT_EQ(third->GetY(), 40);
  EXPECT_EQ(second->GetX(), 0);  // a vertical list holds its items in their column
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(Ids(owner.Last(kEventActivated)), (std::vector<uint16_t>{10, 12, 11, 13}));
  // The focus chain follows the new order.
  std::vector<CView*> chain = Chain().Views();
  chain.erase(chain.begin());  // the list itself
  EXPECT_EQ(chain, (std::vector<CView*>{rows[0]->GetView(), third, second, rows[3]->GetView()}));

  // Less than half snaps back to the slot and changes nothing.
  owner.Clear();
  Drag(second, 0, 15);
  EXPECT_EQ(second->GetY(), 80);
  EXPECT_EQ(Ids(owner.Last(kEventActivated)), (std::vector<uint16_t>{10, 12, 11, 13}));

  // A refresh deals no ids again: the rows keep theirs, so the next drop is still right.
  const std::vector<uint8_t> record{202, 0, 0, 0, 4, 10, 0, 11, 0, 12, 0, 13, 0};
  list->SetValue(record);
  Drag(rows[3]->GetView(), 0, -200);  // beyond the top: held at the margin, and first
  EXPECT_EQ(rows[3]->GetView()->GetY(), 0);
  EXPECT_EQ(Ids(owner.Last(kEventActivated)), (std::vector<uint16_t>{13, 10, 12, 11}));
}

TEST_F(ReorderTest, AHorizontalListKeepsItsRowAndAnyNumberOfItems) {
  List(1, 12, 50);
  CView* last = rows[11]->GetView();
  Drag(last, -700, 40);
  EXPECT_EQ(last->GetY(), 0);
  EXPECT_EQ(last->GetX(), 0);
  const std::vector<uint16_t> ids = Ids(owner.Last(kEventActivated));
  ASSERT_EQ(ids.size(), 12u);
  EXPECT_EQ(ids.front(), 21);
  EXPECT_EQ(ids[1], 10);
  EXPECT_EQ(ids.back(), 20);
}

TEST_F(ReorderTest, ARemovedItemLeavesTheOrder) {
  CReorderList* list = List(0, 3);
  list->ItemView()->RemoveChild(rows[0]->GetView());
  rows.erase(rows.begin());
  list->ResetScroll();
  owner.widths[9] = 4;
  Drag(rows[1]->GetView(), 0, -30);
  EXPECT_EQ(Ids(owner.Last(kEventActivated)), (std::vector<uint16_t>{12, 11}));
  EXPECT_EQ(list->Layout()->ViewOrder().size(), 2u);
}

TEST_F(ReorderTest, UpOnTheFirstItemGoesToTheEnclosingContainer) {
  List(0, 3);
  Focus(rows[1]);
  Press(Key::Up);
  EXPECT_EQ(Chain().CurrentView(), rows[0]->GetView());
  Press(Key::Down, Key::Down);
  EXPECT_EQ(Chain().CurrentView(), rows[2]->GetView());
}

TEST_F(ReorderTest, AGridWrapsItsRowsAndSortsByXAlone) {
  auto* grid = Make<CReorderGrid>(PageLayer(), 100, 100, 330 + 60, 400);
  grid->SetProperties(Properties().Set(kPropColumnGap, 10).Set(kPropRowGap, 10).List());
  std::vector<CValueButton*> items;
  for (int i = 0; i < 5; ++i) items.push_back(Make<CValueButton>(grid->ItemView(), 0, 0, 100, 40));
  grid->Layout()->PlaceChildren(grid->ItemView());
  Settle();
  std::vector<std::pair<int32_t, int32_t>> places;
  for (auto* item : items) places.emplace_back(item->GetView()->GetX(), item->GetView()->GetY());
  const int32_t spacing = ScaledX(10), row = 40 + ScaledY(10);
  EXPECT_EQ(places, (std::vector<std::pair<int32_t, int32_t>>{
                        {0, 0}, {100 + spacing, 0}, {200 + 2 * spacing, 0}, {0, row}, {100 + spacing, row}}));

  // The first past the middle of the second swaps with it.
  CView* first = items[0]->GetView();
  Drag(first, 70, 0);
  EXPECT_EQ(first->GetX(), 100 + spacing);
  EXPECT_EQ(items[1]->GetView()->GetX(), 0);

  // Far to the right it stays inside the grid, and released without passing a middle it goes home.
  CView* third = items[2]->GetView();
  const auto [x, y] = Centre(third);
  pointer.Press(x, y);
  pointer.MoveTo(x + 30, y);
  pointer.MoveTo(x + 500, y);
  Settle();
  EXPECT_EQ(third->GetX(), grid->ItemView()->GetWidth() - 100);
  pointer.Release(x + 500, y);
  Settle();
  EXPECT_EQ(third->GetX(), 200 + 2 * spacing);

  // By x alone: the second row's first item comes before the first row's second.
  std::vector<CView*> chain = Chain().Views();
  chain.erase(chain.begin());  // the grid itself
  EXPECT_EQ(chain, (std::vector<CView*>{items[1]->GetView(), items[3]->GetView(), items[4]->GetView(), first, third}));
  for (auto* item : items) EXPECT_EQ(item->GetView()->GetId(), 0u);
}

}  // namespace
}  // namespace foyer::test
