/*
 * Builds and runs the easy mode of the setup, a page of board readings, memory profile, RAID
 * switch, tuning mode and boot order. BuildEasyPage makes the node tree from the constant tables,
 * fills it with rows and hangs value callbacks on its nodes; SwitchToEasyMode then shows it, so it
 * has to come second. The handlers change the shared `state` or call a service, then refresh
 * nodes, whose callbacks read the new value back. A timer tick walks through the sensors while the
 * page is shown. Boot order and tuning mode wait in `state` until ApplyEasyPageBeforeSave hands
 * them over; profile and RAID changes go out at once.
 */
#include "guisetup/screens/easy_page.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/header_popups.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/item_actions.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/screens/search.h"
#include "guisetup/screens/system_summary.h"
#include "guisetup/upcalls.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/image_package.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "strings/foyer.h"
#include "strings/foyer/boardtools.h"
#include "strings/foyer/easy.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/setup.h"
#include "widgets/containers/reorder_list.h"
#include "widgets/controls/busy_spinner.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/image_fader.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/timers.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

using namespace theme;

// Element ids name single nodes, so Find can look one up. The last id is the start of a range: the
// fan rows take kFirstSpinnerElement + 0 to + 5, so an element added after it would share an id
// with a spinner. New elements belong above it.
enum Element : uint32_t {
  kRootElement = 45056,
  kHeaderElement,
  kTitleElement,
  kLanguageElement,
  kSearchElement,
  kResizeBarElement,
  kInfoPanelElement,
  kInfoTitleElement,
  kBoardLineElement,
  kCpuLineElement,
  kSpeedLineElement,
  kMemoryLineElement,
  kCpuTemperatureLabelElement,
  kGraphElement,
  kGraphTextElement,
  kCoreVoltageLabelElement,
  kCoreVoltageElement,
  kBoardTemperatureLabelElement,
  kBoardTemperatureElement,
  kDramPanelElement,
  kDramTitleElement,
  kDramListElement,
  kStoragePanelElement,
  kStorageTitleElement,
  kStorageListElement,
  kProfilePanelElement,
  kProfileTitleElement,
  kProfileComboElement,
  kProfileNameElement,
  kRaidTitleElement,
  kRaidSwitchElement,
  kFanPanelElement,
  kFanTitleElement,
  kFanRowsElement,
  kChartTitleElement,
  kChartElement,
  kAiroElement,
  kTuningPanelElement,
  kTuningTitleElement,
  kTuningHelpElement,
  kFaderElement,
  kPreviousElement,
  kModeElement,
  kNextElement,
  kBootPanelElement,
  kBootTitleElement,
  kBootHintElement,
  kSwitchAllElement,
  kBootListElement,
  kBottomBarElement,
  kBootMenuElement,
  kDefaultElement,
  kSaveElement,
  kAdvancedElement,
  kClockElement,
  kFirstSpinnerElement,  // one a fan row
};

// Object ids pick the properties of a node in kFrameTable. Several nodes may share one, as the
// four bottom buttons do; what differs between them, their position, comes from kPlaces.
enum Object : uint32_t {
  kRootObject = 47104,
  kHeaderObject,
  kTitleObject,
  kHeaderButtonObject,
  kLanguageObject,
  kPanelObject,
  kInfoPanelObject,
  kDramPanelObject,
  kStoragePanelObject,
  kProfilePanelObject,
  kFanPanelObject,
  kTuningPanelObject,
  kBootPanelObject,
  kPanelTitleObject,
  kLineObject,
  kMutedLineObject,
  kSmallLabelObject,
  kReadingObject,
  kGraphObject,
  kGraphTextObject,
  kListObject,
  kStorageListObject,
  kDramLineObject,
  kStorageTextObject,
  kComboObject,
  kProfileNameObject,
  kRaidTitleObject,
  kSwitchObject,
  kFanRowsObject,
  kFanRowObject,
  kSpinnerObject,
  kFanNameObject,
  kFanSpeedObject,
  kChartTitleObject,
  kChartObject,
  kAiroObject,
  kTuningHelpObject,
  kFaderObject,
  kArrowObject,
  kModeObject,
  kBootHintObject,
  kSwitchAllObject,
  kBootListObject,
  kBootRowObject,
  kBottomBarObject,
  kBottomButtonObject,
  kClockObject,
};

using style::kCentre;

// The 1024 x 768 layout, on the 8-pixel grid: a header, three columns of panels, and a bar of buttons.
constexpr int32_t kHeaderHeight = 64;
// The columns leave 8 pixels between panels and 16 at the screen's sides: 16 + 328 + 8 = 352, 352
// + 320 + 8 = 680, and 680 + 328 = 1008 of 1024. A change to one width moves the columns to its
// right.
constexpr int32_t kColumn1 = 16, kColumn2 = 352, kColumn3 = 680;
constexpr int32_t kColumnWidth1 = 328, kColumnWidth2 = 320, kColumnWidth3 = 328;
constexpr int32_t kTop = 72, kBottomBarY = 656;
// The boot panel takes what the tuning panel leaves in the third column: it starts at 72 + 228 + 8
// = 308 and is 656 - 8 - 308 = 340 high, so it ends 8 above the bottom bar. OnSwitchAllButton
// returns to these two values when the list is collapsed.
constexpr int32_t kTuningHeight = 228, kBootY = kTop + kTuningHeight + 8, kBootHeight = kBottomBarY - 8 - kBootY;
constexpr int32_t kBootListY = 88;
constexpr int32_t kGraphWidth = 180, kGraphHeight = 80;
// The curve's own area. The chart's node is larger by the inset on both sides, 252 x 159, and
// InitEasyFanChart asks for a curve of exactly 236 x 143, so the three constants have to change
// together with the node's place in the panel.
constexpr int32_t kChartWidth = 236, kChartHeight = 143, kChartInset = 8;
constexpr int32_t kRowHeight = 48;  // room for a name on two lines

// Image ids of the tuning modes.
constexpr uint16_t kNormalImage = 1796, kFastImage = 1797, kCustomImage = 1799, kPowerSavingImage = 1800;
constexpr uint16_t kFanStillImage = 1837, kPumpImage = 2585;
constexpr uint32_t kRpmSlowBelow = 1000;

// What the tuning panel shows for a mode: its name on the button, its picture in the fader and the
// colour of the button's text.
struct TuningMode {
  StringId name;
  uint16_t image;
  uint32_t colour;
};
// The index is the mode number that GetTuningMode and SetTuningMode use, so the order of the rows
// is part of that agreement: 0 is normal, 1 fast, 2 power saving, 3 customized.
constexpr TuningMode kTuningModesTable[kTuningModes] = {
    {str::kEasyNormal, kNormalImage, theme::kTuningNormal},
    {str::kEasyFastTuning, kFastImage, theme::kTuningFast},
    {str::kEasyPowerSaving, kPowerSavingImage, theme::kTuningPowerSaving},
    {str::kEasyCustomized, kCustomImage, theme::kTuningCustomized},
};

// The fan rows and the two sensor read-outs that the ticks walk through, one entry a tick.
struct ReadOut {
  // The same number goes to GetSummaryText, which gives the text to show and, through its second
  // argument, the bare number behind it.
  uint32_t item;  // of GetSummaryText
  StringId name;  // 0: a read-out without a row
};
// The fans have to stand first and in row order, because an index below kFanRows is also the index
// into fanSpeeds and of the spinner. The last two entries are bound by their positions 6 and 7 in
// BuildEasyPage; an entry put in before them shifts both.
constexpr ReadOut kReadOuts[] = {
    {kFirstFanText + 0, str::kCpuFan},
    {kFirstFanText + 1, str::kChassisFan1},
    {kFirstFanText + 2, str::kChassisFan2},
    {kFirstFanText + 3, str::kChassisFan3},
    {kFirstFanText + 4, str::kPump},
    {kFirstFanText + 5, str::kEasyCpuOptFan},
    {kCoreVoltageText, 0},
    {kBoardTemperatureText, 0},
};
constexpr size_t kFanRows = 6;
// Index of the pump in kReadOuts. Its row gets a fixed picture in UpdateFanIconAnimations instead
// of a turning fan.
constexpr size_t kPumpRow = 4;

// The handlers are declared here because the constant template table takes their addresses, while
// their bodies need helpers that come after the table.
int64_t OnEasyLanguageButton(GuiItem*, const void*);
int64_t OnEasyResizeBarButton(GuiItem*, const void*);
int64_t OnEasySearchButton(GuiItem*, const void*);
int64_t OnXmpProfileChanged(GuiItem*, const void*);
int64_t OnRstSwitch(GuiItem*, const void*);
int64_t OnTuningNext(GuiItem*, const void*);
int64_t OnTuningPrevious(GuiItem*, const void*);
int64_t OnTuningNextArrow(GuiItem*, const void*);
int64_t OnSwitchAllButton(GuiItem*, const void*);
int64_t OnBootPriorityListEvent(GuiItem*, const void*);
int64_t OnBootMenuButton(GuiItem*, const void*);
int64_t OnEasyDefaultButton(GuiItem*, const void*);
int64_t OnEasySaveButton(GuiItem*, const void*);
int64_t OnAdvancedButton(GuiItem*, const void*);

// Names the parent by its element id and leaves the third template field at 0. In the table a
// parent's row stands above the rows of its children.
#define T(callback, text, type, kind, parent, element, object) \
  { callback, text, 0, type, kind, parent, element, object }
