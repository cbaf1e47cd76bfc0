#pragma once

// The boot, driver and legacy device orders as a one-of edits them: one entry at a time, moved past its neighbour.

#include <cstdint>
#include <optional>

namespace foyer {

// The number that the entry at `offset` of the cached order takes when it moves up or down: the neighbour's, or its
// own when it cannot move (a disabled entry, the end of the options). None without an order to read.
std::optional<uint16_t> NeighbourOrderEntry(uint32_t variable, uint32_t offset, bool up);

}  // namespace foyer
