/*
 * Drives a two-half switch, and image buttons beside it, with clicks, keys and property lists,
 * then reads the reports that reached the shared owner and the state of the inner views. The
 * controls are made on the page layer and get their properties before a value is set or the
 * pointer acts on them. One owner collects the reports of a whole test, so its list is cleared
 * before a step whose reports must be told from earlier ones.
 */
#include "widgets/controls/switch.h"

#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/image_button.h"

namespace foyer::test {
namespace {

class SwitchTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // One byte is the width of the values the switch tests pass, as in BoundInteger(0, 1).
    owner.widths[9] = sizeof(uint8_t);
  }
};

TEST_F(SwitchTest, AClickOnTheOtherHalfOrEnterAsksForTheFlip) {
  auto* toggle = Make<CSwitch>(PageLayer(), 100, 100, 120, 40);
  toggle->SetProperties(Properties().Set(kPropSwitchTexts, 1).List());
  toggle->SetValue(BoundInteger(0, 1));
  // The control spans x 100 to 220, so its halves meet at 160: 130 lies in the left one and 190 in
  // the right one. Adding 20 to the top gives the middle of a height of 40.
  const int32_t y = toggle->GetView()->ScreenY() + 20, left = 130, right = 190;

  Click(right, y);  // the "off" half, which is already shown
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
  Click(left, y);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  // The report carries the value asked for, not the one the switch still holds.
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 1u);
  EXPECT_FALSE(toggle->IsOn());  // it moves only when its value is set

  toggle->SetValue(BoundInteger(1, 1));
  Focus(toggle);
  owner.Clear();
  Press(Key::Enter);
  // The switch now holds 1, so Enter asks for 0. The list was cleared after Focus, which leaves
  // only what the key caused.
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 0u);

  // The value is still 1, so the right half would ask for a flip if the switch were enabled.
  toggle->SetState(kStateDisabled);
  owner.Clear();
  Click(right, y);
  Press(Key::Enter);
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
}

TEST_F(SwitchTest, TheTextsFollowTheModeAndTheTrackItsState) {
  auto* pwm = Make<CSwitch>(PageLayer(), 100, 100, 120, 40);
  pwm->SetProperties(Properties().Set(kPropSwitchTexts, 2).List());
  EXPECT_EQ(pwm->FirstLabel()->Text(), u"PWM");
  EXPECT_EQ(pwm->SecondLabel()->Text(), u"DC");
  EXPECT_LT(pwm->FirstLabel()->GetView()->GetX(), pwm->SecondLabel()->GetView()->GetX());

  auto* bare = Make<CSwitch>(PageLayer(), 100, 200, 120, 40);
  bare->SetProperties(Properties().Set(kPropSwitchTexts, 0).List());
  EXPECT_FALSE(bare->FirstLabel()->GetView()->GetVisible());

  // An "on" switch with only the "off" file among the normal ones shows that file.
  const Guid offFile = "0B1D7C52-1E37-4A9D-9C61-0A8E5D7F2B00"_guid;
  auto* only = Make<CSwitch>(PageLayer(), 100, 300, 120, 40);
  only->SetProperties(Properties().Set(kPropSwitchTexts, 1).Guid(502, offFile).List());
  only->SetValue(BoundInteger(1, 1));
  EXPECT_TRUE(only->Track()->GetShowImage());

  // Without complete hovered pictures a hovered switch keeps its picture but takes the hover colour.
  auto* hovered = Make<CSwitch>(PageLayer(), 100, 400, 120, 40);
  hovered->SetProperties(Properties()
                             .Set(kPropSwitchTexts, 1)
                             .Set(kPropHoveredTextColor, 0xFF00FF00)
                             .Set(kPropSwitchHoveredOn, 2600)
                             .List());
  const auto [x, y] = Centre(hovered->GetView());
  pointer.MoveTo(x, y);
  Settle();
  EXPECT_EQ(hovered->FirstLabel()->GetView()->GetColor(), 0xFF00FF00u);
}

TEST_F(SwitchTest, ATextTooWideForItsHalfShrinksUntilItKeepsClearOfTheKnob) {
  const struct {
    int32_t width;
    bool shrinks;
  } switches[] = {{120, false}, {72, true}};
  int32_t y = 100;
  for (const auto& shown : switches) {
    // The first switch lands at y 160 and the second at 220, so their heights of 40 do not
    // overlap.
    auto* pwm = Make<CSwitch>(PageLayer(), 100, y += 60, shown.width, 40);
    pwm->SetProperties(Properties().Set(kPropSwitchTexts, 2).List());
    // Each text keeps 6 pixels from both ends of its half of the track.
    const auto room = static_cast<float>(pwm->Track()->GetWidth() / 2 - 12);
    // If the track is as wide as the control, the room is 120 / 2 - 12 = 48 in the first case and
    // 72 / 2 - 12 = 24 in the second.
    EXPECT_LE(pwm->FirstLabel()->MeasureWidth(), room) << shown.width;
    // A size below 14 is the sign of shrinking; the wide switch guards against shrinking a text
    // that already fits.
    EXPECT_EQ(pwm->FirstLabel()->textSize < 14, shown.shrinks) << shown.width;
  }
}

TEST_F(SwitchTest, AnImageButtonReportsAndMarksItsSelectedFocus) {
  auto* button = Make<CImageButton>(PageLayer(), 100, 100, 64, 64);
  button->SetProperties(Properties()
                            .Set(kPropStateImageId1, 2610)
                            .Set(kPropStateImageId2, 2611)
                            .Set(kPropStateImageId4, 2612)
                            .Set(kPropStateImageId5, 2613)
                            .List());
  button->selected = true;
  Focus(button);
  EXPECT_TRUE(button->Overlay()->GetVisible());
  Press(Key::Enter);
  EXPECT_EQ(owner.Codes().back(), kEventActivated);

  // This button has fewer pictures and is not selected: its click still reports, but the overlay
  // stays hidden.
  auto* plain = Make<CImageButton>(PageLayer(), 300, 100, 64, 64);
  plain->SetProperties(Properties().Set(kPropStateImageId1, 2610).Set(kPropStateImageId2, 2611).List());
  const auto [x, y] = Centre(plain->GetView());
  owner.Clear();
  Click(x, y);
  EXPECT_EQ(owner.Codes().back(), kEventActivated);
  EXPECT_FALSE(plain->Overlay()->GetVisible());
}

}  // namespace
}  // namespace foyer::test