// clang-format off
constexpr GuiNodeTemplate kFrame[] = {
    T(nullptr, 0, 0, kPageNode, 0, kRootElement, kRootObject),
    T(nullptr, 0, 0, kPageNode, kRootElement, kHeaderElement, kHeaderObject),
    T(nullptr, str::kEasyTitle, kValueText, kStaticTextNode, kHeaderElement, kTitleElement, kTitleObject),
    T(&OnHeaderClock, 0, 0, kCalendarNode, kHeaderElement, kClockElement, kClockObject),
    T(&OnEasyLanguageButton, str::kLanguageName, kValueText, kValueButtonNode, kHeaderElement, kLanguageElement, kLanguageObject),
    T(&OnEasySearchButton, str::kEasySearch, kValueText, kValueButtonNode, kHeaderElement, kSearchElement, kHeaderButtonObject),
    T(&OnEasyResizeBarButton, str::kEasyResizeBar, kValueText, kValueButtonNode, kHeaderElement, kResizeBarElement,
      kHeaderButtonObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kInfoPanelElement, kInfoPanelObject),
    T(nullptr, str::kEasyInformation, kValueText, kStaticTextNode, kInfoPanelElement, kInfoTitleElement,
      kPanelTitleObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kBoardLineElement, kLineObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kCpuLineElement, kLineObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kSpeedLineElement, kMutedLineObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kMemoryLineElement, kMutedLineObject),
    T(nullptr, str::kEasyCpuTemperature, kValueText, kStaticTextNode, kInfoPanelElement, kCpuTemperatureLabelElement,
      kSmallLabelObject),
    T(nullptr, 0, 0, kLineGraphNode, kInfoPanelElement, kGraphElement, kGraphObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kGraphTextElement, kGraphTextObject),
    T(nullptr, str::kEasyCoreVoltage, kValueText, kStaticTextNode, kInfoPanelElement, kCoreVoltageLabelElement,
      kSmallLabelObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kCoreVoltageElement, kReadingObject),
    T(nullptr, str::kEasyBoardTemperature, kValueText, kStaticTextNode, kInfoPanelElement,
      kBoardTemperatureLabelElement, kSmallLabelObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kInfoPanelElement, kBoardTemperatureElement, kReadingObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kDramPanelElement, kDramPanelObject),
    T(nullptr, str::kEasyDramStatus, kValueText, kStaticTextNode, kDramPanelElement, kDramTitleElement,
      kPanelTitleObject),
    T(nullptr, 0, 0, kVerticalListNode, kDramPanelElement, kDramListElement, kListObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kStoragePanelElement, kStoragePanelObject),
    T(nullptr, str::kEasyStorage, kValueText, kStaticTextNode, kStoragePanelElement, kStorageTitleElement,
      kPanelTitleObject),
    T(nullptr, 0, 0, kVerticalListNode, kStoragePanelElement, kStorageListElement, kStorageListObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kProfilePanelElement, kProfilePanelObject),
    T(nullptr, str::kEasyMemoryProfile, kValueText, kStaticTextNode, kProfilePanelElement, kProfileTitleElement,
      kPanelTitleObject),
    T(&OnXmpProfileChanged, 0, kValueOptionIndex, kComboBoxNode, kProfilePanelElement, kProfileComboElement, kComboObject),
    T(nullptr, 0, kValueText, kStaticTextNode, kProfilePanelElement, kProfileNameElement, kProfileNameObject),
    T(nullptr, str::kEasyRaid, kValueText, kStaticTextNode, kProfilePanelElement, kRaidTitleElement, kRaidTitleObject),
    T(&OnRstSwitch, 0, kValueBool, kSwitchNode, kProfilePanelElement, kRaidSwitchElement, kSwitchObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kFanPanelElement, kFanPanelObject),
    T(nullptr, str::kEasyFanProfile, kValueText, kStaticTextNode, kFanPanelElement, kFanTitleElement,
      kPanelTitleObject),
    T(nullptr, 0, 0, kFlowNode, kFanPanelElement, kFanRowsElement, kFanRowsObject),
    T(nullptr, str::kCpuFan, kValueText, kStaticTextNode, kFanPanelElement, kChartTitleElement, kChartTitleObject),
    T(nullptr, 0, 0, kLineGraphNode, kFanPanelElement, kChartElement, kChartObject),
    T(&OpenAiroPage, str::kEasyAiroControl, kValueText, kValueButtonNode, kFanPanelElement, kAiroElement, kAiroObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kTuningPanelElement, kTuningPanelObject),
    T(nullptr, str::kEasyTuning, kValueText, kStaticTextNode, kTuningPanelElement, kTuningTitleElement,
      kPanelTitleObject),
    T(nullptr, str::kEasyTuningHelp, kValueText, kStaticTextNode, kTuningPanelElement, kTuningHelpElement,
      kTuningHelpObject),
    T(&OnTuningNext, 0, 0, kImageFaderNode, kTuningPanelElement, kFaderElement, kFaderObject),
    T(&OnTuningPrevious, str::kEasyPreviousMark, kValueText, kValueButtonNode, kTuningPanelElement, kPreviousElement,
      kArrowObject),
    T(&OnTuningNext, 0, kValueText, kValueButtonNode, kTuningPanelElement, kModeElement, kModeObject),
    T(&OnTuningNextArrow, str::kEasyNextMark, kValueText, kValueButtonNode, kTuningPanelElement, kNextElement, kArrowObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kBootPanelElement, kBootPanelObject),
    T(nullptr, str::kEasyBootPriority, kValueText, kStaticTextNode, kBootPanelElement, kBootTitleElement,
      kPanelTitleObject),
    T(nullptr, str::kEasyBootHint, kValueText, kStaticTextNode, kBootPanelElement, kBootHintElement, kBootHintObject),
    T(&OnSwitchAllButton, str::kEasySwitchAll, kValueText, kValueButtonNode, kBootPanelElement, kSwitchAllElement,
      kSwitchAllObject),
    T(&OnBootPriorityListEvent, 0, kEditorChoices, kReorderListNode, kBootPanelElement, kBootListElement, kBootListObject),

    T(nullptr, 0, 0, kPageNode, kRootElement, kBottomBarElement, kBottomBarObject),
    T(&OnBootMenuButton, str::kEasyBootMenu, kValueText, kValueButtonNode, kBottomBarElement, kBootMenuElement,
      kBottomButtonObject),
    T(&OnEasyDefaultButton, str::kEasyDefault, kValueText, kValueButtonNode, kBottomBarElement, kDefaultElement,
      kBottomButtonObject),
    T(&OnEasySaveButton, str::kEasySaveExit, kValueText, kValueButtonNode, kBottomBarElement, kSaveElement,
      kBottomButtonObject),
    T(&OnAdvancedButton, str::kEasyAdvancedMode, kValueText, kValueButtonNode, kBottomBarElement, kAdvancedElement,
      kBottomButtonObject),
    {},
};
// clang-format on
#undef T

// Gives nodes of the frame an item kind of their own. The graph is a ticking item because
// BuildEasyPage hangs the page's tick handler on it, and the two arrows are plain text so that the
// keys pass them by while a click still reaches their handlers.
constexpr ElementKind kFrameKinds[] = {
    {kRootElement, item_kind::kEasyPanel},         {kLanguageElement, item_kind::kHeaderButton},
    {kClockElement, item_kind::kActivatable},      {kSearchElement, item_kind::kHeaderButton},
    {kResizeBarElement, item_kind::kHeaderButton}, {kGraphElement, item_kind::kTickingItem},
    {kProfileComboElement, item_kind::kEasyCombo}, {kRaidSwitchElement, item_kind::kEasySwitch},
    {kFaderElement, item_kind::kActivatable},      {kPreviousElement, item_kind::kPlainText},
    {kModeElement, item_kind::kActivatable},       {kNextElement, item_kind::kPlainText},
    {kSwitchAllElement, item_kind::kActivatable},  {kBootListElement, item_kind::kBootOrderList},
    {kBootMenuElement, item_kind::kActivatable},   {kDefaultElement, item_kind::kActivatable},
    {kSaveElement, item_kind::kActivatable},       {kAdvancedElement, item_kind::kActivatable},
    {kAiroElement, item_kind::kHeaderButton},
};

// Holds the complete record of a panel, its EndOf included, so nothing more can be added for that
// object after it.
#define PANEL(object, x, y, w, h)                                                                              \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, w), Prop(object, kPropHeight, h), \
      Prop(object, kPropBackColor, kPanel), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0), EndOf(object)
// Holds only a part of a record: further properties may follow, and the user of the macro has to
// close the object with EndOf. BUTTON_LOOK works the same way.
#define TEXT(object, colour, size)                                                                     \
  Prop(object, kPropTextColor, colour), Prop(object, kPropTextSize, size), Prop(object, kPropFill, 0), \
      Prop(object, kPropBorder, 0)
#define BUTTON_LOOK(object)                                                                                       \
  Prop(object, kPropTextColor, kText), Prop(object, kPropTextSize, kBody), Prop(object, kPropTextAlign, kCentre), \
      Prop(object, kPropVerticalAlign, kCentre), Prop(object, kPropFocusedTextColor, kAccent),                    \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent),            \
      Prop(object, kPropDisabledTextColor, kMutedText), Prop(object, kPropBackColor, kLine),                      \
      Prop(object, kPropFocusedBackColor, kFocusFill), Prop(object, kPropHoveredBackColor, kHover),               \
      Prop(object, kPropHoveredFocusedBackColor, kFocusFill), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)

