/*
 * Builds and runs the fan page, where each fan has a row in a list and a curve editor of its own;
 * the editors lie on one spot and one is shown at a time. OpenAiroPage rereads the fan data,
 * builds the tree and shows the first fan, and from then on the item handlers do the work. They
 * reach the editor on view through the shared `page`, which counts only while PageAlive holds, and
 * the fan's record through FanRecord. Editors hold curves in plot units: EditorRecord converts on
 * the way in, PixelsToFanCurve on the way out to ApplyFanProfile. Handlers change the editor first
 * and refresh the controls afterwards, because button states, marks and help text are derived from
 * it.
 */
#include "boardtools/fan/fan_page.h"

#include <algorithm>
#include <cmath>

#include "boardtools/fan/curve_editor.h"
#include "boardtools/fan/fan_data.h"
#include "boardtools/hardware/board_info.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/upcalls.h"
#include "platform/base/format.h"
#include "platform/graphics/theme.h"
#include "platform/services/hii_strings.h"
#include "platform/services/protocol.h"
#include "strings/foyer/boardtools.h"
#include "strings/foyer/textconsole.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer {

CControl* CreateFanCurveEditor(CView* parent) { return new CFanCurveEditor(parent); }

// With both arguments null the hint branch of OpenAiroPage is skipped, so the hotkey goes straight
// to opening the page.
void OnHotkeyAiro() { OpenAiroPage(nullptr, nullptr); }

namespace tools {
namespace {

using namespace gui;

// Installing this interface starts the board's fan tuning, which has rewritten the fan settings when it returns.
constexpr Guid kFanTuningGuid = "11E1E16E-6536-45B2-B4BD-1BD92C0516DC"_guid;

// Object ids, which are also the element ids of the templates.
enum Object : uint32_t {
  // PageAlive also compares this id, to tell the fan page's own root from another tree at the same
  // address.
  kRoot = 43008,
  kHeaderBand = 43009,
  kListPanel = 43010,
  kGraph = 43011,
  kGraphDimmed = 43012,
  kListArea = 43013,
  kFanList = 43014,
  kOptimize = 43015,
  // Every fan row carries this one id, so a row is told from the others by the name in its payload
  // and not by NodeFindByObjectId.
  kFanRowObject = 43017,
  kFanPicture = 43018,
  kSwitchRow = 43019,
  kModeSwitch = 43020,
  kEditorArea = 43021,
  kBottomPanel = 43022,
  kProfileBar = 43023,
  kProfileBack = 43024,
  kStandardButton = 43025,
  kSilentButton = 43026,
  kTurboButton = 43027,
  kFullSpeedButton = 43028,
  kManualButton = 43029,
  kFanOffBox = 43030,
  kFanOffLabel = 43031,
  kButtonBar = 43032,
  kUndo = 43033,
  kApplyAll = 43034,
  kApply = 43089,
  kExit = 43091,
  kTitle = 43092,
  kHelp = 43093,
  kSpeedLabel = 43094,
  kSpeedValue = 43095,
  kFanHeading = 43096,
  // Shared by the editors of all fans, which is why FindFanCurveEditor searches by fan name.
  kEditorObject = 0xE000,
  // The id of the first point; the others follow it upwards, and the same ids repeat under each
  // editor.
  kFirstPointObject = 0xE001,
};

// The two fans that never get "Apply All". The pump also has no profile buttons, see ShowFan.
constexpr uint32_t kCpuFanId = 14, kPumpId = 18;

// The profile buttons, in their order on the bar.
struct ProfileButton {
  uint32_t object;
  uint32_t profile;
};
// BuildAiroPage copies `profile` into each button's payload number, which is where
// OnFanProfileButton reads it back.
constexpr ProfileButton kProfileButtons[] = {{kStandardButton, kStandard},
                                             {kSilentButton, kSilent},
                                             {kTurboButton, kTurbo},
                                             {kFullSpeedButton, kFullSpeedProfile},
                                             {kManualButton, kManual}};

// An unknown profile gives the Standard button, so there is still a button to take the focus.
uint32_t ButtonOf(uint32_t profile) {
  for (const ProfileButton& button : kProfileButtons) {
    if (button.profile == profile) return button.object;
  }
  return kStandardButton;
}

// The handlers, declared for the templates.
int64_t StartFanTuning(GuiItem*, const void*);
int64_t OnFanModeSwitch(GuiItem*, const void* value);
int64_t OnFanProfileButton(GuiItem* item, const void*);
int64_t OnFanOffToggle(GuiItem*, const void*);
int64_t OnFanUndo(GuiItem*, const void*);
int64_t OnFanApplyAll(GuiItem*, const void*);
int64_t ApplyFanPageCurve(GuiItem*, const void*);
int64_t CloseAiroPage(GuiItem*, const void*);

// Each row names its handler, text, node kind, parent and ids, and the empty row ends the list.
// The fan rows and the curve editors are not here, because their number follows kFanChannels;
// BuildAiroPage appends them to kFanList and kEditorArea.
constexpr GuiNodeTemplate kPage[] = {
    // clang-format off
    {nullptr, 0, 0, 0, kPageNode, 0, kRoot, kRoot},
    {nullptr, 0, 0, 0, kImageBoxNode, kRoot, kHeaderBand, kHeaderBand},
    {nullptr, 0, 0, 0, kImageBoxNode, kRoot, kListPanel, kListPanel},
    {nullptr, 0, 0, 0, kImageBoxNode, kRoot, kGraph, kGraph},
    {nullptr, 0, 0, 0, kImageBoxNode, kRoot, kGraphDimmed, kGraphDimmed},
    {nullptr, str::kFanPageTitle, 0, kValueText, kStaticTextNode, kRoot, kTitle, kTitle},
    {nullptr, str::kFanPageHelp, 0, kValueText, kStaticTextNode, kRoot, kHelp, kHelp},
    {StartFanTuning, str::kFanOptimize, 0, kValueText, kValueButtonNode, kRoot, kOptimize, kOptimize},
    {nullptr, 0, 0, 0, kPageNode, kRoot, kListArea, kListArea},
    {nullptr, 0, 0, 0, kImageBoxNode, kRoot, kFanPicture, kFanPicture},
    {nullptr, str::kFanSpeedNow, 0, kValueText, kStaticTextNode, kRoot, kSpeedLabel, kSpeedLabel},
    {nullptr, 0, 0, kValueText, kStaticTextNode, kRoot, kSpeedValue, kSpeedValue},
    {nullptr, 0, 0, 0, kVerticalListNode, kListArea, kFanList, kFanList},
    {nullptr, 0, 0, kValueText, kStaticTextNode, kRoot, kFanHeading, kFanHeading},
    {nullptr, 0, 0, 0, kPageNode, kRoot, kSwitchRow, kSwitchRow},
    {OnFanModeSwitch, 0, 0, 0, kSwitchNode, kSwitchRow, kModeSwitch, kModeSwitch},
    {nullptr, 0, 0, 0, kPageNode, kRoot, kEditorArea, kEditorArea},
    {nullptr, 0, 0, 0, kPageNode, kRoot, kBottomPanel, kBottomPanel},
    {nullptr, 0, 0, 0, kPageNode, kBottomPanel, kProfileBar, kProfileBar},
    {nullptr, 0, 0, 0, kImageBoxNode, kProfileBar, kProfileBack, kProfileBack},
    {OnFanProfileButton, str::kFanStandard, 0, kValueText, kValueButtonNode, kProfileBar, kStandardButton, kStandardButton},
    {OnFanProfileButton, str::kFanSilent, 0, kValueText, kValueButtonNode, kProfileBar, kSilentButton, kSilentButton},
    {OnFanProfileButton, str::kFanTurbo, 0, kValueText, kValueButtonNode, kProfileBar, kTurboButton, kTurboButton},
    {OnFanProfileButton, str::kFanFullSpeed, 0, kValueText, kValueButtonNode, kProfileBar, kFullSpeedButton, kFullSpeedButton},
    {OnFanProfileButton, str::kFanManual, 0, kValueText, kValueButtonNode, kProfileBar, kManualButton, kManualButton},
    {OnFanOffToggle, 0, 0, 0, kImageButtonNode, kProfileBar, kFanOffBox, kFanOffBox},
    {nullptr, str::kFanOff, 0, kValueText, kStaticTextNode, kProfileBar, kFanOffLabel, kFanOffLabel},
    {nullptr, 0, 0, 0, kPageNode, kBottomPanel, kButtonBar, kButtonBar},
    {OnFanUndo, str::kFanUndo, 0, kValueText, kValueButtonNode, kButtonBar, kUndo, kUndo},
    {OnFanApplyAll, str::kFanApplyAll, 0, kValueText, kValueButtonNode, kButtonBar, kApplyAll, kApplyAll},
    {ApplyFanPageCurve, str::kFanApply, 0, kValueText, kValueButtonNode, kButtonBar, kApply, kApply},
    {CloseAiroPage, str::kFanExit, 0, kValueText, kValueButtonNode, kButtonBar, kExit, kExit},
    {},
    // clang-format on
};

// Only template elements are listed. The items of fan rows, editors and points get their kinds in
// BuildAiroPage.
constexpr ElementKind kKinds[] = {
    {kRoot, item_kind::kEscapeRoot},
    {kOptimize, item_kind::kActivatable},
    {kModeSwitch, item_kind::kFanModeSwitch},
    {kStandardButton, item_kind::kActivatable},
    {kSilentButton, item_kind::kActivatable},
    {kTurboButton, item_kind::kActivatable},
    {kFullSpeedButton, item_kind::kActivatable},
    {kManualButton, item_kind::kActivatable},
    {kFanOffBox, item_kind::kActivatable},
    {kUndo, item_kind::kActivatable},
    {kApplyAll, item_kind::kActivatable},
    {kApply, item_kind::kActivatable},
    {kExit, item_kind::kActivatable},
};

using namespace theme;
constexpr uint32_t kCentre = 1;
constexpr float kButtonText = kDialogText;

// The layout, on the 1024 x 768 grid. The plot picture's axes meet the 495 x 246 plot of the editors.
constexpr int32_t kGraphX = 304, kGraphY = 233, kGraphWidth = 546, kGraphHeight = 289;
// The editor is the plot with kPlotOffset on every side: 495 + 2 x 10 = 515 wide and 246 + 2 x 10
// = 266 high. Its position is relative to kEditorArea, so the plot begins at 34 + 10 = 44 and 3 +
// 10 = 13 inside the picture. A change to one of these numbers needs the others changed too, or
// the curve leaves the drawn axes.
constexpr int32_t kEditorX = 34, kEditorY = 3, kEditorWidth = 515, kEditorHeight = 266, kPlotOffset = 10;
constexpr int32_t kPanelX = 24, kPanelY = 120, kPanelWidth = 256, kPanelHeight = 600;
// The list area has room for five rows, 5 x 48 = 240, and begins 16 below the panel's top, so it
// ends at 256, clear of the fan picture at 296.
constexpr int32_t kRowHeight = 48;
// The bottom panel ends where the list panel does: 538 + 182 = 720 and 120 + 600 = 720.
constexpr int32_t kBottomX = 304, kBottomY = 538, kBottomWidth = 696, kBottomHeight = 182;
// Both rows of buttons come out equally wide: 4 x 132 + 128 = 656 for the profiles and 3 x 168 +
// 152 = 656 for the bar below, inside the 664 that the panel leaves between its margins.
constexpr int32_t kProfileWidth = 128, kProfileStep = 132, kButtonWidth = 152, kButtonStep = 168, kButtonHeight = 40;
constexpr int32_t kButtonTextInset = 16;  // the least room on either side of a button's text

// Gives the place only, without EndOf, so an object that needs records of its own, such as
// kFanOffBox, can add them and then close its block itself. PLACE closes the block at once.
#define AT(object, x, y, w, h) \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, w), Prop(object, kPropHeight, h)
#define PLAIN(object) Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0), Prop(object, kPropShadow, 0)
#define TEXT(object, colour, size)                                                                                    \
  Prop(object, kPropTextColor, colour), Prop(object, kPropTextSize, size), Prop(object, kPropVerticalAlign, kCentre), \
      Prop(object, kPropDisabledTextColor, kMutedText), PLAIN(object)
// A flat button: a line around a panel-coloured box, the accent and the focus fill when it has the focus, greyed
// when it cannot be used.
#define BUTTON(object)                                                                                                 \
  Prop(object, kPropTextColor, kText), Prop(object, kPropBackColor, kPanel), Prop(object, kPropTextSize, kButtonText), \
      Prop(object, kPropTextAlign, kCentre), Prop(object, kPropVerticalAlign, kCentre),                                \
      Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropDisabledTextColor, kGreyedText),                 \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent),                 \
      Prop(object, kPropFocusedBackColor, kFocusFill), Prop(object, kPropHoveredBackColor, kHover),                    \
      Prop(object, kPropHoveredFocusedBackColor, kFocusFill), Prop(object, kPropDisabledBackColor, kPanel),            \
      Prop(object, kPropExtraColor, kAccent), SCREEN_BOX_LINE(object), Prop(object, kPropFill, 0),                     \
      Prop(object, kPropBorder, 1), Prop(object, kPropShadow, 0)
