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

// A box of the frame with only a background of its own, a box that only holds others, and a line of text centred in
// its height.
#define PANEL(object, x, y, width, height, colour) \
  SCREEN_BOX(object, x, y, width, height), Prop(object, kPropBackColor, colour), SCREEN_PLAIN(object), EndOf(object)
#define AREA(object, x, y, width, height) SCREEN_BOX(object, x, y, width, height), SCREEN_PLAIN(object), EndOf(object)
#define CAPTION(object, x, y, width, height, colour, size)                                                          \
  SCREEN_BOX(object, x, y, width, height), Prop(object, kPropTextColor, colour), Prop(object, kPropTextSize, size), \
      Prop(object, kPropVerticalAlign, kCentre), SCREEN_PLAIN(object), EndOf(object)
// The monitor's cells, and the texts in them.
#define MONITOR_CELL(object, width) \
  Prop(object, kPropWidth, width), Prop(object, kPropHeight, 40), SCREEN_PLAIN(object), EndOf(object)
#define MONITOR_TEXT(object, width, height, colour, size)                                                   \
  Prop(object, kPropWidth, width), Prop(object, kPropHeight, height), Prop(object, kPropTextColor, colour), \
      Prop(object, kPropTextSize, size), SCREEN_PLAIN(object), EndOf(object)

constexpr GuiPropertyRecord kFrameRecords[] = {
    PANEL(object::kAdvancedRoot, 0, 0, 1024, 768, kGround),
    PANEL(kHeaderObject, 0, 0, 1024, kHeaderHeight, kPanel),

    SCREEN_BOX(kLogoObject, kLogoX, kLogoY, kLogoWidth, kLogoHeight),
    Prop(kLogoObject, kPropStateImageId1, kHeaderLogoImage),
    SCREEN_PLAIN(kLogoObject),
    EndOf(kLogoObject),

    // Under the logo.
    CAPTION(kTitleObject, kLogoX, kLogoY + kLogoHeight + 6, 248, 36, kAccent, kTitle),

    // The clock: Enter or a click opens the popup that sets it.
    SCREEN_BOX(kClockObject, 280, 16, 168, 48),
    Prop(kClockObject, kPropTextColor, kText),
    Prop(kClockObject, kPropFocusedTextColor, kAccent),
    Prop(kClockObject, kPropHoveredTextColor, kAccent),
    Prop(kClockObject, kPropStateImageId6, pictures::kCalendarButton),
    SCREEN_PLAIN(kClockObject),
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

    AREA(object::kSetupContainer, 0, kContainerY, kContainerWidth, kContainerHeight),

    SCREEN_BOX(object::kTabBar, kTabBarX, 0, kTabBarWidth, kTabHeight),
    SCREEN_PLAIN(object::kTabBar),
    Prop(object::kTabBar, kPropSelectOnMove, 1),
    EndOf(object::kTabBar),

    AREA(object::kFormArea, 0, kAreaY, kAreaWidth, kAreaHeight),

    PANEL(kHelpPanelObject, kHelpLineX - kHelpPad, kHelpY, kHelpLineWidth + 2 * kHelpPad, kHelpHeight, kPanel),

    SCREEN_BOX(object::kHelpLine, kHelpPad, kHelpPad, kHelpLineWidth, kHelpHeight - 2 * kHelpPad),
    Prop(object::kHelpLine, kPropTextColor, kMutedText),
    Prop(object::kHelpLine, kPropTextSize, kBody),
    SCREEN_PLAIN(object::kHelpLine),
    EndOf(object::kHelpLine),

    PANEL(object::kMonitorPanel, kMonitorX, kMonitorY, kMonitorWidth, kMonitorHeight, kPanel),
    CAPTION(kMonitorTitleObject, kMonitorInset, 8, 160, 32, kText, kSubheading),
    AREA(kMonitorContentObject, kMonitorInset, 48, 160, 560),

    Prop(kMonitorSectionObject, kPropWidth, 160),
    Prop(kMonitorSectionObject, kPropHeight, 32),
    Prop(kMonitorSectionObject, kPropTextColor, kAccent),
    Prop(kMonitorSectionObject, kPropTextSize, kBody),
    Prop(kMonitorSectionObject, kPropVerticalAlign, kCentre),
    SCREEN_PLAIN(kMonitorSectionObject),
    EndOf(kMonitorSectionObject),

    MONITOR_CELL(kMonitorCellObject, 80),
    MONITOR_CELL(kMonitorWideCellObject, 160),
    MONITOR_TEXT(kMonitorLabelObject, 80, 18, kMutedText, kSmall),
    MONITOR_TEXT(kMonitorWideLabelObject, 160, 18, kMutedText, kSmall),
    MONITOR_TEXT(kMonitorValueObject, 80, 20, kText, kBody),
    MONITOR_TEXT(kMonitorWideValueObject, 160, 20, kText, kBody),
    Prop(kMonitorRuleObject, kPropWidth, 160),
    Prop(kMonitorRuleObject, kPropHeight, 1),
    Prop(kMonitorRuleObject, kPropBackColor, kLine),
    EndOf(kMonitorRuleObject),

    CAPTION(kLegendObject, kFormX, kBottomRowY, 576 - 8 - kFormX, kBottomButtonHeight, kMutedText, kBody),

    FRAME_BUTTON(kHotKeysObject, 576, kBottomRowY, 136, kBottomButtonHeight),
    Prop(kHotKeysObject, kPropReportPointer, 1),
    EndOf(kHotKeysObject),
    FRAME_BUTTON(kLastModifiedObject, 720, kBottomRowY, 160, kBottomButtonHeight),
    EndOf(kLastModifiedObject),
    FRAME_BUTTON(kQikModeObject, 888, kBottomRowY, 120, kBottomButtonHeight),
    EndOf(kQikModeObject),

    // Under the bottom row's buttons.
    SCREEN_BOX(kVersionObject, 632, kVersionY, 376, 20),
    Prop(kVersionObject, kPropTextColor, kMutedText),
    Prop(kVersionObject, kPropTextSize, kSmall),
    Prop(kVersionObject, kPropTextAlign, 2),
    Prop(kVersionObject, kPropVerticalAlign, kCentre),
    SCREEN_PLAIN(kVersionObject),
    EndOf(kVersionObject),
    kEndOfTable,
};
#undef CAPTION
#undef MONITOR_CELL
#undef MONITOR_TEXT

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
#define CONTROL_LOOK(object)                                                                                       \
  Prop(object, kPropFocusedTextColor, kText), Prop(object, kPropDisabledTextColor, kGreyedText),                   \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent),             \
      SCREEN_BOX_LINE(object), Prop(object, kPropFillNormal, kGround), Prop(object, kPropFillFocused, kFocusFill), \
      Prop(object, kPropFillDisabled, kGround), Prop(object, kPropFillHovered, kGround),                           \
      Prop(object, kPropFillHoveredFocused, kFocusFill), Prop(object, kPropTextX, kValueTextX),                    \
      Prop(object, kPropButtonHeight, 24), Prop(object, kPropButtonWidth, 24),                                     \
      Prop(object, kPropListTextColor, kText), Prop(object, kPropListBackColor, kPanel),                           \
      Prop(object, kPropListFocusedTextColor, kAccent), Prop(object, kPropListFocusedBackColor, kFocusFill),       \
      Prop(object, kPropSwitchTexts, 1), SCREEN_SWITCH_TRACKS(object), Prop(object, kPropFill, 1),                 \
      Prop(object, kPropBorder, 1), Prop(object, kPropShadow, 0)

