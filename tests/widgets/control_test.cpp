/*
 * Checks how a control turns its state, hover and focus into colours and images, how styles and
 * options reach it, and how static text and separators size and draw themselves. Tests either
 * write a control's fields and call UpdateStateColors(), or move the pointer and call Settle()
 * before looking. Make() only places a control; a test that wants events binds an item and Record
 * itself, and the codes then arrive in the fixture's log through the reported pointer.
 */
#include "board/board.h"
#include "tests/widgets/screen.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/separator.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/compositor.h"
#include "widgets/media/image_cache.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {
namespace {

struct Reported {
  std::vector<uint32_t> codes;
};
// Record is a plain function that ignores its item, so this pointer leads it to the log of the
// running test. It is valid only as long as that fixture lives.
Reported* reported = nullptr;

int64_t Record(void*, const ControlEvent& event, const void*) {
  reported->codes.push_back(event.code);
  return 0;
}

class ControlTest : public ScreenTest {
 protected:
  void SetUp() override {
    LoadAssets(firmware);
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a board
    // that did not start.
    ASSERT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS);
    ScreenTest::SetUp();
    LoadUiFonts();
    reported = &log;
  }

  template <typename Control>
  Control* Make(int32_t x, int32_t y, int32_t w, int32_t h) {
    Control* control = Adopt(new Control(PageLayer()));
    CView* view = control->GetView();
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    return control;
  }

  Reported log;
  int item = 0;
  std::vector<std::unique_ptr<GuiPropertyListBuilder>> styles_;
};

TEST_F(ControlTest, StateColoursFollowDisabledThenHoverAndFocusThenNormal) {
  CControl* control = Make<CControl>(10, 10, 100, 30);
  GuiPropertyListBuilder style;
  style.Number(kPropBorderNormal, 0xFF000001)
      .Number(kPropBorderFocused, 0xFF000002)
      .Number(kPropBorderDisabled, 0xFF000003)
      .Number(kPropBorderHovered, 0xFF000004)
      .Number(kPropBorderHoveredFocused, 0xFF000005);
  control->SetProperties(&style.List());
  struct Case {
    int32_t state;
    int32_t hovered;
    bool focused;
    bool shownAsDisabled;
    ControlLook look;
    uint32_t border;
  };
  for (const Case& c : {Case{kStateNormal, 0, false, false, ControlLook::kNormal, 0xFF000001},
                        Case{kStateNormal, 0, true, false, ControlLook::kFocused, 0xFF000002},
                        Case{kStateNormal, 1, false, false, ControlLook::kHovered, 0xFF000004},
                        Case{kStateNormal, 1, true, false, ControlLook::kHoveredFocused, 0xFF000005},
                        Case{kStateDisabled, 1, true, false, ControlLook::kDisabled, 0xFF000003},
                        Case{kStateNormal, 1, true, true, ControlLook::kDisabled, 0xFF000003}}) {
    // The hover and focus fields are written directly, so the test has to ask for the new colours
    // through UpdateStateColors. The last two cases show that a disabled state and shownAsDisabled
    // each beat hover and focus together.
    control->SetState(c.state);
    control->hovered = c.hovered;
    control->focused = c.focused;
    control->shownAsDisabled = c.shownAsDisabled;
    control->UpdateStateColors();
    EXPECT_EQ(control->CurrentLook(), c.look);
    EXPECT_EQ(control->borderColor, c.border);
  }
  control->shownAsDisabled = false;

  // The point 20,20 lies inside the control, which covers 10 to 110 by 10 to 40, so a hit on
  // PageLayer() shows that a hidden control lets the pointer through.
  control->SetState(kStateHidden);
  EXPECT_FALSE(control->GetView()->GetVisible());
  EXPECT_EQ(PageLayer()->HitTest(20, 20, true), PageLayer());
  control->SetState(kStateNormal);
  EXPECT_TRUE(control->GetView()->GetVisible() && control->GetView()->GetEnabled());
}