#define PICTURE(object, id) Prop(object, kPropStateImageId1, id), PLAIN(object)
#define BOX(object, colour) Prop(object, kPropBackColor, colour), PLAIN(object)
// An object placed with one of the looks above.
#define PLACE(object, x, y, w, h, look, ...) \
  AT(object, x, y, w, h), look(object __VA_OPT__(, ) __VA_ARGS__), EndOf(object)

// The table is applied twice: to the templates by BuildTreeFromTemplates, and to the list once the
// fan rows exist. In the block of kFanRowObject the border and the alignment follow BUTTON on
// purpose, as they replace the values that BUTTON gives.
constexpr GuiPropertyRecord kTable[] = {
    PLACE(kRoot, 0, 0, 1024, 768, BOX, kGround),
    PLACE(kHeaderBand, 0, 0, 1024, 64, BOX, kPanel),
    PLACE(kTitle, 24, 12, 560, 40, TEXT, kAccent, theme::kTitle),
    PLACE(kOptimize, 848, 14, kButtonWidth, 36, BUTTON),
    PLACE(kHelp, 24, 72, 976, 40, TEXT, kMutedText, kBody),
    PLACE(kListPanel, kPanelX, kPanelY, kPanelWidth, kPanelHeight, BOX, kPanel),
    PLACE(kListArea, kPanelX, kPanelY + 16, kPanelWidth, 5 * kRowHeight, PLAIN),
    PLACE(kFanList, 0, 0, kPanelWidth, 5 * kRowHeight, PLAIN),
    AT(kFanRowObject, 0, 0, kPanelWidth, kRowHeight),
    BUTTON(kFanRowObject),
    Prop(kFanRowObject, kPropBorder, 0),
    Prop(kFanRowObject, kPropTextAlign, 0),
    Prop(kFanRowObject, kPropMarginX, 24),
    EndOf(kFanRowObject),
    PLACE(kFanPicture, kPanelX + 24, kPanelY + 296, 48, 48, PICTURE, pictures::kFanStill),
    PLACE(kSpeedLabel, kPanelX + 88, kPanelY + 292, 160, 20, TEXT, kMutedText, kSmall),
    PLACE(kSpeedValue, kPanelX + 88, kPanelY + 314, 160, 28, TEXT, kText, kReadout),
    // The name of the fan on view heads its switch and curve, level with the first row of the list.
    PLACE(kFanHeading, kGraphX, kPanelY + 20, kGraphWidth, kRowHeight - 8, TEXT, kText, kSubheading),
    PLACE(kSwitchRow, kGraphX, 176, kGraphWidth, 48, PLAIN),
    AT(kModeSwitch, 0, 4, 120, 40),
    Prop(kModeSwitch, kPropSwitchTexts, kSwitchPwmDc),
    SCREEN_SWITCH_TRACKS(kModeSwitch),
    Prop(kModeSwitch, kPropTextColor, kText),
    Prop(kModeSwitch, kPropTextSize, kSwitchText),
    PLAIN(kModeSwitch),
    EndOf(kModeSwitch),
    PLACE(kGraph, kGraphX, kGraphY, kGraphWidth, kGraphHeight, PICTURE, pictures::kFanGraph),
    PLACE(kGraphDimmed, kGraphX, kGraphY, kGraphWidth, kGraphHeight, PICTURE, pictures::kFanGraphDimmed),
    PLACE(kEditorArea, kGraphX, kGraphY, kGraphWidth, kGraphHeight, PLAIN),
    PLACE(kBottomPanel, kBottomX, kBottomY, kBottomWidth, kBottomHeight, BOX, kPanel),
    PLACE(kProfileBar, 16, 16, kBottomWidth - 32, 96, PLAIN),
    PLACE(kProfileBack, 0, 0, 5 * kProfileStep - 4, kButtonHeight, BOX, kPanel),
    PLACE(kStandardButton, 0, 0, kProfileWidth, kButtonHeight, BUTTON),
    PLACE(kSilentButton, kProfileStep, 0, kProfileWidth, kButtonHeight, BUTTON),
    PLACE(kTurboButton, 2 * kProfileStep, 0, kProfileWidth, kButtonHeight, BUTTON),
    PLACE(kFullSpeedButton, 3 * kProfileStep, 0, kProfileWidth, kButtonHeight, BUTTON),
    PLACE(kManualButton, 4 * kProfileStep, 0, kProfileWidth, kButtonHeight, BUTTON),
    AT(kFanOffBox, 0, 60, 24, 24),
    Prop(kFanOffBox, kPropStateImageId1, pictures::kTickOff),
    Prop(kFanOffBox, kPropStateImageId1 + 1, pictures::kTickOffLit),
    Prop(kFanOffBox, kPropStateImageId1 + 3, pictures::kTickOn),
    Prop(kFanOffBox, kPropStateImageId1 + 4, pictures::kTickOnLit),
    PLAIN(kFanOffBox),
    EndOf(kFanOffBox),
    PLACE(kFanOffLabel, 32, 56, 300, 32, TEXT, kText, kBody),
    PLACE(kButtonBar, 16, 126, kBottomWidth - 32, kButtonHeight, PLAIN),
    PLACE(kUndo, 0, 0, kButtonWidth, kButtonHeight, BUTTON),
    PLACE(kApplyAll, kButtonStep, 0, kButtonWidth, kButtonHeight, BUTTON),
    PLACE(kApply, 2 * kButtonStep, 0, kButtonWidth, kButtonHeight, BUTTON),
    PLACE(kExit, 3 * kButtonStep, 0, kButtonWidth, kButtonHeight, BUTTON),
    kEndOfTable,
};
#undef PLACE
#undef AT
#undef PLAIN
#undef TEXT
#undef BUTTON
#undef PICTURE
#undef BOX

