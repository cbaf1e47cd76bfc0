#pragma once

// The two escapes that another driver's option texts may carry: a colour prefix, which gives one option its own
// colours, and a display marker, a third option that turns a combo box into a coloured read-only display.
//
//   [:C,05,FFFF0000,FF000000]Hello world   shows "Hello" in red on black
//   [:D,04,R,---]1.20                      displays "1.20" in red; an "N" in place of the "D" leaves the box normal

#include <optional>

#include "platform/base/text.h"

namespace foyer {

struct ColourPrefix {
  String text;  // the characters shown
  uint32_t textColour;
  uint32_t backgroundColour;
};

// None for a text without the prefix, or too short to hold its fixed part.
std::optional<ColourPrefix> ParseColourPrefix(StringView option);

// Whether a third option is a marker, which an option list does not show as a row.
bool IsDisplayMarker(StringView option);

struct DisplayMarker {
  bool displayOnly;
  uint32_t colour;
  String text;
};

std::optional<DisplayMarker> ParseDisplayMarker(StringView option);

inline constexpr uint32_t kMarkerAlarmColour = 0xFFFF0037;
inline constexpr uint32_t kMarkerPlainColour = 0xFFFFFFFF;
inline constexpr size_t kMarkerTextLimit = 128;

}  // namespace foyer
