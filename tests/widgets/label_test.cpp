/*
 * Lays out labels and a tooltip on an emulated screen and judges them by the pixels that reach the
 * display, the sizes they measure and the text they keep. The fixture loads the fonts before a
 * test builds its views, since nothing could be measured or drawn without a face. A test then
 * changes a label and counts lit pixels through Inked, which first lets pending drawing finish.
 * The counts rely on a black backdrop, so the caret tests put an opaque black ground under their
 * labels.
 */
#include "widgets/controls/label.h"

#include "platform/graphics/theme.h"
#include "tests/widgets/screen.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/compositor.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {
namespace {

constexpr uint32_t kInk = 0xFFFFFFFF;

class LabelTest : public ScreenTest {
 protected:
  // The assets must be in the firmware before the base set-up and the font loading that follow.
  // Both checks are fatal, so a test body does not run without a usable first font.
  void SetUp() override {
    LoadAssets(firmware);
    ScreenTest::SetUp();
    ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
    ASSERT_NE(FindUiFont(nullptr), nullptr);
  }

  CLabel* MakeLabel(CView* parent, int32_t w, int32_t h) {
    CLabel* label = Adopt(new CLabel(parent));
    label->GetView()->SetWidth(w);
    label->GetView()->SetHeight(h);
    label->GetView()->SetColor(kInk);
    return label;
  }

  // Pixels of the screen area that are not black.
  size_t Inked(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Counting without this would read the screen as it was before the latest change. The area
    // excludes its right and bottom edge: (0, 16, 300, 56) covers rows 16 to 55, the 40 rows of a
    // label placed at y 16.
    Settle();
    size_t count = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) count += firmware.display.PixelAt(x, y) != 0 ? 1 : 0;
    }
    return count;
  }
};

