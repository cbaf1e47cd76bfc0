/*
 * Tests the display controls: a line graph, a spinner, an image fader and a gauge. Properties go
 * in as raw byte records or numbers, and the tests compare the points, frames or angles that the
 * control computes from them. Animation runs on simulated time: the firmware clock is advanced
 * first and the scheduler ticked after it. Settling at the end of a test also sends the state
 * through drawing, where an unusual scale or span could fail.
 */
#include <cstring>

#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/busy_spinner.h"
#include "widgets/controls/image_fader.h"
#include "widgets/controls/label.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/scale_gauge.h"
#include "widgets/core/timers.h"

namespace foyer::test {
namespace {

class IndicatorTest : public ControlsTest {
 protected:
  void Wait(uint64_t milliseconds) {
    firmware.events.Advance(Milliseconds(milliseconds));
    // One tick is given however long the wait, so a loop of short waits is needed to step through
    // frames.
    CAnimationScheduler::Instance().Tick();
  }

  // A graph record: byte 0 the mode, the full scale at byte 6.
  static std::vector<uint8_t> GraphRecord(uint8_t mode, uint16_t scale) {
    std::vector<uint8_t> record(16, 0);
    record[0] = mode;
    std::memcpy(&record[6], &scale, sizeof(scale));
    return record;
  }