// A row, its cells inset from the edges of its highlight: lit under the focus and the pointer, or never.
#define ROW(object)                                                           \
  Prop(object, kPropWidth, kRowWidth), Prop(object, kPropHeight, kRowHeight), \
      Prop(object, kPropLeftMargin, kRowInsetX), Prop(object, kPropTopMargin, kRowInsetY)
#define LIT_ROW(object)                                                                                      \
  ROW(object), Prop(object, kPropFocusedBackColor, kFocusFill), Prop(object, kPropHoveredBackColor, kHover), \
      SCREEN_PLAIN(object), EndOf(object)
#define PLAIN_ROW(object) ROW(object), SCREEN_PLAIN(object), EndOf(object)
// A text cell of a row, and a prompt: such a cell at the row's start.
#define CELL(object, width, colour, size) \
  Prop(object, kPropWidth, width), Prop(object, kPropHeight, kCellHeight), ROW_TEXT(object, colour, size)
#define PROMPT(object, width, colour, size) Prop(object, kPropX, 16), CELL(object, width, colour, size)
// A value shown as text in the value column.
#define VALUE_TEXT(object, colour)                                               \
  Prop(object, kPropWidth, kValueWidth), Prop(object, kPropHeight, kCellHeight), \
      Prop(object, kPropTextX, kValueTextX), ROW_TEXT(object, colour, kBody), EndOf(object)