// The page of this run, and the fan on view.
struct FanPage {
  // Not owned: the tree belongs to the run's `trees`. The pointer can outlive the tree, so read it
  // through PageAlive or Node.
  GuiNode* root = nullptr;
  // The editor node on view, a child of kEditorArea, or null when the chosen fan has no editor.
  GuiNode* editor = nullptr;
};
// The one state shared by all handlers. OpenAiroPage clears and fills it, and ShowEditor moves
// `editor`.
FanPage page;

// The page's tree lives only as long as the run that built it.
bool PageAlive() {
  // InsideRun is asked before CurrentRun, since there is no run to look into otherwise.
  if (page.root == nullptr || !InsideRun()) return false;
  // A later run may have put another tree where this one was: only the fan page's own root counts.
  const auto& trees = CurrentRun().trees;
  // The addresses are compared first and the id is read through the run's own pointer, so a stale
  // page.root is never dereferenced.
  return std::any_of(trees.begin(), trees.end(),
                     [](const auto& tree) { return tree.get() == page.root && tree->objectId == kRoot; });
}

// Null once the page is gone, so code that goes through here or through Widget turns into a no-op
// instead of touching a destroyed tree.
GuiNode* Node(uint32_t object) { return PageAlive() ? NodeFindByObjectId(page.root, object) : nullptr; }
CControl* Widget(uint32_t object) {
  GuiNode* node = Node(object);
  return node != nullptr ? node->widget : nullptr;
}

// The cast holds because ShowEditor takes only children of kEditorArea, and BuildAiroPage puts
// nothing but curve editors there.
CFanCurveEditor* Editor() {
  return PageAlive() && page.editor != nullptr ? static_cast<CFanCurveEditor*>(page.editor->widget) : nullptr;
}

// This is the record in the fan data, which is what the fan has now. The editor's own table can
// differ from it, as it is in plot units and may be older.
const FanCurveRecord* Record() {
  const CFanCurveEditor* editor = Editor();
  return editor != nullptr ? FanRecord(editor->FanId()) : nullptr;
}

// Asks the editor and not the record, so the answer changes with SetMode, before the profile has
// been applied to the fan.
bool IsManual() {
  const CFanCurveEditor* editor = Editor();
  return editor != nullptr && editor->Profile() == kManual;
}

// Showing sets kStateNormal, which also lifts a disabled state. A control that must stay greyed
// therefore needs SetEnabled after this call, as in UpdateFanOffOption.
void SetFanNodeVisible(uint32_t object, bool visible) {
  if (CControl* widget = Widget(object)) {
    widget->SetState(visible ? kStateNormal : kStateHidden);
    widget->RegisterFocus();
  }
}

// Greyed and out of the pointer's reach, or back to normal; the control's own state is left alone.
void SetDimmed(uint32_t object, bool dimmed) {
  // Unlike SetEnabled this leaves the state as it was, so a button that was disabled before the
  // page was greyed is still in kStateDisabled when the greying ends.
  CControl* widget = Widget(object);
  if (widget == nullptr) return;
  widget->shownAsDisabled = dimmed;
  widget->GetView()->SetInteractive(!dimmed);
  widget->UpdateStateColors();
  widget->GetView()->RequestRender();
}

void SetEnabled(uint32_t object, bool enabled) {
  CControl* widget = Widget(object);
  // A hidden control is left out, because either state set below would replace kStateHidden and
  // bring it back.
  if (widget == nullptr || widget->GetState() == kStateHidden) return;
  widget->SetState(enabled ? kStateNormal : kStateDisabled);
  widget->GetView()->SetInteractive(enabled);
  widget->RegisterFocus();
  widget->UpdateStateColors();
  widget->GetView()->RequestRender();
}

void Focus(uint32_t object) {
  // The focus stays where it is when the target is not visible, as with a profile button while the
  // pump is on view.
  if (CControl* widget = Widget(object); widget != nullptr && widget->GetView()->GetVisible()) {
    CApplication::Instance().SetFocusView(widget->GetView());
  }
}

// The button of a profile takes the focus.
void FocusFanPageItem(uint32_t profile) { Focus(ButtonOf(profile)); }

// The chosen profile's button keeps a mark while the focus is elsewhere.
void MarkProfile(uint32_t profile) {
  // Walks all buttons so that the old mark goes as the new one comes. An unknown profile clears
  // every mark, although ButtonOf would send the focus to Standard.
  for (const ProfileButton& button : kProfileButtons) {
    if (CControl* widget = Widget(button.object)) {
      widget->focusedMark = button.profile == profile;
      widget->UpdateStateColors();
    }
  }
}

