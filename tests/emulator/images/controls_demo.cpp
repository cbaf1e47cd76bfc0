// A setup page of every control on the real display: a button, combo boxes, a number with the board's keypad, a
// text and a password, a switch, a list, a row of tiles, a bar and gauges, the date and time pickers and the
// calendar. The keys and the tablet drive them, and every report of theirs goes to the log.

#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "strings/foyer.h"
#include "widgets/containers/horizontal_list_container.h"
#include "widgets/containers/popup_container.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/image_box.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/time_picker.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace {

constexpr uint32_t kHoverFill = 0xFF232C38;  // a step above the panel, below the focus fill

// The panel has a fixed place and does not follow the display's size. On a screen of 1024 by 768
// it leaves 16 pixels on every side: 16 + 992 = 1008 and 16 + 736 = 752.
constexpr int32_t kPanelX = 16, kPanelY = 16, kPanelWidth = 992, kPanelHeight = 736;
// A step of 60 leaves 20 pixels between rows that are 40 high. The last row used, Row(7), starts
// at 492 and ends at 532, well inside the panel's 736.
constexpr int32_t kRowHeight = 40, kRowStep = 60, kFirstRow = 72;
constexpr int32_t kLeftCaption = 24, kLeftControl = 208, kLeftWidth = 264;
// The right column is the left one moved by 488, so a caption has the same room in both. Its
// controls end at 696 + 264 = 960, inside the panel's width of 992.
constexpr int32_t kRightCaption = 512, kRightControl = 696, kRightWidth = 264;
constexpr int32_t kTile = 64, kTileGap = 16;
constexpr int32_t kPickerMargin = 6;  // above and below the value, so that a closed picker is as high as a row

// The views' ids, which the log names.
enum Id : uint32_t {
  // Ids start at 1 because the bar and the two gauges, which only show something, all share id 0.
  kBootDevice = 1,
  kFastBoot,
  kFanStep,
  kAssetTag,
  kPassword,
  kWakeOnLan,
  kSecureBoot,
  kSystemDate,
  kBootMode,
  kProfileFirst,  // three tiles
  // The tiles take ids 10 to 12, so this one is 13. A fourth tile needs a larger step here, and
  // also a change to the loop that makes the tiles and to the width of their row.
  kSystemTime = kProfileFirst + 3,
  kCalendar,
};

constexpr int32_t Row(int32_t index) { return kFirstRow + index * kRowStep; }

// Start fills this in the order of the tiles' ids. Report uses its size as the length of the id
// range and walks it to move the selection, so a tile missing from it would neither be recognised
// by its id nor lose its mark.
std::vector<CImageButton*> tiles;

// Every control reports here, and a value it reports is written back, as the setup does with a question's value.
int64_t Report(void* item, const ControlEvent& event, const void* value) {
  // Place binds each control to itself as a CControl pointer, so the item that comes back here is
  // the reporting control and the cast restores the same pointer type.
  auto* control = static_cast<CControl*>(item);
  const uint32_t id = control->GetView()->GetId();
  // A tick carries a four-byte number, which is logged but not written back. A tick without a
  // value falls through to the next branch.
  if (event.code == kEventTick && value != nullptr) {
    uint32_t number = 0;
    std::memcpy(&number, value, sizeof(number));
    DebugPrint(u"control %d event %d %d", id, event.code, number);
    return 0;
  }
  if (event.code != kEventActivated || value == nullptr) {
    DebugPrint(u"control %d event %d", id, event.code);
    // A tile has no value to report, so its activation is known by its id alone. With three tiles
    // the range is 10 to 12. The loop marks the activated tile and clears the others, so one stays
    // selected, and each is refreshed because either of two may have changed.
    if (event.code == kEventActivated && id >= kProfileFirst && id < kProfileFirst + tiles.size()) {
      for (CImageButton* tile : tiles) {
        tile->selected = tile == control;
        tile->UpdateStateColors();
      }
    }
    return 0;
  }
  // From here on the event is an activation with a value. The control's value type alone tells how
  // many bytes the pointer leads to and how to read them, so a new kind of control needs its type
  // handled here or in the width below.
  switch (control->valueType) {
    case kValueText:
    case kValuePassword: {
      const auto* text = static_cast<const char16_t*>(value);
      // A password's text is kept out of the log, which gets a fixed word in its place. The
      // control still receives the real text.
      DebugPrint(u"control %d event 9 text %s", id, control->valueType == kValueText ? text : u"(hidden)");
      control->SetValue(BoundText(text));
      return 0;
    }
    case kValueDate:
    case kValueTime: {
      // Date and time controls both hand over a whole record of TimeLayout::kSize bytes, whichever
      // half they edit. The year lies low byte first: 0xE8 and 0x07 give 0xE8 | 0x07 << 8 = 2024.
      BoundValue record(TimeLayout::kSize);
      std::memcpy(record.data(), value, record.size());
      DebugPrint(u"control %d event 9 %04d-%02d-%02d %02d:%02d:%02d", id,
                 record[TimeLayout::kYear] | record[TimeLayout::kYear + 1] << 8, record[TimeLayout::kMonth],
                 record[TimeLayout::kDay], record[TimeLayout::kHour], record[TimeLayout::kMinute],
                 record[TimeLayout::kSecond]);
      control->SetValue(record);
      return 0;
    }
    default: break;
  }
  // The widths must match those given to BoundInteger when the page is built: 2 for a chosen
  // option, 8 for the fan step though its editor is an 8-bit one, and 1 for the switch.
  const size_t width = control->valueType == kValueOptionIndex ? 2 : control->valueType == kValueU8 ? 8 : 1;
  // Starting from zero clears the bytes that a narrow copy leaves alone. The bytes 02 00 of an
  // option index thus read as 2 on this little-endian platform.
  uint64_t number = 0;
  std::memcpy(&number, value, width);
  DebugPrint(u"control %d event 9 %ld", id, number);
  control->SetValue(BoundInteger(number, width));
  return 0;
}

