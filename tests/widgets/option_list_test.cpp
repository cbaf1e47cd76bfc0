/*
 * Works an option list and a selectable item by keys and checks the highlight, the chosen index
 * and the events their owner records. MakeList builds a list from plain strings and gives it a
 * two-byte value. Tests clear the owner's record before a key press, so the codes they read belong
 * to that press alone.
 */
#include "widgets/controls/option_list.h"

#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/list_item.h"

namespace foyer::test {
namespace {

class OptionListTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    owner.widths[9] = sizeof(uint16_t);
  }

  // The entries hold bare pointers into the strings, so the strings are moved into texts_ first
  // and stay there for the whole test. A later list may make texts_ grow, but that moves the inner
  // vectors without moving their strings.
  COptionList* MakeList(std::vector<String> texts, uint16_t chosen) {
    texts_.push_back(std::move(texts));
    const std::vector<String>& kept = texts_.back();
    auto* entries = new ChoiceEntry[kept.size()];
    for (size_t i = 0; i < kept.size(); ++i) entries[i] = {{kEditorChoice}, 0, kValueText, kept[i].c_str()};
    auto* list = Make<COptionList>(PageLayer(), 100, 100, 300, 300);
    list->SetValueType(kValueOptionIndex);
    list->SetOptions(new ChoicesEditor{{kEditorChoices}, static_cast<uint16_t>(kept.size()), entries, nullptr});
    list->SetValue(BoundInteger(chosen, sizeof(uint16_t)));
    return list;
  }

  std::vector<std::vector<String>> texts_;
};

TEST_F(OptionListTest, EscapeCancelsAndPutsTheHighlightBackOnTheChosenRow) {
  std::vector<String> texts;
  for (int i = 0; i < 25; ++i) texts.push_back(Format(u"Option %d", i));
  COptionList* list = MakeList(texts, 12);
  EXPECT_EQ(list->VisibleRows(), 10);
  EXPECT_EQ(list->CurrentIndex(), 12);  // a chosen row below the first ten is still where the keys start
  Focus(list);
  Press(Key::Down, Key::Down);
  owner.Clear();
  Press(Key::Esc);
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventCancelled}));
  // Two steps down took the highlight from 12 to 14. Esc must undo that, or the Enter that follows
  // would report 14.
  EXPECT_EQ(list->ChosenIndex(), 12);
  EXPECT_EQ(list->CurrentIndex(), 12);
  Press(Key::Enter);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 12u);

  Press(Key::Home, Key::PageDown);
  EXPECT_GT(list->CurrentIndex(), 0);
  Press(Key::End);
  EXPECT_EQ(list->CurrentIndex(), 24);

  // A chosen index without a row leaves the keys on the rows.
  list->SetValue(BoundInteger(30, sizeof(uint16_t)));
  // There are 25 rows, so index 30 has none. The highlight stays on the last row, 24, and Up leads
  // to 23.
  Press(Key::Esc, Key::Up);
  EXPECT_EQ(list->CurrentIndex(), 23);
}

TEST_F(OptionListTest, ASelectableItemPassesTabOnAndReportsEnter) {
  auto* item = Make<CSelectableListItem>(PageLayer(), 100, 100, 300, 40);
  // An unhandled Tab is what lets the focus travel on to the next control.
  EXPECT_FALSE(item->HandleKey(ActionCode::kTab));
  Focus(item);
  owner.Clear();
  Press(Key::Enter);
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventActivated}));
}

}  // namespace
}  // namespace foyer::test