// clang-format off
constexpr GuiPropertyRecord kFrameTable[] = {
    Prop(kRootObject, kPropX, 0), Prop(kRootObject, kPropY, 0), Prop(kRootObject, kPropWidth, 1024), Prop(kRootObject, kPropHeight, 768),
    Prop(kRootObject, kPropBackColor, kGround), Prop(kRootObject, kPropFill, 0), Prop(kRootObject, kPropBorder, 0),
    EndOf(kRootObject),

    PANEL(kHeaderObject, 0, 0, 1024, kHeaderHeight),
    Prop(kTitleObject, kPropX, 24), Prop(kTitleObject, kPropY, 12), Prop(kTitleObject, kPropWidth, 336),
    Prop(kTitleObject, kPropHeight, 40), Prop(kTitleObject, kPropVerticalAlign, kCentre), TEXT(kTitleObject, kAccent, kTitle),
    EndOf(kTitleObject),
    Prop(kClockObject, kPropX, 360), Prop(kClockObject, kPropY, 8), Prop(kClockObject, kPropWidth, 176),
    Prop(kClockObject, kPropHeight, 48), Prop(kClockObject, kPropTextColor, kText), Prop(kClockObject, kPropFocusedTextColor, kAccent),
    Prop(kClockObject, kPropHoveredTextColor, kAccent), Prop(kClockObject, kPropStateImageId6, pictures::kCalendarButton),
    Prop(kClockObject, kPropFill, 0), Prop(kClockObject, kPropBorder, 0), EndOf(kClockObject),
    Prop(kLanguageObject, kPropX, 544), Prop(kLanguageObject, kPropY, 16), Prop(kLanguageObject, kPropWidth, 144),
    Prop(kLanguageObject, kPropHeight, 32), Prop(kLanguageObject, kPropReportPointer, 1), BUTTON_LOOK(kLanguageObject), EndOf(kLanguageObject),
    Prop(kHeaderButtonObject, kPropY, 16), Prop(kHeaderButtonObject, kPropWidth, 152), Prop(kHeaderButtonObject, kPropHeight, 32),
    Prop(kHeaderButtonObject, kPropReportPointer, 1),
    BUTTON_LOOK(kHeaderButtonObject), EndOf(kHeaderButtonObject),

    PANEL(kInfoPanelObject, kColumn1, kTop, kColumnWidth1, 264),
    PANEL(kDramPanelObject, kColumn1, kTop + 272, kColumnWidth1, 152),
    PANEL(kStoragePanelObject, kColumn1, kTop + 432, kColumnWidth1, kBottomBarY - 8 - (kTop + 432)),
    PANEL(kProfilePanelObject, kColumn2, kTop, kColumnWidth2, 184),
    PANEL(kFanPanelObject, kColumn2, kTop + 192, kColumnWidth2, kBottomBarY - 8 - (kTop + 192)),
    PANEL(kTuningPanelObject, kColumn3, kTop, kColumnWidth3, kTuningHeight),
    PANEL(kBootPanelObject, kColumn3, kBootY, kColumnWidth3, kBootHeight),

    Prop(kPanelTitleObject, kPropX, 16), Prop(kPanelTitleObject, kPropY, 8), Prop(kPanelTitleObject, kPropWidth, 296),
    Prop(kPanelTitleObject, kPropHeight, 28), Prop(kPanelTitleObject, kPropVerticalAlign, kCentre),
    TEXT(kPanelTitleObject, kAccent, kSubheading), EndOf(kPanelTitleObject),
    Prop(kLineObject, kPropX, 16), Prop(kLineObject, kPropWidth, 304), Prop(kLineObject, kPropHeight, 20),
    TEXT(kLineObject, kText, kBody), EndOf(kLineObject),
    Prop(kMutedLineObject, kPropX, 16), Prop(kMutedLineObject, kPropWidth, 304), Prop(kMutedLineObject, kPropHeight, 20),
    TEXT(kMutedLineObject, kMutedText, kBody), EndOf(kMutedLineObject),
    Prop(kSmallLabelObject, kPropWidth, 112), Prop(kSmallLabelObject, kPropHeight, 34), TEXT(kSmallLabelObject, kMutedText, kSmall),
    EndOf(kSmallLabelObject),
    Prop(kReadingObject, kPropWidth, 112), Prop(kReadingObject, kPropHeight, 20), TEXT(kReadingObject, kText, kBody),
    EndOf(kReadingObject),
    Prop(kGraphObject, kPropX, 16), Prop(kGraphObject, kPropY, 168), Prop(kGraphObject, kPropWidth, kGraphWidth),
    Prop(kGraphObject, kPropHeight, kGraphHeight), Prop(kGraphObject, kPropBackColor, kGround), Prop(kGraphObject, kPropFill, 0),
    Prop(kGraphObject, kPropBorder, 0), EndOf(kGraphObject),
    Prop(kGraphTextObject, kPropX, 24), Prop(kGraphTextObject, kPropY, 174), Prop(kGraphTextObject, kPropWidth, 96),
    Prop(kGraphTextObject, kPropHeight, 24), TEXT(kGraphTextObject, kText, kHeading), EndOf(kGraphTextObject),

    Prop(kListObject, kPropX, 16), Prop(kListObject, kPropY, 44), Prop(kListObject, kPropWidth, 304), Prop(kListObject, kPropHeight, 108),
    Prop(kListObject, kPropFill, 0), Prop(kListObject, kPropBorder, 0), EndOf(kListObject),
    Prop(kStorageListObject, kPropX, 16), Prop(kStorageListObject, kPropY, 44), Prop(kStorageListObject, kPropWidth, 304),
    Prop(kStorageListObject, kPropHeight, kBottomBarY - 8 - (kTop + 432) - 52), Prop(kStorageListObject, kPropFill, 0),
    Prop(kStorageListObject, kPropBorder, 0), EndOf(kStorageListObject),
    Prop(kDramLineObject, kPropWidth, 304), Prop(kDramLineObject, kPropHeight, 24), Prop(kDramLineObject, kPropVerticalAlign, kCentre),
    TEXT(kDramLineObject, kText, kBody), EndOf(kDramLineObject),
    Prop(kStorageTextObject, kPropWidth, 304), Prop(kStorageTextObject, kPropHeight, 20), Prop(kStorageTextObject, kPropAutoHeight, 1),
    TEXT(kStorageTextObject, kText, kBody), EndOf(kStorageTextObject),

    Prop(kComboObject, kPropX, 16), Prop(kComboObject, kPropY, 44), Prop(kComboObject, kPropWidth, 160), Prop(kComboObject, kPropHeight, 32),
    TEXT(kComboObject, kText, kBody), Prop(kComboObject, kPropFocusedTextColor, kText), Prop(kComboObject, kPropHoveredTextColor, kText),
    Prop(kComboObject, kPropHoveredFocusedTextColor, kAccent), Prop(kComboObject, kPropBorderNormal, kLine),
    Prop(kComboObject, kPropBorderFocused, kAccent), Prop(kComboObject, kPropFillNormal, kGround),
    Prop(kComboObject, kPropFillFocused, kFocusFill), Prop(kComboObject, kPropFillHovered, kGround),
    Prop(kComboObject, kPropTextAlign, kCentre), Prop(kComboObject, kPropVerticalAlign, kCentre), Prop(kComboObject, kPropTextX, 12),
    Prop(kComboObject, kPropListTextColor, kText), Prop(kComboObject, kPropListBackColor, kPanel), Prop(kComboObject, kPropListFocusedTextColor, kAccent),
    Prop(kComboObject, kPropListFocusedBackColor, kFocusFill), Prop(kComboObject, kPropSwitchTexts, 1), Prop(kComboObject, kPropFill, 1),
    Prop(kComboObject, kPropBorder, 1), EndOf(kComboObject),
    Prop(kProfileNameObject, kPropX, 16), Prop(kProfileNameObject, kPropY, 80), Prop(kProfileNameObject, kPropWidth, 288),
    Prop(kProfileNameObject, kPropHeight, 24), TEXT(kProfileNameObject, kMutedText, kBody), EndOf(kProfileNameObject),
    Prop(kRaidTitleObject, kPropX, 16), Prop(kRaidTitleObject, kPropY, 112), Prop(kRaidTitleObject, kPropWidth, 288),
    Prop(kRaidTitleObject, kPropHeight, 24), TEXT(kRaidTitleObject, kAccent, kSubheading), EndOf(kRaidTitleObject),
    Prop(kSwitchObject, kPropX, 16), Prop(kSwitchObject, kPropY, 140), Prop(kSwitchObject, kPropWidth, 96),
    Prop(kSwitchObject, kPropHeight, 32), Prop(kSwitchObject, kPropFill, 0), Prop(kSwitchObject, kPropBorder, 0),
    Prop(kSwitchObject, kPropTextColor, kText), Prop(kSwitchObject, kPropFocusedTextColor, kAccent),
    Prop(kSwitchObject, kPropHoveredTextColor, kText), Prop(kSwitchObject, kPropHoveredFocusedTextColor, kAccent),
    Prop(kSwitchObject, kPropDisabledTextColor, kMutedText),
    SCREEN_SWITCH_TRACKS(kSwitchObject), EndOf(kSwitchObject),

    Prop(kFanRowsObject, kPropX, 16), Prop(kFanRowsObject, kPropY, 44), Prop(kFanRowsObject, kPropWidth, 288),
    Prop(kFanRowsObject, kPropHeight, 120), Prop(kFanRowsObject, kPropFill, 0), Prop(kFanRowsObject, kPropBorder, 0),
    EndOf(kFanRowsObject),
    Prop(kFanRowObject, kPropWidth, 144), Prop(kFanRowObject, kPropHeight, 40), Prop(kFanRowObject, kPropFill, 0),
    Prop(kFanRowObject, kPropBorder, 0), EndOf(kFanRowObject),
    Prop(kSpinnerObject, kPropY, 4), Prop(kSpinnerObject, kPropWidth, 32), Prop(kSpinnerObject, kPropHeight, 32),
    Prop(kSpinnerObject, kPropFill, 0), Prop(kSpinnerObject, kPropBorder, 0), EndOf(kSpinnerObject),
    Prop(kFanNameObject, kPropX, 40), Prop(kFanNameObject, kPropY, 2), Prop(kFanNameObject, kPropWidth, 104),
    Prop(kFanNameObject, kPropHeight, 18), TEXT(kFanNameObject, kMutedText, kSmall), EndOf(kFanNameObject),
    Prop(kFanSpeedObject, kPropX, 40), Prop(kFanSpeedObject, kPropY, 20), Prop(kFanSpeedObject, kPropWidth, 104),
    Prop(kFanSpeedObject, kPropHeight, 18), TEXT(kFanSpeedObject, kText, kBody), EndOf(kFanSpeedObject),
    Prop(kChartTitleObject, kPropX, 16), Prop(kChartTitleObject, kPropY, 176), Prop(kChartTitleObject, kPropWidth, 140),
    Prop(kChartTitleObject, kPropHeight, 32), Prop(kChartTitleObject, kPropVerticalAlign, kCentre),
    TEXT(kChartTitleObject, kText, kBody), EndOf(kChartTitleObject),
    Prop(kChartObject, kPropX, 34), Prop(kChartObject, kPropY, 212), Prop(kChartObject, kPropWidth, kChartWidth + 2 * kChartInset),
    Prop(kChartObject, kPropHeight, kChartHeight + 2 * kChartInset), Prop(kChartObject, kPropGraphX, kChartInset),
    Prop(kChartObject, kPropGraphY, kChartInset), Prop(kChartObject, kPropBackColor, kGround), Prop(kChartObject, kPropFill, 0),
    Prop(kChartObject, kPropBorder, 0), EndOf(kChartObject),
    Prop(kAiroObject, kPropX, 160), Prop(kAiroObject, kPropY, 176), Prop(kAiroObject, kPropWidth, 144), Prop(kAiroObject, kPropHeight, 32),
    BUTTON_LOOK(kAiroObject), Prop(kAiroObject, kPropReportPointer, 1), EndOf(kAiroObject),

    Prop(kTuningHelpObject, kPropX, 16), Prop(kTuningHelpObject, kPropY, 36), Prop(kTuningHelpObject, kPropWidth, 296),
    Prop(kTuningHelpObject, kPropHeight, 40), Prop(kTuningHelpObject, kPropAutoHeight, 1), TEXT(kTuningHelpObject, kMutedText, kSmall),
    EndOf(kTuningHelpObject),
    Prop(kFaderObject, kPropX, 116), Prop(kFaderObject, kPropY, 80), Prop(kFaderObject, kPropWidth, 96),
    Prop(kFaderObject, kPropHeight, 96), Prop(kFaderObject, kPropFill, 0), Prop(kFaderObject, kPropBorder, 0),
    EndOf(kFaderObject),
    Prop(kArrowObject, kPropY, 184), Prop(kArrowObject, kPropWidth, 40), Prop(kArrowObject, kPropHeight, 32),
    BUTTON_LOOK(kArrowObject), Prop(kArrowObject, kPropTextSize, kHeading),
    Prop(kArrowObject, kPropReportWhenNotFocusable, 1),  // the keys pass an arrow, a click steps the mode
    EndOf(kArrowObject),
    Prop(kModeObject, kPropX, 72), Prop(kModeObject, kPropY, 184), Prop(kModeObject, kPropWidth, 184), Prop(kModeObject, kPropHeight, 32),
    BUTTON_LOOK(kModeObject), EndOf(kModeObject),

    Prop(kBootHintObject, kPropX, 16), Prop(kBootHintObject, kPropY, 36), Prop(kBootHintObject, kPropWidth, 184),
    Prop(kBootHintObject, kPropHeight, 40), Prop(kBootHintObject, kPropAutoHeight, 1), TEXT(kBootHintObject, kMutedText, kSmall),
    EndOf(kBootHintObject),
    Prop(kSwitchAllObject, kPropX, 208), Prop(kSwitchAllObject, kPropY, 40), Prop(kSwitchAllObject, kPropWidth, 104),
    Prop(kSwitchAllObject, kPropHeight, 32), BUTTON_LOOK(kSwitchAllObject), EndOf(kSwitchAllObject),
    Prop(kBootListObject, kPropX, 16), Prop(kBootListObject, kPropY, kBootListY), Prop(kBootListObject, kPropWidth, 296),
    Prop(kBootListObject, kPropHeight, kBootHeight - kBootListY - 8), Prop(kBootListObject, kPropDirection, 0),
    Prop(kBootListObject, kPropCrossSize, 100), Prop(kBootListObject, kPropListStart, 0), Prop(kBootListObject, kPropListSpacing, 8),
    Prop(kBootListObject, kPropFill, 0), Prop(kBootListObject, kPropBorder, 0), EndOf(kBootListObject),
    Prop(kBootRowObject, kPropWidth, 296), Prop(kBootRowObject, kPropHeight, kRowHeight), Prop(kBootRowObject, kPropTextX, 12),
    Prop(kBootRowObject, kPropTextColor, kText), Prop(kBootRowObject, kPropTextSize, kBody),
    Prop(kBootRowObject, kPropVerticalAlign, kCentre), Prop(kBootRowObject, kPropFocusedTextColor, kAccent),
    Prop(kBootRowObject, kPropHoveredTextColor, kText), Prop(kBootRowObject, kPropHoveredFocusedTextColor, kAccent),
    Prop(kBootRowObject, kPropBackColor, kGround), Prop(kBootRowObject, kPropFocusedBackColor, kFocusFill),
    Prop(kBootRowObject, kPropHoveredBackColor, kHover), Prop(kBootRowObject, kPropHoveredFocusedBackColor, kFocusFill),
    Prop(kBootRowObject, kPropFill, 0), Prop(kBootRowObject, kPropBorder, 0), Prop(kBootRowObject, kPropLabelGrowsDown, 1),
    EndOf(kBootRowObject),

    Prop(kBottomBarObject, kPropX, 0), Prop(kBottomBarObject, kPropY, kBottomBarY), Prop(kBottomBarObject, kPropWidth, 1024),
    Prop(kBottomBarObject, kPropHeight, 112), Prop(kBottomBarObject, kPropBackColor, kPanel), Prop(kBottomBarObject, kPropFill, 0),
    Prop(kBottomBarObject, kPropBorder, 0), EndOf(kBottomBarObject),
    Prop(kBottomButtonObject, kPropY, 24), Prop(kBottomButtonObject, kPropWidth, 236), Prop(kBottomButtonObject, kPropHeight, 40),
    BUTTON_LOOK(kBottomButtonObject), EndOf(kBottomButtonObject),
    kEndOfTable,
};
// clang-format on
#undef PANEL
#undef TEXT
#undef BUTTON_LOOK