// The setup that the controls share. Callers that set a value type do so before this call, and
// they give the value after it. The style must outlive the control. Every control leaves here in
// the normal state and focusable, so a caller that wants it disabled or out of the focus order
// must say so afterwards.
void Place(CControl* control, GuiPropertyListBuilder& style, int32_t x, int32_t y, int32_t width, int32_t height,
           uint32_t id) {
  CView* view = control->GetView();
  view->SetId(id);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  control->SetProperties(&style.List());
  control->SetBoundItem(control);
  control->SetChangeCallback(Report);
  control->SetState(kStateNormal);
  control->SetFocusable(true);
  control->RegisterFocus();
}

// Puts a plain label beside a control. It does not go through Place, so it has no id, no callback
// and no part in the focus. The width is 208 - 24 - 8 = 176, which ends 8 pixels short of the
// control in either column.
void Caption(CView* parent, int32_t x, int32_t y, StringView text, float size = theme::kBody,
             uint32_t colour = theme::kMutedText) {
  CLabel* label = Adopt(new CLabel(parent));
  label->textSize = static_cast<int32_t>(size);
  label->GetView()->SetColor(colour);
  label->GetView()->SetX(x);
  label->GetView()->SetY(y);
  label->GetView()->SetWidth(kLeftControl - kLeftCaption - 8);
  label->GetView()->SetHeight(kRowHeight);
  label->SetText(text);
}

// The colours of every control of the page, in every state, as a page description gives them.
GuiPropertyListBuilder& Look(GuiPropertyListBuilder& style) {
  // The builder is returned so that a caller can go on adding properties to the same list. Those
  // that need another value for one set here, such as the back colour of the combo boxes and
  // pickers, give it after this call.
  return style.Number(kPropTextColor, theme::kText)
      .Number(kPropBackColor, theme::kPanel)
      .Number(kPropFocusedTextColor, theme::kText)
      .Number(kPropDisabledTextColor, theme::kMutedText)
      .Number(kPropHoveredTextColor, theme::kText)
      .Number(kPropHoveredFocusedTextColor, theme::kText)
      .Number(kPropFocusedBackColor, theme::kFocusFill)
      .Number(kPropHoveredBackColor, kHoverFill)
      .Number(kPropHoveredFocusedBackColor, theme::kFocusFill)
      .Number(kPropDisabledBackColor, theme::kPanel)
      .Number(kPropBorder, 1)
      .Number(kPropBorderNormal, theme::kLine)
      .Number(kPropBorderFocused, theme::kAccent)
      .Number(kPropBorderDisabled, theme::kLine)
      .Number(kPropBorderHovered, theme::kMutedText)
      .Number(kPropBorderHoveredFocused, theme::kAccent)
      .Number(kPropFillNormal, theme::kGround)
      .Number(kPropFillFocused, theme::kFocusFill)
      .Number(kPropFillDisabled, theme::kPanel)
      .Number(kPropFillHovered, kHoverFill)
      .Number(kPropFillHoveredFocused, theme::kFocusFill)
      .Number(kPropTextX, 12);
}

