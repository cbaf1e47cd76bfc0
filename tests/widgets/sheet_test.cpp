// Every control on one screen, in its states, saved as build/host/controls_sheet.png to be looked at.

#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/applet_host.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/image_box.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/time_picker.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/value_button.h"

namespace foyer::test {
namespace {

// The look: ground, panel, line, focus fill, text, muted and accent.
constexpr uint32_t kGround = 0xFF12161C, kPanel = 0xFF1B222C, kLine = 0xFF2C3644, kFocusFill = 0xFF2A3A52;
constexpr uint32_t kText = 0xFFF2F4F7, kMuted = 0xFF9FA0A0, kAccent = 0xFFF2B700, kHoverFill = 0xFF232C38;

// Gives the sheet its shared colours, its captions and a way to force a control into a look.
// Several controls must appear hovered or focused at once, which real input could not bring about,
// so the looks are set on the controls themselves.
class SheetTest : public ControlsTest {
 protected:
  // The colours that every control of the sheet shares, as a page description would give them.
  Properties& Look(Properties& p) {
    // Set hands back the list it was called on, so a caller can go on adding its own properties to
    // the result.
    return p.Set(kPropTextColor, kText)
        .Set(kPropBackColor, kPanel)
        .Set(kPropFocusedTextColor, kText)
        .Set(kPropDisabledTextColor, kMuted)
        .Set(kPropHoveredTextColor, kText)
        .Set(kPropHoveredFocusedTextColor, kText)
        .Set(kPropFocusedBackColor, kFocusFill)
        .Set(kPropHoveredBackColor, kHoverFill)
        .Set(kPropHoveredFocusedBackColor, kFocusFill)
        .Set(kPropDisabledBackColor, kPanel)
        .Set(kPropBorder, 1)
        .Set(kPropBorderNormal, kLine)
        .Set(kPropBorderFocused, kAccent)
        .Set(kPropBorderDisabled, kLine)
        .Set(kPropBorderHovered, kMuted)
        .Set(kPropBorderHoveredFocused, kAccent)
        .Set(kPropFillNormal, kPanel)
        .Set(kPropFillFocused, kFocusFill)
        .Set(kPropFillDisabled, kPanel)
        .Set(kPropFillHovered, kHoverFill)
        .Set(kPropFillHoveredFocused, kFocusFill);
  }

  // Shows a control in one of the four looks without moving the keyboard focus.
  static void ShowAs(CControl* control, int look) {
    // Looks are 0 normal, 1 hovered, 2 focused and 3 disabled. The first two changes are plain
    // fields, so nothing shows until the colours are updated at the end. Look 0 only updates them
    // and does not undo an earlier look.
    if (look == 1) control->hovered = 1;
    if (look == 2) control->focused = true;
    if (look == 3) control->SetState(kStateDisabled);
    control->UpdateStateColors();
  }

  // Places a muted line of text. Its width of 200 stays within the sheet's column step of 244, so
  // neighbouring captions do not overlap.
  CView* Caption(int32_t x, int32_t y, StringView text) {
    auto* label = Adopt(new CLabel(PageLayer()));
    label->textSize = 14;
    label->GetView()->SetColor(kMuted);
    label->GetView()->SetX(x);
    label->GetView()->SetY(y);
    label->GetView()->SetWidth(200);
    label->GetView()->SetHeight(20);
    label->SetText(text);
    return label->GetView();
  }