void SetText(uint32_t object, StringView text) {
  if (CControl* widget = Widget(object)) {
    widget->SetValueType(kValueText);
    widget->SetValue(BoundText(text));
  }
}

// The help line shows string 265, which takes the text that suits the profile in every language.
void ShowHelp() {
  // The choice depends on the editor's profile, so call this after SetMode or ShowEditor. The node
  // stays bound to the same string id; the string behind it is replaced, and the node is then
  // refreshed to pick it up.
  const String text = OwnText(IsManual() ? str::kFanHelpManual : str::kFanHelp);
  HiiWriteStringAllLanguages(EngineHiiHandle, str::kFanPageHelp, text);
  if (GuiNode* help = Node(kHelp)) NodeRefreshText(help);
}

void ShowSpeed() {
  const CFanCurveEditor* editor = Editor();
  if (editor == nullptr) return;
  // The speed items lie in fan-id order, so the offset from kFirstFanId picks the item: a fan two
  // ids above the first reads the item two above kFirstFanRpm.
  const uint64_t rpm = GetCpuInfoValue(kFirstFanRpm + editor->FanId() - kFirstFanId);
  SetText(kSpeedValue, Format(OwnText(str::kFanSpeedRpm), rpm));
}

// "Optimize All" keeps its place at the header's right end and grows to the left when its text needs more room than
// the button has, as in some languages.
void FitOptimizeButton() {
  // Needs the widget and its label, so it runs after GuiShowPage. With a scale of 1 the button
  // spans 848 to 1000; a text 170.2 wide needs 171 + 32 = 203, so the button moves to x = 797 and
  // still ends at 1000.
  auto* button = static_cast<CValueButton*>(Widget(kOptimize));
  if (button == nullptr) return;
  CView* view = button->GetView();
  const auto needed = static_cast<int32_t>(std::ceil(button->Label()->MeasureWidth())) +
                      static_cast<int32_t>(2 * kButtonTextInset * UiScaleX);
  // The button only ever grows; short texts keep the width from the table.
  if (needed <= view->GetWidth()) return;
  const int32_t right = view->GetX() + view->GetWidth();
  view->SetWidth(needed);
  view->SetX(right - needed);
}

// The two pictures share one place, so exactly one of them is shown.
void SetFanGraphLook(bool normal) {
  SetFanNodeVisible(kGraph, normal);
  SetFanNodeVisible(kGraphDimmed, !normal);
}

void SetApplyAllVisible(bool visible) { SetFanNodeVisible(kApplyAll, visible); }

// The fan id decides only the first two cases. The manual test looks at the editor on view, so the
// answer is right only for that fan's id.
bool WithoutApplyAll(uint32_t fanId) { return fanId == kCpuFanId || fanId == kPumpId || IsManual(); }

// Mind the sense of the parameter: true greys Apply and Undo. Apply All can only be taken away
// here; showing it is up to the caller, who must do that before this call.
void SetFanEditButtonsState(bool disabled) {
  SetEnabled(kApply, !disabled);
  SetEnabled(kUndo, !disabled);
  if (const CFanCurveEditor* editor = Editor(); editor != nullptr && WithoutApplyAll(editor->FanId())) {
    SetApplyAllVisible(false);
  }
}

// Changes the picture of the box only. The value that reaches the fan is the editor's FanOff,
// which callers set separately.
void SetTicked(bool ticked) {
  if (auto* box = static_cast<CImageButton*>(Widget(kFanOffBox))) {
    box->selected = ticked;
    box->UpdateStateColors();
    box->GetView()->RequestRender();
  }
}

// Fan off exists for DC chassis headers; it means something only for a manual curve.
void UpdateFanOffOption(bool supported, uint32_t profile) {
  if (!supported) {
    SetFanNodeVisible(kFanOffBox, false);
    SetFanNodeVisible(kFanOffLabel, false);
    return;
  }
  // Shown first and then enabled or disabled: SetEnabled skips hidden controls, and showing would
  // undo a disabled state set earlier.
  SetFanNodeVisible(kFanOffBox, true);
  SetFanNodeVisible(kFanOffLabel, true);
  const bool manual = profile == kManual;
  SetEnabled(kFanOffBox, manual);
  SetEnabled(kFanOffLabel, manual);
  // This can bring Apply All back for a fan that must not have it, so callers hide it again
  // afterwards where WithoutApplyAll holds.
  SetApplyAllVisible(!manual);
}

// Plot units to temperatures and duties, as the fan takes them.
FanCurve Degrees(FanCurve curve) {
  // The parameter is a copy, so the caller's curve stays in plot units.
  PixelsToFanCurve(curve);
  return curve;
}

bool IsFanCurveEdited() {
  const CFanCurveEditor* editor = Editor();
  if (editor == nullptr) return false;
  FanCurve live{};
  editor->GetPoints(live);
  // Both curves go through the same conversion before they are compared. A move too small to
  // change a temperature or a duty is thus no edit, and neither is a point dragged back to where
  // it was.
  const FanCurve stored = Degrees(editor->GetCurveTable().manual);
  live = Degrees(live);
  const bool curveChanged =
      !std::equal(std::begin(live.temperatures), std::end(live.temperatures), std::begin(stored.temperatures)) ||
      !std::equal(std::begin(live.duties), std::end(live.duties), std::begin(stored.duties));
  // A "Fan off" not yet applied counts as an edit too, or releasing a point would take Apply away from it.
  return curveChanged || editor->FanOff() != (editor->GetCurveTable().fanOff != 0);
}

void ApplyEditedFanCurve() {
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr) return;
  FanCurve curve{};
  editor->GetPoints(curve);
  editor->GetView()->RequestRender();
  // ApplyFanProfile takes temperatures and duties, so the points must leave plot units first. They
  // are passed for every profile, though only the manual one needs them.
  PixelsToFanCurve(curve);
  ApplyFanProfile(editor->FanId(), editor->CurveType(), editor->Profile(), editor->FanOff(), &curve);
  ShowSpeed();
  // The easy page's chart follows what the fans were given.
  RefreshEasyFanChart();
}

// A record ready for the editor: the manual curve kept valid, and every curve in plot units. When the page is built
// its points start where each quotient is truncated, T x 495 / 100 and 246 - P x 246 / 100 for the whole percent P,
// which the curves' own conversion rounds instead.
FanCurveRecord EditorRecord(const FanCurveRecord& record, bool truncatedPoints = false) {
  FanCurveRecord copy = record;
  // Points below the fan's limits are raised to them. This is done on a copy and before the
  // conversion, while the values are still degrees and duties; in plot units a higher duty is a
  // smaller y, and `max` would work the wrong way.
  for (uint32_t& t : copy.manual.temperatures) t = std::max(t, copy.baseTemperature);
  for (uint32_t& d : copy.manual.duties) d = std::max(d, copy.minimumDuty);
  // The last point stays at full duty whatever the record says, so the fan runs at its fastest at
  // the top of the curve.
  copy.manual.duties[FanCurve::kPoints - 1] = 255;
  // Kept because the next call overwrites copy.manual with plot units, and the loop below needs
  // the original values.
  const FanCurve manual = copy.manual;
  ConvertFanCurvesToPixels(copy);
  if (truncatedPoints) {
    constexpr uint32_t kWholePercent = 100;
    for (uint32_t i = 0; i < FanCurve::kPoints; ++i) {
      // The product comes first, as T / 100 alone would be 0 for any temperature below 100. For
      // example, 70 x 495 / 100 = 346.5, which gives 346 here and 347 when rounded.
      copy.manual.temperatures[i] = manual.temperatures[i] * kFanPlotWidth / kWholePercent;
      // Duty grows upwards but y is counted from the top. 75 percent gives 246 - 184 = 62, with
      // 184.5 cut to 184; 100 percent gives 0 and 0 percent gives 246. The percent must not exceed
      // 100, or the unsigned subtraction would wrap.
      copy.manual.duties[i] = kFanPlotHeight - PercentFromDuty(manual.duties[i]) * kFanPlotHeight / kWholePercent;
    }
  }
  return copy;
}