// Builds the option record for a list from plain texts. The entries and the record are allocated
// with new because the list is handed pointers to them after this function has returned. The
// entries keep the order of the texts, so the index of a choice is its place in the call.
ChoicesEditor* Choices(std::initializer_list<const char16_t*> texts) {
  auto* entries = new ChoiceEntry[texts.size()];
  size_t i = 0;
  for (const char16_t* text : texts) entries[i++] = {{kEditorChoice}, 0, kValueText, text};
  return new ChoicesEditor{{kEditorChoices}, static_cast<uint16_t>(texts.size()), entries, nullptr};
}

// Makes a combo box whose value is the index of the chosen row, two bytes wide, as Report reads it
// back. The chosen index must be below the number of texts.
CComboBox* Combo(CView* parent, GuiPropertyListBuilder& style, int32_t y, uint32_t id, uint16_t chosen,
                 std::initializer_list<const char16_t*> texts) {
  auto* combo = Adopt(new CComboBox(parent));
  combo->SetValueType(kValueOptionIndex);
  ComboModel model;
  for (const char16_t* text : texts) model.rows.push_back({String(text), std::nullopt});
  combo->SetOptions(std::move(model));
  Place(combo, style, kLeftControl, y, kLeftWidth, kRowHeight, id);
  // The drop button is a control inside the combo box, and its pictures are set on it directly,
  // since the combo's style list carries only its size. Slots 2 and 4 reuse the normal and focused
  // pictures.
  CValueButton* drop = combo->DropButton();
  drop->stateImages[0].id = pictures::kDropNormal;
  drop->stateImages[1].id = pictures::kDropFocused;
  drop->stateImages[2].id = pictures::kDropNormal;
  drop->stateImages[3].id = pictures::kDropHovered;
  drop->stateImages[4].id = pictures::kDropFocused;
  combo->SetValue(BoundInteger(chosen, 2));
  drop->UpdateStateColors();
  return combo;
}

// The limits record must be of the kind that fits the value type: a numeric editor for the fan
// step, a text editor for the asset tag and the password. The shown value must have the width or
// form that Report reads for that type.
CEditBox* Edit(CView* parent, GuiPropertyListBuilder& style, int32_t y, uint32_t id, int32_t valueType,
               EditorRecord* limits, BoundValue shown) {
  auto* box = Adopt(new CEditBox(parent));
  box->SetOptions(limits);
  box->SetValueType(valueType);
  Place(box, style, kLeftControl, y, kLeftWidth, kRowHeight, id);
  box->SetValue(std::move(shown));
  return box;
}

// Gives both pickers their first value. The record is zeroed first, so when the clock cannot be
// read they still get one of full size, all zeros. The copy takes the smaller of the two sizes and
// so stays within both.
BoundValue Today() {
  BoundValue record(TimeLayout::kSize, 0);
  Time now{};
  if (Failed(Runtime().GetTime(&now, nullptr))) return record;
  std::memcpy(record.data(), &now, std::min(sizeof(now), record.size()));
  return record;
}

// The setup driver may have registered its texts already; the list's GUID finds them then.
HiiHandle OwnStrings() {
  if (const auto added = AddHiiPackageList(str::PackageList())) return *added;
  // A package list begins with its GUID, so offset 0 serves both for our own list and for each
  // exported one. A list that cannot be exported is passed over, and with no match the function
  // returns null.
  const Guid ours = ReadAt<Guid>(str::PackageList(), 0).ValueOr({});
  for (const HiiHandle handle : ListHiiHandles(HiiPackageType::Strings)) {
    const auto list = ExportHiiPackageList(handle);
    if (list && ReadAt<Guid>(*list, 0).ValueOr({}) == ours) return handle;
  }
  return nullptr;
}