  // Keeps the property lists alive until the fixture goes. Each list is allocated separately, so a
  // reference from NewList stays good when the vector grows and moves its pointers.
  std::vector<std::unique_ptr<Properties>> lists_;
  Properties& NewList() { return *lists_.emplace_back(std::make_unique<Properties>()); }
};

TEST_F(SheetTest, EveryControlInEveryState) {
  PageLayer()->SetBackgroundColor(kGround);
  CComboBox* opened = nullptr;
  const StringView looks[] = {u"normal", u"hovered", u"focused", u"greyed"};
  // The four columns start at x 24, 268, 512 and 756, one for each look. Controls 220 wide leave a
  // gap of 24 between them, and the last column ends at 976.
  for (int look = 0; look < 4; ++look) Caption(24 + 244 * look, 8, looks[look]);

  // Value buttons.
  for (int look = 0; look < 4; ++look) {
    auto* button = Make<CValueButton>(PageLayer(), 24 + 244 * look, 32, 220, 40);
    button->SetProperties(Look(NewList()).Set(kPropWidth, 220).Set(kPropHeight, 40).List());
    button->Label()->GetView()->SetX(12);
    button->SetText(u"Boot Priority");
    ShowAs(button, look);
  }

  // Combo boxes, the last of them open.
  for (int look = 0; look < 4; ++look) {
    auto* box = Make<CComboBox>(PageLayer(), 24 + 244 * look, 88, 220, 36);
    box->SetValueType(kValueOptionIndex);
    box->SetOptions(
        ComboModel{.rows = {{u"Enabled", std::nullopt}, {u"Disabled", std::nullopt}, {u"Auto", std::nullopt}},
                   .styleColours = true});
    box->SetProperties(Look(NewList())
                           .Set(kPropBackColor, 0)
                           .Set(kPropWidth, 220)
                           .Set(kPropHeight, 36)
                           .Set(kPropTextX, 12)
                           .Set(kPropListTextColor, kText)
                           .Set(kPropListBackColor, kPanel)
                           .Set(kPropListFocusedTextColor, kAccent)
                           .Set(kPropListFocusedBackColor, kFocusFill)
                           .Set(kPropButtonHeight, 24)
                           .Set(kPropButtonWidth, 24)
                           .Set(kPropStateImageId1, pictures::kDropNormal)
                           .List());
    // Pictures are put straight into the drop button's slots for normal, focused and hovered. Slot
    // 2 is left as it is.
    box->DropButton()->stateImages[0].id = pictures::kDropNormal;
    box->DropButton()->stateImages[1].id = pictures::kDropFocused;
    box->DropButton()->stateImages[3].id = pictures::kDropHovered;
    // The boxes choose rows 0, 1, 2 and 0. The focused box, look 2, thus holds "Auto", whose row
    // is examined at the end of the test.
    box->SetValue(BoundInteger(look % 3, 2));
    ShowAs(box, look);
    // The drop button has state fields of its own, so it is brought into line with its box by
    // hand. For the greyed box it stays in its normal look.
    box->DropButton()->focused = look == 2;
    box->DropButton()->hovered = look == 1 ? 1 : 0;
    box->DropButton()->UpdateStateColors();
    // Remembers the focused box, third in the row. Its list is opened once the whole sheet is
    // built.
    if (look == 2) opened = box;
  }

  // Switches, on and off.
  for (int look = 0; look < 4; ++look) {
    auto* toggle = Make<CSwitch>(PageLayer(), 24 + 244 * look, 240, 120, 40);
    Properties& p = NewList()
                        .Set(kPropSwitchTexts, 1)
                        .Set(kPropTextColor, kText)
                        .Set(kPropFocusedTextColor, kAccent)
                        .Set(kPropDisabledTextColor, kMuted)
                        .Set(kPropHoveredTextColor, kText)
                        .Set(kPropHoveredFocusedTextColor, kAccent);
    // These two tables and the two below run in step: normal, focused, disabled, hovered, hovered
    // and focused. The ids do not rise in that order, so an entry must hold the same place in all
    // four, or a state would get another state's picture.
    const uint32_t onIds[] = {549, 557, 551, 555, 553}, offIds[] = {550, 558, 552, 556, 554};
    const uint16_t on[] = {pictures::kSwitchNormalOn, pictures::kSwitchFocusedOn, pictures::kSwitchDisabledOn,
                           pictures::kSwitchHoveredOn, pictures::kSwitchHoveredFocusedOn};
    const uint16_t off[] = {pictures::kSwitchNormalOff, pictures::kSwitchFocusedOff, pictures::kSwitchDisabledOff,
                            pictures::kSwitchHoveredOff, pictures::kSwitchHoveredFocusedOff};
    for (size_t i = 0; i < 5; ++i) p.Set(onIds[i], on[i]).Set(offIds[i], off[i]);
    toggle->SetProperties(p.List());
    // Even looks are on and odd ones off: normal and focused show the on pictures, hovered and
    // greyed the off ones.
    toggle->SetValue(BoundInteger(look % 2 == 0 ? 1 : 0, 1));
    ShowAs(toggle, look);
  }

  // Edit boxes: a number, a focused one with its caret, a greyed one and a password.
  for (int look = 0; look < 4; ++look) {
    auto* box = Make<CEditBox>(PageLayer(), 24 + 244 * look, 296, 220, 36);
    box->SetProperties(Look(NewList()).Set(kPropWidth, 220).Set(kPropHeight, 36).Set(kPropTextX, 12).List());
    // The hovered column holds the password. The other three hold the numbers 1200, 1202 and 1203,
    // all below the editor's 5000.
    if (look == 1) {
      box->SetOptions(new TextEditor{{kEditorText}, 0, 12});
      box->SetValueType(kValuePassword);
      box->SetValue(BoundText(u"secret"));
    } else {
      box->SetOptions(new NumericEditor<uint16_t>{{kEditorUnsigned16}, 0, 5000, 1, kDisplayUnsigned});
      box->SetValueType(kValueU16);
      box->SetValue(BoundInteger(1200 + look, 8));
    }
    ShowAs(box, look);
    if (look == 2) {
      // The look sets only the box's own focused field, so the caret is switched on by hand, and
      // the label is redrawn to show it.
      box->Label()->caretShown = true;
      box->Label()->Redraw();
    }
  }

  // A date picker, a time picker with its editor open, and the calendar.
  auto* date = Make<CDatePicker>(PageLayer(), 24, 352, 220, 36);
  date->SetValueType(kValueDate);
  date->SetProperties(Look(NewList()).Set(kPropWidth, 220).Set(kPropHeight, 36).Set(kPropTextX, 12).List());
  // A time record in bytes, with the year low byte first: 2024 becomes 0xE8 and 0x07. After it
  // come month 3, day 5, hour 9 and minute 7, and the zeros left over make the seconds 0.
  BoundValue day(16, 0);
  day[0] = 2024 & 0xFF;
  day[1] = 2024 >> 8;
  day[2] = 3;
  day[3] = 5;
  day[4] = 9;
  day[5] = 7;
  date->SetValue(day);

  auto* time = Make<CTimePicker>(PageLayer(), 268, 352, 300, 36);
  time->SetValueType(kValueTime);
  time->SetProperties(Look(NewList())
                          .Set(kPropWidth, 300)
                          .Set(kPropHeight, 36)
                          .Set(kPropAutoHeight, 1)
                          .Set(kPropTextX, 12)
                          .Set(kPropLeftMargin, 10)
                          .Set(kPropTopMargin, 6)
                          .Set(kPropColumnGap, 10)
                          .Set(kPropRowGap, 6)
                          .Set(kPropColumnWidth, 80)
                          .Set(kPropColumnHeight, 32)
                          .Set(kPropIncreaseNormalId, pictures::kSpinUp)
                          .Set(kPropIncreaseFocusedId, pictures::kSpinUpFocused)
                          .Set(kPropDecreaseNormalId, pictures::kSpinDown)
                          .Set(kPropDecreaseFocusedId, pictures::kSpinDownFocused)
                          .List());
  // The same record serves both pickers: the date picker shows 5 March 2024 from it, and this one
  // takes the time, 9:07:00.
  time->SetValue(day);

  auto* calendar = Make<CCalendar>(PageLayer(), 760, 352, 180, 64);
  calendar->SetProperties(NewList().Set(kPropTextColor, kText).List());

  // Image buttons, an image box, an image with text and a numeric bar.
  for (int look = 0; look < 3; ++look) {
    auto* tile = Make<CImageButton>(PageLayer(), 24 + 80 * look, 640, 64, 64);
    // The third tile is the selected one. It is marked before its properties are given.
    tile->selected = look == 2;
    tile->SetProperties(NewList()
                            .Set(kPropStateImageId1, pictures::kTileNormal)
                            .Set(kPropStateImageId2, pictures::kTileLit)
                            .Set(kPropStateImageId4, pictures::kTileSelected)
                            .Set(kPropStateImageId5, pictures::kTileSelectedLit)
                            .List());
    // The loop counter is not a look here: the second tile is shown focused, while the first and
    // the third keep the normal look.
    ShowAs(tile, look == 1 ? 2 : 0);
  }
  auto* picture = Make<CImageBox>(PageLayer(), 680, 460, 64, 64);
  picture->SetProperties(NewList().Set(kPropStateImageId1, pictures::kTileNormal).List());
  auto* labelled = Make<CImageWithText>(PageLayer(), 760, 460, 64, 64);
  labelled->SetProperties(NewList().Set(kPropStateImageId1, pictures::kTileSelected).Set(kPropTextSize, 14).List());
  labelled->SetValue(BoundText(u"42%"));
  auto* bar = Make<CNumericBar>(PageLayer(), 680, 560, 202, 16);
  bar->SetValue(BoundInteger(50, 4), 100);
  // The fill has 200 of the bar's 202 to itself, so 50 of 100 gives 100.
  EXPECT_EQ(bar->Bar()->GetWidth(), 100);

  // The keypad, the time picker's editor and a combo box's list open at once, which the focus alone would not allow.
  ASSERT_EQ(ConnectApplet(), EFI_SUCCESS);
  ConnectedApplet()->SetPosition(ConnectedApplet(), 0, 540, 330);
  ShowAppletWindow();
  // The time picker takes the real keyboard focus and opens by its key, whereas the combo box's
  // list below is opened by a direct call.
  Focus(time);
  Press(Key::Enter);
  ASSERT_TRUE(time->IsOpen());
  opened->OpenList();
  Settle();
  // Lets 300 milliseconds of the firmware's time go by and settles again, so that timed work due
  // by then is on the screen before the picture is taken.
  firmware.RunFor(Milliseconds(300));
  Settle();
  // Saved ahead of the pixel checks, so the sheet can still be looked at when one of them fails.
  firmware.display.SavePng(FOYER_BUILD_FOLDER "/controls_sheet.png");
  // The open drop-down is on the screen: its chosen row shows the focus fill.
  const CView* row = opened->List()->Row(2)->GetView();
  // The point lies 20 pixels in from the row's right edge at half its height, away from the text
  // on the left. Display pixels carry no top byte, so the colour is masked: 0xFF2A3A52 is compared
  // as 0x2A3A52.
  EXPECT_EQ(firmware.display.PixelAt(row->ScreenX() + row->GetWidth() - 20, row->ScreenY() + row->GetHeight() / 2),
            kFocusFill & 0xFFFFFF);

  // The focused button is filled with the focus colour, the others with the panel's.
  EXPECT_EQ(firmware.display.PixelAt(24 + 244 * 2 + 200, 32 + 30), kFocusFill & 0xFFFFFF);
  // The same spot in the first button, which has the normal look.
  EXPECT_EQ(firmware.display.PixelAt(24 + 200, 32 + 30), kPanel & 0xFFFFFF);
  // The applet must still be active after the picker and the list have opened beside it.
  EXPECT_NE(ConnectedApplet()->active, 0);
}

}  // namespace
}  // namespace foyer::test