// Where the nodes of one object stand, when they share the object.
struct Place {
  // Coordinates are in the unscaled 1024 x 768 layout, relative to the parent. A y of 0 means that
  // the shared object's y from the property table stays, as for the header and bottom buttons,
  // which differ only in x.
  uint32_t element;
  int32_t x, y;
};
// The rows follow from the widths in the table. In the bottom bar a button is 236 wide with 16
// between: 16 + 236 + 16 = 268, then 268 + 236 + 16 = 520 and 520 + 236 + 16 = 772, which ends at
// 1008.
constexpr Place kPlaces[] = {
    {kSearchElement, 696, 0},
    {kResizeBarElement, 856, 0},
    {kBoardLineElement, 16, 44},
    {kCpuLineElement, 16, 68},
    {kSpeedLineElement, 16, 92},
    {kMemoryLineElement, 16, 116},
    {kCpuTemperatureLabelElement, 16, 146},
    {kCoreVoltageLabelElement, 208, 146},
    {kCoreVoltageElement, 208, 164},
    {kBoardTemperatureLabelElement, 208, 190},
    {kBoardTemperatureElement, 208, 226},
    {kPreviousElement, 24, 0},
    {kNextElement, 264, 0},
    {kBootMenuElement, 16, 0},
    {kDefaultElement, 268, 0},
    {kSaveElement, 520, 0},
    {kAdvancedElement, 772, 0},
};

// ----- the page's state for one run

struct EasyState {
  // Points into the tree that the current GuiRun keeps; this struct does not own it. It is null
  // until BuildEasyPage has made the page, and stays null when that fails, which SwitchToEasyMode
  // and EasyPageShown test.
  GuiNode* page = nullptr;
  // Set at the end of the first showing. From then on SwitchToEasyMode rebuilds the boot list,
  // which may be out of date after a stay on the advanced page.
  bool shownBefore = false;
  bool bootExpanded = false;
  // The selected mode is kept below modeCount, and modeCount between 1 and kTuningModes, so the
  // selected mode can index kTuningModesTable without a further test.
  uint8_t selectedMode = 0, modeCount = kTuningModes;
  // 0xFF is no mode: in chosenMode it says that the user has not picked one, so the panel follows
  // the system and nothing is handed over on save; in shownMode it says that nothing has been
  // drawn yet.
  uint8_t chosenMode = 0xFF, shownMode = 0xFF;
  // The entry of kReadOuts that the next tick reads. It is kept while another page is shown, so
  // the round goes on where it stopped.
  size_t readOut = 0;
  std::array<String, std::size(kReadOuts)> readOutTexts;
  // Numbers behind the first six read-out texts, by the same index. Zero means a still fan, or one
  // without a reading.
  std::array<uint64_t, kFanRows> fanSpeeds{};
  String graphText;
  // The boot order as the rows show it, and as the user last left it.
  std::vector<uint16_t> rowOrder;
  // Empty until the user drops a row. It holds the options that the list hides as well, because
  // CopyBootOrderToCache takes only an order that is as long as the cached one.
  std::optional<std::vector<uint16_t>> editedOrder;  // the whole cached order, rearranged
  // Also the guard against a second timer: StartGraphTimer runs on each switch to the easy page
  // but adds a timer only while this is kNoTimer.
  uint32_t graphTimer = CTimerService::kNoTimer;
  // Holds a curve only while chartRead is true; the readers of this record test that flag first.
  FanCurveRecord chart{};
  bool chartRead = false;
  // Position in the options of the profile's box, whose meaning depends on what is available. With
  // a profile the options are Enabled and Disabled, so 1 is disabled; without one Disabled is the
  // sole option, and it has position 0.
  uint8_t profileIndex = 0;
  // Whether the line under the profile's box names what the modules offer; else it reads "Disabled".
  bool profileNamed = false;
} state;

// The readings come from the board tools; an image without them shows none.
std::optional<String> SummaryText(uint32_t item, uint64_t* number = nullptr) {
  // Comparing the function's address tells whether it was linked into this image; the test has to
  // come before the call. Callers get nullopt and mostly turn it into an empty text.
  if (&foyer::GetSummaryText == nullptr) return std::nullopt;
  return foyer::GetSummaryText(item, number);
}

// Zero stands both for a missing reader and for a reading of zero, so callers cannot tell the two
// apart.
uint64_t SummaryValue(uint32_t item) { return &ReadSummaryValue != nullptr ? ReadSummaryValue(item) : 0; }

// Searches the whole page by element id and keeps the first match, although the walk itself runs
// on to the end. The result is null for a node that the page does not have, such as the Airo
// button in an image without that page, so callers test it.
GuiNode* Find(uint32_t element) {
  GuiNode* found = nullptr;
  ForEachNode(state.page, [&](GuiNode* node) {
    if (found == nullptr && node->elementId == element) found = node;
  });
  return found;
}

// The cast is not checked: the caller has to name the widget class that belongs to the node's kind
// in kFrame. Null comes back when the node is missing and also while its widgets have not been
// created.
template <typename Widget>
Widget* WidgetOf(uint32_t element) {
  GuiNode* node = Find(element);
  return node != nullptr ? static_cast<Widget*>(node->widget) : nullptr;
}

// Brings a subtree to the screen after the state behind it has changed: first the value callbacks
// are read again, then the nodes are marked, then the widgets are updated. Marking with max only
// raises the level, so a node that already waits for something stronger than a new value keeps
// that mark.
void Refresh(GuiNode* node) {
  if (node == nullptr) return;
  NodeTreeSyncValues(node);
  ForEachNode(node, [](GuiNode* each) { each->dirty = std::max<uint8_t>(each->dirty, kDirtyValue); });
  NodeTreeRefresh(node);
}