Status Start() {
  // Connects drivers to every handle, and to their children, before any protocol is looked up,
  // since the display and the pointer may not have been started yet. The results are ignored: many
  // handles have no driver to connect.
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  auto* display = TRY(RequireProtocol<GraphicsOutputProtocol>());
  SelectGraphicsMode1024(display);
  TRY(LoadUiFonts());
  EngineHiiHandle = OwnStrings();  // the switches' and the error box's texts
  // The size is read after the mode has been selected, because that can change it. The blitter,
  // the root view and the pointer source must all get the same numbers.
  const auto width = static_cast<int32_t>(display->mode->info->width);
  const auto height = static_cast<int32_t>(display->mode->info->height);
  CGopBlitter::Instance().Attach(display, width, height);
  CGuiRoot& root = CGuiRoot::Instance();
  root.Build(width, height);
  CApplication::Instance().SetPointerSource(
      new CPointerDeviceSource(LocateProtocol<PointerDeviceProtocol>(), width, height));

  CView* ground = new CView(root.PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(theme::kGround);

  CPopupContainer* panel = Adopt(new CPopupContainer(ground));
  panel->cornerRadius = 8;
  panel->boxInset = 0;
  panel->fillColor = theme::kPanel;
  panel->borderColor = theme::kLine;
  CView* box = panel->GetView();
  box->SetFill(true);
  box->SetBorder(true);
  box->SetX(kPanelX);
  box->SetY(kPanelY);
  box->SetWidth(kPanelWidth);
  box->SetHeight(kPanelHeight);
  // Captions and controls become children of this inner view, not of the panel's own view, and
  // their coordinates are meant for the panel and not for the screen.
  CView* inside = panel->GetContainerView();
  Caption(inside, kLeftCaption, 16, u"Controls", theme::kTitle, theme::kText);

  // The property lists live as long as the page: a control keeps the list it was given.
  static GuiPropertyListBuilder plain, combo, list, toggle, tile, picker, bar, gauge;
  Look(plain);
  Look(combo)
      .Number(kPropButtonHeight, 24)
      .Number(kPropButtonWidth, 24)
      .Number(kPropListTextColor, theme::kText)
      .Number(kPropListBackColor, theme::kPanel);
  combo.Number(kPropListFocusedTextColor, theme::kAccent)
      .Number(kPropListFocusedBackColor, theme::kFocusFill)
      .Number(kPropListHoveredTextColor, theme::kText);
  combo.Number(kPropListHoveredBackColor, kHoverFill).Number(kPropBackColor, 0);
  Look(list)
      .Number(kPropListTextColor, theme::kText)
      .Number(kPropListBackColor, theme::kPanel)
      .Number(kPropListFocusedTextColor, theme::kAccent);
  list.Number(kPropListFocusedBackColor, theme::kFocusFill)
      .Number(kPropListHoveredTextColor, theme::kText)
      .Number(kPropListHoveredBackColor, kHoverFill);
  // The switch does not go through Look: its list holds only text colours and pictures. Its on and
  // off pictures are added in the loop below.
  toggle.Number(kPropSwitchTexts, 1)
      .Number(kPropTextColor, theme::kText)
      .Number(kPropFocusedTextColor, theme::kAccent)
      .Number(kPropDisabledTextColor, theme::kMutedText)
      .Number(kPropHoveredTextColor, theme::kText)
      .Number(kPropHoveredFocusedTextColor, theme::kAccent);
  // The four arrays run in step: normal, focused, disabled, hovered, hovered and focused. That is
  // why the ids are not in rising order. Each off id is its on id plus one, as 557 and 558 for the
  // focused pair. A change to one array's order must be made in all four.
  const uint32_t onIds[] = {549, 557, 551, 555, 553}, offIds[] = {550, 558, 552, 556, 554};
  const uint16_t onPictures[] = {pictures::kSwitchNormalOn, pictures::kSwitchFocusedOn, pictures::kSwitchDisabledOn,
                                 pictures::kSwitchHoveredOn, pictures::kSwitchHoveredFocusedOn};
  const uint16_t offPictures[] = {pictures::kSwitchNormalOff, pictures::kSwitchFocusedOff, pictures::kSwitchDisabledOff,
                                  pictures::kSwitchHoveredOff, pictures::kSwitchHoveredFocusedOff};
  for (size_t i = 0; i < std::size(onIds); ++i) {
    toggle.Number(onIds[i], onPictures[i]).Number(offIds[i], offPictures[i]);
  }
  tile.Number(kPropStateImageId1, pictures::kTileNormal)
      .Number(kPropStateImageId2, pictures::kTileLit)
      .Number(kPropStateImageId4, pictures::kTileSelected)
      .Number(kPropStateImageId5, pictures::kTileSelectedLit);
  Look(picker)
      .Number(kPropAutoHeight, 1)
      .Number(kPropLeftMargin, 6)
      .Number(kPropTopMargin, 6)
      .Number(kPropColumnGap, 4)
      .Number(kPropRowGap, 6);
  picker.Number(kPropBackColor, 0).Number(kPropFill, 1).Number(kPropFocusedTextColor, theme::kAccent);
  // Three columns of 80 with two gaps of 4 take 248 pixels. With the left margin of 6 that is 254,
  // which fits the control's width of 264.
  picker.Number(kPropColumnWidth, 80)
      .Number(kPropColumnHeight, 32)
      .Number(kPropIncreaseNormalId, pictures::kSpinUp)
      .Number(kPropIncreaseFocusedId, pictures::kSpinUpFocused);
  picker.Number(kPropDecreaseNormalId, pictures::kSpinDown).Number(kPropDecreaseFocusedId, pictures::kSpinDownFocused);
  gauge.Number(kPropStateImageId1, pictures::kTileSelected)
      .Number(kPropTextSize, 12)
      .Number(kPropImageLabelX, 20)
      .Number(kPropImageLabelY, 44);

  // The left column: a button, choices, entries, a switch, a greyed choice and the date.
  Caption(inside, kLeftCaption, Row(0), u"Boot Device");
  auto* button = Adopt(new CValueButton(inside));
  Place(button, plain, kLeftControl, Row(0), kLeftWidth, kRowHeight, kBootDevice);
  button->Label()->GetView()->SetX(12);
  button->SetText(u"Hard Disk");

  Caption(inside, kLeftCaption, Row(1), u"Fast Boot");
  Combo(inside, combo, Row(1), kFastBoot, 0, {u"Enabled", u"Disabled", u"Auto"});

  Caption(inside, kLeftCaption, Row(2), u"Fan Step");
  CEditBox* number =
      Edit(inside, plain, Row(2), kFanStep, kValueU8,
           new NumericEditor<uint8_t>{{kEditorUnsigned8}, 0, 255, 1, kDisplayUnsigned}, BoundInteger(5, 8));
  number->commitOnLeave = true;

  Caption(inside, kLeftCaption, Row(3), u"Asset Tag");
  Edit(inside, plain, Row(3), kAssetTag, kValueText, new TextEditor{{kEditorText}, 0, 16}, BoundText(u"Desk 12"));

  Caption(inside, kLeftCaption, Row(4), u"Password");
  Edit(inside, plain, Row(4), kPassword, kValuePassword, new TextEditor{{kEditorText}, 0, 12}, BoundText(u""));

  Caption(inside, kLeftCaption, Row(5), u"Wake on LAN");
  auto* wake = Adopt(new CSwitch(inside));
  Place(wake, toggle, kLeftControl, Row(5), 120, kRowHeight, kWakeOnLan);
  wake->SetValue(BoundInteger(0, 1));

  Caption(inside, kLeftCaption, Row(6), u"Secure Boot");
  CComboBox* secure = Combo(inside, combo, Row(6), kSecureBoot, 0, {u"Enabled", u"Disabled"});
  // Place has already set the normal state and registered the box, so the disabled state has to
  // come after it, and the registration is run again with that state in force.
  secure->SetState(kStateDisabled);
  secure->RegisterFocus();

  Caption(inside, kLeftCaption, Row(7), u"System Date");
  auto* date = Adopt(new CDatePicker(inside));
  date->SetValueType(kValueDate);
  date->ValueLabel()->marginY = kPickerMargin;
  Place(date, picker, kLeftControl, Row(7), kLeftWidth, kRowHeight, kSystemDate);
  // Date and time pickers each get a record of their own. Report writes a change back only to the
  // picker it came from, so neither the other picker nor the firmware's clock follows it.
  date->SetValue(Today());

  // The right column: a list, a row of tiles, a bar, two gauges and the time; the calendar above them.
  auto* calendar = Adopt(new CCalendar(inside));
  // The calendar spans 776 to 956 across and 8 to 64 down, which keeps it clear of the list that
  // starts at Row(0) = 72. It takes no input, so the focus that Place gave it is taken away again.
  Place(calendar, plain, kRightControl + 80, 8, 180, 56, kCalendar);
  calendar->SetFocusable(false);

  Caption(inside, kRightCaption, Row(0), u"Boot Mode");
  auto* modes = Adopt(new COptionList(inside));
  modes->SetValueType(kValueOptionIndex);
  // The list is placed with height 0 and gets its entries afterwards. It has room from 72 down to
  // the tiles at 204, so four entries may take up to 33 pixels each.
  Place(modes, list, kRightControl, Row(0), kRightWidth, 0, kBootMode);
  modes->SetOptions(Choices({u"UEFI", u"Legacy", u"UEFI and Legacy", u"Network"}));
  modes->SetValue(BoundInteger(0, 2));
  modes->UpdateStateColors();

  Caption(inside, kRightCaption, Row(2) + 24, u"Fan Profile");
  auto* profiles = Adopt(new CHorizontalListContainer(inside));
  CView* row = profiles->GetView();
  row->SetX(kRightControl);
  // The tiles' middle is 204 + 32 = 236, the same as their caption's, 216 + 20. The bar and the
  // gauges below are shifted against their captions for the same reason: 326 for the bar and 380
  // for the gauges.
  row->SetY(Row(2) + 12);
  row->SetWidth(3 * kTile + 2 * kTileGap);
  row->SetHeight(kTile);
  static GuiPropertyListBuilder spacing;
  spacing.Number(kPropListSpacing, kTileGap);
  profiles->SetProperties(&spacing.List());
  // The tiles are all placed at 0, 0 and get their real positions from the Relayout after the
  // loop, which has to wait until the last one is in. The middle tile starts as the selected one,
  // and Report keeps the selection to one from then on.
  for (uint32_t i = 0; i < 3; ++i) {
    auto* button = Adopt(new CImageButton(profiles->GetContainerView()));
    Place(button, tile, 0, 0, kTile, kTile, kProfileFirst + i);
    button->selected = i == 1;
    button->UpdateStateColors();
    tiles.push_back(button);
  }
  profiles->GetContainerView()->Relayout();

  Caption(inside, kRightCaption, Row(4) - 6, u"CPU Load");
  auto* load = Adopt(new CNumericBar(inside));
  // Nothing has been added to the bar's style list, so the bar is drawn with whatever the control
  // uses by itself.
  Place(load, bar, kRightControl, Row(4) + 6, 202, 16, 0);
  load->SetFocusable(false);
  load->SetValue(BoundInteger(36, 4), 100);

  Caption(inside, kRightCaption, Row(5) - 12, u"Fan Speed");
  auto* fan = Adopt(new CImageWithText(inside));
  Place(fan, gauge, kRightControl, Row(5) - 24, kTile, kTile, 0);
  fan->SetFocusable(false);
  fan->SetValue(BoundText(u"42%"));
  auto* still = Adopt(new CImageBox(inside));
  static GuiPropertyListBuilder plainTile;
  // This list is static like the others, since the picture box keeps it after Start has moved on.
  plainTile.Number(kPropStateImageId1, pictures::kTileNormal);
  Place(still, plainTile, kRightControl + kTile + kTileGap, Row(5) - 24, kTile, kTile, 0);
  still->SetFocusable(false);

  Caption(inside, kRightCaption, Row(7), u"System Time");
  auto* time = Adopt(new CTimePicker(inside));
  time->SetValueType(kValueTime);
  time->ValueLabel()->marginY = kPickerMargin;
  Place(time, picker, kRightControl, Row(7), kRightWidth, kRowHeight, kSystemTime);
  time->SetValue(Today());

  // The focus is set once every control has been registered. The first flush comes before the log
  // line, so that line means the page has been drawn. Run then handles the input, and Start
  // returns only when Run does.
  CApplication::Instance().FocusFirst();
  CCompositor::Instance().Flush();
  DebugPrint(u"controls ready");
  CApplication::Instance().Run();
  return EFI_SUCCESS;
}

}  // namespace

// The image returns success even when Start fails, so a failure, such as a missing display or
// fonts that do not load, shows only in the log.
Status ImageMain(Handle, SystemTable*) {
  const Status status = Start();
  if (Failed(status)) DebugPrint(u"controls demo failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