  // A curve record whose curve for the profile rises from (10, 90) by 10 a point.
  static std::vector<uint8_t> CurveRecord(int32_t profile, size_t curveAt) {
    std::vector<uint8_t> record(224, 0);
    std::memcpy(&record[4], &profile, sizeof(profile));
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t x = 10 + 20 * i, y = 90 - 10 * i;
      std::memcpy(&record[curveAt + 4 * static_cast<size_t>(i)], &x, 4);
      std::memcpy(&record[curveAt + 20 + 4 * static_cast<size_t>(i)], &y, 4);
    }
    return record;
  }
};

TEST_F(IndicatorTest, ASampledGraphPlotsAgainstItsFullScaleAndDrawsOnlyItsBoxWithoutOne) {
  auto* graph = Make<CLineGraph>(PageLayer(), 100, 100, 200, 80);
  GuiPropertyListBuilder style;
  style.Number(kPropWidth, 200).Bytes(kPropGraph, GraphRecord(0, 100));
  graph->SetProperties(&style.List());
  // The properties size the buffer, one sample more than the width, so the samples can only be
  // written after SetProperties. The ASSERT stops the test before a short buffer is indexed.
  ASSERT_EQ(graph->Samples().size(), 201u);
  graph->Samples()[3] = 50;
  graph->Samples()[4] = 100;
  const auto points = graph->SamplePoints();
  ASSERT_EQ(points.size(), 200u);
  EXPECT_EQ(points[0].y, 80);  // a sample of 0 lies on the bottom edge
  // The height is 80 and the full scale 100, so a sample of 50 gives 80 - 80 * 50 / 100 = 40.
  EXPECT_EQ(points[3].y, 40);  // half the scale, half the height
  EXPECT_EQ(points[4].y, 0);
  Settle();  // and it draws

  GuiPropertyListBuilder noScale;
  noScale.Bytes(kPropGraph, GraphRecord(0, 0));
  graph->SetProperties(&noScale.List());
  EXPECT_TRUE(graph->SamplePoints().empty());
  graph->GetView()->RequestRender();
  Settle();  // no division by a zero scale
}

TEST_F(IndicatorTest, APresetCurveFollowsItsProfileAndAnUnknownProfileDrawsNone) {
  auto* graph = Make<CLineGraph>(PageLayer(), 100, 100, 200, 100);
  struct Case {
    int32_t profile;
    size_t curveAt;
  };
  // The curves are not stored in the order of the profile numbers: profile 1 lies at byte 96,
  // after profile 2 at byte 56.
  for (const Case c : {Case{0, 16}, Case{1, 96}, Case{2, 56}, Case{4, 136}}) {
    GuiPropertyListBuilder style;
    // A preset curve is drawn from its record, so a full scale of 0 does not empty it as it does a
    // sampled graph.
    style.Bytes(kPropGraph, GraphRecord(1, 0))
        .Bytes(kPropCurveRecord, CurveRecord(c.profile, c.curveAt))
        .Number(kPropGraphX, 5);
    graph->SetProperties(&style.List());
    const auto points = graph->CurvePoints();
    ASSERT_EQ(points.size(), 8u) << c.profile;
    // Two points come before the curve's own first one, which is moved by the graph offset: 10 + 5
    // = 15. The last point ends the line at the right margin, 200 - 5 = 195.
    EXPECT_EQ(points[2].x, 15) << c.profile;
    EXPECT_EQ(points[2].y, 90) << c.profile;
    EXPECT_EQ(points[7].x, 200 - 5) << c.profile;
  }
  GuiPropertyListBuilder flat;
  flat.Bytes(kPropCurveRecord, CurveRecord(3, 176));
  graph->SetProperties(&flat.List());
  // The record's second point has y = 90 - 10 = 80.
  EXPECT_EQ(graph->CurvePoints()[2].y, 80);  // profile 3 starts at the height of its second point
  GuiPropertyListBuilder unknown;
  unknown.Bytes(kPropCurveRecord, CurveRecord(5, 16));
  graph->SetProperties(&unknown.List());
  EXPECT_TRUE(graph->CurvePoints().empty());
  Settle();
}

TEST_F(IndicatorTest, AGraphReleasesOnlyTheTimerItHolds) {
  struct Target : ITimerTarget {
    void OnTick() override {}
  } other;
  CTimerService& timers = CTimerService::Instance();
  const uint32_t otherTimer = timers.AddCallbackTimer(&other, 1);
  auto* first = Make<CLineGraph>(PageLayer(), 0, 0, 10, 10);
  // This graph was given no timer, so its removal must leave the other target's timer running.
  PageLayer()->RemoveChild(first->GetView());
  EXPECT_TRUE(timers.CallbackEntry(otherTimer - CTimerService::kCallbackTimerBase).active);

  auto* held = Make<CLineGraph>(PageLayer(), 0, 0, 10, 10);
  const uint32_t tick = timers.AddCallbackTimer(held->TimerObject(), 1);
  held->HoldTimer(tick);
  PageLayer()->RemoveChild(held->GetView());
  // Timer numbers start at kCallbackTimerBase, and subtracting it gives the index of the entry.
  EXPECT_FALSE(timers.CallbackEntry(tick - CTimerService::kCallbackTimerBase).active);
  EXPECT_TRUE(timers.CallbackEntry(otherTimer - CTimerService::kCallbackTimerBase).active);
}

TEST_F(IndicatorTest, ASpinnerCountsDownItsFramesAndAFixedImageWins) {
  auto* spinner = Make<CBusySpinner>(PageLayer(), 100, 100, 48, 48);
  spinner->SetRunning(true);
  std::vector<uint16_t> shown;
  for (int i = 0; i < 7; ++i) {
    // The frame is noted before the wait, so the list starts with the initial one. Six frames
    // count down from 1844 to 1839, and the seventh entry is the first again.
    shown.push_back(spinner->ShownImage());
    Wait(CBusySpinner::kPeriod + 1);
  }
  EXPECT_EQ(shown, (std::vector<uint16_t>{1844, 1843, 1842, 1841, 1840, 1839, 1844}));
  EXPECT_EQ(spinner->Ticks(), 7u);

  spinner->SetSpeed(1);  // ten frames
  for (int i = 0; i < 8; ++i) Wait(34);
  // Seven ticks over six frames left the spinner one frame past the start. Eight more ticks make
  // nine, and the ten-frame set counts down from 1854, so 1845 is shown.
  EXPECT_EQ(spinner->ShownImage(), 1854 - 9);
  spinner->SetSpeed(0);  // back to six: the frame stays among them
  EXPECT_GE(spinner->ShownImage(), 1839);
  EXPECT_LE(spinner->ShownImage(), 1844);
  spinner->SetSpeed(4);
  EXPECT_EQ(spinner->Period(), 500u);
  // An unknown speed leaves the period as it was.
  spinner->SetSpeed(9);
  EXPECT_EQ(spinner->Period(), 500u);

  spinner->SetFixedImage(2585);
  // Longer than the period of 500, so a tick falls due and still does not replace the fixed image.
  Wait(600);
  EXPECT_EQ(spinner->ShownImage(), 2585);
  spinner->SetRunning(false);
  EXPECT_FALSE(spinner->Running());
  Settle();
}

TEST_F(IndicatorTest, AFaderSlidesTheNewPictureInAndARestartFinishesTheRunningOne) {
  auto* fader = Make<CImageFader>(PageLayer(), 100, 100, 200, 100);
  CView* front = fader->Front();
  CView* back = fader->Back();
  fader->Start();
  Wait(200);
  EXPECT_GT(front->GetX(), 0);
  EXPECT_LT(front->GetX(), front->GetWidth());
  EXPECT_LT(back->GetAlpha(), 255);
  fader->Start();  // the running slide ends at home first, and a new one starts from there
  Wait(1);
  // A restart puts the picture back near the right edge, so after 1 ms it has covered less than 10
  // pixels.
  EXPECT_GT(front->GetX(), front->GetWidth() - 10);
  Wait(401);
  EXPECT_FALSE(fader->Animating());
  EXPECT_EQ(front->GetX(), 0);
  EXPECT_EQ(back->GetAlpha(), 0);

  fader->mode = kFaderWipe;
  // Read before the start, because a wipe animates the width itself.
  const int32_t full = front->GetWidth();
  fader->Start();
  Wait(200);
  EXPECT_NEAR(front->GetWidth(), full / 2, full / 10);
  Wait(300);
  EXPECT_EQ(front->GetWidth(), full);

  // The hover mark goes when the pointer leaves.
  const auto [x, y] = Centre(fader->GetView());
  pointer.MoveTo(x, y);
  Settle();
  EXPECT_NE(fader->hovered, 0);
  pointer.MoveTo(5, 5);
  Settle();
  EXPECT_EQ(fader->hovered, 0);
}

TEST_F(IndicatorTest, AGaugeTurnsItsNeedlesOverItsScale) {
  auto* gauge = Make<CScaleGauge>(PageLayer(), 100, 100, 200, 200);
  gauge->SetProperties(Properties().Set(kPropStartAngle, 0).Set(kPropEndAngle, 270).List());
  gauge->SetValueType(kValueU16);
  struct Case {
    uint16_t value;
    int32_t angle;
  };
  // The angle is 90 + value * 270 / 900: 450 gives 135 + 90 = 225. Values past 900 are not
  // clamped, so 1800 turns the needle on to 630.
  for (const Case c : {Case{0, 90}, Case{450, 225}, Case{900, 360}, Case{1800, 630}}) {
    // The size of 2 bytes matches the value type kValueU16 set above.
    gauge->SetValue(BoundInteger(c.value, 2));
    EXPECT_EQ(gauge->NeedleAngle(), c.angle) << c.value;
  }
  EXPECT_EQ(gauge->ValueLabel()->Text(), u"1800");
  Settle();

  // A whole turn, whose last tick lies on its first, and a scale of no span both draw.
  gauge->SetProperties(Properties().Set(kPropStartAngle, static_cast<uint32_t>(-90)).Set(kPropEndAngle, 270).List());
  Settle();
  gauge->SetProperties(Properties().Set(kPropStartAngle, 40).Set(kPropEndAngle, 40).List());
  Settle();
}

}  // namespace
}  // namespace foyer::test
