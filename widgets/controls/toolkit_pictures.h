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

}  // namespace foyer::pictures
