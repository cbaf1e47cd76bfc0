#pragma once

// The boot and driver orders as setup edits them: one u16 option number per position, with the list's disabled
// marker where a position is switched off. Saving turns the marked positions back into inactive options.

#include "engine/upcalls.h"
#include "platform/base/byte_writer.h"
#include "platform/base/result.h"

namespace foyer {

// Whether the option lists are there to edit and save the orders by.
bool LoadOptionsKnown();

// The whole new order after the position at `offset` was given the number `value`. EFI_INVALID_PARAMETER for a
// position beyond the options or a number that is neither an option nor the marker.
Result<ByteVector> ApplyOrderEdit(LoadOptionKind kind, ByteSpan cached, uint32_t offset, uint16_t value);

// Puts the marker where the stored order names an option that is neither active nor hidden.
void MarkDisabledPositions(LoadOptionKind kind, MutableByteSpan order);

// Marks the disabled devices of a legacy device order; a group that does not fit in the value ends the walk.
void MarkDisabledLegacyDevices(MutableByteSpan order, uint16_t marker);

// An order that names every option once: unknown and repeated numbers dropped, missing options appended (an
// inactive one as the marker), hidden ones last.
ByteVector NormalizeOrder(LoadOptionKind kind, ByteSpan order);

// Writes the options' active bits and the order, and deletes the options that setup deleted. False when the order
// or an option that the user changed could not be stored.
bool SaveLoadOrder(LoadOptionKind kind, ByteSpan cached);

}  // namespace foyer