// A box whose style gives no disabled border or fill shows the normal ones once disabled, not the hover colours it
// showed when the pointer last moved over it.
TEST_F(ControlTest, ADisabledBoxWithoutDisabledColoursTakesTheNormalOnesAfterAHover) {
  constexpr uint32_t kBorder = 0xFF000001, kHoverBorder = 0xFF000002, kFill = 0xFF000003, kHoverFill = 0xFF000004;
  GuiPropertyListBuilder style;
  // The disabled border is left out and the disabled fill is given as 0; both have to count as no
  // colour.
  style.Number(kPropBorderNormal, kBorder)
      .Number(kPropBorderHovered, kHoverBorder)
      .Number(kPropFillNormal, kFill)
      .Number(kPropFillHovered, kHoverFill)
      .Number(kPropFillDisabled, 0);
  CControl* controls[] = {Make<CValueButton>(100, 100, 200, 30), Make<CEditBox>(100, 200, 200, 30)};
  for (CControl* control : controls) {
    control->SetProperties(&style.List());
    control->SetState(kStateNormal);
    const CView* view = control->GetView();
    pointer.MoveTo(view->GetX() + 20, view->GetY() + 15);
    Settle();
    ASSERT_EQ(control->CurrentLook(), ControlLook::kHovered) << "control at y " << view->GetY();
    EXPECT_EQ(control->borderColor, kHoverBorder);
    EXPECT_EQ(control->fillColor, kHoverFill);
    // The pointer stays over the control while it is disabled, so the hover colours would remain
    // if the change of state did not choose the colours afresh.
    control->SetState(kStateDisabled);
    Settle();
    EXPECT_EQ(control->borderColor, kBorder) << "control at y " << view->GetY();
    EXPECT_EQ(control->fillColor, kFill) << "control at y " << view->GetY();
  }
}

// Every control with a text part colours it by the same rule: a look the style gives no colour takes the one it
// refines (hovered and focused the hovered one, then the focused one; the others the normal one), whatever the
// control showed before.
TEST_F(ControlTest, EveryControlColoursItsTextTheSameWayForEachState) {
  constexpr uint32_t kNormal = 0xFF000010, kFocused = 0xFF000020, kDisabled = 0xFF000030, kHovered = 0xFF000040,
                     kBoth = 0xFF000050;
  // The enumerators also index Case::colour, so their order has to match its three columns.
  enum Given { kEvery, kAllButHoveredFocused, kFocusedOnly };
  struct Shown {
    CControl* control;
    CView* text;
  };
  const auto make = [&](Given given) {
    // Each builder sits behind a unique_ptr, so this reference stays good even when a later call
    // makes styles_ grow.
    GuiPropertyListBuilder& style = *styles_.emplace_back(std::make_unique<GuiPropertyListBuilder>());
    style.Number(kPropWidth, 200).Number(kPropHeight, 30).Number(kPropTextColor, kNormal);
    style.Number(kPropFocusedTextColor, kFocused);
    if (given != kFocusedOnly) style.Number(kPropDisabledTextColor, kDisabled).Number(kPropHoveredTextColor, kHovered);
    if (given == kEvery) style.Number(kPropHoveredFocusedTextColor, kBoth);
    // The controls stand 40 apart, so the y in a failure message names the control: 0 is the
    // static text, 40 the edit box, 80 the combo box, 120 the date picker and 160 the button.
    std::vector<Shown> all;
    auto* text = Make<CStaticText>(0, 0, 200, 30);
    all.push_back({text, text->Label()->GetView()});
    auto* field = Make<CEditBox>(0, 40, 200, 30);
    all.push_back({field, field->GetContainerView()});
    auto* box = Make<CComboBox>(0, 80, 200, 30);
    all.push_back({box, box->GetContainerView()});
    auto* picker = Make<CDatePicker>(0, 120, 200, 30);
    all.push_back({picker, picker->GetContainerView()});
    auto* button = Make<CValueButton>(0, 160, 200, 30);
    all.push_back({button, button->Label()->GetView()});
    for (const Shown& shown : all) shown.control->SetProperties(&style.List());
    return all;
  };
  struct Case {
    int32_t state;
    int32_t hovered;
    bool focused;
    uint32_t colour[3];  // by what the style gives: Given
  };
  // Each row starts from the one above it, so a colour that stayed behind would show.
  const Case cases[] = {
      {kStateNormal, 0, false, {kNormal, kNormal, kNormal}},
      {kStateNormal, 0, true, {kFocused, kFocused, kFocused}},
      {kStateNormal, 1, true, {kBoth, kHovered, kFocused}},
      {kStateNormal, 1, false, {kHovered, kHovered, kNormal}},
      {kStateNormal, 0, true, {kFocused, kFocused, kFocused}},
      {kStateDisabled, 0, true, {kDisabled, kDisabled, kNormal}},
      {kStateDisabled, 1, false, {kDisabled, kDisabled, kNormal}},
      {kStateNormal, 0, false, {kNormal, kNormal, kNormal}},
  };
  // A hovered and focused control shows 0xFF000050 under kEvery, 0xFF000040 once that colour is
  // missing, and 0xFF000020 under kFocusedOnly. Disabled while focused under kFocusedOnly gives
  // the normal 0xFF000010, since the focused colour is no fallback for a disabled control.
  for (const Given given : {kEvery, kAllButHoveredFocused, kFocusedOnly}) {
    for (const Shown& shown : make(given)) {
      for (const Case& c : cases) {
        shown.control->SetState(c.state);
        shown.control->hovered = c.hovered;
        shown.control->focused = c.focused;
        shown.control->UpdateStateColors();
        EXPECT_EQ(shown.text->GetColor(), c.colour[given])
            << "control at y " << shown.control->GetView()->GetY() << ", style " << given << ", state " << c.state
            << ", hovered " << c.hovered << ", focused " << c.focused;
      }
    }
  }
}

