#pragma once

// The look of every screen: its colours and text sizes. Layouts name these, never raw values.

#include "platform/graphics/color.h"

namespace foyer::theme {

// Colours, opaque.
inline constexpr gfx::Color kGround = 0xFF12161C;     // behind everything
inline constexpr gfx::Color kPanel = 0xFF1B222C;      // panels, dialogs, lists
inline constexpr gfx::Color kLine = 0xFF2C3644;       // separators and frames
inline constexpr gfx::Color kFocusFill = 0xFF2A3A52;  // behind the focused row or control
inline constexpr gfx::Color kHover = 0xFF222B37;      // behind the row or control under the pointer
inline constexpr gfx::Color kText = 0xFFF2F4F7;
inline constexpr gfx::Color kMutedText = 0xFF9FA0A0;   // help, units, greyed controls
inline constexpr gfx::Color kGreyedText = 0xFF5C6470;  // darker still: the prompts of lines that cannot be changed
inline constexpr gfx::Color kAccent = 0xFFF2B700;      // the focus mark, the chosen value
inline constexpr gfx::Color kAlarm = 0xFFFF5A5F;       // readings out of range, destructive actions
inline constexpr gfx::Color kMenuTitle = 0xFFF08040;   // the title of the boot-order panel and of the boot menu

// The toolkit's controls.
inline constexpr gfx::Color kControlText = 0xFF404040;  // a control's value and label, a dial's minor ticks and numbers
inline constexpr gfx::Color kControlLight = 0xFFFFFFFF;  // a control's frame and box, text on a dark fill
inline constexpr gfx::Color kControlFill = 0x33FFFFFF;   // the veil inside a control's box, the band of a hovered row
inline constexpr gfx::Color kControlFillDisabled = 0x0CFFFFFF;
inline constexpr gfx::Color kControlFocusBand = 0x55FFFFFF;  // behind the focused node of a tree
inline constexpr gfx::Color kControlDark = 0xFF000000;       // behind the rows of an open drop-down, a tooltip's text
inline constexpr gfx::Color kMeter = 0xFFF08040;             // the bar of a numeric bar, the frame of the applet window
inline constexpr gfx::Color kDialMajor = 0xFFD06515;         // a dial's major ticks
inline constexpr gfx::Color kAppletPicture = 0xFFEFEFEF;     // behind the applet window's picture
inline constexpr gfx::Color kWidgetFill = 0x80FFFFFF;        // a styled widget's fill until its owner sets one
inline constexpr gfx::Color kWidgetBorder = 0xFF404040;      // a styled widget's border until its owner sets one
inline constexpr gfx::Color kShadow = 0xFF000000;            // under a label's text and a styled widget
inline constexpr gfx::Color kGraphOutline = 0x77FFFFFF;      // the outline of a line graph's filled curve
inline constexpr gfx::Color kAccentLit = 0xFFFFD24D;         // a fan curve's point under the pointer or the focus

// The tuning modes of the easy page, each in its colour.
inline constexpr gfx::Color kTuningNormal = 0xFFFFFFFF;
inline constexpr gfx::Color kTuningFast = 0xFFFF5500;
inline constexpr gfx::Color kTuningPowerSaving = 0xFF6CE55A;
inline constexpr gfx::Color kTuningCustomized = 0xFF1CECFE;

// What dims the page under a dialog.
inline constexpr gfx::Color kDim = 0xB012161C;

// The popups drawn as a band across the screen: the page under them is dimmed less, and the band is grey.
inline constexpr gfx::Color kPopupDim = 0x46000000;
inline constexpr gfx::Color kPopupBand = 0xFF2B2C2D;
inline constexpr gfx::Color kPopupTitle = 0xFFFFFFFF;
inline constexpr gfx::Color kPopupSeparator = 0xFF777777;

// Text sizes in pixels at 1024 x 768.
inline constexpr float kSmall = 12;  // units, hints, the names beside a reading
inline constexpr float kBody = 14;
inline constexpr float kDialogText = 15;  // a dialog's message and buttons, the lines of a tool's page
inline constexpr float kSubheading = 16;  // a panel's title within a page
inline constexpr float kHeading = 18;
inline constexpr float kTitle = 24;
inline constexpr float kControlValue = 20;   // the value and label inside a control, a tree node's title
inline constexpr float kReadout = 20;        // a reading shown large under its name
inline constexpr float kDialNumber = 10;     // the numbers around a dial
inline constexpr float kImageCaption = 9;    // the text over a picture that gives no size of its own
inline constexpr float kLabelText = 18;      // a label that is given no size of its own
inline constexpr float kListRow = 16;        // the rows of a popup's selection list
inline constexpr float kFieldText = 16;      // what is typed into a popup's field
inline constexpr float kMenuTitleText = 40;  // the title of the boot menu
inline constexpr float kSwitchText = 13;     // the words on the fan page's mode switch

// The layout grid in pixels.
inline constexpr float kGrid = 8;

}  // namespace foyer::theme
