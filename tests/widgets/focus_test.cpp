/*
 * Checks the order in which focus moves through a chain of views and who is told about it. The
 * first fixture fills a focus manager of its own with five views, whose listeners write gains and
 * losses to one shared log. The second uses the application's chain, filled by real buttons, and
 * reorders it through a control. Both reduce the chain to a short string, so that a wrong link
 * shows up as a wrong letter or digit.
 */
#include "tests/widgets/controls_fixture.h"
#include "tests/widgets/screen.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/widget.h"

namespace foyer::test {
namespace {

// Hears focus changes.
class Listener : public CWidget {
 public:
  explicit Listener(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void SetFocus() override { log_.push_back("+" + name_); }
  void KillFocus() override { log_.push_back("-" + name_); }

 private:
  // A reference, so that the listeners share one log and the order of calls between different
  // views can be checked.
  std::vector<std::string>& log_;
  std::string name_;
};

class FocusTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      auto* view = new CView(PageLayer());
      view->SetOwner(Adopt(new Listener(log, name)));
      views.push_back(view);
    }
  }

  // The chain from first to last, by name.
  std::string Chain() const {
    std::string names;
    for (const CView* view : focus.Views()) {
      // A view's letter comes from its place in views, not in the chain: views[3] is D wherever it
      // is linked.
      names += static_cast<char>('A' + (std::find(views.begin(), views.end(), view) - views.begin()));
    }
    return names;
  }

  CFocusManager focus;
  std::vector<CView*> views;
  std::vector<std::string> log;
};

TEST_F(FocusTest, QueriesSkipDisabledEntriesInChainOrder) {
  focus.AddEntry(views[0], true);
  focus.AddEntry(views[1], false);
  focus.AddEntry(views[2], true);
  CView* answer = nullptr;
  focus.SetFocus(views[0]);
  focus.Query(kFocusNextEnabled, &answer);
  EXPECT_EQ(answer, views[2]);
  focus.SetFocus(views[2]);
  focus.Query(kFocusPreviousEnabled, &answer);
  EXPECT_EQ(answer, views[0]);
  focus.Query(kFocusFirstEnabled, &answer);
  EXPECT_EQ(answer, views[0]);
  focus.Query(kFocusLastEnabled, &answer);
  EXPECT_EQ(answer, views[2]);
  // E was not added to this chain, so no query could return it; finding it afterwards proves that
  // the answer was not written.
  answer = views[4];
  focus.Query(kFocusNextEnabled, &answer);  // nothing after C: left as it was
  EXPECT_EQ(answer, views[4]);

  // Adding a view again changes only its flag, not its place.
  focus.AddEntry(views[1], true);
  EXPECT_EQ(focus.Count(), 3u);
  focus.SetFocus(views[0]);
  focus.Query(kFocusNextEnabled, &answer);
  EXPECT_EQ(answer, views[1]);
}

TEST_F(FocusTest, TheOldViewHearsTheLossBeforeTheNewOneTheGainAndDisabledEntriesRefuse) {
  focus.AddEntry(views[0], true);
  focus.AddEntry(views[1], false);
  focus.SetFocus(views[0]);
  focus.SetFocus(views[1]);
  focus.SetFocus(views[0]);
  // There is no +B, because a disabled entry is not told of a gain.
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A", "+A"}));
  EXPECT_EQ(focus.CurrentView(), views[0]);

  log.clear();
  // With the quit flag set, Clear drops the entries without telling A of its loss. The flag
  // belongs to the application singleton, so it is reset below for the tests that follow.
  CApplication::Instance().SetQuitFlag(true);
  focus.Clear();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(focus.Count(), 0u);
  CApplication::Instance().SetQuitFlag(false);
}

TEST_F(FocusTest, InsertionRemovalAndReorderRelinkTheChain) {
  focus.AddEntry(views[0], true);
  focus.AddEntry(views[1], true);
  CView* const added[] = {views[2], views[3], views[4]};
  focus.InsertAfter(views[1], added, 3);
  CView* last = nullptr;
  focus.Query(kFocusLast, &last);
  EXPECT_EQ(last, views[4]);
  EXPECT_EQ(Chain(), "ABCDE");

  // B, C and D stand next to each other, so the new order fills the same three places, and A and E
  // keep theirs.
  CView* const reordered[] = {views[3], views[1], views[2]};
  focus.Reorder(reordered, 3);
  EXPECT_EQ(Chain(), "ADBCE");
  CView* const first[] = {views[4], views[0], views[3], views[1], views[2]};
  focus.Reorder(first, 5);
  EXPECT_EQ(Chain(), "EADBC");

  CView* const removed[] = {views[3], views[1]};
  focus.SetFocus(views[1]);
  // The first argument is the entry just before the removed ones: in EADBC, A precedes D and B. B
  // held the focus, so afterwards no view is current.
  focus.Remove(views[0], removed, 2);
  EXPECT_EQ(focus.CurrentView(), nullptr);
  EXPECT_EQ(Chain(), "EAC");
}

// Controls in the application's chain, which a control reorders as a reorder list does after a drop.
class FocusChainTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    for (int32_t i = 0; i < 4; ++i) buttons.push_back(Make<CValueButton>(PageLayer(), 100, 60 + 50 * i, 200, 40));
  }

  // The chain as the focus walks it from the first entry, by index; a chain that closes on itself stops at 8.
  std::string Walk() const {
    // Walking is not a passive read: it moves the application's focus to each entry in turn.
    IKeyListener* chain = CApplication::Instance().KeyListener(0);
    std::string order;
    CView* view = nullptr;
    chain->Query(kFocusFirst, &view);
    for (CView* last = nullptr; view != nullptr && view != last && order.size() < 8;) {
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->GetView() == view) order += static_cast<char>('0' + i);
      }
      last = view;
      // A query that finds nothing leaves its answer alone, so next starts as the current view. At
      // the end of the chain view then equals last, and the loop stops.
      CView* next = view;
      chain->SetFocus(view);
      chain->Query(kFocusNextEnabled, &next);
      view = next;
    }
    return order;
  }

  std::vector<CValueButton*> buttons;
};

TEST_F(FocusChainTest, AReorderOfViewsThatAreNotOneRunLeavesTheChainAsItWas) {
  ASSERT_EQ(Walk(), "0123");
  // Each list breaks the run differently: 2 and 0 as well as 3 and 1 have a gap, 1 is given twice,
  // and the last skips 1.
  for (const auto& indices : std::vector<std::vector<size_t>>{{2, 0}, {3, 1}, {1, 1}, {0, 2, 3}}) {
    std::vector<CView*> views;
    for (size_t i : indices) views.push_back(buttons[i]->GetView());
    buttons[0]->ReorderFocus(views.data(), views.size());
    EXPECT_EQ(Walk(), "0123") << indices.size();
  }
  // Entries 1 and 2 are neighbours, so this swap is accepted.
  CView* const run[] = {buttons[2]->GetView(), buttons[1]->GetView()};
  buttons[0]->ReorderFocus(run, 2);
  EXPECT_EQ(Walk(), "0213");
}

}  // namespace
}  // namespace foyer::test