void SetFanSwitchRowVisible(bool visible) {
  SetFanNodeVisible(kSwitchRow, visible);
  SetFanNodeVisible(kModeSwitch, visible);
}

void ShowSwitchFor(const FanCurveRecord& record) {
  auto* toggle = static_cast<CSwitch*>(Widget(kModeSwitch));
  if (toggle == nullptr) return;
  SetFanSwitchRowVisible(true);
  // 1 stands for PWM and 0 for everything else, the same coding that OnFanModeSwitch reads back.
  toggle->SetValue(BoundInteger(record.curveType == kPwmCurve ? 1 : 0, 1));
}

// The fan-off box and its label lie on the same bar but are left to UpdateFanOffOption, since they
// follow the fan's support for it.
void ShowProfileBar(bool shown) {
  SetFanNodeVisible(kProfileBack, shown);
  for (const ProfileButton& button : kProfileButtons) SetFanNodeVisible(button.object, shown);
}

// All editors have the same place and size, so any left visible would lie over or under the chosen
// one.
void HideFanCurveEditors() {
  if (GuiNode* area = Node(kEditorArea)) {
    for (GuiNode* editor = area->firstChild; editor != nullptr; editor = editor->nextSibling) {
      if (editor->View() != nullptr) editor->View()->SetVisible(false);
    }
  }
}

// Returns null for a fan that had no record when the page was built, as BuildAiroPage makes no
// editor for it. Callers have to expect that.
GuiNode* FindFanCurveEditor(StringId name) {
  GuiNode* area = Node(kEditorArea);
  for (GuiNode* editor = area != nullptr ? area->firstChild : nullptr; editor != nullptr;
       editor = editor->nextSibling) {
    if (HasItem(*editor) && editor->item->Payload().text == name) return editor;
  }
  return nullptr;
}

void ShowEditor(GuiNode* editor) {
  HideFanCurveEditors();
  // Set even when `editor` is null: Editor() then gives null too, and the handlers do nothing
  // instead of acting on the fan shown before.
  page.editor = editor;
  if (editor == nullptr || editor->View() == nullptr) return;
  editor->View()->SetVisible(true);
  editor->View()->BringToFront();
}

// The row of the fan on view keeps a mark while the focus is elsewhere.
void MarkFanRow(StringId name) {
  GuiNode* list = Node(kFanList);
  for (GuiNode* row = list != nullptr ? list->firstChild : nullptr; row != nullptr; row = row->nextSibling) {
    if (row->widget == nullptr || !HasItem(*row)) continue;
    row->widget->focusedMark = row->item->Payload().text == name;
    row->widget->UpdateStateColors();
  }
}

// A fan chosen: its editor, its switch, and the controls its kind has.
void ShowFan(GuiNode* editorNode) {
  // Must come first, because Editor(), Record() and IsManual() below all answer for the editor
  // that this puts on view.
  ShowEditor(editorNode);
  if (editorNode != nullptr && HasItem(*editorNode)) {
    const auto name = static_cast<StringId>(editorNode->item->Payload().text);
    MarkFanRow(name);
    SetText(kFanHeading, OwnText(name));
  }
  const CFanCurveEditor* editor = Editor();
  const FanCurveRecord* record = Record();
  if (editor == nullptr || record == nullptr) return;
  ShowSwitchFor(*record);
  MarkProfile(editor->Profile());
  SetTicked(editor->FanOff());
  ShowHelp();
  ShowSpeed();
  // The pump offers its mode switch and Exit but no profiles. Apply All is hidden after
  // UpdateFanOffOption, which may have shown it.
  if (editor->FanId() == kPumpId) {
    ShowProfileBar(false);
    UpdateFanOffOption(record->fanOffSupported != 0, editor->Profile());
    SetEnabled(kUndo, false);
    SetEnabled(kApply, false);
    SetApplyAllVisible(false);
    Focus(kExit);
    return;
  }
  ShowProfileBar(true);
  UpdateFanOffOption(record->fanOffSupported != 0, editor->Profile());
  // Each editor keeps its unapplied points while another fan is on view, so Apply and Undo come
  // back on return. That takes the manual profile, the edited flag and a real difference from the
  // stored curve.
  SetFanEditButtonsState(!(IsManual() && editor->Edited() && IsFanCurveEdited()));
  // UpdateFanOffOption shows Apply All only for fans that support fan off; this line covers the
  // other chassis fans.
  if (!IsManual() && !WithoutApplyAll(editor->FanId())) SetApplyAllVisible(true);
  // Comes last because Focus passes over buttons that are not yet visible.
  FocusFanPageItem(editor->Profile());
}

// While a fan row has the focus the rest of the page waits, greyed: the row's activation chooses the fan.
void SetFanPageControlsEnabled(bool enabled) {
  const CFanCurveEditor* editor = Editor();
  const FanCurveRecord* record = Record();
  if (editor == nullptr || record == nullptr) return;
  SetFanGraphLook(enabled);
  SetDimmed(kApplyAll, !enabled);
  if (record->fanOffSupported != 0) {
    // The fan-off box stays greyed for the preset profiles even when the rest of the page comes
    // back.
    SetDimmed(kFanOffBox, !enabled || !IsManual());
    SetDimmed(kFanOffLabel, !enabled || !IsManual());
  }
  // Only the manual profile shows its points; hidden ones take no pointer anyway.
  for (CView* point : editor->PointLayout().Points()) point->SetInteractive(enabled);
  for (const uint32_t object : {uint32_t{kModeSwitch}, uint32_t{kUndo}, uint32_t{kApply}}) SetDimmed(object, !enabled);
  for (const ProfileButton& button : kProfileButtons) SetDimmed(button.object, !enabled);
}

int64_t OnFanRowEvent(GuiItem* item, const void* value) {
  if (item == nullptr || item->payload == nullptr) return 0;
  if (Editor() != nullptr) ShowHelp();
  // Two events share this handler: with a value it is a change of focus, without one the row was
  // activated.
  if (value != nullptr) {
    uint32_t gained = 0;
    // Only one byte is read from the value; `gained` starts at 0, so its other bytes stay clear.
    // Any nonzero byte means that the row has the focus and greys the page.
    std::memcpy(&gained, value, sizeof(uint8_t));
    SetFanPageControlsEnabled(gained == 0);
    return 0;
  }
  // The row and the editor of a fan carry the same name in their payloads, and that links them.
  ShowFan(FindFanCurveEditor(static_cast<StringId>(item->payload->text)));
  return 0;
}

int64_t OnFanCurveReleased(GuiItem*, const void*) {
  // Asked again at each release, so Apply and Undo grey out once the points are back at the stored
  // curve.
  SetFanEditButtonsState(!IsFanCurveEdited());
  return 0;
}

int64_t OnFanProfileButton(GuiItem* item, const void*) {
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr || item == nullptr || item->payload == nullptr) return 0;
  const auto profile = static_cast<uint32_t>(item->payload->number);
  // Set before anything else, since IsManual, the help text, the button states and the profile
  // applied below all read the editor's mode.
  editor->SetMode(profile);
  if (profile == kManual) {
    // The manual curve as the fan has it now.
    SetFanCurveMode(editor->FanId(), editor->CurveType());
    // The record is read after SetFanCurveMode, and it goes through EditorRecord because the
    // editor's table is in plot units.
    if (const FanCurveRecord* record = Record()) editor->SetCurveTable(EditorRecord(*record));
  }
  ShowHelp();
  editor->GetView()->RequestRender();
  SetTicked(editor->FanOff());
  MarkProfile(profile);
  if (const FanCurveRecord* record = Record()) UpdateFanOffOption(record->fanOffSupported != 0, profile);
  if (profile == kManual) {
    SetFanEditButtonsState(!(editor->Edited() && IsFanCurveEdited()));
    SetApplyAllVisible(false);
  } else {
    // The order matters: Apply All is shown first, and SetFanEditButtonsState then hides it again
    // for the CPU fan and the pump.
    SetApplyAllVisible(true);
    SetFanEditButtonsState(true);
  }
  // Choosing a profile takes effect at once; the Apply button is only for later edits of the
  // manual curve or of fan off.
  ApplyEditedFanCurve();
  if (WithoutApplyAll(editor->FanId())) SetApplyAllVisible(false);
  return 0;
}