// ----- values the widgets show

std::optional<BoundValue> TextOf(const String& text) { return BoundText(text); }

// Serves several lines with one function: the node's payload number says which summary item to
// read. An image without readings gives an empty line.
std::optional<BoundValue> SummaryLineValue(GuiItem& item) {
  return TextOf(SummaryText(item.Payload().number).value_or(String()));
}

std::optional<BoundValue> SpeedLineValue(GuiItem&) {
  return TextOf(OwnText(str::kEasySpeedPrefix) + SummaryText(kCpuClockText).value_or(String()));
}

std::optional<BoundValue> MemoryLineValue(GuiItem&) {
  return TextOf(OwnText(str::kEasyMemoryPrefix) + SummaryText(kMemoryLine).value_or(String()));
}

// The number is an index into kReadOuts, not a summary item. The text comes from the copy that the
// ticks keep, so drawing a row does not read the sensor again.
std::optional<BoundValue> ReadOutValue(GuiItem& item) {
  const size_t index = item.Payload().number;
  return index < state.readOutTexts.size() ? TextOf(state.readOutTexts[index]) : std::nullopt;
}

std::optional<BoundValue> GraphTextValue(GuiItem&) { return TextOf(state.graphText); }

std::optional<BoundValue> DimmValue(GuiItem& item) { return TextOf(GetDimmText(item.Payload().number)); }

// The payload number is 0 for SATA, 1 for NVMe and 2 for USB; 3, one past the array, is how
// BuildLists asks for the line that says there are no drives. Line ends at the end of the text are
// cut, since the node grows with its text and would leave blank lines below it.
std::optional<BoundValue> StorageValue(GuiItem& item) {
  const StorageTexts& texts = GetStorageTexts();
  const String* text[] = {&texts.sata, &texts.nvme, &texts.usb};
  const uint32_t which = item.Payload().number;
  if (which >= std::size(text)) return TextOf(OwnText(str::kEasyNoDrives));
  String shown = *text[which];
  while (!shown.empty() && shown.back() == u'\n') shown.pop_back();
  return TextOf(shown);
}

// Looked up anew on each use, and null when nothing provides memory profiles; callers treat that
// like zero available profiles.
const MemoryProfileProtocol* Profiles() { return LocateProtocol<MemoryProfileProtocol>(); }

// The two bytes match what OnXmpProfileChanged copies out of the box's value.
std::optional<BoundValue> ProfileIndexValue(GuiItem&) { return BoundInteger(state.profileIndex, sizeof(uint16_t)); }

// Falls back to "Disabled" when the line is not to name a profile, when there is no provider, and
// when the provider has no name to give.
std::optional<BoundValue> ProfileNameValue(GuiItem&) {
  const MemoryProfileProtocol* profiles = Profiles();
  const char16_t* name = state.profileNamed && profiles != nullptr ? profiles->Name() : nullptr;
  return TextOf(name != nullptr ? String(name) : OwnText(str::kEasyDisabled));
}

std::optional<BoundValue> RaidValue(GuiItem&) { return BoundInteger(GetRaidMode() ? 1 : 0, 1); }

// The limit matters on the first showing: SwitchToEasyMode reads the values before
// UpdateTuningPanel has set shownMode, which is then still 0xFF and would index far past the
// table. The last row's name stands in until the panel is updated.
std::optional<BoundValue> ModeNameValue(GuiItem&) {
  return TextOf(OwnText(kTuningModesTable[std::min<uint8_t>(state.shownMode, kTuningModes - 1)].name));
}

// The reorder list's record: kind 202, the count, and the option numbers of the rows in row order.
std::optional<BoundValue> BootListValue(GuiItem&) { return OrderRecord(state.rowOrder); }

// Adds a static text whose words come from a callback rather than a string id. The number is
// stored in the payload for the callback to read, so one function can serve a whole list of lines,
// as DimmValue does with the slot.
GuiNode* TextNode(GuiNode* parent, uint32_t object, std::optional<BoundValue> (*valueOf)(GuiItem&), uint32_t number) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->valueOf = valueOf;
  payload->number = number;
  GuiNode* node = NewNode(parent, NewCustomItem(item_kind::kPayloadText, std::move(payload)));
  NodeAppendChild(parent, node);
  node->kind = kStaticTextNode;
  node->valueType = kValueText;
  node->objectId = object;
  node->dirty = kDirtyValue;
  return node;
}

// Gives a node of the frame a live value in place of its template text. A node that is missing or
// has no item is passed over without a message, so a wrong element id shows up only as an empty
// line.
void SetValueOf(uint32_t element, std::optional<BoundValue> (*valueOf)(GuiItem&), uint32_t number = 0) {
  GuiNode* node = Find(element);
  if (node == nullptr || !HasItem(*node)) return;
  node->item->Payload().valueOf = valueOf;
  node->item->Payload().number = number;
}

// ----- building

std::vector<uint16_t> CachedBootOrder() {
  // The variable is a plain array of 16-bit option numbers. The division drops an odd byte at the
  // end, so 7 bytes give 3 options, and copying avoids reading the bytes as uint16_t at an address
  // that may not be aligned. An empty variable gives an empty order.
  const Bytes cached = CopyCachedVariable(kBootOrderVariable);
  std::vector<uint16_t> order(cached.size() / sizeof(uint16_t));
  if (!order.empty()) std::memcpy(order.data(), cached.data(), order.size() * sizeof(uint16_t));
  return order;
}

// Every row of the list goes, widgets first.
void FreeBootPriorityRows(GuiNode* list) {
  if (list->widget != nullptr) {
    // The widgets go while the rows are still linked, as the walk needs their sibling pointers.
    // The loop after it takes the first child again and again and so depends on DestroyNode
    // unlinking the node from the list.
    for (GuiNode* row = list->firstChild; row != nullptr; row = row->nextSibling) NodeTreeDestroyWidgets(row);
  }
  while (list->firstChild != nullptr) DestroyNode(list->firstChild);
}

// One row per boot option that the list shows, in the edited order when there is one.
void BuildEasyBootPriorityList() {
  GuiNode* list = Find(kBootListElement);
  if (list == nullptr) return;
  FreeBootPriorityRows(list);
  // An edit that has not been handed over yet wins over the cache, so rebuilding the list does not
  // undo what the user has arranged.
  const std::vector<uint16_t> order = state.editedOrder ? *state.editedOrder : CachedBootOrder();
  // Has to stay in step with the rows: BootListValue reports this order to the widget, and
  // OnBootPriorityListEvent checks a drop against it.
  state.rowOrder = ShownBootOptions(order);
  for (const uint16_t number : state.rowOrder) {
    AppendBootPriorityRow(list, number, kBootRowObject);
  }
  // The rows are new nodes and have only an object id so far; this pass gives them their size and
  // colours from the table before widgets are made from them.
  ApplyPropertyTable(list, kFrameTable);
  list->dirty = kDirtyRebuild;
  // During BuildEasyPage the list has no widget yet, and the nodes are enough. Later the page is
  // already live, so the new rows need widgets and bindings of their own before the list is laid
  // out again.
  if (list->widget != nullptr) {
    for (GuiNode* row = list->firstChild; row != nullptr; row = row->nextSibling) {
      NodeTreeCreateWidgets(row);
      NodeTreeApply(row, ApplyMode::kBind);
    }
    NodeApplyToWidget(list);
    NodeTreeRefresh(list);
  }
}

// Makes a row of spinner, name and speed for each of the first six read-outs. Nothing is cleared
// first, so it may run just once for a page. The index i ties the parts together: it sets the
// spinner's element id and tells ReadOutValue which text to show.
void BuildEasyFanRows() {
  GuiNode* rows = Find(kFanRowsElement);
  if (rows == nullptr) return;
  for (size_t i = 0; i < kFanRows; ++i) {
    GuiNode* row = NewNode(rows);
    NodeAppendChild(rows, row);
    row->kind = kFlowNode;
    row->objectId = kFanRowObject;
    GuiNode* spinner = NewNode(row);
    NodeAppendChild(row, spinner);
    spinner->kind = kBusySpinnerNode;
    spinner->objectId = kSpinnerObject;
    spinner->elementId = kFirstSpinnerElement + static_cast<uint32_t>(i);
    auto name = std::make_unique<GuiItemPayload>();
    name->text = kReadOuts[i].name;
    GuiNode* label = NewNode(row, NewCustomItem(item_kind::kPayloadText, std::move(name)));
    NodeAppendChild(row, label);
    label->kind = kStaticTextNode;
    label->valueType = kValueText;
    label->objectId = kFanNameObject;
    TextNode(row, kFanSpeedObject, &ReadOutValue, static_cast<uint32_t>(i));
  }
}

void BuildLists() {
  if (GuiNode* dimms = Find(kDramListElement)) {
    // A slot gets a line whether it holds a module or not; GetDimmText supplies the words.
    for (uint32_t slot = 0; slot < kDimmSlots; ++slot) TextNode(dimms, kDramLineObject, &DimmValue, slot);
  }
  if (GuiNode* drives = Find(kStorageListElement)) {
    const StorageTexts& texts = GetStorageTexts();
    const String* text[] = {&texts.sata, &texts.nvme, &texts.usb};
    bool any = false;
    for (uint32_t which = 0; which < std::size(text); ++which) {
      if (text[which]->empty()) continue;
      TextNode(drives, kStorageTextObject, &StorageValue, which);
      any = true;
    }
    // Passes 3, one past the last kind of drive, which StorageValue turns into the text for no
    // drives. The list therefore has at least one line.
    if (!any) TextNode(drives, kStorageTextObject, &StorageValue, static_cast<uint32_t>(std::size(text)));
  }
}

// Moves nodes that share an object to their own places. It has to run after ApplyPropertyTable,
// which would put the object's shared position back. The layout numbers are scaled to the screen
// here.
void PlaceNodes() {
  for (const Place& place : kPlaces) {
    GuiNode* node = Find(place.element);
    if (node == nullptr || node->properties == nullptr) continue;
    node->properties->Number(kPropX, static_cast<uint32_t>(ScaledX(static_cast<float>(place.x))));
    if (place.y != 0) node->properties->Number(kPropY, static_cast<uint32_t>(ScaledY(static_cast<float>(place.y))));
  }
}

