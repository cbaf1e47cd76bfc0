#include "guisetup/screens/advanced_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/date_time_popup.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/header_popups.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/screens/search.h"
#include "guisetup/upcalls.h"
#include "platform/graphics/theme.h"
#include "platform/services/hii_strings.h"
#include "platform/services/status_code.h"
#include "strings/foyer.h"
#include "strings/foyer/easy.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/setup.h"
#include "widgets/containers/page_container.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

using namespace theme;

// Elements of the frame.
enum Element : uint32_t {
  kRootElement = 28672,
  kHeaderElement = 28673,
  kVersionElement = 28678,
  kTitleElement = 28679,
  kClockElement = 28681,
  kHotKeysElement = 28685,
  kShortlistElement = 28687,
  kSearchElement = 28686,
  kLanguageElement = 28690,
  kAiroElement = 28691,
  kResizeBarElement = 28696,
  kContainerElement = 28697,
  kTabBarElement = 28698,
  kTabElement = 28699,
  kFormAreaElement = 28700,
  kRowListElement = 28702,
  kHelpPanelElement = 28703,
  kHelpLineElement = 28705,
  kMonitorElement = 28706,
  kMonitorContentElement = 28707,
  kMonitorTitleRowElement = 28708,
  kMonitorTitleElement = 28710,
  kLegendElement = 28714,
  kLastModifiedElement = 28717,
  kQikModeElement = 28719,
};

// Objects of the frame beyond those that advanced_page.h names.
enum Object : uint32_t {
  kHeaderObject = 30721,
  kVersionObject = 30726,
  kTitleObject = 30727,
  kClockObject = 30729,
  kHotKeysObject = 30733,
  kSearchObject = 30734,
  kShortlistObject = 30735,
  kLanguageObject = 30738,
  kAiroObject = 30739,
  kResizeBarObject = 30744,
  kHelpPanelObject = 30753,
  kMonitorContentObject = 30757,
  kMonitorTitleRowObject = 30758,
  kMonitorTitleObject = 30760,
  kMonitorSectionObject = 30761,
  kMonitorCellObject = 30762,
  kMonitorWideCellObject = 30763,
  kMonitorLabelObject = 30764,
  kMonitorWideLabelObject = 30765,
  kMonitorValueObject = 30766,
  kMonitorWideValueObject = 30767,
  kMonitorRuleObject = 30768,
  kLegendObject = 30769,
  kLastModifiedObject = 30772,
  kQikModeObject = 30774,
};

// Greyed text: darker than muted text, which prompts of read-only lines use.
constexpr uint32_t kGreyed = 0xFF5C6470;
using style::kCentre;
constexpr uint32_t kBody = 14, kHeading = 18, kTitleSize = 24, kSmall = 12;

// The 1024 x 768 layout, on the 8-pixel grid.
constexpr int32_t kHeaderHeight = 64;
constexpr int32_t kContainerY = 72, kContainerHeight = 632;
constexpr int32_t kTabHeight = 40, kTabWidth = 88, kTabPadding = 24;
constexpr int32_t kFormX = 24, kFormY = 48, kFormWidth = 784, kFormHeight = 472;
constexpr int32_t kHelpY = 528, kHelpHeight = 96;
constexpr int32_t kMonitorX = 824, kMonitorY = 72, kMonitorWidth = 184, kMonitorHeight = 632;
// The rows stop short of the form's right edge, where the scroll thumb runs, so that a focused row never hides it.
constexpr int32_t kRowWidth = 768, kRowHeight = 40, kValueWidth = 336;
// A row's cells stand inset from the edges of its highlight, all of one height and so centred on one line; the
// value column starts the same distance into every row.
constexpr int32_t kRowInsetX = 8, kRowInsetY = 4, kValueColumn = 424;
constexpr int32_t kPromptWidth = kValueColumn - kRowInsetX, kCellHeight = kRowHeight - 2 * kRowInsetY;
// A row that opens a form is marked in front of its prompt.
constexpr uint32_t kGotoArrowObject = 30792, kGotoArrowImage = 2632;
constexpr int32_t kGotoArrowWidth = 16;
// The read-outs of a reading row: a sensor's readings side by side, or one value.
constexpr uint32_t kFirstReadOutObject = 30785;  // to 30790
constexpr int32_t kReadOutWidth = 96, kReadOutTextY = 5;
// The prompts of reading rows, by the kind of reading: those of one-of questions, then those of others.
constexpr uint32_t kFirstReadingPrompt = 65555;  // to 65564

}  // namespace

int64_t OnHeaderClock(GuiItem*, const void*) {
  OpenDateTimePopup();
  return 0;
}

namespace {

int64_t OnLastModified(GuiItem*, const void*) {
  OnLastModifiedButton();
  return 0;
}

// The frame. Node kinds are widget classes; texts are our own strings.
constexpr GuiNodeTemplate kFrame[] = {
    {nullptr, 0, 0, 0, kPageNode, 0, kRootElement, object::kAdvancedRoot},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kHeaderElement, kHeaderObject},
    {nullptr, str::kSetupHeading, 0, kValueText, kStaticTextNode, kHeaderElement, kTitleElement, kTitleObject},
    {&OnHeaderClock, 0, 0, 0, kCalendarNode, kHeaderElement, kClockElement, kClockObject},
    {&OnLanguageButton, str::kLanguageName, 0, kValueText, kValueButtonNode, kHeaderElement, kLanguageElement,
     kLanguageObject},
    {&OnShortlistButton, str::kShortlistButton, 0, kValueText, kValueButtonNode, kHeaderElement, kShortlistElement,
     kShortlistObject},
    {&OpenAiroPage, str::kAiroButton, 0, kValueText, kValueButtonNode, kHeaderElement, kAiroElement, kAiroObject},
    {&OnSearchButton, str::kEasySearch, 0, kValueText, kValueButtonNode, kHeaderElement, kSearchElement, kSearchObject},
    {&OnResizeBarButton, str::kEasyResizeBar, 0, kValueText, kValueButtonNode, kHeaderElement, kResizeBarElement,
     kResizeBarObject},
    {nullptr, 0, 0, 0, kSetupPageNode, kRootElement, kContainerElement, object::kSetupContainer},
    {nullptr, 0, 0, 0, kHorizontalListNode, kContainerElement, kTabBarElement, object::kTabBar},
    {nullptr, 0, 0, 0, kPageNode, kContainerElement, kFormAreaElement, object::kFormArea},
    {nullptr, 0, 0, 0, kPageNode, kContainerElement, kHelpPanelElement, kHelpPanelObject},
    {nullptr, 0, 0, kValueText, kStaticTextNode, kHelpPanelElement, kHelpLineElement, object::kHelpLine},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kMonitorElement, object::kMonitorPanel},
    {nullptr, str::kHardwareMonitor, 0, kValueText, kStaticTextNode, kMonitorElement, kMonitorTitleElement,
     kMonitorTitleObject},
    {nullptr, 0, 0, 0, kFlowNode, kMonitorElement, kMonitorContentElement, kMonitorContentObject},
    {nullptr, str::kKeyLegend, 0, kValueText, kStaticTextNode, kRootElement, kLegendElement, kLegendObject},
    {&OnHotKeysButton, str::kHotKeysButton, 0, kValueText, kValueButtonNode, kRootElement, kHotKeysElement,
     kHotKeysObject},
    {&OnLastModified, str::kLastModifiedTitle, 0, kValueText, kValueButtonNode, kRootElement, kLastModifiedElement,
     kLastModifiedObject},
    {&OnQikModeButton, str::kQikModeButton, 0, kValueText, kValueButtonNode, kRootElement, kQikModeElement,
     kQikModeObject},
    {nullptr, str::kVersionLine, 0, kValueText, kStaticTextNode, kRootElement, kVersionElement, kVersionObject},
    {},
};

constexpr ElementKind kFrameKinds[] = {
    {kClockElement, item_kind::kActivatable},        {kRootElement, item_kind::kFormPageRoot},
    {kContainerElement, item_kind::kTabPage},        {kTabBarElement, item_kind::kTabBar},
    {kFormAreaElement, item_kind::kTabPage},         {kMonitorElement, item_kind::kMonitorPanel},
    {kShortlistElement, item_kind::kHeaderButton},   {kSearchElement, item_kind::kHeaderButton},
    {kAiroElement, item_kind::kHeaderButton},        {kResizeBarElement, item_kind::kHeaderButton},
    {kLanguageElement, item_kind::kHeaderButton},    {kHotKeysElement, item_kind::kHeaderButton},
    {kLastModifiedElement, item_kind::kActivatable}, {kQikModeElement, item_kind::kActivatable},
};

// The buttons of the header and of the bottom row.
#define FRAME_BUTTON(object, x, y, width, height)                                                                 \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width),                              \
      Prop(object, kPropHeight, height), Prop(object, kPropTextColor, kText), Prop(object, kPropTextSize, kBody), \
      Prop(object, kPropTextAlign, kCentre), Prop(object, kPropVerticalAlign, kCentre),                           \
      Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropHoveredTextColor, kText),                   \
      Prop(object, kPropHoveredFocusedTextColor, kAccent), Prop(object, kPropBackColor, kLine),                   \
      Prop(object, kPropFocusedBackColor, kFocusFill), Prop(object, kPropHoveredBackColor, kHover),               \
      Prop(object, kPropHoveredFocusedBackColor, kFocusFill), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
constexpr int32_t kHeaderButtonY = 16, kHeaderButtonHeight = 32;
constexpr int32_t kBottomRowY = 712, kBottomButtonHeight = 28;

