#pragma once

// The forms of the board's main form set that more than the board knows by their ids: the root, whose gotos lead
// to the tabs, the favourites form, the tabs, and the forms that hold live readings. The board builds these forms; the
// setup finds its pages by them.

#include <cstdint>

namespace foyer {

inline constexpr uint16_t kRootFormId = 10000;
inline constexpr uint16_t kShortlistFormId = 10002;  // the favourites
inline constexpr uint16_t kStartFormId = 10003;      // the tab shown first
inline constexpr uint16_t kTuningFormId = 10004;
inline constexpr uint16_t kAdvancedFormId = 10005;
inline constexpr uint16_t kMonitorFormId = 10006;
inline constexpr uint16_t kBootFormId = 10008;
inline constexpr uint16_t kToolsFormId = 10009;
inline constexpr uint16_t kExitFormId = 10010;
// Forms under the tabs whose questions may stand for a live reading of the board.
inline constexpr uint16_t kVoltagesFormId = 11408;
inline constexpr uint16_t kMemoryTimingsFormId = 11893;
inline constexpr uint16_t kOverclockProfilesFormId = 12024;

}  // namespace foyer