// The two graphs' records: the temperature's history against a full scale of 100 °C, and the fan chart's preset
// curves.
void ConfigureGraphs() {
  if (GuiNode* graph = Find(kGraphElement); graph != nullptr && graph->properties != nullptr) {
    std::array<uint8_t, CLineGraph::kGraphRecordSize> record{};
    // Byte 0 at zero asks for the sampled graph; the full scale is the u16 at byte 6.
    constexpr size_t kFullScaleAt = 6;
    const uint16_t fullScale = 100;
    std::memcpy(record.data() + kFullScaleAt, &fullScale, sizeof(fullScale));
    graph->properties->Bytes(kPropGraph, record);
  }
  if (GuiNode* chart = Find(kChartElement); chart != nullptr && chart->properties != nullptr) {
    // A 1 in byte 0 selects the chart with preset curves instead of the sampled graph. The curve
    // is attached only when it could be read; otherwise the chart stays without one.
    std::array<uint8_t, CLineGraph::kGraphRecordSize> record{};
    record[0] = 1;
    chart->properties->Bytes(kPropGraph, record);
    if (state.chartRead) chart->properties->Bytes(kPropCurveRecord, BytesOf(state.chart));
  }
}

// Brings the spinners in line with the last fan speeds; false stops them, as when the page is
// left. A fan at 800 rpm gets speed setting 1 and one at 1000 rpm setting 0, because the limit
// itself counts as fast. A fan at 0 shows the still picture, and the pump shows its own picture
// whatever it reads.
void UpdateFanIconAnimations(bool run) {
  for (size_t i = 0; i < kFanRows; ++i) {
    GuiNode* node = Find(kFirstSpinnerElement + static_cast<uint32_t>(i));
    auto* spinner =
        node != nullptr && node->kind == kBusySpinnerNode ? static_cast<CBusySpinner*>(node->widget) : nullptr;
    // There is no spinner before the page's widgets exist, and the kind is tested before the cast.
    if (spinner == nullptr) continue;
    const uint64_t speed = state.fanSpeeds[i];
    if (i == kPumpRow) {
      spinner->SetFixedImage(kPumpImage);
      spinner->SetRunning(false);
    } else if (speed != 0 && run) {
      spinner->SetFixedImage(0);
      spinner->SetSpeed(speed < kRpmSlowBelow ? 1 : 0);
      spinner->SetRunning(true);
    } else {
      spinner->SetFixedImage(speed == 0 ? kFanStillImage : 0);
      spinner->SetRunning(false);
    }
    spinner->GetView()->Invalidate();
  }
}

// Rebuilds the options of the profile's box and sets what box and name line show. With force the
// profile is taken as disabled without asking for the current one, as after loading defaults. It
// only marks the nodes: the caller has to read the values again or show the page.
void UpdateXmpProfileText(bool force) {
  const MemoryProfileProtocol* profiles = Profiles();
  const uint8_t available = profiles != nullptr ? profiles->Available() : 0;
  GuiNode* combo = Find(kProfileComboElement);
  if (combo != nullptr && HasItem(*combo)) {
    auto options = std::make_unique<OptionVector>();
    options->strings = EngineHiiHandle;
    // The position of an option is its meaning in state.profileIndex, so Enabled has to come first
    // when it is offered. Without a profile only Disabled remains, at position 0.
    if (available != 0) options->options.push_back({str::kEasyEnabled, 0});
    options->options.push_back({str::kEasyDisabled, 1});
    combo->item->options = std::move(options);
    combo->dirty = kDirtyValue;
  }
  // Unforced, the line names the modules' profile also while it is not in use: the box says whether it is.
  if (force || available == 0) {
    state.profileIndex = available != 0 ? 1 : 0;
    state.profileNamed = false;
  } else {
    // The provider cannot be null here: without one, available is 0 and the branch above is taken.
    state.profileIndex = profiles->Current() == MemoryProfileProtocol::kNoProfile ? 1 : 0;
    state.profileNamed = true;
  }
  if (GuiNode* name = Find(kProfileNameElement)) name->dirty = kDirtyValue;
}

// Starts from mode 0 and the full count in case GetTuningMode changes neither, then brings both
// into range. A count of 0 becomes 1, which keeps count - 1 from wrapping; mode 5 of 3 becomes
// mode 2.
void ReadSystemTuningMode() {
  uint8_t mode = 0, count = kTuningModes;
  GetTuningMode(&mode, &count);
  state.modeCount = std::clamp<uint8_t>(count, 1, kTuningModes);
  state.selectedMode = std::min<uint8_t>(mode, state.modeCount - 1);
}

// Draws the mode in one of two ways. Until the user picks a mode the panel follows the system and
// changes at once; after a pick it fades from the shown picture to the new one, and does nothing
// to the pictures when the mode is already shown.
void UpdateTuningPanel() {
  auto* fader = WidgetOf<CImageFader>(kFaderElement);
  GuiNode* modeButton = Find(kModeElement);
  const auto colour = [&](uint8_t mode) {
    if (modeButton == nullptr || modeButton->widget == nullptr) return;
    const uint32_t c = kTuningModesTable[mode].colour;
    auto* button = static_cast<CValueButton*>(modeButton->widget);
    button->colors.text.normal = c;
    // One colour for the other states as well, or the button would fall back to the accent and
    // plain text colours of the table when it is focused or under the pointer.
    button->colors.text.focused = button->colors.text.hovered = button->colors.text.hoveredFocused = c;
    button->UpdateStateColors();
  };
  const auto image = [](CView* view, uint8_t mode) {
    if (view != nullptr) view->SetImage(ImagePackageProtocol::kToolkitPackage, kTuningModesTable[mode].image);
  };
  if (state.chosenMode == 0xFF) {
    ReadSystemTuningMode();
    state.shownMode = state.selectedMode;
    colour(state.shownMode);
    if (fader != nullptr) {
      // Both layers get the same picture, so no older mode can show through and no fade is needed.
      image(fader->Front(), state.shownMode);
      image(fader->Back(), state.shownMode);
    }
  } else if (state.selectedMode != state.shownMode) {
    colour(state.selectedMode);
    if (fader != nullptr) {
      // The back layer holds the picture to fade away from. When nothing has been shown yet,
      // shownMode is 0xFF and has no row in the table, so the new picture goes on both layers.
      image(fader->Back(), state.shownMode < kTuningModes ? state.shownMode : state.selectedMode);
      image(fader->Front(), state.selectedMode);
      fader->Start();
      fader->GetView()->Invalidate();
    }
    state.shownMode = state.selectedMode;
  }
  // Comes after shownMode is set, because ModeNameValue takes the button's name from it.
  Refresh(modeButton);
}

// The board temperature stands as close under its name as the core voltage under its own, whether the name takes
// one line or wraps to two.
void PlaceBoardTemperature() {
  // Gives the lower edge of a label's text in its panel, measured rather than taken from the
  // label's height, which is the same for one line and for two. It is empty while the label has no
  // view, so the function has an effect only once the page's widgets exist.
  const auto textBottom = [](uint32_t element) -> std::optional<int32_t> {
    auto* text = WidgetOf<CStaticText>(element);
    if (text == nullptr || text->GetView() == nullptr) return std::nullopt;
    CLabel& label = *text->Label();
    const auto room =
        static_cast<float>(label.GetView()->GetWidth() - 2 * label.marginX - label.rightInset - label.leftIndent);
    return text->GetView()->GetY() + label.marginY + static_cast<int32_t>(label.TextHeight(room, label.WrapMode()));
  };
  const std::optional<int32_t> voltageName = textBottom(kCoreVoltageLabelElement);
  const std::optional<int32_t> temperatureName = textBottom(kBoardTemperatureLabelElement);
  const GuiNode* voltage = Find(kCoreVoltageElement);
  GuiNode* temperature = Find(kBoardTemperatureElement);
  if (!voltageName || !temperatureName || voltage == nullptr || voltage->View() == nullptr || temperature == nullptr ||
      temperature->View() == nullptr)
    return;
  // Keeps the gap of the voltage pair. With unscaled text 14 high and no margin, the voltage name
  // ends at 146 + 14 = 160 and its value stands at 164, a gap of 4. A temperature name on two
  // lines ends at 190 + 28 = 218, so its value goes to 222.
  temperature->View()->SetY(*temperatureName + voltage->View()->GetY() - *voltageName);
}

// Reads one sensor a tick, so a full round takes eight ticks. The spinners, the temperature graph
// and its text follow once a round, when the index has come back to 0.
void TickReadOut() {
  const size_t at = state.readOut;
  uint64_t number = 0;
  // A read-out that fails leaves the previous text and speed standing, so a row does not go blank
  // between two good readings.
  if (auto text = SummaryText(kReadOuts[at].item, &number)) {
    state.readOutTexts[at] = std::move(*text);
    if (at < kFanRows) state.fanSpeeds[at] = number;
  }
  Refresh(Find(kFanRowsElement));
  Refresh(Find(kCoreVoltageElement));
  Refresh(Find(kBoardTemperatureElement));
  state.readOut = (at + 1) % std::size(kReadOuts);
  if (state.readOut != 0) return;
  UpdateFanIconAnimations(true);
  if (auto* graph = WidgetOf<CLineGraph>(kGraphElement)) {
    auto& samples = graph->Samples();
    if (!samples.empty()) {
      // Drops the oldest sample and puts the new one at the end: 40, 41, 42 with a new 45 becomes
      // 41, 42, 45. The rotation and back() both need at least one sample, hence the test before.
      std::rotate(samples.begin(), samples.begin() + 1, samples.end());
      samples.back() = static_cast<uint16_t>(SummaryValue(kCpuTemperatureValue));
      graph->GetView()->RequestRender();
    }
  }
  state.graphText = SummaryText(kCpuTemperatureText).value_or(String());
  Refresh(Find(kGraphTextElement));
}

int64_t TickEasyPage(GuiItem*, const void*) {
  // The timer is not stopped when the user leaves the page, so its ticks have to be ignored while
  // another page is shown.
  if (EasyPageShown()) TickReadOut();
  return 0;
}