constexpr GuiPropertyRecord kFrameTable[] = {
    Prop(object::kAdvancedRoot, kPropX, 0),
    Prop(object::kAdvancedRoot, kPropY, 0),
    Prop(object::kAdvancedRoot, kPropWidth, 1024),
    Prop(object::kAdvancedRoot, kPropHeight, 768),
    Prop(object::kAdvancedRoot, kPropBackColor, kGround),
    Prop(object::kAdvancedRoot, kPropFill, 0),
    Prop(object::kAdvancedRoot, kPropBorder, 0),
    EndOf(object::kAdvancedRoot),

    Prop(kHeaderObject, kPropX, 0),
    Prop(kHeaderObject, kPropY, 0),
    Prop(kHeaderObject, kPropWidth, 1024),
    Prop(kHeaderObject, kPropHeight, kHeaderHeight),
    Prop(kHeaderObject, kPropBackColor, kPanel),
    Prop(kHeaderObject, kPropFill, 0),
    Prop(kHeaderObject, kPropBorder, 0),
    EndOf(kHeaderObject),

    Prop(kTitleObject, kPropX, 24),
    Prop(kTitleObject, kPropY, 12),
    Prop(kTitleObject, kPropWidth, 248),
    Prop(kTitleObject, kPropHeight, 40),
    Prop(kTitleObject, kPropTextColor, kAccent),
    Prop(kTitleObject, kPropTextSize, kTitleSize),
    Prop(kTitleObject, kPropVerticalAlign, kCentre),
    Prop(kTitleObject, kPropFill, 0),
    Prop(kTitleObject, kPropBorder, 0),
    EndOf(kTitleObject),

    // The clock: Enter or a click opens the popup that sets it.
    Prop(kClockObject, kPropX, 280),
    Prop(kClockObject, kPropY, 8),
    Prop(kClockObject, kPropWidth, 168),
    Prop(kClockObject, kPropHeight, 48),
    Prop(kClockObject, kPropTextColor, kText),
    Prop(kClockObject, kPropFocusedTextColor, kAccent),
    Prop(kClockObject, kPropHoveredTextColor, kAccent),
    Prop(kClockObject, kPropStateImageId6, pictures::kCalendarButton),
    Prop(kClockObject, kPropFill, 0),
    Prop(kClockObject, kPropBorder, 0),
    EndOf(kClockObject),

    // The header's buttons, each as wide as its longest text; those with a hint hear the pointer.
    FRAME_BUTTON(kLanguageObject, 456, kHeaderButtonY, 92, kHeaderButtonHeight),
    Prop(kLanguageObject, kPropReportPointer, 1),
    EndOf(kLanguageObject),
    FRAME_BUTTON(kShortlistObject, 554, kHeaderButtonY, 116, kHeaderButtonHeight),
    Prop(kShortlistObject, kPropReportPointer, 1),
    EndOf(kShortlistObject),
    FRAME_BUTTON(kAiroObject, 676, kHeaderButtonY, 116, kHeaderButtonHeight),
    Prop(kAiroObject, kPropReportPointer, 1),
    EndOf(kAiroObject),
    FRAME_BUTTON(kSearchObject, 798, kHeaderButtonY, 116, kHeaderButtonHeight),
    EndOf(kSearchObject),
    FRAME_BUTTON(kResizeBarObject, 920, kHeaderButtonY, 88, kHeaderButtonHeight),
    Prop(kResizeBarObject, kPropReportPointer, 1),
    EndOf(kResizeBarObject),

    Prop(object::kSetupContainer, kPropX, 0),
    Prop(object::kSetupContainer, kPropY, kContainerY),
    Prop(object::kSetupContainer, kPropWidth, 816),
    Prop(object::kSetupContainer, kPropHeight, kContainerHeight),
    Prop(object::kSetupContainer, kPropFill, 0),
    Prop(object::kSetupContainer, kPropBorder, 0),
    EndOf(object::kSetupContainer),

    Prop(object::kTabBar, kPropX, 16),
    Prop(object::kTabBar, kPropY, 0),
    Prop(object::kTabBar, kPropWidth, 800),
    Prop(object::kTabBar, kPropHeight, kTabHeight),
    Prop(object::kTabBar, kPropFill, 0),
    Prop(object::kTabBar, kPropBorder, 0),
    Prop(object::kTabBar, kPropSelectOnMove, 1),
    EndOf(object::kTabBar),

    Prop(object::kFormArea, kPropX, 0),
    Prop(object::kFormArea, kPropY, kFormY),
    Prop(object::kFormArea, kPropWidth, 816),
    Prop(object::kFormArea, kPropHeight, kFormHeight),
    Prop(object::kFormArea, kPropFill, 0),
    Prop(object::kFormArea, kPropBorder, 0),
    EndOf(object::kFormArea),

    Prop(kHelpPanelObject, kPropX, kFormX),
    Prop(kHelpPanelObject, kPropY, kHelpY),
    Prop(kHelpPanelObject, kPropWidth, kFormWidth),
    Prop(kHelpPanelObject, kPropHeight, kHelpHeight),
    Prop(kHelpPanelObject, kPropBackColor, kPanel),
    Prop(kHelpPanelObject, kPropFill, 0),
    Prop(kHelpPanelObject, kPropBorder, 0),
    EndOf(kHelpPanelObject),

    Prop(object::kHelpLine, kPropX, 16),
    Prop(object::kHelpLine, kPropY, 8),
    Prop(object::kHelpLine, kPropWidth, kFormWidth - 32),
    Prop(object::kHelpLine, kPropHeight, kHelpHeight - 16),
    Prop(object::kHelpLine, kPropTextColor, kMutedText),
    Prop(object::kHelpLine, kPropTextSize, kBody),
    Prop(object::kHelpLine, kPropFill, 0),
    Prop(object::kHelpLine, kPropBorder, 0),
    EndOf(object::kHelpLine),

    Prop(object::kMonitorPanel, kPropX, kMonitorX),
    Prop(object::kMonitorPanel, kPropY, kMonitorY),
    Prop(object::kMonitorPanel, kPropWidth, kMonitorWidth),
    Prop(object::kMonitorPanel, kPropHeight, kMonitorHeight),
    Prop(object::kMonitorPanel, kPropBackColor, kPanel),
    Prop(object::kMonitorPanel, kPropFill, 0),
    Prop(object::kMonitorPanel, kPropBorder, 0),
    EndOf(object::kMonitorPanel),

    Prop(kMonitorTitleObject, kPropX, 12),
    Prop(kMonitorTitleObject, kPropY, 8),
    Prop(kMonitorTitleObject, kPropWidth, 168),
    Prop(kMonitorTitleObject, kPropHeight, 32),
    Prop(kMonitorTitleObject, kPropTextColor, kText),
    Prop(kMonitorTitleObject, kPropTextSize, 16),
    Prop(kMonitorTitleObject, kPropVerticalAlign, kCentre),
    Prop(kMonitorTitleObject, kPropFill, 0),
    Prop(kMonitorTitleObject, kPropBorder, 0),
    EndOf(kMonitorTitleObject),

    Prop(kMonitorContentObject, kPropX, 12),
    Prop(kMonitorContentObject, kPropY, 48),
    Prop(kMonitorContentObject, kPropWidth, 160),
    Prop(kMonitorContentObject, kPropHeight, 560),
    Prop(kMonitorContentObject, kPropFill, 0),
    Prop(kMonitorContentObject, kPropBorder, 0),
    EndOf(kMonitorContentObject),

    Prop(kMonitorSectionObject, kPropWidth, 160),
    Prop(kMonitorSectionObject, kPropHeight, 32),
    Prop(kMonitorSectionObject, kPropTextColor, kAccent),
    Prop(kMonitorSectionObject, kPropTextSize, kBody),
    Prop(kMonitorSectionObject, kPropVerticalAlign, kCentre),
    Prop(kMonitorSectionObject, kPropFill, 0),
    Prop(kMonitorSectionObject, kPropBorder, 0),
    EndOf(kMonitorSectionObject),

    Prop(kMonitorCellObject, kPropWidth, 80),
    Prop(kMonitorCellObject, kPropHeight, 40),
    Prop(kMonitorCellObject, kPropFill, 0),
    Prop(kMonitorCellObject, kPropBorder, 0),
    EndOf(kMonitorCellObject),
    Prop(kMonitorWideCellObject, kPropWidth, 160),
    Prop(kMonitorWideCellObject, kPropHeight, 40),
    Prop(kMonitorWideCellObject, kPropFill, 0),
    Prop(kMonitorWideCellObject, kPropBorder, 0),
    EndOf(kMonitorWideCellObject),
    Prop(kMonitorLabelObject, kPropWidth, 80),
    Prop(kMonitorLabelObject, kPropHeight, 18),
    Prop(kMonitorLabelObject, kPropTextColor, kMutedText),
    Prop(kMonitorLabelObject, kPropTextSize, kSmall),
    Prop(kMonitorLabelObject, kPropFill, 0),
    Prop(kMonitorLabelObject, kPropBorder, 0),
    EndOf(kMonitorLabelObject),
    Prop(kMonitorWideLabelObject, kPropWidth, 160),
    Prop(kMonitorWideLabelObject, kPropHeight, 18),
    Prop(kMonitorWideLabelObject, kPropTextColor, kMutedText),
    Prop(kMonitorWideLabelObject, kPropTextSize, kSmall),
    Prop(kMonitorWideLabelObject, kPropFill, 0),
    Prop(kMonitorWideLabelObject, kPropBorder, 0),
    EndOf(kMonitorWideLabelObject),
    Prop(kMonitorValueObject, kPropWidth, 80),
    Prop(kMonitorValueObject, kPropHeight, 20),
    Prop(kMonitorValueObject, kPropTextColor, kText),
    Prop(kMonitorValueObject, kPropTextSize, kBody),
    Prop(kMonitorValueObject, kPropFill, 0),
    Prop(kMonitorValueObject, kPropBorder, 0),
    EndOf(kMonitorValueObject),
    Prop(kMonitorWideValueObject, kPropWidth, 160),
    Prop(kMonitorWideValueObject, kPropHeight, 20),
    Prop(kMonitorWideValueObject, kPropTextColor, kText),
    Prop(kMonitorWideValueObject, kPropTextSize, kBody),
    Prop(kMonitorWideValueObject, kPropFill, 0),
    Prop(kMonitorWideValueObject, kPropBorder, 0),
    EndOf(kMonitorWideValueObject),
    Prop(kMonitorRuleObject, kPropWidth, 160),
    Prop(kMonitorRuleObject, kPropHeight, 1),
    Prop(kMonitorRuleObject, kPropBackColor, kLine),
    EndOf(kMonitorRuleObject),

    Prop(kLegendObject, kPropX, kFormX),
    Prop(kLegendObject, kPropY, kBottomRowY),
    Prop(kLegendObject, kPropWidth, 544),
    Prop(kLegendObject, kPropHeight, kBottomButtonHeight),
    Prop(kLegendObject, kPropTextColor, kMutedText),
    Prop(kLegendObject, kPropTextSize, kBody),
    Prop(kLegendObject, kPropVerticalAlign, kCentre),
    Prop(kLegendObject, kPropFill, 0),
    Prop(kLegendObject, kPropBorder, 0),
    EndOf(kLegendObject),

    FRAME_BUTTON(kHotKeysObject, 576, kBottomRowY, 136, kBottomButtonHeight),
    Prop(kHotKeysObject, kPropReportPointer, 1),
    EndOf(kHotKeysObject),
    FRAME_BUTTON(kLastModifiedObject, 720, kBottomRowY, 160, kBottomButtonHeight),
    EndOf(kLastModifiedObject),
    FRAME_BUTTON(kQikModeObject, 888, kBottomRowY, 120, kBottomButtonHeight),
    EndOf(kQikModeObject),

    // Under the bottom row's buttons.
    Prop(kVersionObject, kPropX, 632),
    Prop(kVersionObject, kPropY, kBottomRowY + kBottomButtonHeight + 4),
    Prop(kVersionObject, kPropWidth, 376),
    Prop(kVersionObject, kPropHeight, 20),
    Prop(kVersionObject, kPropTextColor, kMutedText),
    Prop(kVersionObject, kPropTextSize, kSmall),
    Prop(kVersionObject, kPropTextAlign, 2),
    Prop(kVersionObject, kPropVerticalAlign, kCentre),
    Prop(kVersionObject, kPropFill, 0),
    Prop(kVersionObject, kPropBorder, 0),
    EndOf(kVersionObject),
    kEndOfTable,
};

