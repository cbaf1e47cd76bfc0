#include "widgets/controls/combo_box.h"

#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/page_container.h"
#include "widgets/controls/option_text.h"
#include "widgets/controls/refresh_gate.h"

namespace foyer::test {
namespace {

constexpr uint32_t kRowText = 0xFFF2F4F7, kRowFocusedText = 0xFFF2B700;

class ComboBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    owner.widths[9] = sizeof(uint16_t);
  }

  // A one-of question of these option texts, showing the given one.
  CComboBox* MakeBox(std::vector<String> texts, uint16_t chosen, int32_t y = 100, const char16_t* title = nullptr,
                     CView* parent = nullptr) {
    texts_.push_back(std::move(texts));
    const std::vector<String>& kept = texts_.back();
    auto* entries = new ChoiceEntry[kept.size()];
    for (size_t i = 0; i < kept.size(); ++i) {
      entries[i].type = kEditorChoice;
      entries[i].text = kept[i].c_str();
    }
    auto* record = new ChoicesEditor{{kEditorChoices}, static_cast<uint16_t>(kept.size()), entries, title};
    auto* box = Make<CComboBox>(parent != nullptr ? parent : PageLayer(), 100, y, 300, 32);
    box->SetValueType(kValueOptionIndex);
    box->SetEditorType(kEditorChoices);
    box->SetOptions(record);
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

  std::vector<std::vector<String>> texts_;
  Properties properties_;
};

TEST_F(ComboBoxTest, TheKeysOpenChooseAndCancelTheDropDown) {
  CComboBox* box = MakeBox(Numbered(25), 3);
  Focus(box);
  owner.Clear();

  Press(Key::Enter);
  ASSERT_TRUE(box->IsOpen());
  EXPECT_EQ(GuiRefreshAllowed, 0);
  CView* list = box->List()->GetView();
  EXPECT_EQ(list->GetY(), box->GetView()->GetHeight() + 2);
  EXPECT_EQ(list->GetHeight(), 10 * box->ValueLabel()->GetView()->GetHeight() + 8);
  EXPECT_EQ(box->List()->CurrentIndex(), 3);
  EXPECT_EQ(box->List()->Row(3)->Label()->GetView()->GetColor(), kRowFocusedText);

  Press(Key::Down, Key::Enter);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(GuiRefreshAllowed, 1);
  ASSERT_EQ(owner.Codes(), (std::vector<uint32_t>{kEventActivated}));
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 4u);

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
  Click(800, 600);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);
}

TEST_F(ComboBoxTest, NearThePageBottomTheListOpensAboveUnlessToldNotTo) {
  auto* panel = Make<CPageContainer>(PageLayer(), 0, 0, 1024, 768);
  CComboBox* low = MakeBox(Numbered(25), 0, 600, nullptr, panel->GetView());
  Focus(low);
  Press(Key::Enter);
  EXPECT_LT(low->List()->GetView()->GetY(), 0);
  Press(Key::Esc);
  low->openUpwards = false;
  Press(Key::Enter);
  EXPECT_GT(low->List()->GetView()->GetY(), 0);
}

TEST_F(ComboBoxTest, EscapesInTheOptionTextsColourTheBoxOrMakeItADisplay) {
  CComboBox* prefixed = MakeBox({u"[:C,05,FFFF0000,FF000000]Hello world", u"[:C,02,FF00FF00,FF000000]No"}, 0);
  EXPECT_EQ(prefixed->ValueLabel()->Text(), u"Hello");
  EXPECT_EQ(prefixed->ValueLabel()->GetView()->GetColor(), 0xFFFF0000u);

  CComboBox* display = MakeBox({u"Low", u"High", u"[:D,04,R,---]1.20 V"}, 1, 200);
  EXPECT_TRUE(display->IsDisplayOnly());
  EXPECT_EQ(display->ValueLabel()->Text(), u"1.20");
  EXPECT_EQ(display->ValueLabel()->GetView()->GetColor(), kMarkerAlarmColour);
  EXPECT_FALSE(display->GetView()->GetBorder());
  EXPECT_FALSE(display->DropButton()->GetView()->GetVisible());
  EXPECT_EQ(display->List()->RowCount(), 2);

  CComboBox* normal = MakeBox({u"Low", u"High", u"[:N,04,R,---]1.20"}, 1, 300);
  EXPECT_FALSE(normal->IsDisplayOnly());
  EXPECT_EQ(normal->ValueLabel()->Text(), u"High");
  EXPECT_EQ(normal->List()->RowCount(), 2);

  CComboBox* titled = MakeBox({u"One", u"Two"}, 1, 400, u"Always this");
  EXPECT_EQ(titled->ValueLabel()->Text(), u"Always this");
}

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
  EXPECT_EQ(GuiRefreshAllowed, 1);

  box->SetState(kStateNormal);
  Focus(box);
  Press(Key::Enter);
  ASSERT_EQ(GuiRefreshAllowed, 0);
  PageLayer()->RemoveChild(box->GetView());
  EXPECT_EQ(GuiRefreshAllowed, 1);

  // An owner that rebuilds the page on the choice takes the box away from under its own report.
  owner.then = [&](const Owner::Event& event) {
    if (event.code == kEventActivated) PageLayer()->RemoveChild(other->GetView());
  };
  Focus(other);
  Press(Key::Enter, Key::Down, Key::Enter);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 1u);
  EXPECT_EQ(GuiRefreshAllowed, 1);
}

TEST_F(ComboBoxTest, AShorterOptionListLeavesNoRowToReachPastItsEnd) {
  CComboBox* box = MakeBox(Numbered(12), 11);
  COptionList* list = box->List();
  EXPECT_EQ(list->CurrentIndex(), 11);  // a chosen row past the tenth is where the keys start

  texts_.push_back(Numbered(3));
  auto* entries = new ChoiceEntry[3];
  for (size_t i = 0; i < 3; ++i) entries[i] = {{kEditorChoice}, 0, kValueText, texts_.back()[i].c_str()};
  box->SetOptions(new ChoicesEditor{{kEditorChoices}, 3, entries, nullptr});
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_LE(list->CurrentIndex(), 2);
  EXPECT_LE(list->ChosenIndex(), 2);
  EXPECT_FALSE(list->Row(2) == nullptr);
  EXPECT_TRUE(list->Row(3) == nullptr);
}

}  // namespace
}  // namespace foyer::test
