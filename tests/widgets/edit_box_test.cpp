/*
 * Types into edit boxes and checks the shown text, the edit buffer, the values reported to the
 * owner and the notice for a number out of range. Number() makes a numeric box with its limits,
 * step and format; password and text boxes are set up in their tests. SetUp swaps the global
 * EditBoxRangeNotice for one that counts into notice, and TearDown has to put the old one back.
 */
#include "widgets/controls/edit_box.h"

#include "strings/foyer/textconsole.h"
#include "tests/widgets/controls_fixture.h"
#include "widgets/containers/page_container.h"

namespace foyer::test {
namespace {

struct Notice {
  StringId title = 0, text = 0;
  int count = 0;
};
// EditBoxRangeNotice is a plain function pointer, so its replacement cannot capture the fixture
// and writes here instead.
Notice notice;

class EditBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Without a width for this event the reported number would be recorded with no bytes, and
    // Number() would read 0.
    owner.widths[9] = sizeof(uint64_t);
    notice = {};
    saved_ = EditBoxRangeNotice;
    EditBoxRangeNotice = [](void*, StringId title, StringId text) {
      notice.title = title;
      notice.text = text;
      ++notice.count;
    };
  }
  void TearDown() override {
    EditBoxRangeNotice = saved_;
    ControlsTest::TearDown();
  }

  template <typename T>
  CEditBox* Number(int32_t valueType, int32_t editor, T minimum, T maximum, T step, uint8_t flags, uint64_t shown,
                   bool commitOnLeave = true, CView* parent = nullptr) {
    // Each box gets a row of its own, at y 100, 150, 200 and so on, so the boxes of one test do
    // not overlap.
    auto* box = Make<CEditBox>(parent != nullptr ? parent : PageLayer(), 100, 100 + 50 * boxes_++, 300, 36);
    box->SetOptions(new NumericEditor<T>{{editor}, minimum, maximum, step, flags});
    box->SetValueType(valueType);
    box->commitOnLeave = commitOnLeave;
    box->SetValue(BoundInteger(shown, 8));
    return box;
  }

  void Type(StringView text) {
    for (const char16_t c : text) ScreenTest::Press(Key(c));
  }

  int boxes_ = 0;
  void (*saved_)(void*, StringId, StringId) = nullptr;
};

TEST_F(EditBoxTest, ANumberOutOfRangeGetsTheErrorAndKeepsTheOldValue) {
  CEditBox* box = Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 255, 1, kDisplayUnsigned, 7);
  Focus(box);
  // 300 is above the maximum of 255, so both the shown text and the buffer return to 7 and the
  // owner hears of no value.
  Type(u"300");
  Press(Key::Enter);
  EXPECT_EQ(notice.count, 1);
  EXPECT_EQ(notice.title, str::kErrorTitle);
  EXPECT_EQ(notice.text, str::kInvalidInputRange);
  EXPECT_EQ(box->CurrentText(), u"7");
  EXPECT_EQ(*box->EditBuffer(), u"7");
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);

  Type(u"255");
  Press(Key::Enter);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 255u);
  EXPECT_EQ(notice.count, 1);

  // Too long a number cannot even be typed: the fourth digit is not taken.
  Type(u"1234");
  EXPECT_EQ(*box->EditBuffer(), u"123");
}