constexpr GuiPropertyRecord kTabTable[] = {
    Prop(object::kMenuTab, kPropHeight, kTabHeight),
    Prop(object::kMenuTab, kPropTextColor, kMutedText),
    Prop(object::kMenuTab, kPropTextSize, kBody),
    Prop(object::kMenuTab, kPropFocusedTextColor, kAccent),
    Prop(object::kMenuTab, kPropHoveredTextColor, kText),
    Prop(object::kMenuTab, kPropHoveredFocusedTextColor, kAccent),
    Prop(object::kMenuTab, kPropFocusedBackColor, kFocusFill),
    Prop(object::kMenuTab, kPropHoveredBackColor, kHover),
    Prop(object::kMenuTab, kPropHoveredFocusedBackColor, kFocusFill),
    Prop(object::kMenuTab, kPropFill, 0),
    Prop(object::kMenuTab, kPropBorder, 0),
    Prop(object::kMenuTab, kPropWidth, kTabWidth),
    Prop(object::kMenuTab, kPropTextAlign, kCentre),
    Prop(object::kMenuTab, kPropVerticalAlign, kCentre),
    Prop(object::kMenuTab, kPropTextAreaWidth, kTabWidth),
    EndOf(object::kMenuTab),
    kEndOfTable,
};

// Rows of a form page.
#define ROW_TEXT(object, colour, size)                                                                                \
  Prop(object, kPropTextColor, colour), Prop(object, kPropTextSize, size), Prop(object, kPropVerticalAlign, kCentre), \
      Prop(object, kPropDisabledTextColor, kGreyed), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
#define FOCUS_LOOK(object)                                                                  \
  Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropHoveredTextColor, kText), \
      Prop(object, kPropHoveredFocusedTextColor, kAccent)
// The boxes of value controls: a dark well with a line, the accent when focused.
#define CONTROL_LOOK(object)                                                                                      \
  Prop(object, kPropFocusedTextColor, kText), Prop(object, kPropDisabledTextColor, kGreyed),                      \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent),            \
      Prop(object, kPropBorderNormal, kLine), Prop(object, kPropBorderFocused, kAccent),                          \
      Prop(object, kPropBorderDisabled, kLine), Prop(object, kPropBorderHovered, kMutedText),                     \
      Prop(object, kPropBorderHoveredFocused, kAccent), Prop(object, kPropFillNormal, kGround),                   \
      Prop(object, kPropFillFocused, kFocusFill), Prop(object, kPropFillDisabled, kGround),                       \
      Prop(object, kPropFillHovered, kGround), Prop(object, kPropFillHoveredFocused, kFocusFill),                 \
      Prop(object, kPropTextX, 12), Prop(object, kPropButtonHeight, 24), Prop(object, kPropButtonWidth, 24),      \
      Prop(object, kPropListTextColor, kText), Prop(object, kPropListBackColor, kPanel),                          \
      Prop(object, kPropListFocusedTextColor, kAccent), Prop(object, kPropListFocusedBackColor, kFocusFill),      \
      Prop(object, kPropSwitchTexts, 1), Prop(object, kPropSwitchNormalOn, 2600),                                 \
      Prop(object, kPropSwitchNormalOff, 2601), Prop(object, kPropSwitchFocusedOn, 2602),                         \
      Prop(object, kPropSwitchFocusedOff, 2603), Prop(object, kPropSwitchDisabledOn, 2604),                       \
      Prop(object, kPropSwitchDisabledOff, 2605), Prop(object, kPropSwitchHoveredOn, 2606),                       \
      Prop(object, kPropSwitchHoveredOff, 2607), Prop(object, kPropSwitchHoveredFocusedOn, 2608),                 \
      Prop(object, kPropSwitchHoveredFocusedOff, 2609), Prop(object, kPropFill, 1), Prop(object, kPropBorder, 1), \
      Prop(object, kPropShadow, 0)

constexpr GuiPropertyRecord kFormTable[] = {
    Prop(object::kFormPage, kPropX, kFormX),
    Prop(object::kFormPage, kPropY, 0),
    Prop(object::kFormPage, kPropWidth, kFormWidth),
    Prop(object::kFormPage, kPropHeight, kFormHeight),
    Prop(object::kFormPage, kPropFill, 0),
    Prop(object::kFormPage, kPropBorder, 0),
    EndOf(object::kFormPage),
    Prop(object::kRowList, kPropX, 0),
    Prop(object::kRowList, kPropY, 0),
    Prop(object::kRowList, kPropWidth, kFormWidth),
    Prop(object::kRowList, kPropHeight, kFormHeight),
    Prop(object::kRowList, kPropFill, 0),
    Prop(object::kRowList, kPropBorder, 0),
    EndOf(object::kRowList),

    Prop(object::kRowGroup, kPropWidth, kRowWidth),
    Prop(object::kRowGroup, kPropHeight, kRowHeight),
    Prop(object::kRowGroup, kPropLeftMargin, kRowInsetX),
    Prop(object::kRowGroup, kPropTopMargin, kRowInsetY),
    Prop(object::kRowGroup, kPropFocusedBackColor, kFocusFill),
    Prop(object::kRowGroup, kPropHoveredBackColor, kHover),
    Prop(object::kRowGroup, kPropFill, 0),
    Prop(object::kRowGroup, kPropBorder, 0),
    EndOf(object::kRowGroup),
    Prop(object::kGotoRow, kPropWidth, kRowWidth),
    Prop(object::kGotoRow, kPropHeight, kRowHeight),
    Prop(object::kGotoRow, kPropLeftMargin, kRowInsetX),
    Prop(object::kGotoRow, kPropTopMargin, kRowInsetY),
    Prop(object::kGotoRow, kPropFocusedBackColor, kFocusFill),
    Prop(object::kGotoRow, kPropHoveredBackColor, kHover),
    Prop(object::kGotoRow, kPropFill, 0),
    Prop(object::kGotoRow, kPropBorder, 0),
    EndOf(object::kGotoRow),
    Prop(object::kDateTimeRow, kPropWidth, kRowWidth),
    Prop(object::kDateTimeRow, kPropHeight, kRowHeight),
    Prop(object::kDateTimeRow, kPropLeftMargin, kRowInsetX),
    Prop(object::kDateTimeRow, kPropTopMargin, kRowInsetY),
    Prop(object::kDateTimeRow, kPropFill, 0),
    Prop(object::kDateTimeRow, kPropBorder, 0),
    EndOf(object::kDateTimeRow),
    Prop(object::kHeadingRow, kPropWidth, kRowWidth),
    Prop(object::kHeadingRow, kPropHeight, kRowHeight),
    Prop(object::kHeadingRow, kPropLeftMargin, kRowInsetX),
    Prop(object::kHeadingRow, kPropTopMargin, kRowInsetY),
    Prop(object::kHeadingRow, kPropFill, 0),
    Prop(object::kHeadingRow, kPropBorder, 0),
    EndOf(object::kHeadingRow),
    Prop(object::kBackRow, kPropWidth, kRowWidth),
    Prop(object::kBackRow, kPropHeight, kRowHeight),
    Prop(object::kBackRow, kPropLeftMargin, kRowInsetX),
    Prop(object::kBackRow, kPropTopMargin, kRowInsetY),
    Prop(object::kBackRow, kPropFocusedBackColor, kFocusFill),
    Prop(object::kBackRow, kPropHoveredBackColor, kHover),
    Prop(object::kBackRow, kPropFill, 0),
    Prop(object::kBackRow, kPropBorder, 0),
    EndOf(object::kBackRow),

    Prop(object::kPrompt, kPropX, 16),
    Prop(object::kPrompt, kPropWidth, kPromptWidth),
    Prop(object::kPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kPrompt, kText, kBody),
    EndOf(object::kPrompt),
    Prop(object::kOneOfPrompt, kPropX, 16),
    Prop(object::kOneOfPrompt, kPropWidth, kPromptWidth),
    Prop(object::kOneOfPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kOneOfPrompt, kText, kBody),
    EndOf(object::kOneOfPrompt),
    Prop(object::kCheckboxPrompt, kPropX, 16),
    Prop(object::kCheckboxPrompt, kPropWidth, kPromptWidth),
    Prop(object::kCheckboxPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kCheckboxPrompt, kText, kBody),
    EndOf(object::kCheckboxPrompt),
    Prop(object::kTextPrompt, kPropX, 16),
    Prop(object::kTextPrompt, kPropWidth, kPromptWidth),
    Prop(object::kTextPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kTextPrompt, kMutedText, kBody),
    EndOf(object::kTextPrompt),
    Prop(object::kSubtitlePrompt, kPropX, 16),
    Prop(object::kSubtitlePrompt, kPropWidth, kRowWidth - 32),
    Prop(object::kSubtitlePrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kSubtitlePrompt, kAccent, kHeading),
    EndOf(object::kSubtitlePrompt),
    Prop(object::kLabelPrompt, kPropX, 16),
    Prop(object::kLabelPrompt, kPropWidth, kRowWidth - 32),
    Prop(object::kLabelPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kLabelPrompt, kAccent, kHeading),
    EndOf(object::kLabelPrompt),
    Prop(object::kGotoPrompt, kPropX, 16),
    Prop(object::kGotoPrompt, kPropWidth, kRowWidth - 32),
    Prop(object::kGotoPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kGotoPrompt, kText, kBody),
    FOCUS_LOOK(object::kGotoPrompt),
    EndOf(object::kGotoPrompt),

    Prop(object::kNamedGotoPrompt, kPropWidth, kPromptWidth - kGotoArrowWidth),
    Prop(object::kNamedGotoPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kNamedGotoPrompt, kText, kBody),
    FOCUS_LOOK(object::kNamedGotoPrompt),
    EndOf(object::kNamedGotoPrompt),
    Prop(object::kStatusPrompt, kPropWidth, kPromptWidth),
    Prop(object::kStatusPrompt, kPropHeight, kCellHeight),
    ROW_TEXT(object::kStatusPrompt, kText, kBody),
    FOCUS_LOOK(object::kStatusPrompt),
    EndOf(object::kStatusPrompt),
    Prop(object::kStatusValue, kPropWidth, kValueWidth),
    Prop(object::kStatusValue, kPropHeight, kCellHeight),
    ROW_TEXT(object::kStatusValue, kMutedText, kBody),
    EndOf(object::kStatusValue),
    Prop(object::kAlarmValue, kPropWidth, kValueWidth),
    Prop(object::kAlarmValue, kPropHeight, kCellHeight),
    ROW_TEXT(object::kAlarmValue, kAlarm, kBody),
    EndOf(object::kAlarmValue),
    Prop(object::kTextValue, kPropWidth, kValueWidth),
    Prop(object::kTextValue, kPropHeight, kCellHeight),
    ROW_TEXT(object::kTextValue, kText, kBody),
    EndOf(object::kTextValue),
    Prop(object::kChoiceText, kPropWidth, kValueWidth),
    Prop(object::kChoiceText, kPropHeight, kCellHeight),
    ROW_TEXT(object::kChoiceText, kText, kBody),
    EndOf(object::kChoiceText),
    Prop(object::kOneOfValue, kPropWidth, kValueWidth),
    Prop(object::kOneOfValue, kPropHeight, 32),
    Prop(object::kOneOfValue, kPropY, 4),
    ROW_TEXT(object::kOneOfValue, kText, kBody),
    CONTROL_LOOK(object::kOneOfValue),
    Prop(object::kOneOfValue, kPropTextAlign, kCentre),
    EndOf(object::kOneOfValue),
    Prop(object::kCheckboxValue, kPropWidth, 96),
    Prop(object::kCheckboxValue, kPropHeight, 32),
    Prop(object::kCheckboxValue, kPropY, 4),
    ROW_TEXT(object::kCheckboxValue, kText, kBody),
    CONTROL_LOOK(object::kCheckboxValue),
    EndOf(object::kCheckboxValue),
    Prop(object::kEditValue, kPropWidth, kValueWidth),
    Prop(object::kEditValue, kPropHeight, 32),
    Prop(object::kEditValue, kPropY, 4),
    ROW_TEXT(object::kEditValue, kText, kBody),
    CONTROL_LOOK(object::kEditValue),
    EndOf(object::kEditValue),
    Prop(object::kPasswordValue, kPropWidth, kValueWidth),
    Prop(object::kPasswordValue, kPropHeight, 32),
    ROW_TEXT(object::kPasswordValue, kText, kBody),
    CONTROL_LOOK(object::kPasswordValue),
    EndOf(object::kPasswordValue),
    Prop(object::kDateValue, kPropWidth, kValueWidth),
    Prop(object::kDateValue, kPropHeight, kCellHeight),
    ROW_TEXT(object::kDateValue, kText, kBody),
    Prop(object::kDateValue, kPropMarginY, 10 - kRowInsetY),  // the picker's line stands as high as the prompt's
    EndOf(object::kDateValue),
    Prop(object::kTimeValue, kPropWidth, kValueWidth),
    Prop(object::kTimeValue, kPropHeight, kCellHeight),
    ROW_TEXT(object::kTimeValue, kText, kBody),
    Prop(object::kTimeValue, kPropMarginY, 10 - kRowInsetY),  // the picker's line stands as high as the prompt's
    EndOf(object::kTimeValue),
    Prop(30791, kPropX, 16),
    Prop(30791, kPropWidth, kRowWidth - 32),
    Prop(30791, kPropHeight, 1),
    Prop(30791, kPropY, 20),
    Prop(30791, kPropTextColor, kLine),
    EndOf(30791),
    Prop(kGotoArrowObject, kPropWidth, kGotoArrowWidth),
    Prop(kGotoArrowObject, kPropHeight, kCellHeight),
    Prop(kGotoArrowObject, kPropStateImageId1, kGotoArrowImage),
    EndOf(kGotoArrowObject),
#define READ_OUT(object)                                                                                               \
  Prop(object, kPropWidth, kReadOutWidth), Prop(object, kPropHeight, kCellHeight), Prop(object, kPropTextSize, kBody), \
      Prop(object, kPropImageLabelX, 0), Prop(object, kPropImageLabelY, kReadOutTextY), Prop(object, kPropFill, 0),    \
      EndOf(object)
    READ_OUT(kFirstReadOutObject),
    READ_OUT(kFirstReadOutObject + 1),
    READ_OUT(kFirstReadOutObject + 2),
    READ_OUT(kFirstReadOutObject + 3),
    READ_OUT(kFirstReadOutObject + 4),
    READ_OUT(kFirstReadOutObject + 5),
#undef READ_OUT
#define READING_PROMPT(object)                                                                              \
  Prop(object, kPropX, 16), Prop(object, kPropWidth, kPromptWidth), Prop(object, kPropHeight, kCellHeight), \
      ROW_TEXT(object, kMutedText, kBody), EndOf(object)
    READING_PROMPT(kFirstReadingPrompt),
    READING_PROMPT(kFirstReadingPrompt + 1),
    READING_PROMPT(kFirstReadingPrompt + 2),
    READING_PROMPT(kFirstReadingPrompt + 3),
    READING_PROMPT(kFirstReadingPrompt + 4),
    READING_PROMPT(kFirstReadingPrompt + 5),
    READING_PROMPT(kFirstReadingPrompt + 6),
    READING_PROMPT(kFirstReadingPrompt + 7),
    READING_PROMPT(kFirstReadingPrompt + 8),
    READING_PROMPT(kFirstReadingPrompt + 9),
#undef READING_PROMPT
    Prop(object::kBackButton, kPropX, 16),
    Prop(object::kBackButton, kPropWidth, kRowWidth - 32),
    Prop(object::kBackButton, kPropHeight, kCellHeight),
    ROW_TEXT(object::kBackButton, kMutedText, kBody),
    FOCUS_LOOK(object::kBackButton),
    Prop(object::kBackButton, kPropReportWhenNotFocusable, 1),  // a click goes back though the keys pass it
    EndOf(object::kBackButton),
    kEndOfTable,
};
#undef ROW_TEXT
#undef FOCUS_LOOK
#undef CONTROL_LOOK