// Needs the graph's widget and so runs after the page is shown. It adds the timer once per page
// state; a second one would make the read-outs advance twice as fast.
void StartGraphTimer() {
  auto* graph = WidgetOf<CLineGraph>(kGraphElement);
  if (graph == nullptr || state.graphTimer != CTimerService::kNoTimer) return;
  state.graphTimer = CTimerService::Instance().AddCallbackTimer(graph->TimerObject(), 1);
  graph->HoldTimer(state.graphTimer);
  // The history starts level at the temperature now, rather than climbing from nothing.
  auto& samples = graph->Samples();
  std::fill(samples.begin(), samples.end(), static_cast<uint16_t>(SummaryValue(kCpuTemperatureValue)));
  graph->GetView()->RequestRender();
}

// ----- handlers

const CView* ViewOf(Element element) {
  // The view changes with the widgets, so it is looked up at the moment of use; null means that
  // the node or its view is missing.
  GuiNode* node = Find(element);
  return node != nullptr ? node->View() : nullptr;
}

// The button also reports the pointer (kPropReportPointer in its properties), so a call is not
// necessarily a press. RunHintedButton gets the value, the hint's text and the action together,
// and the handlers of the other header buttons do the same.
int64_t OnEasyLanguageButton(GuiItem*, const void* value) {
  return RunHintedButton(value, ViewOf(kLanguageElement), str::kLanguageTip,
                         [] { OpenLanguagePopup(ViewOf(kLanguageElement)); });
}

int64_t OnEasyResizeBarButton(GuiItem*, const void* value) {
  return RunHintedButton(value, ViewOf(kResizeBarElement), str::kResizeBarTip,
                         [] { OpenResizeBarPopup(ViewOf(kResizeBarElement)); });
}

int64_t OnEasySearchButton(GuiItem*, const void* value) {
  return RunHintedButton(value, ViewOf(kSearchElement), str::kSearchTip, [] { OnSearchButton(nullptr, nullptr); });
}

// The value is a position in the options that UpdateXmpProfileText built, so it means nothing
// without the number of available profiles. Choosing Disabled with a profile present is 1 and
// applies kNoProfile; without a profile the sole option is 0 and nothing is applied. The choice
// goes to the provider at once and does not wait for a save.
int64_t OnXmpProfileChanged(GuiItem* item, const void* value) {
  const MemoryProfileProtocol* profiles = Profiles();
  if (value == nullptr) return 0;
  uint16_t index = 0;
  std::memcpy(&index, value, sizeof(index));
  CurrentRun().currentItem = item;
  const uint8_t available = profiles != nullptr ? profiles->Available() : 0;
  if (available == 0) {
    state.profileIndex = 0;
  } else if (index == 1) {
    profiles->Apply(MemoryProfileProtocol::kNoProfile);
    state.profileIndex = 1;
  } else {
    // A plain profile, or the extended one; an answer the modules do not give applies nothing.
    if (available == 1 || available == 2) profiles->Apply(MemoryProfileProtocol::kFirstProfile);
    if (available == 3) profiles->Apply(MemoryProfileProtocol::kExtendedProfile);
    state.profileIndex = 0;
  }
  // Here the line names the profile only when it was just enabled, unlike the unforced
  // UpdateXmpProfileText, which names it also while it is disabled.
  state.profileNamed = available != 0 && index != 1;
  Refresh(Find(kProfilePanelElement));
  return 0;
}

// The switch's hint: a small box below the switch, shown only where it fits on the screen whole.
void ShowRstHint() {
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  const CView* view = ViewOf(kRaidSwitchElement);
  if (tip == nullptr || view == nullptr) return;
  // Sizes are scaled like the rest of the layout, and 32 is the height of the switch. At a scale
  // of 1 the switch stands at 352 + 16 = 368 and 72 + 140 = 212, so the box covers 368 to 518
  // across and 244 to 269 down, well inside 1024 x 768.
  const auto width = static_cast<int32_t>(150 * UiScaleX), height = static_cast<int32_t>(25 * UiScaleY);
  const auto below = static_cast<int32_t>(32 * UiScaleY);
  const int32_t x = view->ScreenX(), y = view->ScreenY() + below;
  if (x + width > ScreenWidth() || y + height > ScreenHeight()) return;
  CView* box = tip->GetView();
  box->SetWidth(width);
  box->SetHeight(height);
  tip->SetText(OwnText(str::kRstTip));
  box->SetX(x);
  box->SetY(y);
  box->SetVisible(true);
  box->BringToFront();
}

int64_t OnRstSwitch(GuiItem*, const void* value) {
  // The value is a single byte, as RaidValue binds it. Without RST support the switch changes
  // nothing.
  if (value == nullptr || !kRstSupported) return 0;
  SetRaidMode(*static_cast<const uint8_t*>(value) != 0);
  // Reads the mode back through RaidValue, so the switch shows what GetRaidMode now reports and
  // not merely what was clicked.
  Refresh(Find(kRaidSwitchElement));
  return 0;
}

// Setting chosenMode is what marks the mode as the user's own: UpdateTuningPanel then fades
// instead of asking the system, and ApplyEasyPageBeforeSave hands it over. The system's mode is
// not changed here.
void ChooseMode(GuiItem* item, uint8_t mode) {
  state.selectedMode = state.chosenMode = mode;
  CurrentRun().currentItem = item;
  UpdateTuningPanel();
}

int64_t OnTuningNext(GuiItem* item, const void*) {
  ChooseMode(item, NextTuningMode(state.selectedMode, state.modeCount));
  return 0;
}

// The right arrow steps as the mode button does.
int64_t OnTuningNextArrow(GuiItem* item, const void* value) { return OnTuningNext(item, value); }

int64_t OnTuningPrevious(GuiItem* item, const void*) {
  ChooseMode(item, PreviousTuningMode(state.selectedMode, state.modeCount));
  return 0;
}

// Takes layout units and scales them. It moves the live view and leaves the node's properties
// alone, so it does nothing before the page has widgets.
void SetGeometry(uint32_t element, int32_t y, int32_t height) {
  GuiNode* node = Find(element);
  if (node == nullptr || node->View() == nullptr) return;
  node->View()->SetY(ScaledY(static_cast<float>(y)));
  node->View()->SetHeight(ScaledY(static_cast<float>(height)));
}

// Switches the boot panel between its place under the tuning panel and the whole column. Expanded
// it starts at 72 and is 576 high, with a list of 576 - 88 - 8 = 480; collapsed it starts at 308
// and is 340 high, with a list of 244. The tuning panel is hidden meanwhile, as the boot panel
// lies over its place.
int64_t OnSwitchAllButton(GuiItem*, const void*) {
  state.bootExpanded = !state.bootExpanded;
  GuiNode* tuning = Find(kTuningPanelElement);
  if (tuning != nullptr && tuning->View() != nullptr) tuning->View()->SetVisible(!state.bootExpanded);
  const int32_t y = state.bootExpanded ? kTop : kBootY;
  const int32_t height = state.bootExpanded ? kBottomBarY - 8 - kTop : kBootHeight;
  SetGeometry(kBootPanelElement, y, height);
  SetGeometry(kBootListElement, kBootListY, height - kBootListY - 8);
  // A scroll position reached at one height need not be valid at the other, so the list starts
  // from its top again.
  if (auto* list = WidgetOf<CReorderList>(kBootListElement)) list->ResetScroll();
  // The whole page is redrawn because the change also uncovers or covers the area of the tuning
  // panel.
  if (GuiNode* page = state.page; page != nullptr && page->View() != nullptr) page->View()->Invalidate();
  return 0;
}

int64_t OnBootPriorityListEvent(GuiItem*, const void* value) {
  // Only a permutation of the rows is taken: a drop can neither lose nor repeat an option.
  const auto dropped = RearrangedOrder(value, state.rowOrder);
  if (!dropped) return 0;
  const std::vector<uint16_t>& shown = *dropped;
  // Starts from the earlier edit when there is one, so a second drop builds on the first. The rows
  // are merged into the full order because the list leaves out hidden options, which would
  // otherwise be lost on save.
  const std::vector<uint16_t> full = state.editedOrder ? *state.editedOrder : CachedBootOrder();
  state.editedOrder = MergeShownBootOrder(full, shown);
  state.rowOrder = shown;
  DebugPrint(u"setup boot priority: %d first", static_cast<int>(shown.front()));
  return 0;
}

int64_t OnBootMenuButton(GuiItem*, const void*) {
  OpenBootMenuPopup();
  return 0;
}

int64_t OnEasyDefaultButton(GuiItem*, const void*) {
  ConfirmLoadDefaults();
  return 0;
}

int64_t OnEasySaveButton(GuiItem*, const void*) {
  // Uses the same entry as the save hot key, so button and key act alike. While no such action is
  // set, the button does nothing.
  if (GuiHotkeys.saveAndReset != nullptr) GuiHotkeys.saveAndReset();
  return 0;
}

int64_t OnAdvancedButton(GuiItem*, const void*) {
  // Takes the edits of this page along: the switch applies them before it shows the other page.
  SwitchToAdvancedMode();
  return 0;
}

}  // namespace

// The reader may be absent from the image, so its address is tested first. The curve is asked for
// in the size of the chart's inner area, and the result decides whether the record may be used.
void InitEasyFanChart() {
  state.chartRead = &ReadCpuFanChart != nullptr && ReadCpuFanChart(&state.chart, kChartWidth, kChartHeight);
}

void RefreshEasyFanChart() {
  InitEasyFanChart();
  auto* chart = WidgetOf<CLineGraph>(kChartElement);
  GuiNode* node = Find(kChartElement);
  if (chart == nullptr || node == nullptr || !state.chartRead) return;
  // The record goes into the node first and then to the widget, which takes its properties from
  // the node's list. When the read fails, the function has returned before this and the curve
  // drawn earlier stays.
  node->properties->Bytes(kPropCurveRecord, BytesOf(state.chart));
  chart->SetProperties(node->PropertyList());
  chart->GetView()->Invalidate();
}

// Turns a boot order into the rows of the list. Of the first 255 entries it leaves out 0xFFFF,
// options that do not exist or are hidden, and repeats. With option 7 hidden, the order 3, 0xFFFF,
// 1, 3, 7 gives 3, 1.
std::vector<uint16_t> ShownBootOptions(std::span<const uint16_t> order) {
  constexpr size_t kMostEntries = 255;
  constexpr uint16_t kNoOption = 0xFFFF;
  std::vector<uint16_t> shown;
  for (size_t i = 0; i < order.size() && i < kMostEntries; ++i) {
    if (order[i] == kNoOption) continue;
    const BootOptionRecord* option = FindBootOption(order[i]);
    if (option == nullptr || option->IsHidden()) continue;
    if (std::find(shown.begin(), shown.end(), order[i]) != shown.end()) continue;  // one row per option
    shown.push_back(order[i]);
  }
  return shown;
}

