#pragma once

// The forms of the board's main form set that more than the board knows by their ids: the root, whose gotos lead
// to the tabs, the favourites form, and the tabs. The board builds these forms; the setup finds its pages by them.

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

}  // namespace foyer