struct MonitorCell {
  uint32_t item;
  StringId label, value;
};
struct MonitorSection {
  StringId title;
  std::span<const MonitorCell> cells;
};
constexpr MonitorCell kCpuCells[] = {{2, str::kMonitorCpuFrequency, str::kMonitorValue1},
                                     {6, str::kMonitorCpuTemperature, str::kMonitorValue2},
                                     {3, str::kMonitorBclk, str::kMonitorValue3},
                                     {5, str::kMonitorCoreVoltage, str::kMonitorValue4},
                                     {4, str::kMonitorRatio, str::kMonitorValue5}};
constexpr MonitorCell kMemoryCells[] = {{9, str::kMonitorMemoryFrequency, str::kMonitorValue6},
                                        {10, str::kMonitorMemoryVoltage, str::kMonitorValue7},
                                        {12, str::kMonitorCapacity, str::kMonitorValue8}};
constexpr MonitorCell kVoltageCells[] = {{15, str::kMonitorPlus12, str::kMonitorValue9},
                                         {14, str::kMonitorPlus5, str::kMonitorValue10},
                                         {13, str::kMonitorPlus33, str::kMonitorValue11}};
constexpr MonitorSection kSections[] = {
    {str::kMonitorCpu, kCpuCells}, {str::kMonitorMemory, kMemoryCells}, {str::kMonitorVoltage, kVoltageCells}};

// State of the page for one run.
struct FormHistoryEntry {
  uint16_t page;
  uint16_t group;
};
std::vector<FormHistoryEntry> history;  // most recent first
// A question of the engine's lists that rows of a form page point at, and what it was.
struct RowSource {
  const ControlRecord* control;  // compared only: after a rebuild it is gone
  uint16_t questionId;
  uint8_t type;
  bool operator==(const RowSource& other) const { return questionId == other.questionId && type == other.type; }
};
// The form pages built, by page number, with the questions their rows were built from.
struct FormPages {
  std::vector<std::pair<uint16_t, GuiNode*>> pages;
  std::vector<std::vector<RowSource>> sources;  // beside `pages`
  auto find(uint16_t number) {
    return std::find_if(pages.begin(), pages.end(), [number](const auto& entry) { return entry.first == number; });
  }
  auto end() { return pages.end(); }
  auto begin() { return pages.begin(); }
  bool contains(uint16_t number) { return find(number) != end(); }
  void clear() {
    pages.clear();
    sources.clear();
  }
  void add(uint16_t number, GuiNode* node, std::vector<RowSource> rows) {
    pages.emplace_back(number, node);
    sources.push_back(std::move(rows));
  }
} formPages;
// The questions of a page that become its rows, in order.
std::vector<RowSource> RowSourcesOf(const PageRecord& record) {
  std::vector<RowSource> sources;
  for (uint32_t i = 0; i < record.controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(record.ControlOffset(i));
    if (control == nullptr) continue;
    const ControlType type = control->Type();
    if (type == ControlType::Locked || type == ControlType::InconsistentCheck || type == ControlType::NoSubmitCheck ||
        type == ControlType::Rule) {
      continue;
    }
    if (IsControlPermanentlyHidden(*control)) continue;
    sources.push_back({control, control->questionId, static_cast<uint8_t>(type)});
  }
  return sources;
}

// Form pages whose questions a rebuild took away: hidden at once, destroyed by the next pass of the loop.
std::vector<GuiNode*> retiredPages;
uint16_t pageToReopen = kNoPage;
uint16_t mainPage = 0;
GuiItem* lastTab = nullptr;

// The favourites form's own navigation: how many forms deep the user went from it by its gotos, and what the next
// opening of a form is (a step forward, a step back, or the favourites form itself opened by its tab).
enum class FavoritesStep : uint8_t { kForward, kBack, kEnter };
bool favoritesMode = false;
uint32_t favoritesDepth = 0;
FavoritesStep favoritesStep = FavoritesStep::kForward;
// The form pages shown last, most recent first. Hidden, they keep their pixels, so that going back to one composes it
// without painting every row again; the pages before them give theirs back.
constexpr size_t kPagesKeptDrawn = 2;
std::vector<GuiNode*> recentPages;

void KeepPixelsOf(GuiNode* page) {
  std::erase(recentPages, page);
  recentPages.insert(recentPages.begin(), page);
  if (CView* view = page->View()) view->SetKeepPixelsWhileHidden(true);
  if (recentPages.size() <= kPagesKeptDrawn) return;
  GuiNode* oldest = recentPages.back();
  recentPages.pop_back();
  if (CView* view = oldest->View()) {
    view->SetKeepPixelsWhileHidden(false);
    if (!view->GetVisible()) view->ReleaseSurfaces();
  }
}

// The monitor panel reads one cell a tick, and shows the new readings after the last.
int32_t monitorTimer = -1;
size_t monitorPosition = 0;
constexpr uint32_t kMonitorTickPeriod = 1;  // ticks of 100 ms

