/*
 * Checks the view tree and the services that hold on to views: reference counts, hit testing,
 * deferred handlers, auto-sizing, focus and timers. Most views carry a small widget that can count
 * its own destruction, and handlers are listener nodes that count their runs. A property change
 * only signals a handler, which runs when the deferred updates are run, so the tests call Run
 * before they read a count. A test that needs no handler reference of its own releases it right
 * after registering, and the view's reference keeps the handler alive.
 */
#include "tests/widgets/screen.h"
#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/listener.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"
#include "widgets/core/widget.h"

namespace foyer::test {
namespace {

// Counts its own deaths, and may act when clicked.
class Probe : public CWidget {
 public:
  explicit Probe(int* deaths = nullptr) : deaths_(deaths) {}
  // The view takes over the reference wrapped by Adopt, so the widget goes when its view does. The
  // raw pointer returned belongs to the parent, or to the caller if the parent is null, who must
  // then Release it.
  static CView* Make(CView* parent, int* deaths = nullptr) {
    auto* view = new CView(parent);
    view->SetOwner(Adopt(new Probe(deaths)));
    return view;
  }

 protected:
  // Being protected, the destructor cannot be called by a delete in a test; a probe goes through
  // Release. The counter is optional, but one that is given must outlive the probe.
  ~Probe() override {
    if (deaths_ != nullptr) ++*deaths_;
  }

 private:
  int* deaths_;
};

// Counts its signals and then runs an optional step. The count rises first, so it is already right
// if the step fires more events or removes views.
class Counter : public CListenerNode {
 public:
  explicit Counter(std::function<void()> then = {}) : then_(std::move(then)) {}
  void OnSignal() override {
    ++runs;
    if (then_) then_();
  }
  int runs = 0;