TEST_F(EditBoxTest, LimitsStepsAndFormatsAreKept) {
  struct Case {
    CEditBox* box;
    StringView typed;
    bool accepted;
    int64_t reported;
  };
  // The rows cover different edges. With a minimum of -128, 7 lies 135 above it, more than an
  // int8_t holds. With a minimum of 3 and steps of 5, 14 falls back to 3 + 2 * 5 = 13. The twenty
  // nines have as many digits as UINT64_MAX, but the value is too large and must be refused, not
  // wrapped. In the hex box G is not taken, which leaves A, or 10.
  const Case cases[] = {
      {Number<int8_t>(kValueI8, kEditorSigned8, -128, 127, 1, kDisplaySigned, 0), u"7", true, 7},
      {Number<int8_t>(kValueI8, kEditorSigned8, -5, 100, 1, kDisplaySigned, 0), u"7", true, 7},
      {Number<uint8_t>(kValueU8, kEditorUnsigned8, 3, 100, 5, kDisplayUnsigned, 3), u"14", true, 13},
      {Number<uint64_t>(kValueU64, kEditorUnsigned64, 0, UINT64_MAX, 1, kDisplayUnsigned, 0), u"99999999999999999999",
       false, 0},
      {Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 0xFF, 1, kDisplayHex, 0), u"aG", true, 0xA},
  };
  for (const Case& c : cases) {
    owner.Clear();
    notice = {};
    Focus(c.box);
    Type(c.typed);
    Press(Key::Enter);
    EXPECT_EQ(notice.count, c.accepted ? 0 : 1) << ToAscii(c.typed);
    if (!c.accepted) continue;
    ASSERT_NE(owner.Last(kEventActivated), nullptr) << ToAscii(c.typed);
    EXPECT_EQ(static_cast<int64_t>(owner.Last(kEventActivated)->Number()), c.reported) << ToAscii(c.typed);
  }
  EXPECT_EQ(cases[4].box->CurrentText(), u"A");
}

TEST_F(EditBoxTest, PlusAndMinusStepWithinTheLimitsWithoutWrapping) {
  CEditBox* wide = Number<uint16_t>(kValueU16, kEditorUnsigned16, 0, 5000, 1000, kDisplayUnsigned, 0, false);
  Focus(wide);
  Press(u'+');
  EXPECT_EQ(wide->CurrentText(), u"1000");
  CEditBox* low = Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 255, 1, kDisplayUnsigned, 0, false);
  Focus(low);
  // 0 - 1 would wrap to 255 in a uint8_t, and 255 + 1 further down to 0; the text must stay put in
  // both cases.
  Press(u'-');
  EXPECT_EQ(low->CurrentText(), u"0");
  CEditBox* high = Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 255, 1, kDisplayUnsigned, 255, false);
  Focus(high);
  Press(u'+');
  EXPECT_EQ(high->CurrentText(), u"255");
  CEditBox* edge =
      Number<uint64_t>(kValueU64, kEditorUnsigned64, 0, UINT64_MAX, 10, kDisplayUnsigned, UINT64_MAX - 3, false);
  Focus(edge);
  // The box holds 18446744073709551612, so adding 10 would wrap to 6. The step is dropped as a
  // whole, not cut down to the maximum.
  Press(u'+');
  EXPECT_EQ(edge->CurrentText(), u"18446744073709551612");
}

TEST_F(EditBoxTest, ARefusedCharacterStartsNoEditAndCommitOnLeaveCommitsTheFirstKeyOnward) {
  CEditBox* box = Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 255, 1, kDisplayUnsigned, 42);
  Focus(box);
  Type(u"x");
  EXPECT_FALSE(box->IsEditing());
  Press(Key::Down);
  EXPECT_TRUE(owner.Last(kEventActivated) == nullptr);  // nothing was committed: the stray letter changed nothing

  Focus(box);
  Type(u"9");
  EXPECT_EQ(*box->EditBuffer(), u"9");  // the first digit replaces the whole number
  // Down leaves the box, and with commitOnLeave, which Number() turns on by default, that reports
  // the number without Enter.
  Press(Key::Down);
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 9u);
}