TEST_F(LabelTest, DrawsItsTextAndNothingWhenEmpty) {
  CView* ground = new CView(PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(0xFF000000);
  CControl* panel = Adopt(new CControl(ground));
  panel->GetView()->SetWidth(400);
  panel->GetView()->SetHeight(300);
  CLabel* label = MakeLabel(panel->ContentView(), 300, 40);
  label->textSize = 24;
  label->marginX = 48;
  label->GetView()->SetY(16);
  label->GetView()->SetWidth(720);
  label->SetText(u"Foyer");
  EXPECT_GT(Inked(0, 16, 300, 56), 100u);
  // Back at y 0 the label covers rows 0 to 39, which overlap the rows where the text stood. A
  // count of 0 therefore also proves that the old text was erased.
  label->GetView()->SetY(0);
  label->SetText(u"");
  EXPECT_EQ(Inked(0, 0, 300, 40), 0u);
  label->caretShown = true;
  label->Redraw();
  EXPECT_EQ(Inked(0, 0, 300, 40), 16u);
}

// An empty field's caret stands where its text will: in the middle of a tall box and of a centred one.
TEST_F(LabelTest, TheCaretOfAnEmptyAlignedLabelStandsWhereItsTextWould) {
  CView* ground = new CView(PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(0xFF000000);
  CLabel* label = MakeLabel(ground, 300, 80);
  label->textSize = 24;
  label->verticalAlign = kLabelCenter;
  label->horizontalAlign = kLabelCenter;
  // Finds the first and last row with ink by counting one row at a time. With no ink at all, first
  // becomes -1 and last keeps the caller's value.
  const auto inkedRows = [&](int32_t& first, int32_t& last) {
    first = -1;
    for (int32_t y = 0; y < 80; ++y) {
      if (Inked(0, y, 300, y + 1) == 0) continue;
      if (first < 0) first = y;
      last = y;
    }
  };
  label->SetText(u"0");
  int32_t textTop = 0, textBottom = 0;
  inkedRows(textTop, textBottom);
  ASSERT_GT(textTop, 20);  // centred, not at the top

  label->SetText(u"");
  label->caretShown = true;
  label->Redraw();
  int32_t caretTop = 0, caretBottom = 0;
  inkedRows(caretTop, caretBottom);
  EXPECT_NEAR(caretBottom, textBottom, 2);
  EXPECT_GE(caretTop, textTop - 4);
  // The middle of a 300 wide box is x 150, so the caret must fall within 146 to 153 and leave
  // everything left of 140 dark.
  EXPECT_GT(Inked(146, 0, 154, 80), 0u);
  EXPECT_EQ(Inked(0, 0, 140, 80), 0u);
}

TEST_F(LabelTest, AValueWiderThanItsRoomLosesItsMiddleToAnEllipsisAndKeepsBothEnds) {
  CLabel* label = MakeLabel(PageLayer(), 300, 40);
  label->multiLine = false;
  label->wordBreak = false;
  // A room of 0 sets no limit, so the last text stays whole. The row of eight symbols beyond
  // U+FFFF takes two units per symbol, 16 in all, so a careless cut could land inside a pair.
  const struct {
    StringView text;
    float room;
    bool cut;
  } cases[] = {{u"UEFI: SATA disk", 200, false},
               {u"UEFI: NVMe disk FOYER0001-QEMU NVMe Ctrl-0 (64MB)", 200, true},
               {u"Жёсткий диск с очень длинным названием устройства", 120, true},
               {u"\U0001F5B4\U0001F5B4\U0001F5B4\U0001F5B4\U0001F5B4\U0001F5B4\U0001F5B4\U0001F5B4", 40, true},
               {u"no room given", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    label->SetTextWithin(c.text, c.room);
    const String& shown = label->Text();
    if (!c.cut) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    EXPECT_LE(label->MeasureWidth(), c.room);
    const size_t mark = shown.find(u'\u2026');
    ASSERT_NE(mark, String::npos);
    const StringView head = StringView(shown).substr(0, mark), tail = StringView(shown).substr(mark + 1);
    EXPECT_FALSE(head.empty());
    EXPECT_FALSE(tail.empty());
    // What remains must be a true start and a true end of the source: for abcdef, ab and ef around
    // the mark would pass, ab and de would not.
    EXPECT_TRUE(c.text.starts_with(head));
    EXPECT_TRUE(c.text.ends_with(tail));
    EXPECT_NE(head.back(), u' ');
    EXPECT_NE(tail.front(), u' ');
    EXPECT_FALSE(head.back() >= 0xD800 && head.back() < 0xDC00);  // no pair split
    EXPECT_FALSE(tail.front() >= 0xDC00 && tail.front() < 0xE000);
  }
}

TEST_F(LabelTest, TheTooltipFitsItsBoxAroundTheTextAndShowsOnlyWhenAsked) {
  CToolTip* tip = Adopt(new CToolTip(PageLayer()));
  CView* box = tip->GetView();
  box->SetX(100);
  box->SetY(100);
  box->SetWidth(250);
  tip->SetText(u"The fan speed follows the processor temperature along the curve");
  const CView* label = tip->Label()->GetView();
  EXPECT_EQ(label->GetWidth(), 250 - 2 * CToolTip::kInset);
  EXPECT_GT(label->GetHeight(), 2 * theme::kSmall);  // wrapped onto two lines
  EXPECT_EQ(box->GetWidth(), label->GetWidth() + 2 * CToolTip::kInset);
  EXPECT_EQ(box->GetHeight(), label->GetHeight() + 2 * CToolTip::kInset);
  EXPECT_EQ(Inked(100, 100, 400, 200), 0u);

  box->SetVisible(true);
  box->BringToFront();
  Settle();
  // The masks drop the alpha byte, leaving the colour alone to be compared. The pixel lies one
  // step inside the corner, on the box's own fill.
  EXPECT_EQ(firmware.display.PixelAt(101, 101) & 0xFFFFFF, theme::kControlLight & 0xFFFFFF);
  size_t dark = 0;
  for (int32_t y = 100; y < 100 + box->GetHeight(); ++y) {
    for (int32_t x = 100; x < 100 + box->GetWidth(); ++x) dark += (firmware.display.PixelAt(x, y) & 0xFF) < 0x80;
  }
  EXPECT_GT(dark, 100u);
  // Hidden again, it leaves nothing behind, though no page lies under it.
  box->SetVisible(false);
  EXPECT_EQ(Inked(100, 100, 400, 200), 0u);
}

}  // namespace
}  // namespace foyer::test