TEST_F(ControlTest, PropertiesStyleTheViewAndStateImagesStartInTheToolkitPackage) {
  CControl* control = Make<CControl>(0, 0, 10, 10);
  GuiPropertyListBuilder style;
  // kPropX comes twice, 40 here and 48 at the end; the later one wins.
  style.Number(kPropX, 40)
      .Number(kPropWidth, 120)
      .Number(kPropTextColor, 0xFFF2F4F7)
      .Flag(kPropFocusable, true)
      .Number(kPropTextAlign, 2)
      .Number(kPropBorderFocused, 0xFF00FF00)
      .Number(kPropStateImageId1, kCursorImageHover)
      .Number(kPropX, 48);
  control->SetProperties(&style.List());
  CView* view = control->GetView();
  EXPECT_EQ(view->GetX(), 48);
  EXPECT_EQ(view->GetWidth(), 120);
  EXPECT_EQ(view->GetColor(), 0xFFF2F4F7u);
  EXPECT_TRUE(view->GetFocusable());
  EXPECT_EQ(control->textAlign, 2u);
  EXPECT_EQ(control->colors.border.focused, 0xFF00FF00u);
  ASSERT_NE(view->GetImage(), nullptr);
  // The style names no package, so the image id has to be looked up in the toolkit's own. Equal
  // pointers show that the view uses the very bitmap the cache hands out.
  EXPECT_EQ(view->GetImage(), CImageCache::Instance().LoadById(ToolkitImagePackageGuid, kCursorImageHover));
}

TEST_F(ControlTest, TheCursorShowsTheHandOnlyOverABoundFocusableControl) {
  CControl* bound = Make<CControl>(100, 100, 100, 40);
  bound->SetFocusable(true);
  // The bound item and the callback are what set this control apart; the other is just as
  // focusable, yet the cursor stays an arrow over it.
  bound->SetBoundItem(&item);
  bound->SetChangeCallback(Record);
  CControl* loose = Make<CControl>(300, 100, 100, 40);
  loose->SetFocusable(true);
  const CView* cursor = CCompositor::Instance().CursorView();
  const gfx::Bitmap* arrow = CImageCache::Instance().LoadById(ToolkitImagePackageGuid, kCursorImageNormal);
  const gfx::Bitmap* hand = CImageCache::Instance().LoadById(ToolkitImagePackageGuid, kCursorImageHover);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(cursor->GetImage(), arrow);
  pointer.MoveTo(150, 120);
  Settle();
  EXPECT_EQ(cursor->GetImage(), hand);
  pointer.MoveTo(350, 120);
  Settle();
  EXPECT_EQ(cursor->GetImage(), arrow);
}