TEST_F(EditBoxTest, APasswordShowsMasksMovesOnAndLeavesNoTrace) {
  auto* page = Make<CPageContainer>(PageLayer(), 0, 0, 1024, 768);
  page->navigationMode = 0;
  auto* first = Make<CEditBox>(page->GetView(), 100, 100, 300, 36);
  auto* second = Make<CEditBox>(page->GetView(), 100, 160, 300, 36);
  auto* third = Make<CEditBox>(page->GetView(), 100, 220, 300, 36);
  for (CEditBox* box : {first, second, third}) {
    box->SetOptions(new TextEditor{{kEditorText}, 0, 8});
    box->SetValueType(kValuePassword);
    box->SetValue(BoundText(u""));
  }
  Focus(first);
  Type(u"ab c");
  EXPECT_EQ(*first->EditBuffer(), u"abc");  // a password takes no space
  EXPECT_EQ(first->Label()->Text(), u"***");
  Press(Key::Enter);
  CView* focused = nullptr;
  first->QueryFocus(7, &focused);
  EXPECT_EQ(focused, second->GetView());

  // An arrow key commits an edited password without the move that Enter makes: Down goes one field on.
  Type(u"xy");
  Press(Key::Down);
  second->QueryFocus(7, &focused);
  EXPECT_EQ(focused, third->GetView());

  // An owner that refuses a key leaves the password as it was.
  third->SetChangeCallback([](void*, const ControlEvent& event, const void* value) -> int64_t {
    // This owner writes through the value it is given: a zero over the first character tells the
    // box to drop the key. Typing pq later leaves p, as only the q is refused.
    auto* typed = static_cast<char16_t*>(const_cast<void*>(value));
    if (event.code != kEventPartChanged && *typed == u'q') *typed = 0;
    return 0;
  });
  Type(u"q");
  EXPECT_EQ(*third->EditBuffer(), u"");
  EXPECT_FALSE(third->IsEditing());
  Type(u"pq");
  EXPECT_EQ(*third->EditBuffer(), u"p");

  // A text box takes spaces, and an empty box leaves Backspace to others.
  auto* text = Make<CEditBox>(PageLayer(), 500, 100, 300, 36);
  text->SetOptions(new TextEditor{{kEditorText}, 0, 8});
  text->SetValueType(kValueText);
  text->SetValue(BoundText(u""));
  Focus(text);
  EXPECT_FALSE(text->HandleKey(ActionCode::kBackspace));
  Type(u"a b");
  EXPECT_EQ(*text->EditBuffer(), u"a b");
}

TEST_F(EditBoxTest, AnOwnerThatTakesTheFocusOnATextGetsItOnce) {
  auto* text = Make<CEditBox>(PageLayer(), 100, 100, 300, 36);
  auto* other = Make<CEditBox>(PageLayer(), 100, 200, 300, 36);
  text->SetOptions(new TextEditor{{kEditorText}, 0, 8});
  text->SetValueType(kValueText);
  // With commitOnLeave set, the handler's change of focus during Enter's report could commit the
  // same text a second time; the count of one rules that out.
  text->commitOnLeave = true;
  text->SetValue(BoundText(u"old"));
  owner.textValues = true;
  owner.then = [&](const Owner::Event& event) {
    if (event.code == kEventActivated) Focus(other);  // as a popup that the owner opens would
  };
  Focus(text);
  Type(u"new");
  Press(Key::Enter);
  const std::vector<uint32_t> codes = owner.Codes();
  ASSERT_EQ(std::count(codes.begin(), codes.end(), 9u), 1);
  EXPECT_EQ(owner.Last(kEventActivated)->Text(), u"new");
}

TEST_F(EditBoxTest, ABoxSurvivesAnOwnerThatRebuildsThePageOnTheValue) {
  CEditBox* box = Number<uint8_t>(kValueU8, kEditorUnsigned8, 0, 255, 1, kDisplayUnsigned, 1);
  CView* view = box->GetView();
  owner.then = [&](const Owner::Event& event) {
    if (event.code != kEventActivated) return;
    // All this happens while the box is still handling Enter, so it has to last until the key is
    // done. view is taken beforehand, and after Press the test looks only at the owner.
    box->SetValue(BoundInteger(event.Number(), 8));  // the value written back, as the setup does
    PageLayer()->RemoveChild(view);                  // and then the page rebuilt
  };
  Focus(box);
  Type(u"12");
  Press(Key::Enter);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 12u);
}

}  // namespace
}  // namespace foyer::test