GuiNode* Child(GuiNode* parent, int32_t kind, uint32_t object, std::unique_ptr<GuiItem> item = nullptr) {
  GuiNode* node = NewNode(parent, item != nullptr ? std::move(item) : nullptr);
  NodeAppendChild(parent, node);
  node->kind = kind;
  node->objectId = object;
  node->dirty = kDirtyValue;
  return node;
}

GuiNode* TextChild(GuiNode* parent, uint32_t object, StringId text) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->text = text;
  GuiNode* node = Child(parent, kStaticTextNode, object, NewCustomItem(item_kind::kPayloadText, std::move(payload)));
  node->valueType = kValueText;
  return node;
}

void BuildMonitorPanel(GuiNode* page) {
  GuiNode* content = NodeFindByObjectId(page, kMonitorContentObject);
  if (content == nullptr) return;
  if (GuiNode* panel = NodeFindByObjectId(page, object::kMonitorPanel)) panel->hasCallback = true;
  bool earlier = false;
  for (const MonitorSection& section : kSections) {
    if (section.cells.empty()) continue;
    if (earlier) Child(content, kImageBoxNode, kMonitorRuleObject);
    earlier = true;
    TextChild(content, kMonitorSectionObject, section.title);
    for (size_t i = 0; i < section.cells.size(); ++i) {
      const bool wide = section.cells.size() % 2 == 1 && i + 1 == section.cells.size();
      GuiNode* cell = Child(content, kFlowNode, wide ? kMonitorWideCellObject : kMonitorCellObject);
      TextChild(cell, wide ? kMonitorWideLabelObject : kMonitorLabelObject, section.cells[i].label);
      GuiNode* value = TextChild(cell, wide ? kMonitorWideValueObject : kMonitorValueObject, section.cells[i].value);
      value->item->Payload().number = section.cells[i].item;
    }
  }
}

bool ShownBySendForm(const PageRecord& page) {
  const auto& shown = ShownHandleList();
  return std::find(shown.begin(), shown.end(), reinterpret_cast<HiiHandle>(page.handle)) != shown.end();
}

void BuildMenuTabs(GuiNode* page) {
  GuiNode* bar = NodeFindByObjectId(page, object::kTabBar);
  if (bar == nullptr) return;
  const GuiRun& run = CurrentRun();
  const PageList& pages = Forms().pages;
  const auto addTab = [bar](const PageRecord& record, ItemHandler handler) {
    auto payload = std::make_unique<GuiItemPayload>();
    payload->formId = record.formId;
    payload->pageNumber = record.pageNumber;
    payload->parentPage = record.parentPage;
    payload->number = record.pageNumber;
    payload->handlers[kThirdHandler] = handler;
    if (const FormSetGuidEntry* entry = Forms().formSets.Entry(record.formSetIndex)) payload->formSet = entry->guid;
    GuiNode* tab =
        Child(bar, kValueButtonNode, object::kMenuTab, NewCustomItem(item_kind::kMenuTab, std::move(payload)));
    tab->valueType = kValueText;
    tab->elementId = kTabElement;
    tab->hasCallback = true;
  };
  mainPage = 0;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* record = pages.Page(static_cast<uint16_t>(number));
    if (record == nullptr || record->handle == kEmptyPageHandle) continue;
    if (record->formId == kRootFormId && FindPageByFormId(kRootFormId) == record) {
      mainPage = record->pageNumber;
      continue;
    }
    if (record->parentPage != 0 && record->parentPage != mainPage) continue;
    if ((record->flags & page_flag::kTopLevel) != 0 && !run.sendForm) continue;
    if (run.sendForm && !ShownBySendForm(*record)) continue;
    const bool favorites = record->formId == kShortlistFormId && FindPageByFormId(kShortlistFormId) == record;
    addTab(*record, favorites ? &OnShortlistTab : &OnMenuTabSelected);
  }
  ApplyPropertyTable(bar, kTabTable);
}

void ShowHelpOf(const ControlRecord* control);

// The second remembered key holds the question's form-set index, and above this bit which of its rows it was.
constexpr unsigned kRememberedCopyShift = 32;

// The back row names the page, no question: while it has the focus the help line is empty, as on a page just opened.
int64_t ShowPagePathHelp(GuiItem*, const void*) {
  ShowHelpOf(nullptr);
  return 0;
}

GuiNode* BuildFormPage(uint16_t number) {
  GuiRun& run = CurrentRun();
  const PageRecord* record = FindPageByIndex(number);
  if (record == nullptr || !record->ServesForm() || run.advancedPage == nullptr) return nullptr;
  if (record->formId == kRootFormId && FindPageByFormId(kRootFormId) == record) {
    mainPage = number;
    return nullptr;
  }
  GuiNode* area = NodeFindByObjectId(run.advancedPage, object::kFormArea);
  if (area == nullptr) return nullptr;
  auto item = NewCustomItem(item_kind::kTabPage);
  item->pageIndex = number;
  item->formId = record->formId;
  item->Payload().page = record;
  GuiNode* page = Child(area, kPageNode, object::kFormPage, std::move(item));
  auto listItem = NewCustomItem(item_kind::kSubPage);
  listItem->pageIndex = number;
  listItem->formId = record->formId;
  GuiNode* rows = Child(page, kVerticalListNode, object::kRowList, std::move(listItem));
  if (record->parentPage != mainPage && record->parentPage != 0) {
    GuiNode* back = Child(rows, kFlowNode, object::kBackRow, NewQuestionItem(item_kind::kRowGroup, nullptr));
    back->item->rowHandler = &ShowPagePathHelp;
    back->hasCallback = true;
    auto payload = std::make_unique<GuiItemPayload>();
    payload->page = record;
    payload->pageNumber = number;
    payload->formId = record->formId;
    payload->parentPage = record->parentPage;
    payload->handlers[kThirdHandler] = &OnBackButton;
    GuiNode* button =
        Child(back, kValueButtonNode, object::kBackButton, NewCustomItem(item_kind::kPagePath, std::move(payload)));
    button->valueType = kValueText;
    button->hasCallback = true;
  }
  std::vector<RowSource> sources = RowSourcesOf(*record);
  // A heading over lists that have no entries here heads nothing, and goes: the last heading built, and whether a
  // list was expanded under it. The rows that mark where a list's entries go are never shown.
  GuiNode* heading = nullptr;
  bool listUnderHeading = false;
  const auto headsNothing = [](const GuiNode* node) {
    for (const GuiNode* row = node->nextSibling; row != nullptr; row = row->nextSibling) {
      if (!HasItem(*row) || row->item->conditionState != kStateHidden) return false;
    }
    return true;
  };
  const auto dropEmptyHeading = [&] {
    if (heading != nullptr && listUnderHeading && headsNothing(heading)) {
      NodeRemoveChild(rows, heading);
      FreeNodeTree(heading);
    }
    heading = nullptr;
    listUnderHeading = false;
  };
  for (const RowSource& source : sources) {
    const ControlRecord& control = *source.control;
    const SpecialControlRecord* special = nullptr;
    if (IsDynamicQuestion(control, &special)) {
      GuiNode* none = nullptr;
      ExpandDynamicQuestion(rows, none, control, *special, true);
      listUnderHeading = true;
      continue;
    }
    const bool subtitle = OpOf(OpcodeOf(control)) == IfrOp::Subtitle;
    if (subtitle) dropEmptyHeading();
    GuiNode* row = BuildQuestionRow(rows, control);
    if (subtitle) heading = row;
  }
  dropEmptyHeading();
  // The favourites form lists the questions of the shortlist.
  if (record->formId == kShortlistFormId && FindPageByFormId(kShortlistFormId) == record) BuildFavoriteItemRows(rows);
  ApplyPropertyTable(page, kFormTable);
  formPages.add(number, page, std::move(sources));
  return page;
}

// The page's rows, and everything that names its page number, move to the number the rebuild gave it.
void RenumberFormPage(GuiNode* page, const PageRecord& record) {
  ForEachNode(page, [&](GuiNode* each) {
    if (!HasItem(*each)) return;
    GuiItem& item = *each->item;
    if (item.kind == item_kind::kTabPage || item.kind == item_kind::kSubPage) item.pageIndex = record.pageNumber;
    if (item.payload != nullptr && (item.kind == item_kind::kTabPage || item.kind == item_kind::kPagePath)) {
      item.payload->page = &record;
      item.payload->pageNumber = record.pageNumber;
      item.payload->parentPage = record.parentPage;
    }
  });
}

// Points the page's rows at the records of the new lists, in order. False when the questions differ.
bool RebindFormPage(GuiNode* page, const std::vector<RowSource>& before, const PageRecord& record) {
  const std::vector<RowSource> after = RowSourcesOf(record);
  if (after != before) return false;
  ForEachNode(page, [&](GuiNode* each) {
    if (!HasItem(*each) || each->item->source != kSourceQuestion || each->item->copy != nullptr) return;
    for (size_t i = 0; i < before.size(); ++i) {
      if (each->item->control == before[i].control) {
        each->item->control = after[i].control;
        break;
      }
    }
  });
  RenumberFormPage(page, record);
  return true;
}

// No row of the page may reach a record that is gone, until the page itself goes.
void RetireFormPage(GuiNode* page) {
  ForEachNode(page, [](GuiNode* each) {
    if (HasItem(*each) && each->item->source == kSourceQuestion && each->item->copy == nullptr)
      each->item->control = nullptr;
  });
  if (CView* view = page->View()) view->SetVisible(false);
  ForgetSearchReturnPage(page);
  retiredPages.push_back(page);
}

uint16_t Moved(uint16_t number) {
  const uint16_t moved = PageNumberAfterRebuild(number);
  return moved != kNoPage && FindPageByIndex(moved) != nullptr ? moved : kNoPage;
}

void ShowHelpOf(const ControlRecord* control) {
  GuiRun& run = CurrentRun();
  GuiNode* line = NodeFindByObjectId(run.advancedPage, object::kHelpLine);
  if (line == nullptr || line->widget == nullptr) return;
  String text;
  if (control != nullptr && control->help != kInvalidStringId && control->help != 0) {
    text = HiiText(reinterpret_cast<HiiHandle>(control->handle), control->help);
  }
  line->widget->SetValueType(kValueText);
  line->widget->SetValue(BoundText(text));
}

}  // namespace

