/*
 * Drives a combo box with keys and clicks and checks what it shows and what it reports to its
 * owner. MakeBox builds a box on the page, the test gives it the focus, opens its list and moves
 * about in it, and the result is read from two places: the events that owner records and the
 * listShown flag that the box's callback sets. Both outlast a box, so they can still be read after
 * the box was removed from the page. Tests call owner.Clear() before an action, so that a later
 * Last() can't find an older event.
 */
#include "widgets/controls/combo_box.h"

#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/page_container.h"

namespace foyer::test {
namespace {

// Two different colours, so that a label's colour alone tells whether its row has the focus.
constexpr uint32_t kRowText = 0xFFF2F4F7, kRowFocusedText = 0xFFF2B700;

// Whether the last box that said so has its drop-down shown.
bool listShown = false;

// Adds to the controls fixture a builder for boxes whose value is a two-byte row index.
class ComboBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Matches the two-byte integers that the tests pass to SetValue through BoundInteger.
    owner.widths[9] = sizeof(uint16_t);
  }

  // A box of these rows, showing the given one.
  CComboBox* MakeBox(std::vector<String> texts, uint16_t chosen, int32_t y = 100, ComboModel model = {},
                     CView* parent = nullptr) {
    // The texts are added behind rows that the model already holds, so a caller passes either
    // texts or a filled model. These rows carry no colours of their own.
    for (String& text : texts) model.rows.push_back({std::move(text), std::nullopt});
    auto* box = Make<CComboBox>(parent != nullptr ? parent : PageLayer(), 100, y, 300, 32);
    box->onListShown = [](bool shown) { listShown = shown; };
    box->SetValueType(kValueOptionIndex);
    box->SetEditorType(kEditorChoices);
    // The rows go in before SetValue below, so that the chosen index names a row that exists when
    // it is set.
    box->SetOptions(std::move(model));
    box->SetProperties(properties_.Set(kPropListTextColor, kRowText)
                           .Set(kPropListFocusedTextColor, kRowFocusedText)
                           .Set(kPropButtonHeight, 24)
                           .Set(kPropButtonWidth, 24)
                           .List());
    box->SetValue(BoundInteger(chosen, sizeof(uint16_t)));
    return box;
  }

  static std::vector<String> Numbered(size_t count) {
    std::vector<String> texts;
    for (size_t i = 0; i < count; ++i) texts.push_back(Format(u"Option %d", i));
    return texts;
  }

  Properties properties_;
};

TEST_F(ComboBoxTest, TheKeysOpenChooseAndCancelTheDropDown) {
  CComboBox* box = MakeBox(Numbered(25), 3);
  Focus(box);
  owner.Clear();

  Press(Key::Enter);
  ASSERT_TRUE(box->IsOpen());
  EXPECT_TRUE(listShown);
  CView* list = box->List()->GetView();
  // The list's position is relative to the box: its top lies two pixels under the box's lower
  // edge.
  EXPECT_EQ(list->GetY(), box->GetView()->GetHeight() + 2);
  // Ten rows, and the frame holds just them: the rows fill the space inside its inset to the pixel.
  const int32_t row = box->List()->Row(0)->GetView()->GetHeight();
  ASSERT_GT(row, 0);
  EXPECT_EQ(list->GetHeight(), 10 * row + 2 * box->List()->boxInset);
  EXPECT_EQ(box->List()->ListView()->GetParent()->GetHeight(), 10 * row);
  EXPECT_EQ(box->List()->CurrentIndex(), 3);
  EXPECT_EQ(box->List()->Row(3)->Label()->GetView()->GetColor(), kRowFocusedText);

  // The list opened on row 3, so one step down and Enter report 4, in a single event.
  Press(Key::Down, Key::Enter);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_FALSE(listShown);
  ASSERT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventActivated}));
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 4u);

  // Each key closes a list whose focus had already moved by one row. No event may follow, since
  // the move alone chooses nothing.
  for (const Key key : {Key::Esc, Key::Left, Key::Right}) {
    owner.Clear();
    Press(Key::Enter, Key::Down, key);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
  }

  // A closed box steps with plus and minus at once, around the ends.
  box->SetValue(BoundInteger(12, sizeof(uint16_t)));
  owner.Clear();
  Press(u'+');
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 13u);
  // With 25 rows the last index is 24: plus goes from there to 0, and minus goes from 0 back to
  // 24.
  box->SetValue(BoundInteger(24, sizeof(uint16_t)));
  Press(u'+');
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 0u);
  box->SetValue(BoundInteger(0, sizeof(uint16_t)));
  Press(u'-');
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 24u);

  // Greyed, the box keeps the focus but neither opens nor steps.
  box->SetState(kStateDisabled);
  owner.Clear();
  Press(Key::Enter, u'+');
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
}

TEST_F(ComboBoxTest, ThePointerChoosesARowAndAClickElsewhereCloses) {
  CComboBox* box = MakeBox(Numbered(5), 0);
  Focus(box);
  const auto [bx, by] = Centre(box->DropButton()->GetView());
  Click(bx, by);
  ASSERT_TRUE(box->IsOpen());
  // The second click on the same button has to close the list, not close and reopen it.
  Click(bx, by);
  EXPECT_FALSE(box->IsOpen());

  Click(bx, by);
  owner.Clear();
  const auto [rx, ry] = Centre(box->List()->Row(2)->GetView());
  Click(rx, ry);
  EXPECT_FALSE(box->IsOpen());
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 2u);

  Click(bx, by);
  owner.Clear();
  // The box spans 100 to 400 across and starts at 100 down, so this point is well away from it.
  // The click closes the list and leaves the value unreported.
  Click(800, 600);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
}