int64_t ApplyFanPageCurve(GuiItem*, const void*) {
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr) return 0;
  // SavePoints here and RestorePoints in OnFanUndo are both kept to the manual profile, the one
  // whose points can be moved.
  if (IsManual()) editor->SavePoints();
  ApplyEditedFanCurve();
  // The focus leaves the Apply button before the next line disables it.
  FocusFanPageItem(editor->Profile());
  SetFanEditButtonsState(true);
  editor->GetView()->RequestRender();
  return 0;
}

int64_t OnFanUndo(GuiItem*, const void*) {
  // Nothing is programmed here: edits reach the fan only through Apply, so undoing them concerns
  // the editor and the controls alone.
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr) return 0;
  // "Fan off" goes back too: the page shows only what the fan has.
  editor->SetFanOff(editor->GetCurveTable().fanOff != 0);
  SetTicked(editor->FanOff());
  if (IsManual()) editor->RestorePoints();
  editor->GetView()->RequestRender();
  FocusFanPageItem(editor->Profile());
  SetFanEditButtonsState(true);
  return 0;
}

int64_t OnFanOffToggle(GuiItem*, const void*) {
  CFanCurveEditor* editor = Editor();
  auto* box = static_cast<CImageButton*>(Widget(kFanOffBox));
  if (editor == nullptr || box == nullptr) return 0;
  // SetTicked flips box->selected, so the next line must read it afterwards to hand the editor the
  // new value.
  SetTicked(!box->selected);
  editor->SetFanOff(box->selected);
  editor->SetEdited(true);
  // Apply and Undo are offered after any click on the box, even one that returns it to the stored
  // value. The fan itself is left alone until Apply.
  SetFanEditButtonsState(false);
  return 0;
}

int64_t OnFanModeSwitch(GuiItem*, const void* value) {
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr || value == nullptr) return 0;
  const bool pwm = *static_cast<const uint8_t*>(value) != 0;
  const uint32_t type = pwm ? kPwmCurve : kDcCurve;
  // Fan off belongs to DC control, so going to PWM clears it before the settings are applied
  // below.
  if (pwm) editor->SetFanOff(false);
  SetFanCurveMode(editor->FanId(), type);
  editor->SetCurveType(type);
  // Read after SetFanCurveMode, so that the curve type, the curves and fanOffSupported are those
  // of the new mode.
  const FanCurveRecord* record = Record();
  if (record == nullptr) return 0;
  // Remembered before the new table goes in and set again after it, so the switch changes the
  // control mode and not the profile.
  const uint32_t profile = editor->Profile();
  editor->SetCurveTable(EditorRecord(*record));
  editor->SetMode(profile);
  ShowSwitchFor(*record);
  SetTicked(editor->FanOff());
  UpdateFanOffOption(record->fanOffSupported != 0, profile);
  // The switch takes effect at once, by the same path as the Apply button. That function ignores
  // both of its arguments, hence the nulls.
  ApplyFanPageCurve(nullptr, nullptr);
  if (WithoutApplyAll(editor->FanId())) SetApplyAllVisible(false);
  // For the pump the focus goes to Exit, since its profile buttons are hidden and cannot take it.
  if (editor->FanId() == kPumpId) {
    ShowProfileBar(false);
    Focus(kExit);
  } else {
    ShowProfileBar(true);
  }
  return 0;
}

// Takes in the hidden editors too, because the tuning may have changed any fan and ShowFan does
// not reload an editor's curves.
void RefreshFanEditors() {
  GuiNode* area = Node(kEditorArea);
  for (GuiNode* node = area != nullptr ? area->firstChild : nullptr; node != nullptr; node = node->nextSibling) {
    auto* editor = static_cast<CFanCurveEditor*>(node->widget);
    const FanCurveRecord* record = editor != nullptr ? FanRecord(editor->FanId()) : nullptr;
    if (record == nullptr) continue;
    editor->SetCurveTable(EditorRecord(*record));
    editor->SetMode(record->profile);
    editor->GetView()->RequestRender();
  }
}

int64_t StartFanTuning(GuiItem*, const void*) {
  // The null interface only signals the tuning driver, which is done when the install returns.
  Handle handle = nullptr;
  InstallInterface(handle, kFanTuningGuid, nullptr);
  // The order is fixed: the records are rebuilt from the settings that the tuning left, then the
  // editors are filled from the records, and the controls are refreshed last from the editor on
  // view.
  ReadFanSetupData();
  RefreshFanEditors();
  ShowFan(page.editor);
  return 0;
}

int64_t CloseAiroPage(GuiItem*, const void*) {
  GuiRun& run = CurrentRun();
  // Without a base page there is nothing to go back to, so the fan page stays.
  if (run.basePage == nullptr) return 0;
  NodeTreeSyncValues(run.basePage);
  // The fan page's tree is not removed here; it stays with the run until OpenAiroPage replaces it.
  ShowPageAgain(run.basePage, run.currentItem);
  return 0;
}

int64_t TickFanPage(GuiItem*, const void*) {
  // A closed page can still be alive in the run, so the speed is refreshed only while the page is
  // the one shown.
  if (PageAlive() && ShownPage() == page.root) ShowSpeed();
  return 0;
}

// "Apply All": the chosen profile for every ticked chassis fan. The fan on view is ticked and stays so.
struct ChassisEntry {
  uint32_t fanId;
  StringId label;
};
// A fan's position here is also its index in `boxes`, `pending` and `slots`. Each id must be one
// that FindFanChannel knows, as OnApplyAllOk uses the result directly.
constexpr ChassisEntry kChassis[] = {{15, str::kChassisFanOne}, {16, str::kChassisFanTwo}, {17, str::kChassisFanThree}};

struct ApplyAllPopup;
// What a tick box of the popup is bound to; the last one is the all-boxes toggle.
struct BoxSlot {
  ApplyAllPopup* popup;
  // Below boxes.size() it is a chassis fan; equal to it, it is the all-boxes toggle.
  size_t index;
};
// The slots point back into this object and the boxes are bound to the slots, so it must not be
// copied or moved once BuildApplyAllPopup has run. It lives in OnFanApplyAll until the dialog is
// closed.
struct ApplyAllPopup {
  PopupDialog dialog;
  std::array<CImageButton*, std::size(kChassis)> boxes{};
  // True for the fan on view, whose box is ticked and locked and is passed over by every toggle.
  std::array<bool, std::size(kChassis)> pending{};
  CImageButton* all = nullptr;
  std::array<BoxSlot, std::size(kChassis) + 1> slots{};
};

constexpr int32_t kTickSize = 24, kTickRow = 36;

// The `selected` flag is the only place where the choice is kept; OnApplyAllOk reads it from
// there.
void Tick(CImageButton* box, bool ticked) {
  box->selected = ticked;
  box->UpdateStateColors();
  box->GetView()->RequestRender();
}

void StyleTickBox(CImageButton* box) {
  // Images 0 and 1 are the unticked looks and 3 and 4 the ticked ones, the same places that the
  // property table fills for kFanOffBox.
  box->stateImages[0].id = pictures::kTickOff;
  box->stateImages[1].id = pictures::kTickOffLit;
  box->stateImages[3].id = pictures::kTickOn;
  box->stateImages[4].id = pictures::kTickOnLit;
  box->contentPaddingX = box->contentPaddingY = 0;
  box->GetView()->SetFill(false);
  box->GetView()->SetBorder(false);
  box->GetView()->SetShadow(false);
  box->GetView()->SetWidth(static_cast<int32_t>(kTickSize * UiScaleX));
  box->GetView()->SetHeight(static_cast<int32_t>(kTickSize * UiScaleY));
  box->GetView()->SetFocusable(true);
}

