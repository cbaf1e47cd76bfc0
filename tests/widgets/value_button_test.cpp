/*
 * Checks what a button reports to its owner, in which order and with which number, and how an icon
 * beside the text sets its width. Several checks compare the whole list of codes, so an extra
 * report fails them as surely as a lost one. The buttons of a test share one owner, which is why
 * its list is cleared between steps.
 */
#include "widgets/controls/value_button.h"

#include "tests/widgets/controls_fixture.h"

namespace foyer::test {
namespace {

using ValueButtonTest = ControlsTest;

TEST_F(ValueButtonTest, ReportsFocusActivationAndThePointerOnlyWhereAsked) {
  auto* button = Make<CValueButton>(PageLayer(), 100, 100, 200, 40);
  auto* plain = Make<CValueButton>(PageLayer(), 100, 200, 200, 40);
  button->reportPointer = true;
  const auto [x, y] = Centre(button->GetView());

  Focus(button);
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventFocusGained}));
  Press(Key::Enter);
  // The list was not cleared, so the focus report is still in front; Enter adds the pointer report
  // and then the activation.
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventFocusGained, kEventPointerLeft, kEventActivated}));

  owner.Clear();
  pointer.MoveTo(x, y);
  Settle();
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventPointerEntered}));
  EXPECT_EQ(owner.Last(kEventPointerEntered)->Number(), 0u);

  // Losing the focus reports the pointer as gone (1) before the focus (0).
  owner.Clear();
  Focus(plain);
  // An ASSERT, because the next lines index the first two events. More may follow, as plain is
  // taking the focus.
  ASSERT_GE(owner.events.size(), 2u);
  EXPECT_EQ(owner.events[0].code, kEventPointerLeft);
  EXPECT_EQ(owner.events[0].Number(), 1u);
  EXPECT_EQ(owner.events[1].code, kEventFocusLost);
  EXPECT_EQ(owner.events[1].Number(), 0u);

  // A button without report-pointer says nothing of the pointer.
  pointer.MoveTo(10, 10);
  Settle();
  // Cleared only after the pointer has moved away, so that late reports from button, which does
  // ask for the pointer, are not counted against plain.
  owner.Clear();
  const auto [px, py] = Centre(plain->GetView());
  pointer.MoveTo(px, py + 1);
  pointer.MoveTo(10, 10);
  Settle();
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(ValueButtonTest, AGreyedButtonIgnoresClicksAndActivateOnFocusReplacesTheFocusReport) {
  auto* button = Make<CValueButton>(PageLayer(), 100, 100, 200, 40);
  const auto [x, y] = Centre(button->GetView());
  button->SetState(kStateDisabled);
  Click(x, y);
  EXPECT_TRUE(owner.events.empty());

  button->SetState(kStateNormal);
  // The same click at the same point now reports, so it was the disabled state that held it back.
  Click(x, y);
  EXPECT_EQ(owner.Codes().back(), kEventActivated);

  auto* eager = Make<CValueButton>(PageLayer(), 100, 200, 200, 40);
  eager->activateOnFocus = true;
  owner.Clear();
  Focus(eager);
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventActivated}));
  owner.Clear();
  const auto [ex, ey] = Centre(eager->GetView());
  Click(ex, ey);
  // The focus has already activated this button, and a click while it keeps the focus adds no
  // second activation.
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);

  // Only a button that may take the focus reports, unless it is told to anyway.
  auto* shy = Make<CValueButton>(PageLayer(), 400, 100, 200, 40);
  shy->GetView()->SetFocusable(false);
  owner.Clear();
  const auto [sx, sy] = Centre(shy->GetView());
  Click(sx, sy);
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
  shy->reportWhenNotFocusable = true;
  Click(sx, sy);
  EXPECT_EQ(owner.Codes().back(), kEventActivated);
}

TEST_F(ValueButtonTest, AnIconBesideAnAutoSizedTextSetsTheWidth) {
  auto* button = Make<CValueButton>(PageLayer(), 100, 100, 200, 40);
  button->iconPlacement = kIconLeft;
  button->TextArea()->SetAutoSize(true);
  button->Icon()->SetWidth(16);
  button->Icon()->SetHeight(16);
  button->stateImages[5].id = 2560;  // an icon for the normal state
  button->SetText(u"Boot");
  // The text's width depends on the font, so the expected width is built from the measured label
  // and not from a fixed number.
  const int32_t label = button->Label()->GetView()->GetWidth();
  ASSERT_GT(label, 0);
  // With a label 30 wide this gives 30 + 9 + 16 = 55, in place of the 200 the button was made
  // with.
  EXPECT_EQ(button->GetView()->GetWidth(), label + 9 + 16);
  EXPECT_EQ(button->Icon()->GetX(), 2);
  // The icon covers 2 to 18 and the text starts 3 further on. Of the 9 pixels of spacing, 2 + 3
  // are used there, which leaves 4 after the label.
  EXPECT_EQ(button->TextArea()->GetX(), 21);
}

TEST_F(ValueButtonTest, AButtonSurvivesItsOwnerDestroyingItOnActivation) {
  auto* button = Make<CValueButton>(PageLayer(), 100, 100, 200, 40);
  CView* view = button->GetView();
  owner.then = [&](const Owner::Event& event) {
    if (event.code == kEventActivated) PageLayer()->RemoveChild(view);
  };
  Focus(button);
  Press(Key::Enter);
  EXPECT_EQ(owner.Codes().back(), kEventActivated);
  // Only the pointers are compared, as view may already be freed and must not be read.
  EXPECT_EQ(PageLayer()->GetLastChild() == view, false);
  Press(Key::Enter);  // the focus has gone with the button; nothing is left to report
  EXPECT_EQ(owner.Codes().back(), kEventActivated);
}

}  // namespace
}  // namespace foyer::test
