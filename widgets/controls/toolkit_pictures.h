#pragma once

// The ids of the controls' own pictures in the toolkit's image package, for the page descriptions to name.

#include <cstdint>

namespace foyer::pictures {

// Switch tracks by state, "on" then "off".
inline constexpr uint16_t kSwitchNormalOn = 2600, kSwitchNormalOff = 2601;
inline constexpr uint16_t kSwitchFocusedOn = 2602, kSwitchFocusedOff = 2603;
inline constexpr uint16_t kSwitchDisabledOn = 2604, kSwitchDisabledOff = 2605;
inline constexpr uint16_t kSwitchHoveredOn = 2606, kSwitchHoveredOff = 2607;
inline constexpr uint16_t kSwitchHoveredFocusedOn = 2608, kSwitchHoveredFocusedOff = 2609;

inline constexpr uint16_t kDropNormal = 2610, kDropFocused = 2611, kDropHovered = 2612;
inline constexpr uint16_t kSpinUp = 2613, kSpinUpFocused = 2614, kSpinDown = 2615, kSpinDownFocused = 2616;
inline constexpr uint16_t kTileNormal = 2617, kTileLit = 2618, kTileSelected = 2619, kTileSelectedLit = 2620;

// A tree node's marks: closed and open at the left, the hover mark and its lit form at the right.
inline constexpr uint16_t kTreeCollapsed = 2621, kTreeExpanded = 2622, kTreeHover = 2623, kTreeHoverHot = 2624;
// The split button's 10 x 10 cross and its lit form; the date picker's 18 x 18 calendar button.
inline constexpr uint16_t kSplitArrow = 2625, kSplitArrowHot = 2626, kCalendarButton = 2627;
// The history graph's fill, a fan and a pump that stand still; the spinner's frames run from 1839 to 1854.
inline constexpr uint16_t kGraphFill = 1838, kFanStill = 1837, kPumpStill = 2585;
// The fan page's plot, bright and dimmed, and a tick box: empty and ticked, each also lit.
inline constexpr uint16_t kFanGraph = 1031, kFanGraphDimmed = 1032;
inline constexpr uint16_t kTickOff = 2628, kTickOffLit = 2629, kTickOn = 2630, kTickOnLit = 2631;

}  // namespace foyer::pictures
