#include "textui/screen/screen.h"

#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"
#include "textui/dialogs/popup.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/text.h"

namespace foyer::test {
namespace {

class ScreenTest : public FirmwareTest {
 protected:
  void SetUp() override {
    ScreenColumns = firmware.console.Columns();
    ScreenRows = firmware.console.Rows();
    ASSERT_EQ(AllocScreenBuffers(), EFI_SUCCESS);
    ClearTextScreen(kDefaultTextAttribute);
    FlushScreen();
    firmware.console.writes.clear();
  }

  void Write(size_t column, size_t row, StringView text, uint8_t attribute = kDefaultTextAttribute) {
    WriteStringAt(column, row, text, attribute);
    DirtyRows.Widen(row, row);
  }

  uint8_t AttributeAt(size_t column, size_t row) const { return ActiveScreen->attributes[CellAt(column, row)]; }
  char16_t CharacterAt(size_t column, size_t row) const { return ActiveScreen->characters[CellAt(column, row)]; }
};

TEST_F(ScreenTest, AFlushSendsOnlyWhatChangedAndNeverTheLastCell) {
  ClearTextScreen(0x1F);
  FlushScreen();
  const size_t rowsSent = firmware.console.writes.size();
  EXPECT_EQ(rowsSent, ScreenRows);
  EXPECT_EQ(firmware.console.writes.back().text.size(), ScreenColumns - 1);
  EXPECT_EQ(firmware.console.At(0, 3).attribute, 0x1F);

  FlushScreen();
  DirtyRows.All();
  FlushScreen();
  EXPECT_EQ(firmware.console.writes.size(), rowsSent);

  // One changed character far into an unchanged row goes out alone.
  Write(0, 5, String(ScreenColumns, u'x'), 0x1F);
  FlushScreen();
  firmware.console.writes.clear();
  Write(50, 5, u"y", 0x1F);
  FlushScreen();
  ASSERT_EQ(firmware.console.writes.size(), 1u);
  EXPECT_EQ(firmware.console.writes[0].column, 50u);
  EXPECT_LE(firmware.console.writes[0].text.size(), 11u);
  EXPECT_EQ(firmware.console.Row(5), String(50, u'x') + u"y" + String(ScreenColumns - 51, u'x'));
}

TEST_F(ScreenTest, ColourEscapesChangeTheAttributeAndTakeNoCells) {
  Write(0, 1, u"\x1b[1;31;44mAB\x1b[mC", 0x07);
  EXPECT_EQ(CharacterAt(0, 1), u'A');
  EXPECT_EQ(AttributeAt(1, 1), 0x1C);
  EXPECT_EQ(CharacterAt(2, 1), u'C');
  EXPECT_EQ(AttributeAt(2, 1), 0x07);

  // Too long to be an escape: its characters are text.
  Write(0, 2, u"\x1b[12345678901mZ", 0x07);
  EXPECT_EQ(CharacterAt(1, 2), u'[');
  EXPECT_EQ(CharacterAt(14, 2), u'Z');
}

TEST_F(ScreenTest, WrappingBreaksAtSpacesOrElseWhereTheWidthEnds) {
  struct Case {
    StringView text;
    size_t width;
    StringView lines;
    size_t count;
  };
  const Case cases[] = {
      {u"alpha beta", 7, u"alpha\nbeta\n", 2},
      {u"abcdefghij", 4, u"abcd\nefgh\nij\n", 3},
      {u"one\r\ntwo\rthree", 10, u"one\ntwo\nthree\n", 3},
      {u"\x1b[1;31;40mred and more", 8, u"\x1b[1;31;40mred and\n\x1b[1;31;40mmore\n", 2},
  };
  for (const Case& test : cases) {
    const WrappedText wrapped = WrapText(test.text, test.width);
    EXPECT_EQ(wrapped.text, test.lines);
    EXPECT_EQ(wrapped.lineCount, test.count);
  }
}

TEST_F(ScreenTest, PostTextContinuesTheLineOrStartsANewOne) {
  PrintAtCursor(u"abc", false);
  PrintAtCursor(u"de", false);
  EXPECT_EQ(PostCursor.column, 5u);
  PrintAtCursor(u"fg", true);
  EXPECT_EQ(PostCursor.row, 1u);
  EXPECT_EQ(PostCursor.column, 0u);
  DirtyRows.All();
  FlushScreen();
  EXPECT_EQ(firmware.console.Row(0), u"abcdefg");

  const PrintWindow before = PostPrintWindow;
  SetPrintWindow(2, 10, 5, 10);
  SetPrintWindow(2, 0, 32, 50);
  EXPECT_EQ(PostPrintWindow.right, before.right);
  EXPECT_EQ(PostPrintWindow.bottom, before.bottom);
}

TEST_F(ScreenTest, TextAtTheWindowsRightEdgeGoesOnAtTheNextRowAndNeverPastTheWindow) {
  SetPrintWindow(0, 0, 20, 10);
  PrintAtCursor(u"0123456789", false);
  ASSERT_EQ(PostCursor.column, 10u);
  PrintAtCursor(u"XY", true);
  EXPECT_EQ(CharacterAt(10, 0), u' ') << "nothing is written right of the window";
  EXPECT_EQ(CharacterAt(0, 1), u'X');
  EXPECT_EQ(CharacterAt(1, 1), u'Y');
  EXPECT_EQ(PostCursor.row, 2u);
}

TEST_F(ScreenTest, ABoxFrameKeepsItsCornersHoweverSmall) {
  const struct {
    size_t width, height;
    const char16_t* top;     // row 2 from column 4
    const char16_t* bottom;  // the box's last row
  } cases[] = {
      {4, 3, u"\u250C\u2500\u2500\u2510", u"\u2514\u2500\u2500\u2518"},
      {1, 3, u"\u250C\u2510", u"\u2514\u2518"},
      {5, 1, u"\u2514\u2500\u2500\u2500\u2518", u"\u2514\u2500\u2500\u2500\u2518"},
  };
  for (const auto& box : cases) {
    SCOPED_TRACE(testing::Message() << box.width << " x " << box.height);
    ClearTextScreen(kDefaultTextAttribute);
    DrawBox(4, 2, box.width, box.height, 0x1F, true, false);
    const String top(box.top);
    const String bottom(box.bottom);
    EXPECT_EQ(String(&ActiveScreen->characters[CellAt(4, 2)], top.size()), top);
    const size_t last = 2 + box.height - 1;
    if (box.height > 1) {
      EXPECT_EQ(ActiveScreen->characters[CellAt(4, last)], bottom[0]);
      EXPECT_EQ(CharacterAt(4, 3), box.height > 2 ? u'\u2502' : u'\u2514');
    }
  }
}

TEST_F(ScreenTest, ARectangleNeverCoversTheLastRowOrColumn) {
  FillScreenRect(0, 0, ScreenColumns, ScreenRows, 0x70);
  EXPECT_EQ(AttributeAt(ScreenColumns - 2, ScreenRows - 2), 0x70);
  EXPECT_EQ(AttributeAt(ScreenColumns - 1, 0), kDefaultTextAttribute);
  EXPECT_EQ(AttributeAt(0, ScreenRows - 1), kDefaultTextAttribute);
}

TEST_F(ScreenTest, ASnapshotPutsTheWholeScreenBack) {
  Write(0, 0, u"under");
  FlushScreen();
  ScreenBuffer* snapshot = SaveScreenSnapshot();
  DrawBox(0, 0, 20, 5, 0x1F, true, true);
  DirtyRows.Widen(0, 6);
  FlushScreen();
  EXPECT_EQ(firmware.console.Row(0), u"\u250C" + String(18, u'\u2500') + u"\u2510");

  RestoreScreenSnapshot(snapshot);
  EXPECT_EQ(firmware.console.Row(0), u"under");
  EXPECT_EQ(firmware.console.At(3, 2).attribute, kDefaultTextAttribute);
}

TEST_F(ScreenTest, AWipedConsoleGetsTheSameTextAgain) {
  for (void (*wipe)() : {+[] { ClearTextScreen(kDefaultTextAttribute); }, +[] { SelectTextMode(); }}) {
    Write(10, 4, u"same text");
    FlushScreen();
    wipe();
    firmware.console.writes.clear();
    Write(10, 4, u"same text");
    FlushScreen();
    EXPECT_EQ(firmware.console.Row(4), String(10, u' ') + u"same text");
  }
}

TEST_F(ScreenTest, APictureSavedInAnotherModePutsBackOnlyWhatOverlaps) {
  auto* display = LocateProtocol<GraphicsOutputProtocol>();
  ASSERT_NE(display, nullptr);
  ConsoleGraphicsOutput = display;
  const auto fill = [&](uint8_t blue) {
    BltPixel pixel{blue, 0, 0, 0};
    display->Blt(display, &pixel, BltOperation::VideoFill, 0, 0, 0, 0, firmware.display.Width(),
                 firmware.display.Height(), 0);
  };
  constexpr uint32_t kSmall = 1;  // 800 x 600; the screen starts at 1024 x 768
  constexpr uint32_t kLarge = 2;
  fill(0x11);
  SaveGraphicsScreen();
  display->SetMode(display, kSmall);
  fill(0x22);
  RestoreGraphicsScreen();
  EXPECT_EQ(firmware.display.PixelAt(799, 599), 0x11u);

  fill(0x33);
  SaveGraphicsScreen();
  display->SetMode(display, kLarge);
  fill(0x44);
  RestoreGraphicsScreen();
  EXPECT_EQ(firmware.display.PixelAt(799, 599), 0x33u);
  EXPECT_EQ(firmware.display.PixelAt(800, 599), 0x44u);
  EXPECT_EQ(firmware.display.PixelAt(799, 600), 0x44u);
  DropSavedGraphicsScreen();
  ConsoleGraphicsOutput = nullptr;
}

TEST_F(ScreenTest, APopupTallerThanTheScreenStartsAtItsTopAndANarrowOneCutsItsTitle) {
  Object* object = nullptr;
  ASSERT_EQ(PopupCreate(&object), EFI_SUCCESS);
  auto* popup = static_cast<Popup*>(object);
  popup->width = 5;
  popup->height = static_cast<uint16_t>(ScreenRows + 5);
  SetPopupTitle(popup, u"A title far wider than its box");
  EXPECT_EQ(PopupDraw(popup), EFI_SUCCESS);
  EXPECT_EQ(popup->row, 0);
  const String top(&ActiveScreen->characters[CellAt(0, 0)], ScreenColumns);
  EXPECT_NE(top.find(u"..."), String::npos);
  EXPECT_EQ(top.find(u"A title"), String::npos);
  DestroyObject(object);
}

}  // namespace
}  // namespace foyer::test