void RebindFormPages() {
  GuiRun& run = CurrentRun();
  FormPages kept;
  for (size_t i = 0; i < formPages.pages.size(); ++i) {
    const auto [number, page] = formPages.pages[i];
    const uint16_t moved = Moved(number);
    const PageRecord* record = moved != kNoPage ? FindPageByIndex(moved) : nullptr;
    // The favourites form's rows are questions of other forms: it is built again from the list.
    const bool favorites = record != nullptr && record->formId == kShortlistFormId;
    if (record != nullptr && !favorites && RebindFormPage(page, formPages.sources[i], *record)) {
      kept.add(moved, page, RowSourcesOf(*record));
      continue;
    }
    RetireFormPage(page);
    if (page == run.currentFormPage) {
      // Built again by the next pass; when the form is gone, its parent.
      const bool known = HasItem(*page) && page->item->payload != nullptr;
      pageToReopen = moved != kNoPage ? moved : Moved(known ? page->item->payload->parentPage : kNoPage);
      run.currentFormPage = nullptr;
      run.currentItem = nullptr;
    }
    if (page == run.previousFormPage) run.previousFormPage = nullptr;
  }
  formPages = std::move(kept);
  GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar);
  for (GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr; tab != nullptr; tab = tab->nextSibling) {
    if (!HasItem(*tab) || tab->item->payload == nullptr) continue;
    GuiItemPayload& payload = *tab->item->payload;
    payload.pageNumber = Moved(payload.pageNumber);
    const uint16_t remembered = Moved(static_cast<uint16_t>(payload.number));
    payload.number = remembered != kNoPage ? remembered : payload.pageNumber;
  }
  for (FormHistoryEntry& entry : history) entry.page = Moved(entry.page);
  std::erase_if(history, [](const FormHistoryEntry& entry) { return entry.page == kNoPage; });
  if (const uint16_t moved = Moved(run.currentFormPageNumber); moved != kNoPage) run.currentFormPageNumber = moved;
  if (const uint16_t moved = Moved(mainPage); moved != kNoPage) mainPage = moved;
  ForgetTreeMapQuestions();
  RebindSearchResults();
}

bool HasRetiredFormPages() { return !retiredPages.empty() || pageToReopen != kNoPage; }

void ReopenFormPageLater(uint16_t pageNumber) { pageToReopen = pageNumber; }

void DestroyRetiredFormPages() {
  GuiRun& run = CurrentRun();
  for (GuiNode* page : std::exchange(retiredPages, {})) {
    if (run.rememberedItem != nullptr && NodeFindByItem(run.rememberedItem, page) != nullptr)
      run.rememberedItem = nullptr;
    std::erase(recentPages, page);
    DestroyNode(page);
  }
  uint16_t reopen = std::exchange(pageToReopen, kNoPage);
  if (reopen == kNoPage && run.currentFormPage == nullptr) {
    // The form shown and its parent are gone: the first tab.
    GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar);
    if (bar != nullptr && bar->firstChild != nullptr && HasItem(*bar->firstChild) && bar->firstChild->item->payload)
      reopen = bar->firstChild->item->payload->pageNumber;
  }
  if (reopen != kNoPage) OpenFormByIndex(reopen);
}

namespace {

std::unique_ptr<GuiNode> BuildAdvancedPageFrame() {
  return BuildTreeFromTemplates({.templates = kFrame, .properties = kFrameTable, .kinds = kFrameKinds});
}

}  // namespace

void BuildAdvancedPage() {
  GuiRun& run = CurrentRun();
  run.currentFormPage = run.previousFormPage = nullptr;
  formPages.clear();
  recentPages.clear();
  history.clear();
  std::unique_ptr<GuiNode> page = BuildAdvancedPageFrame();
  if (page == nullptr) return;
  page->hasCallback = true;
  run.advancedPage = run.Keep(std::move(page));
  // An image without the fan tools has no fan page to open.
  if (&OpenAiroPage == nullptr) DestroyNode(NodeFindByObjectId(run.advancedPage, kAiroObject));
  BuildMenuTabs(run.advancedPage);
  BuildMonitorPanel(run.advancedPage);
  ApplyPropertyTable(run.advancedPage, kFrameTable);
  if (GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar)) ApplyPropertyTable(bar, kTabTable);
  for (const uint16_t form : {kRootFormId, kStartFormId, uint16_t{10004}, uint16_t{10005}, kShortlistFormId,
                              kMonitorFormId, uint16_t{10008}, uint16_t{10009}, uint16_t{10010}}) {
    if (const PageRecord* record = FindPageByFormId(form)) BuildFormItems(record->pageNumber, record->pageNumber + 1);
  }
}

void BuildFormItems(uint16_t first, uint16_t last) {
  for (uint16_t number = first; number < last; ++number) {
    if (formPages.contains(number)) continue;
    BuildFormPage(number);
  }
}

GuiNode* FindFormPageNode(uint16_t pageNumber) {
  const auto it = formPages.find(pageNumber);
  if (it == formPages.end()) return nullptr;
  const PageRecord* record = FindPageByIndex(pageNumber);
  if (record == nullptr || record->handle == kRemovedPageHandle) return nullptr;
  return it->second;
}

GuiNode* FindFormPageNodeByFormId(uint16_t formId) {
  if (const PageRecord* record = FindPageByFormId(formId)) return FindFormPageNode(record->pageNumber);
  for (const auto& [number, node] : formPages) {
    if (HasItem(*node) && node->item->formId == formId) return node;
  }
  return nullptr;
}

void HideAllFormPages() {
  for (const auto& [number, node] : formPages) {
    if (CView* view = node->View()) view->SetVisible(false);
  }
}

CView* FindRememberedFocusControl(GuiNode* formPage) {  // see ShowRowHelp for the keys
  if (formPage == nullptr || !HasItem(*formPage)) return nullptr;
  const auto keys = formPage->item->rememberedKeys;
  const uint64_t formSetIndex = keys[1] & ((uint64_t{1} << kRememberedCopyShift) - 1);
  uint64_t skip = keys[1] >> kRememberedCopyShift;
  GuiNode* rows = NodeFindActiveSubpage(formPage);
  CView* found = nullptr;
  ForEachNode(rows, [&](GuiNode* each) {
    if (found != nullptr || !HasItem(*each) || each->item->kind != item_kind::kRowGroup) return;
    const ControlRecord* control = each->item->control;
    if (control == nullptr || control->sequence != keys[0] || control->formSetIndex != formSetIndex) return;
    if (skip > 0) {
      --skip;
      return;
    }
    for (GuiNode* child = each->firstChild; child != nullptr && found == nullptr; child = child->nextSibling) {
      if (child->View() != nullptr && child->View()->GetFocusable()) found = child->View();
    }
  });
  return found;
}

void RememberTabPage(uint16_t pageNumber) {
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  if (favoritesMode) {
    // Every form opened from the favourites form belongs to its tab.
    for (GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr; tab != nullptr; tab = tab->nextSibling) {
      if (HasItem(*tab) && tab->item->Payload().formId == kShortlistFormId) tab->item->Payload().number = pageNumber;
    }
    return;
  }
  uint16_t top = pageNumber;
  for (int guard = 0; guard < 64; ++guard) {
    const PageRecord* record = FindPageByIndex(top);
    if (record == nullptr || record->parentPage == mainPage || record->parentPage == 0) break;
    top = record->parentPage;
  }
  const PageRecord* record = FindPageByIndex(top);
  if (record == nullptr || bar == nullptr) return;
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    if (HasItem(*tab) && tab->item->Payload().pageNumber == top) tab->item->Payload().number = pageNumber;
  }
}

namespace {

// Scrolls the list of rows so that the view's top comes to the screen line, as far as the list reaches.
void ScrollRowsTo(GuiNode* rows, CView* view, int32_t screenY) {
  CView* items = rows != nullptr && rows->widget != nullptr ? rows->widget->GetContainerView() : nullptr;
  CView* viewport = items != nullptr ? items->GetParent() : nullptr;
  if (viewport == nullptr || !items->IsAncestorOf(view)) return;
  const int32_t lowest = std::min(0, viewport->GetHeight() - items->GetHeight());
  items->SetY(std::clamp(items->GetY() + screenY - view->ScreenY(), lowest, 0));
}

}  // namespace

CView* OpenFormByIndex(uint16_t pageNumber) {
  GuiRun& run = CurrentRun();
  StopPageSlide();
  GuiNode* page = FindFormPageNode(pageNumber);
  if (page == nullptr) {
    BuildFormItems(pageNumber, pageNumber + 1);
    page = FindFormPageNode(pageNumber);
  }
  if (page == nullptr || run.advancedPage == nullptr) return nullptr;
  if (favoritesMode && pageNumber != run.currentFormPageNumber) {
    if (favoritesStep == FavoritesStep::kForward) ++favoritesDepth;
    if (favoritesStep == FavoritesStep::kBack && favoritesDepth > 0) --favoritesDepth;
  }
  favoritesStep = FavoritesStep::kForward;
  // The page shown, opened again: its rows may be built anew, and the focused row stays where the user saw it,
  // whatever rows above it came or went.
  const CView* pinned = page == run.currentFormPage ? FindRememberedFocusControl(page) : nullptr;
  const int32_t pinnedY = pinned != nullptr ? pinned->ScreenY() : 0;
  HideAllFormPages();
  RememberTabPage(pageNumber);
  run.currentItem = page->item;
  run.currentFormPageNumber = pageNumber;
  CurrentFormPage = pageNumber;  // the form that a driver's form-level requests act on
  const PageRecord* record = FindPageByIndex(pageNumber);
  // Taken before the page is read: its read-outs are read while their tab is the current one.
  if (record != nullptr) run.currentTopFormId = GetTopLevelFormId(pageNumber);
  NodeTreeSyncValues(page);
  if (record != nullptr) FillFormPage(page, *record);
  const bool fresh = page->View() == nullptr;
  if (fresh) {
    NodeTreeCreateWidgets(page);
    NodeTreeApply(page, ApplyMode::kBind);
    NodeTreeApply(page, ApplyMode::kRefreshValue);
  }
  run.previousFormPage = run.currentFormPage;
  run.currentFormPage = page;
  if (run.basePage != run.advancedPage) run.basePage = run.advancedPage;
  if (ShownPage() != run.advancedPage) GuiShowPage(run.advancedPage);
  CApplication::Instance().ClearFocusChain();
  NodeTreeRefresh(run.advancedPage);
  ForEachNode(run.advancedPage, [](GuiNode* each) {
    if (each->widget != nullptr && each->View() != nullptr && each->View()->GetVisible()) each->widget->RegisterFocus();
  });
  KeepPixelsOf(page);
  if (CView* view = page->View()) {
    view->SetVisible(true);
    view->BringToFront();
  }
  SelectTabByFormId(favoritesMode ? kShortlistFormId : run.currentTopFormId);
  if (record != nullptr) DebugPrint(u"setup form %d of %d", record->formId, run.currentTopFormId);
  // Focus the first row that takes it.
  CView* focus = FindRememberedFocusControl(page);
  if (focus != nullptr && pinned != nullptr) ScrollRowsTo(NodeFindActiveSubpage(page), focus, pinnedY);
  if (focus == nullptr) {
    ForEachNode(page, [&focus](GuiNode* each) {
      if (focus == nullptr && each->View() != nullptr && each->View()->GetFocusable() && each->widget != nullptr &&
          each->widget->GetState() == kStateNormal) {
        focus = each->View();
      }
    });
  }
  if (focus != nullptr) CApplication::Instance().SetFocusView(focus);
  return focus;
}