// Steps between the normal and the power saving mode and passes the others. With four modes, 0
// goes to 2 and 2 back to 0; fast (1) goes on to 2 and customized (3) to 0, so neither is reached
// by stepping, but both can be left. With fewer than two modes the answer is 0.
uint8_t NextTuningMode(uint8_t mode, uint8_t count) {
  if (count < 2 || mode + 2 >= count) return 0;
  if (mode == 0) return count > 2 ? 2 : 0;
  return static_cast<uint8_t>(mode + 1);
}

uint8_t PreviousTuningMode(uint8_t mode, uint8_t count) {
  if (count < 2) return 0;
  // With four modes the step back from 0 lands on 2, the same partner that NextTuningMode gives;
  // from 3 it lands on 2 and from 1 on 0. Mode 0 has to be handled before the subtraction, which
  // would wrap to 255.
  if (mode == 0) return static_cast<uint8_t>(count - 2);
  if (mode == 2) return 0;
  return static_cast<uint8_t>(mode - 1);
}

namespace {

std::unique_ptr<GuiNode> BuildEasyPageFrame() {
  return BuildTreeFromTemplates({.templates = kFrame, .properties = kFrameTable, .kinds = kFrameKinds});
}

}  // namespace

// Called with true when the pointer comes onto the RAID switch and with false when it leaves.
// Without RST support the switch has no hint to show or hide.
void OnEasySwitchPointer(bool entered) {
  if (!kRstSupported) return;
  if (entered) {
    ShowRstHint();
  } else {
    HideButtonHint();
  }
}

void BuildEasyPage() {
  GuiRun& run = CurrentRun();
  // Comes first, because the state may still point into the tree of an earlier run, and because
  // the calls after it store their results in the fresh state.
  ResetEasyPageState();
  SyncSystemTuningMode();
  ReadSystemTuningMode();
  InitEasyFanChart();
  std::unique_ptr<GuiNode> page = BuildEasyPageFrame();
  // On failure state.page stays null, and the functions that show or test the page then do
  // nothing.
  if (page == nullptr) return;
  page->hasCallback = true;
  // The run takes ownership of the tree and the state keeps a plain pointer. This has to precede
  // the calls below, since Find searches from state.page.
  state.page = run.easyPage = run.Keep(std::move(page));
  SetValueOf(kBoardLineElement, &SummaryLineValue, kBoardLine);
  SetValueOf(kCpuLineElement, &SummaryLineValue, kCpuNameLine);
  SetValueOf(kSpeedLineElement, &SpeedLineValue);
  SetValueOf(kMemoryLineElement, &MemoryLineValue);
  SetValueOf(kGraphTextElement, &GraphTextValue);
  // The 6 is the position of the core voltage in kReadOuts, and the 7 below that of the board
  // temperature.
  SetValueOf(kCoreVoltageElement, &ReadOutValue, 6);
  SetValueOf(kBoardTemperatureElement, &ReadOutValue, 7);
  SetValueOf(kProfileComboElement, &ProfileIndexValue);
  SetValueOf(kProfileNameElement, &ProfileNameValue);
  SetValueOf(kRaidSwitchElement, &RaidValue);
  SetValueOf(kModeElement, &ModeNameValue);
  SetValueOf(kBootListElement, &BootListValue);
  if (GuiNode* combo = Find(kProfileComboElement)) combo->editorType = kEditorChoices;
  if (!kRstSupported) {
    if (GuiNode* raid = Find(kRaidSwitchElement); raid != nullptr && HasItem(*raid))
      raid->item->Payload().handlers = {};
  }
  // The button is taken out when the page that it would open is not part of the image, as its
  // callback would then be null.
  if (&OpenAiroPage == nullptr) DestroyNode(Find(kAiroElement));
  // Reads the sensors once in full, so the first showing has texts and speeds at once. The ticks
  // alone would need eight steps to fill the rows.
  for (size_t i = 0; i < std::size(kReadOuts); ++i) {
    uint64_t number = 0;
    state.readOutTexts[i] = SummaryText(kReadOuts[i].item, &number).value_or(String());
    if (i < kFanRows) state.fanSpeeds[i] = number;
  }
  state.graphText = SummaryText(kCpuTemperatureText).value_or(String());
  if (GuiNode* graph = Find(kGraphElement); graph != nullptr && HasItem(*graph)) {
    // The graph's item carries the tick for the whole page; StartGraphTimer later binds the timer
    // to this graph's widget.
    graph->item->Payload().handlers[kOnTick] = &TickEasyPage;
    graph->hasCallback = true;
  }
  BuildEasyFanRows();
  BuildLists();
  UpdateXmpProfileText(false);
  BuildEasyBootPriorityList();
  // Runs after the rows and lists are added, so that the new nodes get their properties too, and
  // before PlaceNodes and ConfigureGraphs, which write to single nodes what the table cannot hold.
  ApplyPropertyTable(state.page, kFrameTable);
  PlaceNodes();
  ConfigureGraphs();
  // The user is on the easy page also while a popup is over it.
  GuiPopupHost.onEasyPage = [] { return state.page != nullptr && CurrentRun().basePage == state.page; };
  // Lets a save collect the boot order and tuning mode that still wait in the state.
  GuiPopupHost.beforeSave = &ApplyEasyPageBeforeSave;
}

// Brings the page up to date and shows it, on entry and on each return. What comes before
// GuiShowPage prepares nodes and values; what comes after it works on widgets and views, and those
// helpers return without effect while there are none.
void SwitchToEasyMode() {
  GuiRun& run = CurrentRun();
  if (state.page == nullptr) return;
  StopPageSlide();
  // BuildEasyPage has just filled the list for the first showing. On a return the cached order may
  // have changed on the advanced page, so the rows are made again.
  if (state.shownBefore) BuildEasyBootPriorityList();
  UpdateXmpProfileText(false);
  SyncSystemTuningMode();
  ReadSystemTuningMode();
  NodeTreeSyncValues(state.page);
  state.page->dirty = kDirtyValue;
  GuiShowPage(state.page, nullptr);
  PlaceBoardTemperature();
  // The profile's list drops over the name line and the heading below the box, whose letters start at the box's
  // side: its frame reaches out to there, so none shows beside it.
  if (auto* profiles = WidgetOf<CComboBox>(kProfileComboElement)) profiles->listOutset = profiles->List()->boxInset;
  RefreshEasyFanChart();
  UpdateFanIconAnimations(true);
  UpdateTuningPanel();
  StartGraphTimer();
  run.basePage = state.page;
  run.currentItem = state.page->item;
  state.shownBefore = true;
  DebugPrint(u"setup easy page");
}

// Applies this page's edits before the advanced page is shown, so that page works with the new
// boot order and tuning mode. The spinners are stopped first, as they would otherwise go on
// running unseen.
void SwitchToAdvancedMode() {
  GuiRun& run = CurrentRun();
  if (run.advancedPage == nullptr) return;
  UpdateFanIconAnimations(false);
  ApplyEasyPageBeforeSave();
  run.basePage = run.advancedPage;
  GuiShowPage(run.advancedPage, nullptr);
  OpenFormByIndex(run.currentFormPageNumber);
  // Back on the advanced page the user is on its tabs, where the page was left.
  FocusLastActivatedTab();
  DebugPrint(u"setup advanced page");
}

// Switches only when one of the two main pages is itself on the screen; with a popup or another
// page shown, the key does nothing.
void OnHotkeyModeToggle() {
  const GuiRun& run = CurrentRun();
  if (EasyPageShown()) {
    SwitchToAdvancedMode();
  } else if (InsideRun() && run.shownPage != nullptr && run.shownPage == run.advancedPage) {
    SwitchToEasyMode();
  }
}

bool EasyPageShown() {
  const GuiRun& run = CurrentRun();
  // The test for null matters: without it, a run that has neither built this page nor shown one
  // would compare null with null and answer true.
  return state.page != nullptr && run.shownPage == state.page;
}

// Brings the page in line after defaults have been loaded, dropping what the user had arranged or
// picked here. It does nothing when there is no easy page.
void RefreshEasyPageAfterDefaults() {
  if (state.page == nullptr) return;
  // Has to come before the list is rebuilt, because BuildEasyBootPriorityList prefers an edited
  // order to the cached one.
  state.editedOrder.reset();
  UpdateXmpProfileText(true);
  RememberTuningBase();
  SyncSystemTuningMode();
  // Forgets the user's pick, so that UpdateTuningPanel reads the mode from the system again and a
  // later save does not hand the old pick over.
  state.chosenMode = 0xFF;
  UpdateTuningPanel();
  BuildEasyBootPriorityList();
  GuiShowPage(state.page, nullptr);
}

// Gives a view of the cached bytes, not a copy, and an empty span when there are no current
// values.
ByteSpan FindBootOrderCache() {
  return CurrentValues() != nullptr ? CurrentValues()->Value(kBootOrderVariable) : ByteSpan();
}

void CopyBootOrderToCache() {
  if (!state.editedOrder) return;
  // The edit is taken out of the state before the size is tested, so it is used up either way and
  // cannot be applied a second time later.
  const std::vector<uint16_t> edited = std::move(*state.editedOrder);
  state.editedOrder.reset();
  const ByteSpan cached = FindBootOrderCache();
  // An edit fits only the order it was made from. If the cached order has grown meanwhile, say to
  // 10 bytes while the edit holds four options in 8, the edit is dropped and the cached order
  // stays.
  if (cached.size() != edited.size() * sizeof(uint16_t)) return;
  SetVariableValue(kBootOrderVariable, 0, static_cast<uint16_t>(cached.size()), edited.data());
}

// Hands over what waits in the state; both the save hook and the switch to the advanced page call
// it. The tuning mode goes out only when the user has picked one, so a save leaves a mode that was
// set elsewhere alone.
void ApplyEasyPageBeforeSave() {
  CopyBootOrderToCache();
  if (state.chosenMode != 0xFF) SetTuningMode(state.selectedMode);
}

// Puts the fields back to their defaults. The nodes belong to the run, so dropping the page
// pointer frees nothing.
void ResetEasyPageState() { state = EasyState{}; }

}  // namespace foyer::gui