// The all-boxes toggle ticks and locks every box, or gives back those that the fan on view does not hold.
void OnApplyAllToggle(ApplyAllPopup& popup) {
  const bool on = !popup.all->selected;
  Tick(popup.all, on);
  for (size_t i = 0; i < popup.boxes.size(); ++i) {
    if (popup.pending[i]) continue;
    // Switching the toggle off clears the boxes; ticks made one by one before it was switched on
    // do not come back.
    Tick(popup.boxes[i], on);
    popup.boxes[i]->shownAsDisabled = on;
    popup.boxes[i]->GetView()->SetInteractive(!on);
    popup.boxes[i]->UpdateStateColors();
  }
}

// A chassis fan's tick box, or the all-boxes toggle after them.
int64_t OnApplyAllBox(void* bound, const ControlEvent& event, const void*) {
  if (event.code != kEventActivated) return 0;
  const auto& slot = *static_cast<BoxSlot*>(bound);
  ApplyAllPopup& popup = *slot.popup;
  if (slot.index < popup.boxes.size()) {
    // The box of the fan on view ignores activation, so that fan cannot be left out.
    if (!popup.pending[slot.index]) Tick(popup.boxes[slot.index], !popup.boxes[slot.index]->selected);
    return 0;
  }
  if (popup.all != nullptr) OnApplyAllToggle(popup);
  return 0;
}

// A box per chassis fan and the all-boxes toggle; the fan on view is ticked and locked.
void BuildApplyAllPopup(ApplyAllPopup& popup, uint32_t fanId) {
  // One row for each chassis fan and one for the toggle: 4 rows of 36 make a content height of 144
  // before scaling.
  const int32_t rows = static_cast<int32_t>(std::size(kChassis)) + 1;
  popup.dialog.Open(OwnText(str::kChassisGroup), {}, {OwnText(str::kOk), OwnText(str::kCancel)}, 0,
                    static_cast<int32_t>(static_cast<float>(rows * kTickRow) * UiScaleY));
  CView* panel = popup.dialog.Panel();
  const auto row = [&](int32_t index, StringId label) {
    auto* box = Adopt(new CImageButton(panel));
    StyleTickBox(box);
    const int32_t y = popup.dialog.ContentY() + static_cast<int32_t>(static_cast<float>(index * kTickRow) * UiScaleY);
    box->GetView()->SetX(popup.dialog.ContentX());
    box->GetView()->SetY(y);
    // The slot is filled before its address is bound to the box, so the callback finds the popup
    // and the index ready.
    popup.slots[static_cast<size_t>(index)] = {&popup, static_cast<size_t>(index)};
    box->SetBoundItem(&popup.slots[static_cast<size_t>(index)]);
    box->SetChangeCallback(&OnApplyAllBox);
    box->UpdateStateColors();
    auto* text = Adopt(new CLabel(panel));
    text->GetView()->SetColor(kText);
    text->textSize = static_cast<int32_t>(kBody * UiScaleY);
    text->SetText(OwnText(label));
    // The text starts 40 from the left, 16 beyond the 24 wide box, and the width below is reduced
    // by the same 40.
    text->GetView()->SetX(popup.dialog.ContentX() + static_cast<int32_t>(40 * UiScaleX));
    text->GetView()->SetY(y);
    text->GetView()->SetWidth(popup.dialog.ContentWidth() - static_cast<int32_t>(40 * UiScaleX));
    text->GetView()->SetHeight(box->GetView()->GetHeight());
    popup.dialog.AddFocusable(box);
    return box;
  };
  for (size_t i = 0; i < std::size(kChassis); ++i) {
    popup.boxes[i] = row(static_cast<int32_t>(i), kChassis[i].label);
    popup.pending[i] = kChassis[i].fanId == fanId;
    if (popup.pending[i]) {
      Tick(popup.boxes[i], true);
      popup.boxes[i]->SetState(kStateDisabled);
      popup.boxes[i]->GetView()->SetInteractive(false);
    }
  }
  // Its index is 3, equal to boxes.size(), and by that OnApplyAllBox knows the toggle.
  popup.all = row(rows - 1, str::kFanApplyAll);
}

// The popup goes and the page is built again from the fan data, on the fan that was on view.
void CloseApplyAllPopup(ApplyAllPopup& popup, uint32_t fanId) {
  popup.dialog.Close();
  // Destroys the old tree with its editors, so no editor or node pointer from before this call may
  // be used after it. The new page opens on the first fan; the next line goes back to the earlier
  // one.
  OpenAiroPage(nullptr, nullptr);
  if (const FanChannel* channel = FindFanChannel(fanId)) ShowFan(FindFanCurveEditor(channel->name));
}

// "Ok": the profile for every ticked chassis fan, each in its own control mode and fan off.
void OnApplyAllOk(ApplyAllPopup& popup, uint32_t fanId, uint32_t profile) {
  for (size_t i = 0; i < std::size(kChassis); ++i) {
    if (!popup.boxes[i]->selected) continue;
    // The mode and fan off come from the editors of the page still standing, so this loop has to
    // finish before CloseApplyAllPopup rebuilds it.
    GuiNode* other = FindFanCurveEditor(FindFanChannel(kChassis[i].fanId)->name);
    const auto* otherEditor = other != nullptr ? static_cast<CFanCurveEditor*>(other->widget) : nullptr;
    if (otherEditor == nullptr) continue;
    // The manual curve can be null because OnFanApplyAll returns early for the manual profile. The
    // fan on view is ticked as well, so it is applied along with the others.
    ApplyFanProfile(kChassis[i].fanId, otherEditor->CurveType(), profile, otherEditor->FanOff(), nullptr);
  }
  popup.pending.fill(false);
  CloseApplyAllPopup(popup, fanId);
}

// No fan is programmed, but the page is rebuilt just as after "Ok".
void OnApplyAllCancel(ApplyAllPopup& popup, uint32_t fanId) { CloseApplyAllPopup(popup, fanId); }

int64_t OnFanApplyAll(GuiItem*, const void*) {
  CFanCurveEditor* editor = Editor();
  if (editor == nullptr || IsManual()) return 0;
  const FanChannel* current = FindFanChannel(editor->FanId());
  if (current != nullptr && current->kind == FanKind::kChassis) {
    ApplyAllPopup popup;
    // Copied before the popup runs: closing it destroys this editor, so nothing may read `editor`
    // after either branch below.
    const uint32_t fanId = editor->FanId();
    BuildApplyAllPopup(popup, fanId);
    // The result 0 is "Ok", the first of the two buttons given to Open; any other result counts as
    // cancel.
    if (popup.dialog.RunModal() == 0) {
      OnApplyAllOk(popup, fanId, editor->Profile());
    } else {
      OnApplyAllCancel(popup, fanId);
    }
    return 0;
  }
  // For a fan that is not a chassis fan there is nothing to spread, so only the focus and the
  // button states are put back.
  FocusFanPageItem(editor->Profile());
  SetFanEditButtonsState(true);
  editor->GetView()->RequestRender();
  return 0;
}