void SelectTabByFormId(uint16_t formId) {
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  if (bar == nullptr) return;
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    if (!HasItem(*tab) || tab->widget == nullptr) continue;
    // A tab is as wide as its title needs, in whatever language.
    auto* button = static_cast<CValueButton*>(tab->widget);
    const auto needed = static_cast<int32_t>(button->Label()->MeasureWidth()) + kTabPadding;
    const int32_t width = std::max(static_cast<int32_t>(static_cast<float>(kTabWidth) * UiScaleX), needed);
    if (button->GetView()->GetWidth() != width) {
      button->textAreaWidth = width;
      button->GetView()->SetWidth(width);
    }
    const bool chosen = tab->item->Payload().formId == formId;
    tab->widget->focusedMark = chosen;
    tab->widget->UpdateStateColors();
    if (!chosen) continue;
    lastTab = tab->item;
    // Left and Right step along the bar from the tab shown, wherever on the page the focus is.
    if (bar->widget != nullptr) bar->widget->GetView()->SetFocusLink(tab->widget->GetView());
  }
}

bool FocusLastActivatedTab() {
  if (lastTab == nullptr) return false;
  GuiNode* tab = NodeFindByItem(lastTab, CurrentRun().advancedPage);
  if (tab == nullptr || tab->View() == nullptr) return false;
  return CApplication::Instance().SetFocusView(tab->View());
}

void RetitleAdvancedPage() {
  if (lastTab != nullptr && lastTab->payload != nullptr) SelectTabByFormId(lastTab->payload->formId);
  // The help line is that of the row with the keyboard focus, or of the row that had it last when a header button
  // has it now, read again in the language shown now.
  GuiRun& run = CurrentRun();
  CView* focused = nullptr;
  if (IKeyListener* keys = CApplication::Instance().KeyListener(0)) keys->Query(kFocusCurrent, &focused);
  const auto rowHolding = [&](const CView* view) {
    const GuiItem* row = nullptr;
    ForEachNode(run.currentFormPage, [&](GuiNode* each) {
      if (row == nullptr && view != nullptr && HasItem(*each) && each->item->kind == item_kind::kRowGroup &&
          each->View() != nullptr && each->View()->IsAncestorOf(view)) {
        row = each->item;
      }
    });
    return row;
  };
  const GuiItem* row = rowHolding(focused);
  if (row == nullptr) row = rowHolding(FindRememberedFocusControl(run.currentFormPage));
  const GuiItem* item = row != nullptr ? row : run.currentItem;
  if (item != nullptr && item->IsQuestion()) ShowHelpOf(item->control);
}

void PushFormHistory(uint16_t left, uint16_t destination) {
  const FormHistoryEntry entry{left, GetTopLevelFormId(destination)};
  for (size_t i = 0; i < history.size(); ++i) {
    if (history[i].page != left && history[i].page != destination) continue;
    const bool wasLeft = history[i].page == left;
    history.erase(history.begin(), history.begin() + static_cast<ptrdiff_t>(i) + (wasLeft ? 0 : 1));
    return;
  }
  history.insert(history.begin(), entry);
}

uint16_t PopFormHistory(uint16_t page) {
  const uint16_t group = GetTopLevelFormId(page);
  for (size_t i = 0; i < history.size();) {
    if (history[i].group != group) {
      ++i;
      continue;
    }
    const FormHistoryEntry entry = history[i];
    history.erase(history.begin() + static_cast<ptrdiff_t>(i));
    if (entry.page != page && FindPageByIndex(entry.page) != nullptr) return entry.page;
  }
  return 0;
}

uint16_t GetTopLevelFormId(uint16_t page) {
  const PageRecord* record = FindPageByIndex(page);
  constexpr uint16_t kFirstSubPage = 2;
  for (int guard = 0; record != nullptr && guard < 64; ++guard) {
    const PageRecord* parent = FindPageByIndex(record->parentPage);
    if (parent == nullptr || parent->formId == 0 || record->parentPage < kFirstSubPage) break;
    record = parent;
  }
  return record != nullptr ? record->formId : 0;
}

void StartPageSlide() {
  GuiRun& run = CurrentRun();
  StopPageSlide();
  if (run.currentFormPage != nullptr && run.currentFormPage->widget != nullptr) {
    static_cast<CPageContainer*>(run.currentFormPage->widget)->StartSlide();
  }
}

void StopPageSlide() {
  GuiRun& run = CurrentRun();
  for (GuiNode* page : {run.previousFormPage, run.currentFormPage}) {
    if (page == nullptr || page->widget == nullptr) continue;
    auto* container = static_cast<CPageContainer*>(page->widget);
    if (container->IsSliding()) {
      // A slide that is stopped still finishes: the page comes to rest where it belongs.
      container->SlideAnimation().Stop();
      container->SlideAnimation().OnFinished();
    }
  }
}

namespace {

// Opens the page that a tab recorded, sliding it in when the tab group changes and the owner asked for slides.
void SelectTab(GuiItem* item) {
  GuiRun& run = CurrentRun();
  const uint16_t before = run.currentTopFormId;
  HideAllFormPages();
  StopPageSlide();
  OpenFormByIndex(static_cast<uint16_t>(item->payload->number));
  const bool slides = &ReadSetupToggle != nullptr && ReadSetupToggle();
  if (before != run.currentTopFormId && slides) StartPageSlide();
  lastTab = item;
}

}  // namespace

int64_t OnMenuTabSelected(GuiItem* item, const void*) {
  if (item == nullptr || item->payload == nullptr) return 0;
  favoritesMode = false;
  SelectTab(item);
  return 0;
}

void EnterFavoritesForm(GuiItem* tab, bool changed) {
  favoritesMode = true;
  favoritesStep = FavoritesStep::kEnter;
  if (changed) favoritesDepth = 0;
  if (tab != nullptr && tab->payload != nullptr) {
    // A changed form starts again at its own rows.
    if (changed) tab->payload->number = tab->payload->pageNumber;
    SelectTab(tab);
    return;
  }
  if (GuiNode* formPage = FindFormPageNodeByFormId(kShortlistFormId); formPage != nullptr && HasItem(*formPage)) {
    OpenFormByIndex(formPage->item->pageIndex);
  }
}

void OpenFormBack(uint16_t page, uint16_t parent) {
  favoritesStep = FavoritesStep::kBack;
  // One goto away from the favourites form, back returns to it rather than to the form the question lives in.
  if (favoritesMode && favoritesDepth == 1) {
    if (GuiNode* formPage = FindFormPageNodeByFormId(kShortlistFormId); formPage != nullptr && HasItem(*formPage)) {
      OpenFormByIndex(formPage->item->pageIndex);
      return;
    }
  }
  const uint16_t back = PopFormHistory(page);
  OpenFormByIndex(back != 0 ? back : parent);
}

namespace {

enum class ButtonEvent : uint8_t { kClick, kPointerIn, kPointerOut };
constexpr int32_t kHintWidth = 296;

ButtonEvent EventOf(const void* value) {
  if (value == nullptr) return ButtonEvent::kClick;
  uint32_t code = 0;
  std::memcpy(&code, value, sizeof(code));
  return code == 0 ? ButtonEvent::kPointerIn : ButtonEvent::kPointerOut;
}

const CView* HeaderButton(uint32_t button) {
  GuiNode* node = NodeFindByObjectId(CurrentRun().advancedPage, button);
  return node != nullptr ? node->View() : nullptr;
}

// Where a header button's hint goes. The box is at least 115 x 25 and grows to its text; it always stays on the
// screen.
enum class HintPlace : uint8_t {
  kBelowWhenRoom,   // 32 below the button's top, and only where the screen has room for it there
  kBelowOrAtRight,  // the same, at the screen's right edge where the box would reach it, and above the button
                    // where the screen ends below it (the bottom row)
  kLeftBelow,       // 300 to the left of the button, 3 under it, 295 wide: a long text by the screen's right edge
};
constexpr int32_t kHintBelow = 32, kHintRoomX = 115, kHintRoomY = 57, kHintAtRight = 125;
constexpr int32_t kHintLeastWidth = 115, kHintLeastHeight = 25;
constexpr int32_t kWideHintLeft = 300, kWideHintGap = 3, kWideHintWidth = 295, kWideHintMostHeight = 200;

int32_t ScaledX(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleX); }
int32_t ScaledY(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleY); }

void ShowHeaderHint(const CView* button, StringId text, HintPlace place) {
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  if (tip == nullptr || button == nullptr) return;
  const int32_t screenWidth = ScreenWidth(), screenHeight = ScreenHeight();
  int32_t x = button->ScreenX(), y = button->ScreenY() + ScaledY(kHintBelow);
  const bool roomRight = x + ScaledX(kHintRoomX) < screenWidth;
  const bool roomBelow = button->ScreenY() + ScaledY(kHintRoomY) < screenHeight;
  int32_t wrap = ScaledX(kHintWidth);
  switch (place) {
    case HintPlace::kBelowWhenRoom:
      if (!roomRight || !roomBelow) return;
      break;
    case HintPlace::kBelowOrAtRight:
      if (!roomRight) x = screenWidth - ScaledX(kHintAtRight);
      break;
    case HintPlace::kLeftBelow:
      x = button->ScreenX() - ScaledX(kWideHintLeft);
      y = button->ScreenY() + button->GetHeight() + ScaledY(kWideHintGap);
      wrap = ScaledX(kWideHintWidth) - 2 * CToolTip::kInset;
      break;
  }
  CView* box = tip->GetView();
  const String hint = OwnText(text);
  box->SetWidth(wrap + 2 * CToolTip::kInset);
  tip->SetText(hint);
  if (place != HintPlace::kLeftBelow) {
    // As wide as its one line, where that is narrower than the widest hint.
    if (const auto line = static_cast<int32_t>(tip->Label()->MeasureWidth()) + 2; line < wrap) {
      box->SetWidth(line + 2 * CToolTip::kInset);
      tip->SetText(hint);
    }
    box->SetWidth(std::max(box->GetWidth(), ScaledX(kHintLeastWidth)));
    box->SetHeight(std::max(box->GetHeight(), ScaledY(kHintLeastHeight)));
  } else {
    box->SetHeight(std::min(box->GetHeight(), ScaledY(kWideHintMostHeight)));
  }
  if (place == HintPlace::kBelowOrAtRight && !roomBelow)
    y = button->ScreenY() - box->GetHeight() - ScaledY(kWideHintGap);
  box->SetX(std::clamp(x, 0, std::max(0, screenWidth - box->GetWidth())));
  box->SetY(std::clamp(y, 0, std::max(0, screenHeight - box->GetHeight())));
  box->SetVisible(true);
  box->BringToFront();
}

