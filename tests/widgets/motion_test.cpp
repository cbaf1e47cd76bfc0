/*
 * Exercises animations, flings, drags and a stacking layout through a clock and a pointer that the
 * tests move themselves. Wait advances the firmware's time and ticks the scheduler, so progress is
 * sampled at chosen moments. The fling test writes velocity samples straight into the scroller,
 * which skips the drag that would otherwise produce them. Changes to size and layout take effect
 * through deferred work, so the tests run or settle it before they read positions and limits.
 */
#include "tests/widgets/screen.h"
#include "widgets/core/gestures.h"
#include "widgets/core/listener.h"
#include "widgets/core/scroll_view.h"
#include "widgets/core/styled_widget.h"
#include "widgets/core/timers.h"

namespace foyer::test {
namespace {

// Keeps the reported progress in order and counts the finishes, so a test can look at the latest
// step and at how many passes have ended.
class Steps : public IAnimationListener {
 public:
  void OnStep(uint32_t, double progress) override { progress_.push_back(progress); }
  void OnFinished(uint32_t) override { ++finished; }
  std::vector<double> progress_;
  int finished = 0;
};

class MotionTest : public ScreenTest {
 protected:
  // The scheduler is ticked once, after the clock has moved, however long the wait is. A test that
  // needs two stages must therefore wait twice.
  void Wait(uint64_t milliseconds) {
    firmware.events.Advance(Milliseconds(milliseconds));
    CAnimationScheduler::Instance().Tick();
  }
};

TEST_F(MotionTest, TimeComesFromTheCounterWithoutOverflow) {
  // Whatever the measured frequency, a whole second of ticks is 1000 ms and huge counts do not wrap.
  const uint64_t hertz = GetTscFrequency();
  EXPECT_EQ(TicksToMilliseconds(hertz), 1000u);
  // The division rounds down and can leave the count a fraction of a tick short of 3 ms, which
  // would convert to 2. The added tick makes up for that.
  EXPECT_EQ(TicksToMilliseconds(hertz * 3 / 1000 + 1), 3u);
  const uint64_t year = 86400ull * 365;
  // At 3 GHz a year is about 9.5e16 ticks. Multiplying that by 1000 before dividing would exceed
  // the 64-bit limit of about 1.8e19, so the conversion has to take another route.
  EXPECT_NEAR(static_cast<double>(TicksToMilliseconds(hertz * year + hertz / 2)), year * 1000.0 + 500, 1);
}

TEST_F(MotionTest, AnAnimationStepsByTimeFinishesAtOneAndPingPongsBack) {
  Steps steps;
  CAnimation animation(100, EaseLinear, &steps);
  animation.Start();
  Wait(50);
  ASSERT_FALSE(steps.progress_.empty());
  EXPECT_NEAR(steps.progress_.back(), 0.5, 0.05);
  // By now 110 ms of a 100 ms animation have passed. Progress must end at exactly 1.0 and not
  // overshoot to 1.1.
  Wait(60);
  EXPECT_EQ(steps.progress_.back(), 1.0);
  EXPECT_EQ(steps.finished, 1);
  EXPECT_FALSE(animation.running);

  animation.pingPong = true;
  animation.Start();
  // The first wait completes the way up and the second the way back, so the last progress is 0.0.
  // Both ends count as finishes, which with the one from the earlier run makes 3.
  Wait(100);
  Wait(100);
  EXPECT_EQ(steps.progress_.back(), 0.0);
  EXPECT_EQ(steps.finished, 3);
}

TEST_F(MotionTest, TheFourHundredAndFirstAnimationNeverAdvances) {
  Steps steps;
  std::vector<std::unique_ptr<CAnimation>> animations;
  // Fills the scheduler's table with animations of 1000 ms, long enough that none ends and frees
  // its slot before the check.
  for (size_t i = 0; i < CAnimationScheduler::kSlots; ++i) {
    animations.push_back(std::make_unique<CAnimation>(1000, EaseLinear));
    animations.back()->Start();
  }
  CAnimation last(1000, EaseLinear, &steps);
  last.Start();
  // Start reports no failure when the table is full; the slot of -1 is the sign that the animation
  // will not be ticked.
  EXPECT_EQ(last.schedulerSlot, -1);
  Wait(10);
  EXPECT_TRUE(steps.progress_.empty());
}

TEST_F(MotionTest, AFlingGlidesByTheDecelerationAndSnapsToPages) {
  CView* content = new CView(PageLayer());
  struct Case {
    double velocity;
    int32_t page;
    int32_t end;
    uint32_t duration;
  };
  // The distances fit a deceleration of 1400: the square of 1400 divided by 2800 is 700, reached
  // after 1000 ms. For 200 the same sum gives 14, and the glide would take about 143 ms, but 500
  // is expected as the shortest duration. With pages of 100, the end at 700 already lies on a page
  // and stays.
  for (const Case& c :
       {Case{1400, 0, 700, 1000}, Case{200, 0, 14, 500}, Case{-1400, 0, -700, 1000}, Case{1400, 100, 700, 1000}}) {
    CKineticScroller scroller(content, kAxisY);
    scroller.pageHeight = c.page;
    scroller.mover.sampleCount = CDragMover::kSamples;
    // All samples are equal, so the velocity found is this one, however the samples are weighed
    // against each other.
    scroller.mover.samplesY.fill(c.velocity);
    scroller.mover.pressY = -100;  // far enough from the pointer for the release to count
    scroller.Fling();
    EXPECT_EQ(scroller.endY, c.end) << c.velocity;
    EXPECT_EQ(scroller.fling->duration, c.duration) << c.velocity;
  }
  // Snapping to 100-pixel pages: 260 goes to 300 downward, -260 to -300 upward.
  CKineticScroller down(content, kAxisY);
  down.pageHeight = 100;
  down.mover.sampleCount = CDragMover::kSamples;
  down.mover.samplesY.fill(852);  // stops 259 further on
  down.mover.pressY = -100;
  down.Fling();
  EXPECT_EQ(down.endY, 300);
  CKineticScroller up(content, kAxisY);
  up.pageHeight = 100;
  up.mover.sampleCount = CDragMover::kSamples;
  up.mover.samplesY.fill(-852);
  up.mover.pressY = -100;
  up.Fling();
  EXPECT_EQ(up.endY, -300);

  // A short drag has no velocity and does not glide.
  CKineticScroller still(content, kAxisY);
  // Four samples are too few to count as a velocity, even at 5000, so the release must not start
  // the fling.
  still.mover.sampleCount = 4;
  still.mover.samplesY.fill(5000);
  still.Fling();
  EXPECT_FALSE(still.fling->running);
}

TEST_F(MotionTest, DraggingAScrollViewStopsAtItsEndsAndMovesTheThumb) {
  CScrollView* scroll = Adopt(new CScrollView(PageLayer(), kScrollVertical));
  CView* view = scroll->GetView();
  view->SetX(100);
  view->SetY(100);
  view->SetWidth(300);
  view->SetHeight(200);
  view->SetInteractive(true);
  CView* content = new CView(view);
  content->SetWidth(300);
  content->SetHeight(500);
  scroll->SetContent(content);
  // The lowest position is the view's height less the content's: 200 - 500 = -300.
  EXPECT_EQ(scroll->Scroller().mover.minY, -300);

  pointer.MoveTo(200, 250);
  pointer.Press(200, 250);
  // The button stays down while the pointer travels from 250 to -400. That asks for an offset of
  // -650, more than twice what the limit allows.
  for (int y = 240; y >= -400; y -= 40) pointer.Press(200, y);
  pointer.Release(200, -400);
  Settle();
  EXPECT_EQ(content->GetY(), -300);
  int32_t top = 0, length = 0;
  ASSERT_TRUE(scroll->ThumbGeometry(top, length));
  // The thumb takes the share of the view that the view takes of the content: 200 * 200 / 500 =
  // 80. At the end of the content its top is 200 - 80 = 120.
  EXPECT_EQ(length, 80);
  EXPECT_EQ(top, 120);

  // Content one pixel taller than the view still has a limit.
  content->SetHeight(201);
  // A change of height updates the limits through deferred work, so without this call the old
  // limit would be read.
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(scroll->Scroller().mover.minY, -2);
  content->SetHeight(150);
  CDeferredUpdates::Instance().Run();
  EXPECT_EQ(scroll->Scroller().mover.minY, 50);
  EXPECT_FALSE(scroll->ThumbGeometry(top, length));
}

TEST_F(MotionTest, AWidgetThatDiesMidDragGivesItsCaptureBack) {
  CStyledWidget* widget = Adopt(new CStyledWidget(PageLayer()));
  widget->dragMove = true;
  CView* view = widget->GetView();
  view->SetWidth(100);
  view->SetHeight(100);
  view->SetInteractive(true);
  CView* below = new CView(PageLayer());
  // The newer view would otherwise lie over the widget and could take the press.
  PageLayer()->SendChildToBack(below);
  pointer.MoveTo(50, 50);
  pointer.Press(50, 50);
  pointer.Press(60, 70);
  Settle();
  EXPECT_EQ(std::make_pair(view->GetX(), view->GetY()), std::make_pair(10, 20));
  EXPECT_EQ(PageLayer()->GetLastChild(), view);
  ASSERT_NE(CApplication::Instance().PointerListener(1), nullptr);
  // The view goes away while the button is still down. The capture for pointer 1 has to go with
  // it, or the events that follow would be sent to a view no longer on the page.
  PageLayer()->RemoveChild(view);
  EXPECT_EQ(CApplication::Instance().PointerListener(1), nullptr);
  pointer.Press(80, 90);
  pointer.Release(80, 90);
  Settle();
}

TEST_F(MotionTest, ALinearLayoutStacksVisibleChildrenAndForgetsRemovedOnes) {
  CView* list = new CView(PageLayer());
  auto* layout = new CLinearLayout(true, 10, 5);
  list->SetLayout(layout);
  // Drops the test's own reference once the list has the layout. The later uses of the pointer
  // rely on the list keeping the layout alive.
  layout->Release();
  std::vector<CView*> rows;
  for (int i = 0; i < 4; ++i) {
    CView* row = new CView(list);
    row->SetHeight(20);
    list->OnChildAdded(row);
    rows.push_back(row);
  }
  list->Relayout();
  // Rows start at 10 and follow each other by 20 of height and 5 of gap, so the fourth stands at
  // 10 + 3 * 25 = 85.
  EXPECT_EQ(rows[3]->GetY(), 10 + 3 * 25);
  rows[1]->SetVisible(false);
  rows[2]->SetFixedPosition(true);
  rows[2]->SetY(500);
  list->Relayout();
  // The hidden row and the one with a fixed position take no room, so the fourth row follows the
  // first directly, at 10 + 25 = 35.
  EXPECT_EQ(rows[3]->GetY(), 35);
  EXPECT_EQ(rows[2]->GetY(), 500);

  list->RemoveChild(rows[0]);
  // Relinking rebuilds the child links from the layout's own items, so a removed row that was
  // still listed there would come back as a child.
  layout->RelinkChildren(list);
  EXPECT_EQ(list->GetFirstChild(), rows[1]);
  EXPECT_EQ(layout->Items().size(), 3u);

  for (int i = 0; i < 200; ++i) layout->AddItem(rows[3]);
  EXPECT_EQ(layout->Capacity(), 400u);
}

}  // namespace
}  // namespace foyer::test