// Builds the tree: the templates, a row per fan in the list, and an editor per fan with its five points.
std::unique_ptr<GuiNode> BuildAiroPage() {
  std::unique_ptr<GuiNode> root = BuildTreeFromTemplates({.templates = kPage, .properties = kTable, .kinds = kKinds});
  if (root == nullptr) return nullptr;
  root->hasCallback = true;
  root->item->Payload().handlers[kOnPageEvent] = &CloseAiroPage;
  root->item->Payload().handlers[kOnPageTick] = &TickFanPage;
  for (const ProfileButton& button : kProfileButtons) {
    // OnFanProfileButton takes the profile from this number, so the same handler serves all five
    // buttons.
    if (GuiNode* node = NodeFindByObjectId(root.get(), button.object)) node->item->Payload().number = button.profile;
  }
  if (GuiNode* toggle = NodeFindByObjectId(root.get(), kModeSwitch)) toggle->valueType = 0;  // set by the page
  GuiNode* list = NodeFindByObjectId(root.get(), kFanList);
  GuiNode* area = NodeFindByObjectId(root.get(), kEditorArea);
  if (list == nullptr || area == nullptr) return nullptr;
  for (const FanChannel& fan : kFanChannels) {
    auto payload = std::make_unique<GuiItemPayload>();
    // The name is the key for FindFanCurveEditor and MarkFanRow, so the row and the editor of a
    // fan must get the same one, and no two fans may share it.
    payload->text = fan.name;
    payload->number = fan.fanId;
    payload->handlers[kOnActivate] = &OnFanRowEvent;
    GuiNode* row = NewNode(list, NewCustomItem(item_kind::kFanRow, std::move(payload)));
    NodeAppendChild(list, row);
    row->kind = kValueButtonNode;
    row->objectId = kFanRowObject;
    row->valueType = kValueText;
    row->hasCallback = true;
  }
  // The rows did not exist when the templates got their properties, so the table is applied to the
  // list again. This must come after the loop that appends them.
  ApplyPropertyTable(list, kTable);

  for (const FanChannel& fan : kFanChannels) {
    const FanCurveRecord* record = FanRecord(fan.fanId);
    // A fan without a record keeps its row but gets no editor; choosing that row leaves the page
    // without a fan on view.
    if (record == nullptr) continue;
    auto payload = std::make_unique<GuiItemPayload>();
    payload->text = fan.name;
    payload->number = fan.fanId;
    payload->handlers[kOnValue] = &OnFanCurveReleased;
    GuiNode* editor = NewNode(area, NewCustomItem(item_kind::kFanCurve, std::move(payload)));
    NodeAppendChild(area, editor);
    editor->kind = kFanCurveNode;
    editor->objectId = kEditorObject;
    editor->hasCallback = true;
    // The truncated start points are used only here. SetCurveTable later brings in the rounded
    // ones.
    const FanCurveRecord pixels = EditorRecord(*record, true);
    editor->properties = std::make_unique<GuiPropertyListBuilder>();
    // Set by hand because the record differs from fan to fan. The sizes are therefore scaled here,
    // rounded to the nearest unit: at a scale of 1.25 the x of 34 becomes 42.5 and then 43.
    editor->properties->Number(kPropX, static_cast<uint32_t>(std::lround(kEditorX * UiScaleX)))
        .Number(kPropY, static_cast<uint32_t>(std::lround(kEditorY * UiScaleY)))
        .Number(kPropWidth, static_cast<uint32_t>(std::lround(kEditorWidth * UiScaleX)))
        .Number(kPropHeight, static_cast<uint32_t>(std::lround(kEditorHeight * UiScaleY)))
        .Flag(kPropFill, false)
        .Flag(kPropBorder, false)
        .Flag(kPropShadow, false)
        .Number(kPropGraphX, kPlotOffset)
        .Number(kPropGraphY, kPlotOffset)
        .Bytes(kPropCurveRecord, BytesOf(pixels));
    for (uint32_t point = 0; point < FanCurve::kPoints; ++point) {
      GuiNode* dot = NewNode(editor, NewCustomItem(item_kind::kNoValue));
      NodeAppendChild(editor, dot);
      dot->kind = kValueButtonNode;
      dot->objectId = kFirstPointObject + point;
    }
  }
  return root;
}

}  // namespace

GuiNode* FanPageRoot() { return PageAlive() ? page.root : nullptr; }

}  // namespace tools

// The fan entries' item callback: a hint while the pointer is on the entry, the page when it is chosen (no value).
int64_t OpenAiroPage(gui::GuiItem* item, const void* value) {
  using namespace tools;
  using namespace gui;
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  // The hotkey and CloseApplyAllPopup pass nulls and skip this branch, as does an entry that is
  // chosen, which has no value.
  if (item != nullptr && value != nullptr && tip != nullptr) {
    uint32_t event = 0;
    std::memcpy(&event, value, sizeof(uint8_t));
    CView* view = tip->GetView();
    // The sense is the reverse of the row event's: here 0 means that the pointer arrived, and any
    // other value that it left.
    if (event == 0) {
      // The pointer came onto the entry: a hint below it, where the screen has room.
      const CApplication& application = CApplication::Instance();
      const int32_t px = application.PointerX(), py = application.PointerY();
      // When the room to the right or below is too small, no hint is shown at all.
      if (px + CFanCurveEditor::kTipRoomX < gui::ScreenWidth() &&
          py + CFanCurveEditor::kTipRoomY < gui::ScreenHeight()) {
        view->SetY(py + CFanCurveEditor::kTipBelow);
        tip->SetText(OwnText(str::kFanEntryTip));
        // Text and size are set before x, because the clamp uses the final width: on a 1024 wide
        // screen a hint 300 wide with the pointer at 900 goes to 724.
        CFanCurveEditor::SizeTip(*tip, CFanCurveEditor::kEntryTipWidth, CFanCurveEditor::kTipHeight);
        // A text longer than the room kept for it still ends inside the screen.
        view->SetX(std::max(0, std::min(px, gui::ScreenWidth() - view->GetWidth())));
        view->SetVisible(true);
        view->BringToFront();
      }
    } else {
      view->SendToBack();
      view->SetVisible(false);
      view->Invalidate();
    }
    return 0;
  }
  // The page is built again from the fan data on every opening, the CPU FAN first.
  if (!InsideRun()) return 0;
  // Without fan records there is nothing to show or program.
  ReadFanSetupData();
  // Checked before the old page is taken down, so a page that is already open survives when there
  // are no records.
  if (!FanRecordsBuilt()) return 0;
  GuiRun& run = CurrentRun();
  if (PageAlive()) {
    // The focus chain and the hover are let go before the widgets they may refer to are destroyed.
    // The tree leaves the run only after that, and page.root must still hold its address to find
    // it.
    CApplication::Instance().ClearFocusChain();
    CApplication::Instance().ResetPointerHover();
    NodeTreeDestroyWidgets(page.root);
    std::erase_if(run.trees, [](const auto& tree) { return tree.get() == page.root; });
  }
  // Cleared before the build, so no handler sees the removed tree if the build fails.
  page = {};
  std::unique_ptr<GuiNode> tree = BuildAiroPage();
  if (tree == nullptr) return 0;
  // The run takes ownership here, and from this point PageAlive, Node and Widget work for the new
  // tree.
  page.root = run.Keep(std::move(tree));
  GuiShowPage(page.root);
  // This and the steps below work on widgets, so they follow GuiShowPage.
  FitOptimizeButton();
  HideFanCurveEditors();
  GuiNode* area = Node(kEditorArea);
  for (GuiNode* node = area != nullptr ? area->firstChild : nullptr; node != nullptr; node = node->nextSibling) {
    auto* editor = static_cast<CFanCurveEditor*>(node->widget);
    const FanCurveRecord* record = editor != nullptr ? FanRecord(editor->FanId()) : nullptr;
    if (record == nullptr) continue;
    // Only the profile and fan off are set. The curves came with the properties in BuildAiroPage,
    // and a SetCurveTable here would replace their truncated start points.
    editor->SetMode(record->profile);
    editor->SetFanOff(record->fanOff != 0);
  }
  SetFanGraphLook(true);
  // Last, as it reads the profile and fan-off state that the loop has just given the editors.
  ShowFan(FindFanCurveEditor(kFanChannels[0].name));
  return 0;
}

}  // namespace foyer