TEST_F(ComboBoxTest, NearThePageBottomTheListOpensAboveUnlessToldNotTo) {
  auto* panel = Make<CPageContainer>(PageLayer(), 0, 0, 1024, 768);
  // The box ends at 632 on a page 768 high, which leaves 136 pixels beneath it for a list that
  // shows ten of its 25 rows.
  CComboBox* low = MakeBox(Numbered(25), 0, 600, {}, panel->GetView());
  Focus(low);
  Press(Key::Enter);
  // Above the box by the same gap as below it, and no higher.
  const CView* list = low->List()->GetView();
  // In the box's own coordinates its top edge is 0, so a list that ends at -2 keeps a gap of two
  // pixels above it.
  EXPECT_EQ(list->GetY() + list->GetHeight(), -2);
  Press(Key::Esc);
  low->openUpwards = false;
  Press(Key::Enter);
  EXPECT_GT(low->List()->GetView()->GetY(), 0);
}

TEST_F(ComboBoxTest, TheModelColoursTheBoxByItsRowOrMakesItADisplay) {
  ComboModel coloured;
  // Row 0 brings its own colours and is the chosen one, so the closed box has to show the first of
  // them, red, as its text colour.
  coloured.rows = {{u"Hello", OptionRow::Colours{0xFFFF0000, 0xFF000000}}, {u"No", std::nullopt}};
  CComboBox* prefixed = MakeBox({}, 0, 100, coloured);
  EXPECT_EQ(prefixed->ValueLabel()->Text(), u"Hello");
  EXPECT_EQ(prefixed->ValueLabel()->GetView()->GetColor(), 0xFFFF0000u);

  // The display text replaces the chosen row's text, and the border and the drop button go, yet
  // the two rows stay in the list.
  CComboBox* display = MakeBox({u"Low", u"High"}, 1, 200, {.display = ComboModel::Display{u"1.20", 0xFFFF0037}});
  EXPECT_TRUE(display->IsDisplayOnly());
  EXPECT_EQ(display->ValueLabel()->Text(), u"1.20");
  EXPECT_EQ(display->ValueLabel()->GetView()->GetColor(), 0xFFFF0037u);
  EXPECT_FALSE(display->GetView()->GetBorder());
  EXPECT_FALSE(display->DropButton()->GetView()->GetVisible());
  EXPECT_EQ(display->List()->RowCount(), 2);
  // The same box given rows of its own is a box again.
  display->SetOptions(ComboModel{.rows = {{u"Low", std::nullopt}, {u"High", std::nullopt}}, .styleColours = true});
  display->SetValue(BoundInteger(1, sizeof(uint16_t)));
  EXPECT_FALSE(display->IsDisplayOnly());
  EXPECT_EQ(display->ValueLabel()->Text(), u"High");
  EXPECT_TRUE(display->GetView()->GetBorder());
  EXPECT_TRUE(display->DropButton()->GetView()->GetVisible());

  CComboBox* titled = MakeBox({u"One", u"Two"}, 1, 400, {.title = u"Always this"});
  EXPECT_EQ(titled->ValueLabel()->Text(), u"Always this");
}

// Takes the focus, the visibility and finally the box itself away while the list is open; the
// callback has to report the closing each time.
TEST_F(ComboBoxTest, AnOpenListNeverOutlivesTheBoxOrItsFocus) {
  CComboBox* box = MakeBox(Numbered(5), 0);
  CComboBox* other = MakeBox(Numbered(5), 0, 300);
  Focus(box);
  Press(Key::Enter);
  Focus(other);
  EXPECT_FALSE(box->IsOpen());

  Focus(box);
  Press(Key::Enter);
  box->SetState(kStateHidden);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_FALSE(listShown);

  box->SetState(kStateNormal);
  Focus(box);
  Press(Key::Enter);
  ASSERT_TRUE(listShown);
  // From here on the flag is checked in place of box->IsOpen(), because the box may no longer
  // exist once its view is removed.
  PageLayer()->RemoveChild(box->GetView());
  EXPECT_FALSE(listShown);

  // An owner that rebuilds the page on the choice takes the box away from under its own report.
  owner.then = [&](const Owner::Event& event) {
    if (event.code == kEventActivated) PageLayer()->RemoveChild(other->GetView());
  };
  // Opening at row 0 and stepping down once makes Enter report 1. The handler removes the box
  // during that report, so the box must not rely on its own members afterwards.
  Focus(other);
  Press(Key::Enter, Key::Down, Key::Enter);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 1u);
  EXPECT_FALSE(listShown);
}

TEST_F(ComboBoxTest, AShorterOptionListLeavesNoRowToReachPastItsEnd) {
  CComboBox* box = MakeBox(Numbered(12), 11);
  COptionList* list = box->List();
  EXPECT_EQ(list->CurrentIndex(), 11);  // a chosen row past the tenth is where the keys start

  // Goes from twelve rows to three while index 11 is current. Both indexes must come down to 2 or
  // less, and Row(3) must give null although a row stood there before.
  ComboModel shorter;
  for (String& text : Numbered(3)) shorter.rows.push_back({std::move(text), std::nullopt});
  box->SetOptions(std::move(shorter));
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_LE(list->CurrentIndex(), 2);
  EXPECT_LE(list->ChosenIndex(), 2);
  EXPECT_FALSE(list->Row(2) == nullptr);
  EXPECT_TRUE(list->Row(3) == nullptr);
}

}  // namespace
}  // namespace foyer::test