// The hinted button last clicked: its hint waits until the pointer has left the button and comes back, since
// closing its popup may tell the button again that the pointer is on it.
const CView* hintHeldBack = nullptr;

bool PointerOn(const CView* view) {
  const CApplication& app = CApplication::Instance();
  const int32_t x = app.PointerX() - view->ScreenX(), y = app.PointerY() - view->ScreenY();
  return x >= 0 && y >= 0 && x < view->GetWidth() && y < view->GetHeight();
}

void HoldHintBack(const CView* button) { hintHeldBack = button; }

bool HintHeldBack(const CView* button) { return button != nullptr && button == hintHeldBack && PointerOn(button); }

void LetHintBack(const CView* button) {
  if (button == hintHeldBack && (button == nullptr || !PointerOn(button))) hintHeldBack = nullptr;
}

int64_t HintedButton(const void* value, uint32_t button, StringId hint, HintPlace place, void (*action)()) {
  switch (EventOf(value)) {
    case ButtonEvent::kClick:
      // The popup covers what the hint speaks of; once it has closed, the hint would only hang over the page, so it
      // waits until the pointer has left the button and come back.
      HideButtonHint();
      HoldHintBack(HeaderButton(button));
      action();
      HideButtonHint();
      break;
    case ButtonEvent::kPointerIn:
      if (!HintHeldBack(HeaderButton(button))) ShowHeaderHint(HeaderButton(button), hint, place);
      break;
    case ButtonEvent::kPointerOut:
      LetHintBack(HeaderButton(button));
      HideButtonHint();
      break;
  }
  return 0;
}

}  // namespace

void HideButtonHint() {
  if (CToolTip* tip = CGuiRoot::Instance().tooltipWidget) tip->GetView()->SetVisible(false);
}

// A button's hint, in the tooltip box beside it and inside the screen: below the button when there is room, else
// above it.
void ShowHintBeside(const CView* view, StringId text) {
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  if (tip == nullptr || view == nullptr) return;
  CView* box = tip->GetView();
  // As wide as its one line, up to the widest hint; a longer text wraps.
  const String hint = OwnText(text);
  const auto widest = static_cast<int32_t>(kHintWidth * UiScaleX);
  box->SetWidth(widest + 2 * CToolTip::kInset);
  tip->SetText(hint);
  if (const auto line = static_cast<int32_t>(tip->Label()->MeasureWidth()) + 2; line < widest) {
    box->SetWidth(line + 2 * CToolTip::kInset);
    tip->SetText(hint);
  }
  const auto gap = static_cast<int32_t>(4 * UiScaleY);
  const int32_t x = std::clamp(view->ScreenX(), 0, std::max(0, ScreenWidth() - box->GetWidth() - gap));
  int32_t y = view->ScreenY() + view->GetHeight() + gap;
  if (y + box->GetHeight() > ScreenHeight()) y = std::max(0, view->ScreenY() - box->GetHeight() - gap);
  box->SetX(x);
  box->SetY(y);
  box->SetVisible(true);
  box->BringToFront();
}

int64_t RunHintedButton(const void* value, const CView* button, StringId hint, void (*action)()) {
  switch (EventOf(value)) {
    case ButtonEvent::kClick:
      // The popup covers what the hint speaks of; once it has closed, the hint would only hang over the page, so it
      // waits until the pointer has left the button and come back.
      HideButtonHint();
      HoldHintBack(button);
      action();
      HideButtonHint();
      break;
    case ButtonEvent::kPointerIn:
      if (!HintHeldBack(button)) ShowHintBeside(button, hint);
      break;
    case ButtonEvent::kPointerOut:
      LetHintBack(button);
      HideButtonHint();
      break;
  }
  return 0;
}

int64_t OnHotKeysButton(GuiItem*, const void* value) {
  return HintedButton(value, kHotKeysObject, str::kHotKeysTip, HintPlace::kBelowOrAtRight, &OnHotkeyHelp);
}

int64_t OnShortlistButton(GuiItem*, const void* value) {
  return HintedButton(value, kShortlistObject, str::kShortlistTip, HintPlace::kBelowWhenRoom, &OnHotkeyShortlist);
}

int64_t OnLanguageButton(GuiItem*, const void* value) {
  return HintedButton(value, kLanguageObject, str::kLanguageTip, HintPlace::kBelowWhenRoom,
                      [] { OpenLanguagePopup(HeaderButton(kLanguageObject)); });
}

int64_t OnResizeBarButton(GuiItem*, const void* value) {
  return HintedButton(value, kResizeBarObject, str::kResizeBarTip, HintPlace::kLeftBelow,
                      [] { OpenResizeBarPopup(HeaderButton(kResizeBarObject)); });
}

int64_t OnQikModeButton(GuiItem*, const void*) {
  OnHotkeyModeToggle();
  return 0;
}

int64_t OnBackButton(GuiItem* item, const void*) {
  if (item == nullptr || item->payload == nullptr) return 0;
  OpenFormBack(item->payload->pageNumber, item->payload->parentPage);
  return 0;
}

int64_t ShowRowHelp(GuiItem* item, const void* value) {
  if (item == nullptr || !item->IsQuestion()) return 0;
  if (value != nullptr) {
    ShowHelpOf(nullptr);
    return 0;
  }
  ShowHelpOf(item->control);
  // The debug log follows the focus by the rows' texts, a status in the value column after five blanks.
  String text = HiiText(reinterpret_cast<HiiHandle>(item->control->handle), item->control->prompt);
  if (item->copy != nullptr && !item->copy->rowStatus.empty()) text += u"     " + item->copy->rowStatus;
  DebugPrint(u"setup row %s", text);
  GuiRun& run = CurrentRun();
  if (run.currentFormPage != nullptr && HasItem(*run.currentFormPage)) {
    // The rows that one question stands for (the form sets of other drivers, boot options) share its keys: which of
    // them it was goes with them.
    uint64_t before = 0;
    bool reached = false;
    ForEachNode(NodeFindActiveSubpage(run.currentFormPage), [&](GuiNode* each) {
      if (reached || !HasItem(*each) || each->item->kind != item_kind::kRowGroup) return;
      if (each->item == item) {
        reached = true;
        return;
      }
      const ControlRecord* control = each->item->control;
      if (control != nullptr && control->sequence == item->control->sequence &&
          control->formSetIndex == item->control->formSetIndex)
        ++before;
    });
    run.currentFormPage->item->rememberedKeys = {item->control->sequence,
                                                 item->control->formSetIndex | before << kRememberedCopyShift};
  }
  return 0;
}

void StartMonitorPanel() {
  GuiNode* panel = NodeFindByObjectId(CurrentRun().advancedPage, object::kMonitorPanel);
  if (panel == nullptr || panel->View() == nullptr || monitorTimer >= 0) return;
  monitorPosition = 0;
  monitorTimer = CTimerService::Instance().AddViewTimer(panel->View(), kMonitorTickPeriod, 0);
  // The page is first drawn with every reading and the clock read, rather than with placeholders that the ticks
  // replace a moment later.
  size_t cells = 0;
  for (const MonitorSection& section : kSections) cells += section.cells.size();
  for (size_t i = 0; i <= cells; ++i) TickMonitorPanel(nullptr, nullptr);
  if (GuiNode* clock = NodeFindByObjectId(CurrentRun().advancedPage, kClockObject);
      clock != nullptr && clock->kind == kCalendarNode && clock->widget != nullptr) {
    static_cast<CCalendar*>(clock->widget)->Refresh();
  }
}

int64_t TickMonitorPanel(GuiItem*, const void*) {
  GuiNode* panel = NodeFindByObjectId(CurrentRun().advancedPage, object::kMonitorPanel);
  if (panel == nullptr || &GetSummaryText == nullptr) return 0;
  // While the user works the pointer the readings wait, so that nothing moves under it.
  if (PointerHoldsRefreshes()) return 0;
  size_t cells = 0;
  for (const MonitorSection& section : kSections) cells += section.cells.size();
  if (monitorPosition >= cells) {
    // Every cell has been read: the panel shows the new readings at once. Only a reading that changed is drawn
    // again, so that a steady machine leaves the screen alone.
    ForEachNode(panel, [](GuiNode* node) {
      if (node->kind != kStaticTextNode || !HasItem(*node)) return;
      const std::optional<BoundValue> now = ItemGetValueForWidget(node->item);
      if (now != node->item->valueText) node->dirty = std::max<uint8_t>(node->dirty, kDirtyText);
    });
    NodeTreeRefresh(panel);
    monitorPosition = 0;
    return 0;
  }
  size_t position = monitorPosition++;
  for (const MonitorSection& section : kSections) {
    if (position >= section.cells.size()) {
      position -= section.cells.size();
      continue;
    }
    const MonitorCell& cell = section.cells[position];
    if (const std::optional<String> text = GetSummaryText(cell.item, nullptr)) {
      SetHiiStringPrintf(EngineHiiHandle, cell.value, u"%s", text->c_str());
    }
    break;
  }
  return 0;
}

Status SetHiiStringPrintf(HiiHandle handle, StringId id, const char16_t* format, ...) {
  // The texts of read-outs take "%s" and "%d"; everything else is copied as it stands. At most 1024 characters.
  constexpr size_t kLimit = 1024;
  String text;
  va_list arguments;
  va_start(arguments, format);
  for (const char16_t* at = format; *at != 0 && text.size() < kLimit; ++at) {
    if (at[0] == u'%' && at[1] == u's') {
      for (const char16_t* from = va_arg(arguments, const char16_t*); from != nullptr && *from != 0; ++from) {
        text.push_back(*from);
      }
      ++at;
    } else if (at[0] == u'%' && at[1] == u'd') {
      text += FormatDecimal(va_arg(arguments, int));
      ++at;
    } else {
      text.push_back(*at);
    }
  }
  va_end(arguments);
  if (text.size() > kLimit) text.resize(kLimit);
  return HiiWriteStringAllLanguages(ResolveHiiHandle(handle), id, text);
}

void ApplyFormRowProperties(GuiNode* rows) { ApplyPropertyTable(rows, kFormTable); }

void ResetAdvancedPageState() {
  if (monitorTimer >= 0) {
    CTimerService::ViewTimer& timer = CTimerService::Instance().ViewEntry(static_cast<size_t>(monitorTimer));
    timer.active = false;
    timer.view = nullptr;
    monitorTimer = -1;
  }
  history.clear();
  formPages.clear();
  recentPages.clear();
  retiredPages.clear();
  pageToReopen = kNoPage;
  mainPage = 0;
  favoritesMode = false;
  favoritesDepth = 0;
  favoritesStep = FavoritesStep::kForward;
  lastTab = nullptr;
}

}  // namespace foyer::gui