// A value control's box, standing in the middle of its row.
#define CONTROL(object, width)                                                             \
  Prop(object, kPropWidth, width), Prop(object, kPropHeight, 32), Prop(object, kPropY, 4), \
      ROW_TEXT(object, kText, kBody), CONTROL_LOOK(object)
// A date's or a time's pickers, whose line stands as high as the prompt's.
#define PICKERS(object) \
  CELL(object, kValueWidth, kText, kBody), Prop(object, kPropMarginY, 10 - kRowInsetY), EndOf(object)

constexpr GuiPropertyRecord kFormRecords[] = {
    AREA(object::kFormPage, kFormX, 0, kFormWidth, kFormHeight),
    AREA(object::kRowList, 0, 0, kFormWidth, kFormHeight),

    LIT_ROW(object::kRowGroup),
    LIT_ROW(object::kGotoRow),
    PLAIN_ROW(object::kDateTimeRow),
    PLAIN_ROW(object::kHeadingRow),
    LIT_ROW(object::kBackRow),

    PROMPT(object::kPrompt, kPromptWidth, kText, kBody),
    EndOf(object::kPrompt),
    PROMPT(object::kOneOfPrompt, kPromptWidth, kText, kBody),
    EndOf(object::kOneOfPrompt),
    PROMPT(object::kCheckboxPrompt, kPromptWidth, kText, kBody),
    EndOf(object::kCheckboxPrompt),
    PROMPT(object::kTextPrompt, kPromptWidth, kMutedText, kBody),
    EndOf(object::kTextPrompt),
    PROMPT(object::kSubtitlePrompt, kRowWidth - 32, kAccent, kHeading),
    EndOf(object::kSubtitlePrompt),
    PROMPT(object::kLabelPrompt, kRowWidth - 32, kAccent, kHeading),
    EndOf(object::kLabelPrompt),
    PROMPT(object::kGotoPrompt, kRowWidth - 32, kText, kBody),
    FOCUS_LOOK(object::kGotoPrompt),
    EndOf(object::kGotoPrompt),

    CELL(object::kNamedGotoPrompt, kPromptWidth - kGotoArrowWidth, kText, kBody),
    FOCUS_LOOK(object::kNamedGotoPrompt),
    EndOf(object::kNamedGotoPrompt),
    CELL(object::kStatusPrompt, kPromptWidth, kText, kBody),
    FOCUS_LOOK(object::kStatusPrompt),
    EndOf(object::kStatusPrompt),
    VALUE_TEXT(object::kStatusValue, kMutedText),
    VALUE_TEXT(object::kAlarmValue, kAlarm),
    VALUE_TEXT(object::kTextValue, kText),
    VALUE_TEXT(object::kChoiceText, kText),
    CONTROL(object::kOneOfValue, kValueWidth),
    Prop(object::kOneOfValue, kPropTextAlign, kCentre),
    EndOf(object::kOneOfValue),
    CONTROL(object::kCheckboxValue, 96),
    EndOf(object::kCheckboxValue),
    CONTROL(object::kEditValue, kValueWidth),
    EndOf(object::kEditValue),
    Prop(object::kPasswordValue, kPropWidth, kValueWidth),
    Prop(object::kPasswordValue, kPropHeight, 32),
    ROW_TEXT(object::kPasswordValue, kText, kBody),
    CONTROL_LOOK(object::kPasswordValue),
    EndOf(object::kPasswordValue),
    PICKERS(object::kDateValue),
    PICKERS(object::kTimeValue),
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
#define READING_PROMPT(object) PROMPT(object, kPromptWidth, kMutedText, kBody), EndOf(object)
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
    PROMPT(object::kBackButton, kRowWidth - 32, kMutedText, kBody),
    FOCUS_LOOK(object::kBackButton),
    Prop(object::kBackButton, kPropReportWhenNotFocusable, 1),  // a click goes back though the keys pass it
    EndOf(object::kBackButton),
    kEndOfTable,
};
#undef PANEL
#undef AREA
#undef ROW
#undef LIT_ROW
#undef PLAIN_ROW
#undef CELL
#undef PROMPT
#undef VALUE_TEXT
#undef CONTROL
#undef PICKERS
#undef ROW_TEXT
#undef FOCUS_LOOK
#undef CONTROL_LOOK

}  // namespace

constexpr std::span<const GuiPropertyRecord> kFrameTable = kFrameRecords;
constexpr std::span<const GuiPropertyRecord> kTabTable = kTabRecords;
constexpr std::span<const GuiPropertyRecord> kFormTable = kFormRecords;

}  // namespace foyer::gui::advanced