TEST_F(ControlTest, OptionsAreFreedByTheirEditorType) {
  CControl* control = Make<CControl>(0, 0, 10, 10);
  // SetOptions takes ownership. The second call must free this record and its array of entries,
  // which needs delete[], and the third the numeric record; the editor type in the first member
  // tells the kinds apart.
  auto* choices = new ChoicesEditor{{kEditorChoices}, 2, new ChoiceEntry[2], u"Mode"};
  control->SetOptions(choices);
  control->SetOptions(new NumericEditor<uint16_t>{{kEditorUnsigned16}, 0, 60000, 1000, kDisplayUnsigned});
  control->SetOptions(new TextEditor{{kEditorText}, 0, 20});
  // The sanitizer reports a record or entry array that was not freed, or freed the wrong way.
}

TEST_F(ControlTest, AStaticTextSizesToItsValueAndIgnoresTheUserWhileDisabled) {
  CStaticText* text = Make<CStaticText>(100, 100, 300, 10);
  GuiPropertyListBuilder style;
  style.Flag(kPropAutoHeight, true).Number(kPropMinimumHeight, 40).Number(kPropTextColor, 0xFFF2F4F7);
  text->SetProperties(&style.List());
  text->SetValueType(kValueText);
  text->SetValue(BoundText(u"One line"));
  // One line is shorter than the minimum, so the height is 40; for the long text the label's
  // height plus the padding above and below decides. An empty value gives 0, below the minimum.
  EXPECT_EQ(text->GetView()->GetHeight(), 40);
  text->SetValue(BoundText(u"Many words that wrap over several lines in a box of three hundred pixels, and on"));
  const int32_t labelHeight = text->Label()->GetView()->GetHeight();
  EXPECT_GT(labelHeight, 40);
  EXPECT_EQ(text->GetView()->GetHeight(), labelHeight + 2 * text->contentPaddingY);
  // An empty value shrinks the control but leaves the label's text.
  text->SetValue(BoundText(u""));
  EXPECT_EQ(text->GetView()->GetHeight(), 0);
  EXPECT_FALSE(text->Label()->Text().empty());

  // The empty value left the control 0 high. A text brings it back to at least 40, so the pointer
  // at 150,110 can hit it.
  text->SetValue(BoundText(u"Click me"));
  text->SetBoundItem(&item);
  text->SetChangeCallback(Record);
  text->GetView()->SetFocusable(true);
  text->SetState(kStateDisabled);
  pointer.MoveTo(150, 110);
  pointer.Press(150, 110);
  pointer.Release(150, 110);
  Settle();
  EXPECT_TRUE(log.codes.empty());
  text->SetState(kStateNormal);
  pointer.Press(150, 110);
  pointer.Release(150, 110);
  Settle();
  EXPECT_EQ(log.codes, (std::vector<uint32_t>{kEventNextField}));
}

TEST_F(ControlTest, ASeparatorDrawsATwoPixelBarWhiteUnlessColoured) {
  CView* ground = new CView(PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(0xFF000000);
  CSeparator* separator = Adopt(new CSeparator(ground));
  separator->GetView()->SetWidth(200);
  separator->GetView()->SetHeight(20);
  separator->GetView()->SetY(100);
  // Neither a null list nor a text colour of 0 may change the bar, which stays white.
  separator->SetProperties(nullptr);
  GuiPropertyListBuilder none;
  none.Number(kPropTextColor, 0);
  separator->SetProperties(&none.List());
  Settle();
  const CView* bar = separator->Bar()->GetView();
  EXPECT_EQ(bar->GetHeight(), 2);
  EXPECT_EQ(bar->GetWidth(), 200);
  // Rows are counted from the separator's y of 100 plus the bar's own offset. The first is white
  // and the one two below it shows the black ground again, so the bar ends after two pixels.
  EXPECT_EQ(firmware.display.PixelAt(50, 100 + bar->GetY()), 0xFFFFFFu);
  EXPECT_EQ(firmware.display.PixelAt(50, 100 + bar->GetY() + 2), 0u);
}

}  // namespace
}  // namespace foyer::test