 private:
  std::function<void()> then_;
};

using TreeTest = ScreenTest;

TEST_F(TreeTest, AParentOwnsItsChildrenAndAViewOwnsItsWidget) {
  int deaths = 0;
  CView* child = Probe::Make(PageLayer(), &deaths);
  // The parent holds the only reference, so RemoveChild alone is enough to destroy the view and
  // its probe.
  EXPECT_EQ(child->ReferenceCount(), 1);
  PageLayer()->RemoveChild(child);
  EXPECT_EQ(deaths, 1);

  // With no parent the creator holds the one reference. Retain makes it two, so the first Release
  // destroys nothing and the second takes deaths from 1 to 2.
  CView* loose = Probe::Make(nullptr, &deaths);
  EXPECT_EQ(loose->GetOwner()->ReferenceCount(), 1);
  loose->Retain();
  loose->Release();
  EXPECT_EQ(deaths, 1);
  loose->Release();
  EXPECT_EQ(deaths, 2);

  // A widget that never had a view lives until its creator lets go.
  auto* widget = new Probe(&deaths);
  // Without a view it takes two Releases to end the widget: deaths is still 2 after the first and
  // 3 after the second.
  widget->Release();
  EXPECT_EQ(deaths, 2);
  widget->Release();
  EXPECT_EQ(deaths, 3);
}

TEST_F(TreeTest, HitTestingAsksTheTopmostChildFirstAndClipsWhereAsked) {
  CView* box = Probe::Make(PageLayer());
  box->SetWidth(100);
  box->SetHeight(100);
  box->SetInteractive(true);
  CView* under = Probe::Make(box);
  CView* over = Probe::Make(box);
  // Both children are 150 wide in a box of 100, so x 120 is on them but outside the box. They end
  // at y 50, so y 80 meets only the box.
  for (CView* view : {under, over}) {
    view->SetWidth(150);
    view->SetHeight(50);
    view->SetInteractive(true);
  }
  EXPECT_EQ(PageLayer()->HitTest(10, 10, true), over);
  EXPECT_EQ(PageLayer()->HitTest(120, 10, true), over);
  box->SetClipChildren(true);
  EXPECT_EQ(PageLayer()->HitTest(120, 10, true), PageLayer());  // the layer itself, asked last
  EXPECT_EQ(PageLayer()->HitTest(10, 80, true), box);
  over->SetInteractive(false);
  EXPECT_EQ(PageLayer()->HitTest(10, 10, true), under);
  // The next query passes false, so over is hidden as well as not interactive, and the hit falls
  // to under.
  over->SetVisible(false);
  EXPECT_EQ(PageLayer()->HitTest(10, 10, false), under);
}

TEST_F(TreeTest, EventsSignalHandlersBySharedBitsAndRunOncePerPass) {
  CView* view = Probe::Make(PageLayer());
  auto* onY = new Counter();
  view->AddEventHandler(onY, kViewYSet);
  onY->Release();
  // Two changes before one pass give a single run, as a handler is run per pass and not per
  // change.
  view->SetY(5);
  view->SetY(6);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(onY->runs, 1);
  view->Relayout();  // event 18 shares the bit of event 2
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(onY->runs, 2);
  // onY listens for Y alone, so its count stays at 2.
  view->SetX(3);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(onY->runs, 2);

  // A handler that fires another event is followed in the same run.
  auto* onX = new Counter([view] { view->SetY(view->GetY() + 1); });
  view->AddEventHandler(onX, kViewXSet);
  onX->Release();
  view->SetX(4);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(onX->runs, 1);
  EXPECT_EQ(onY->runs, 3);
}

TEST_F(TreeTest, TheDeferredWalkSurvivesAHandlerThatFreesOtherNodes) {
  CView* first = Probe::Make(PageLayer());
  int deaths = 0;
  CView* second = Probe::Make(PageLayer(), &deaths);
  // Nodes run newest first: the one that frees `second` (and its node) runs before that node.
  auto* victim = new Counter();
  second->AddEventHandler(victim, kViewXSet);
  victim->Release();
  auto* killer = new Counter([second] { second->GetParent()->RemoveChild(second); });
  first->AddEventHandler(killer, kViewXSet);
  killer->Release();
  // The handler of second was both registered and signalled before that of first, which makes
  // killer the newer node and the one that runs first.
  second->SetX(1);
  first->SetX(1);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(killer->runs, 1);
  EXPECT_EQ(deaths, 1);  // freed once the run was over
}

TEST_F(TreeTest, DestroyingAViewReleasesOnlyTheHandlersStillRegistered) {
  auto* kept = new Counter();
  auto* removed = new Counter();
  {
    CView* view = Probe::Make(nullptr);
    view->AddEventHandler(kept, kViewXSet);
    view->AddEventHandler(removed, kViewXSet);
    view->RemoveEventHandler(removed);
    EXPECT_EQ(view->HandlerCount(), 1u);
    view->Release();
  }
  // This test kept its own references, so a count of 1 means the view gave up exactly its own: for
  // removed at RemoveEventHandler, for kept when the view died. A second drop for removed would
  // leave it at 0.
  EXPECT_EQ(kept->ReferenceCount(), 1);
  EXPECT_EQ(removed->ReferenceCount(), 1);
  kept->Release();
  removed->Release();
}

TEST_F(TreeTest, AChildMadeUnderAMovedParentStartsAtItsParentsPlace) {
  CView* parent = Probe::Make(PageLayer());
  parent->SetX(150);
  parent->SetY(90);
  CView* child = Probe::Make(parent);
  CView* grandchild = Probe::Make(child);
  // Neither child nor grandchild was given a place, so both lie at offset 0 from a parent that had
  // already moved.
  EXPECT_EQ(std::make_pair(grandchild->ScreenX(), grandchild->ScreenY()), std::make_pair(150, 90));
  child->SetY(10);
  // 90 from the parent plus 10 from child: a move also reaches descendants that already exist.
  EXPECT_EQ(grandchild->ScreenY(), 100);
}

TEST_F(TreeTest, AlphaMultipliesDownTheTree) {
  CView* parent = Probe::Make(PageLayer());
  CView* child = Probe::Make(parent);
  parent->SetAlpha(128);
  child->SetAlpha(128);
  // 128 * 128 / 255 is 64.25, kept as the whole number 64.
  EXPECT_EQ(child->EffectiveAlpha(), 64);
}

TEST_F(TreeTest, AMoveToTheSamePlaceFiresButDoesNotResizeTheParent) {
  CView* parent = Probe::Make(PageLayer());
  parent->SetAutoSize(true);
  CView* child = Probe::Make(parent);
  child->SetWidth(40);
  child->SetHeight(30);
  EXPECT_EQ(parent->GetWidth(), 40);
  auto* onX = new Counter();
  child->AddEventHandler(onX, kViewXSet);
  onX->Release();
  // The width is forced to 10 so that a new measurement would show: it would bring back 40.
  parent->SetWidth(10);
  child->SetX(0);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(onX->runs, 1);
  EXPECT_EQ(parent->GetWidth(), 10);
  // A real move measures the parent again: 5 + 40 = 45.
  child->SetX(5);
  EXPECT_EQ(parent->GetWidth(), 45);
}

TEST_F(TreeTest, ADyingViewIsForgottenWhereverItWasNamed) {
  CView* container = Probe::Make(PageLayer());
  container->SetFocusContainer(true);
  CView* row = Probe::Make(container);
  row->SetFocusable(true);
  row->SetEnabled(true);
  // From here the row is named by its container, the focus manager, the global focus pointer, the
  // compositor and a timer, so that its death has to clear each of them.
  container->SetFocusLink(row);
  container->MarkFocusPath();
  EXPECT_EQ(container->GetFocusedDescendant(), row);
  CApplication::Instance().UpdateFocusEntry(row, true);
  CApplication::Instance().SetFocusView(row);
  FocusedView = row;
  CCompositor::Instance().SetDefaultKeyView(row);
  const int32_t timer = CTimerService::Instance().AddViewTimer(row, 1, 7);

  container->RemoveChild(row);
  EXPECT_EQ(container->GetFocusLink(), nullptr);
  EXPECT_EQ(container->GetFocusedDescendant(), nullptr);
  EXPECT_EQ(FocusedView, nullptr);
  EXPECT_EQ(CCompositor::Instance().DefaultKeyView(), nullptr);
  EXPECT_EQ(CPointerDispatcher::Instance().FocusManager().CurrentView(), nullptr);
  EXPECT_EQ(CPointerDispatcher::Instance().FocusManager().Count(), 0u);
  // The timer stays, waiting for a new view.
  EXPECT_TRUE(CTimerService::Instance().ViewEntry(timer).active);
  EXPECT_EQ(CTimerService::Instance().ViewEntry(timer).view, nullptr);
  // The entry is active but has no view, and a tick must get past it in that state.
  CTimerService::Instance().Tick();
}

TEST_F(TreeTest, AViewThatDiesDuringADispatchIsFreedWhenTheDispatchReturns) {
  int deaths = 0;
  CView* view = Probe::Make(PageLayer(), &deaths);
  CView* child = Probe::Make(view, &deaths);
  // A size and a background colour give both views something to paint, so that there are surfaces
  // to give back later; the ASSERT below makes sure of it for child.
  for (CView* painted : {view, child}) {
    painted->SetWidth(40);
    painted->SetHeight(30);
    painted->SetBackgroundColor(0xFF336699);
  }
  Settle();
  ASSERT_NE(child->GetSurface(), nullptr);
  {
    // While this scope lives, RemoveChild unlinks the view but its destruction waits. Leaving the
    // block frees view and, through it, child, which takes deaths from 0 to 2.
    const DispatchScope dispatch;
    PageLayer()->RemoveChild(view);
    EXPECT_EQ(view->GetParent(), nullptr);
    EXPECT_EQ(PageLayer()->GetFirstChild(), nullptr);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(view->GetOwner()->ReferenceCount(), 1);  // still usable by the code that reported
    // Its pixels are given back at once, as a long popup loop may run before the dispatch returns.
    EXPECT_EQ(view->GetSurface(), nullptr);
    EXPECT_EQ(child->GetSurface(), nullptr);
  }
  EXPECT_EQ(deaths, 2);
}

TEST_F(TreeTest, FocusSearchFindsEnabledFocusableViewsThroughLinksAndChildren) {
  CView* a = Probe::Make(PageLayer());
  CView* group = Probe::Make(PageLayer());
  CView* b = Probe::Make(group);
  CView* c = Probe::Make(PageLayer());
  for (CView* view : {a, b, c}) {
    view->SetFocusable(true);
    view->SetEnabled(true);
  }
  // The forward search has to pass the disabled a and go down into group, which was not made
  // focusable itself, to find b.
  a->SetEnabled(false);
  EXPECT_EQ(PageLayer()->NextFocusable(PageLayer()->GetFirstChild()), b);
  EXPECT_EQ(PageLayer()->PreviousFocusable(PageLayer()->GetLastChild()), c);
  // With c hidden, the backward search also has to enter group to reach b.
  c->SetVisible(false);
  EXPECT_EQ(PageLayer()->PreviousFocusable(PageLayer()->GetLastChild()), b);
}

}  // namespace
}  // namespace foyer::test
