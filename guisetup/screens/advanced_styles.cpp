// The looks of the advanced page: the frame's header, panels and bottom row, the menu tabs, and every kind of row
// that a form page is built of.

#include "guisetup/core/mapping.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "widgets/controls/toolkit_pictures.h"

namespace foyer::gui::advanced {
namespace {

using namespace theme;

using style::kCentre;

// The 1024 x 768 layout. The header's logo, the page container with its tab bar, form area and help line, the
// monitor panel and the version line stand where the setup has always put them; the rest keeps to an 8-pixel grid
// within those boxes.
constexpr int32_t kHeaderHeight = 80;
constexpr int32_t kLogoX = 20, kLogoY = 15, kLogoWidth = 50, kLogoHeight = 14;
constexpr int32_t kContainerY = 81, kContainerWidth = 1024, kContainerHeight = 607;
constexpr int32_t kTabBarX = 44, kTabBarWidth = 749, kTabHeight = 29;
constexpr int32_t kAreaY = 30, kAreaWidth = 837, kAreaHeight = 466;
constexpr int32_t kHelpLineX = 50, kHelpLineY = 514, kHelpLineWidth = 777;
constexpr int32_t kMonitorX = 844, kMonitorY = 80, kMonitorWidth = 180, kMonitorHeight = 608;
constexpr int32_t kVersionY = 738;
// The form page lines up with the tab bar and leaves the area's right edge to the scroll thumb; the help's panel
// stands about its line, inside the area's width.
constexpr int32_t kFormX = kTabBarX, kFormWidth = kAreaWidth - kFormX - 8, kFormHeight = kAreaHeight;
constexpr int32_t kHelpPad = 8, kHelpY = kHelpLineY - kHelpPad, kHelpHeight = kContainerHeight - kHelpY - kHelpPad;
// The monitor's sections: two cells of 80 to a line, centred in the panel.
constexpr int32_t kMonitorInset = (kMonitorWidth - 160) / 2;
// The rows stop short of the form's right edge, where the scroll thumb runs, so that a focused row never hides it.
constexpr int32_t kRowWidth = kFormWidth - 16, kRowHeight = 40, kValueWidth = 336;
// A row's cells stand inset from the edges of its highlight, all of one height and so centred on one line; the
// value column starts the same distance into every row.
constexpr int32_t kRowInsetX = 8, kRowInsetY = 4, kValueColumn = 424;
// Where a value's text starts in the value column, in a box or not.
constexpr int32_t kValueTextX = 12;
constexpr int32_t kPromptWidth = kValueColumn - kRowInsetX, kCellHeight = kRowHeight - 2 * kRowInsetY;
static_assert(kValueColumn + kValueWidth <= kRowWidth, "the value column fits the row");
// A row that opens a form is marked in front of its prompt.
constexpr uint32_t kGotoArrowObject = 30792, kGotoArrowImage = 2632;
constexpr uint16_t kHeaderLogoImage = 2634;
constexpr int32_t kGotoArrowWidth = 16;
// The read-outs of a reading row: a sensor's readings side by side, or one value.
constexpr uint32_t kFirstReadOutObject = 30785;  // to 30790
constexpr int32_t kReadOutWidth = 96, kReadOutTextY = 5;
// The prompts of reading rows, by the kind of reading: those of one-of questions, then those of others.
constexpr uint32_t kFirstReadingPrompt = 65555;  // to 65564

// The buttons of the header and of the bottom row.
#define FRAME_BUTTON(object, x, y, width, height)                                                                 \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width),                              \
      Prop(object, kPropHeight, height), Prop(object, kPropTextColor, kText), Prop(object, kPropTextSize, kBody), \
      Prop(object, kPropTextAlign, kCentre), Prop(object, kPropVerticalAlign, kCentre),                           \
      Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropHoveredTextColor, kText),                   \
      Prop(object, kPropHoveredFocusedTextColor, kAccent), Prop(object, kPropBackColor, kLine),                   \
      Prop(object, kPropFocusedBackColor, kFocusFill), Prop(object, kPropHoveredBackColor, kHover),               \
      Prop(object, kPropHoveredFocusedBackColor, kFocusFill), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
constexpr int32_t kHeaderButtonY = 24, kHeaderButtonHeight = 32;
// The bottom row sits between the page and the version line.
constexpr int32_t kBottomRowY = 696, kBottomButtonHeight = 32;

constexpr GuiPropertyRecord kFrameRecords[] = {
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

    Prop(kLogoObject, kPropX, kLogoX),
    Prop(kLogoObject, kPropY, kLogoY),
    Prop(kLogoObject, kPropWidth, kLogoWidth),
    Prop(kLogoObject, kPropHeight, kLogoHeight),
    Prop(kLogoObject, kPropStateImageId1, kHeaderLogoImage),
    Prop(kLogoObject, kPropFill, 0),
    Prop(kLogoObject, kPropBorder, 0),
    EndOf(kLogoObject),

    // Under the logo.
    Prop(kTitleObject, kPropX, kLogoX),
    Prop(kTitleObject, kPropY, kLogoY + kLogoHeight + 6),
    Prop(kTitleObject, kPropWidth, 248),
    Prop(kTitleObject, kPropHeight, 36),
    Prop(kTitleObject, kPropTextColor, kAccent),
    Prop(kTitleObject, kPropTextSize, kTitle),
    Prop(kTitleObject, kPropVerticalAlign, kCentre),
    Prop(kTitleObject, kPropFill, 0),
    Prop(kTitleObject, kPropBorder, 0),
    EndOf(kTitleObject),

    // The clock: Enter or a click opens the popup that sets it.
    Prop(kClockObject, kPropX, 280),
    Prop(kClockObject, kPropY, 16),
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
    Prop(object::kSetupContainer, kPropWidth, kContainerWidth),
    Prop(object::kSetupContainer, kPropHeight, kContainerHeight),
    Prop(object::kSetupContainer, kPropFill, 0),
    Prop(object::kSetupContainer, kPropBorder, 0),
    EndOf(object::kSetupContainer),

    Prop(object::kTabBar, kPropX, kTabBarX),
    Prop(object::kTabBar, kPropY, 0),
    Prop(object::kTabBar, kPropWidth, kTabBarWidth),
    Prop(object::kTabBar, kPropHeight, kTabHeight),
    Prop(object::kTabBar, kPropFill, 0),
    Prop(object::kTabBar, kPropBorder, 0),
    Prop(object::kTabBar, kPropSelectOnMove, 1),
    EndOf(object::kTabBar),

    Prop(object::kFormArea, kPropX, 0),
    Prop(object::kFormArea, kPropY, kAreaY),
    Prop(object::kFormArea, kPropWidth, kAreaWidth),
    Prop(object::kFormArea, kPropHeight, kAreaHeight),
    Prop(object::kFormArea, kPropFill, 0),
    Prop(object::kFormArea, kPropBorder, 0),
    EndOf(object::kFormArea),

    Prop(kHelpPanelObject, kPropX, kHelpLineX - kHelpPad),
    Prop(kHelpPanelObject, kPropY, kHelpY),
    Prop(kHelpPanelObject, kPropWidth, kHelpLineWidth + 2 * kHelpPad),
    Prop(kHelpPanelObject, kPropHeight, kHelpHeight),
    Prop(kHelpPanelObject, kPropBackColor, kPanel),
    Prop(kHelpPanelObject, kPropFill, 0),
    Prop(kHelpPanelObject, kPropBorder, 0),
    EndOf(kHelpPanelObject),

    Prop(object::kHelpLine, kPropX, kHelpPad),
    Prop(object::kHelpLine, kPropY, kHelpPad),
    Prop(object::kHelpLine, kPropWidth, kHelpLineWidth),
    Prop(object::kHelpLine, kPropHeight, kHelpHeight - 2 * kHelpPad),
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

    Prop(kMonitorTitleObject, kPropX, kMonitorInset),
    Prop(kMonitorTitleObject, kPropY, 8),
    Prop(kMonitorTitleObject, kPropWidth, 160),
    Prop(kMonitorTitleObject, kPropHeight, 32),
    Prop(kMonitorTitleObject, kPropTextColor, kText),
    Prop(kMonitorTitleObject, kPropTextSize, kSubheading),
    Prop(kMonitorTitleObject, kPropVerticalAlign, kCentre),
    Prop(kMonitorTitleObject, kPropFill, 0),
    Prop(kMonitorTitleObject, kPropBorder, 0),
    EndOf(kMonitorTitleObject),

    Prop(kMonitorContentObject, kPropX, kMonitorInset),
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
    Prop(kLegendObject, kPropWidth, 576 - 8 - kFormX),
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
    Prop(kVersionObject, kPropY, kVersionY),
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

constexpr GuiPropertyRecord kTabRecords[] = {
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
      Prop(object, kPropDisabledTextColor, kGreyedText), Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
#define FOCUS_LOOK(object)                                                                  \
  Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropHoveredTextColor, kText), \
      Prop(object, kPropHoveredFocusedTextColor, kAccent)
// The boxes of value controls: a dark well with a line, the accent when focused.
#define CONTROL_LOOK(object)                                                                                          \
  Prop(object, kPropFocusedTextColor, kText), Prop(object, kPropDisabledTextColor, kGreyedText),                      \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent),                \
      Prop(object, kPropBorderNormal, kLine), Prop(object, kPropBorderFocused, kAccent),                              \
      Prop(object, kPropBorderDisabled, kLine), Prop(object, kPropBorderHovered, kMutedText),                         \
      Prop(object, kPropBorderHoveredFocused, kAccent), Prop(object, kPropFillNormal, kGround),                       \
      Prop(object, kPropFillFocused, kFocusFill), Prop(object, kPropFillDisabled, kGround),                           \
      Prop(object, kPropFillHovered, kGround), Prop(object, kPropFillHoveredFocused, kFocusFill),                     \
      Prop(object, kPropTextX, kValueTextX), Prop(object, kPropButtonHeight, 24), Prop(object, kPropButtonWidth, 24), \
      Prop(object, kPropListTextColor, kText), Prop(object, kPropListBackColor, kPanel),                              \
      Prop(object, kPropListFocusedTextColor, kAccent), Prop(object, kPropListFocusedBackColor, kFocusFill),          \
      Prop(object, kPropSwitchTexts, 1), Prop(object, kPropSwitchNormalOn, 2600),                                     \
      Prop(object, kPropSwitchNormalOff, 2601), Prop(object, kPropSwitchFocusedOn, 2602),                             \
      Prop(object, kPropSwitchFocusedOff, 2603), Prop(object, kPropSwitchDisabledOn, 2604),                           \
      Prop(object, kPropSwitchDisabledOff, 2605), Prop(object, kPropSwitchHoveredOn, 2606),                           \
      Prop(object, kPropSwitchHoveredOff, 2607), Prop(object, kPropSwitchHoveredFocusedOn, 2608),                     \
      Prop(object, kPropSwitchHoveredFocusedOff, 2609), Prop(object, kPropFill, 1), Prop(object, kPropBorder, 1),     \
      Prop(object, kPropShadow, 0)

constexpr GuiPropertyRecord kFormRecords[] = {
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
    Prop(object::kStatusValue, kPropTextX, kValueTextX),
    ROW_TEXT(object::kStatusValue, kMutedText, kBody),
    EndOf(object::kStatusValue),
    Prop(object::kAlarmValue, kPropWidth, kValueWidth),
    Prop(object::kAlarmValue, kPropHeight, kCellHeight),
    Prop(object::kAlarmValue, kPropTextX, kValueTextX),
    ROW_TEXT(object::kAlarmValue, kAlarm, kBody),
    EndOf(object::kAlarmValue),
    Prop(object::kTextValue, kPropWidth, kValueWidth),
    Prop(object::kTextValue, kPropHeight, kCellHeight),
    Prop(object::kTextValue, kPropTextX, kValueTextX),
    ROW_TEXT(object::kTextValue, kText, kBody),
    EndOf(object::kTextValue),
    Prop(object::kChoiceText, kPropWidth, kValueWidth),
    Prop(object::kChoiceText, kPropHeight, kCellHeight),
    Prop(object::kChoiceText, kPropTextX, kValueTextX),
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
    Prop(object::kSeparator, kPropX, 16),
    Prop(object::kSeparator, kPropWidth, kRowWidth - 32),
    Prop(object::kSeparator, kPropHeight, 1),
    Prop(object::kSeparator, kPropY, 20),
    Prop(object::kSeparator, kPropTextColor, kLine),
    EndOf(object::kSeparator),
    Prop(kGotoArrowObject, kPropWidth, kGotoArrowWidth),
    Prop(kGotoArrowObject, kPropHeight, kCellHeight),
    Prop(kGotoArrowObject, kPropStateImageId1, kGotoArrowImage),
    EndOf(kGotoArrowObject),
#define READ_OUT(object)                                                                                               \
  Prop(object, kPropWidth, kReadOutWidth), Prop(object, kPropHeight, kCellHeight), Prop(object, kPropTextSize, kBody), \
      Prop(object, kPropImageLabelX, kValueTextX), Prop(object, kPropImageLabelY, kReadOutTextY),                      \
      Prop(object, kPropFill, 0), EndOf(object)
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

}  // namespace

constexpr std::span<const GuiPropertyRecord> kFrameTable = kFrameRecords;
constexpr std::span<const GuiPropertyRecord> kTabTable = kTabRecords;
constexpr std::span<const GuiPropertyRecord> kFormTable = kFormRecords;

}  // namespace foyer::gui::advanced
