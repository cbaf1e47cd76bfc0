#pragma once

// Where the text page browser puts its six frames: two built-in tables for 80 and 100 columns, and a layout
// computed for any other screen size.

#include <array>
#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

enum class FrameType : uint32_t {
  kControlArea = 0,
  kTitleLine = 1,
  kHelpArea = 2,
  kNavigationHelp = 3,
  kTabLine = 4,
  kStatusLine = 5,
  kNone = 7,
};

struct [[gnu::packed]] FrameLayoutEntry {
  FrameType type;
  uint8_t drawn;
  uint8_t bordered;
  uint16_t reserved0;
  uint16_t width, height, top, left;
  uint8_t foreground;
  uint8_t background;  // already in the high nibble
  uint8_t reserved1[6];
};
static_assert(sizeof(FrameLayoutEntry) == 24);

// Rows in the frame-type order 1, 4, 0, 2, 3, 5.
using FrameLayout = std::array<FrameLayoutEntry, 6>;

extern const FrameLayout* FrameLayoutTable;
extern uint16_t PromptColumnWidth;
extern uint16_t FrameIndent;
extern uint16_t PromptGap;

// Fills the 100-column table for the screen size; EFI_UNSUPPORTED, with nothing written, for the four standard sizes.
Status ComputeFrameLayout(uint16_t rows, uint16_t columns);

// Selects the console text mode for the screen's size, then the layout; the status of ComputeFrameLayout. On a
// standard size the table chosen before stays.
Status SelectFrameLayout();

const FrameLayoutEntry* FindFrameLayout(FrameType type);

}  // namespace foyer
