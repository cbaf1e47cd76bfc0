#pragma once

// The board's side of the hardware seam. Modelled devices claim address ranges; the rest reads as an empty bus.

#include "platform/base/span.h"
#include "platform/protocols/hardware_model.h"

namespace foyer::board {

struct BusDevice {
  AddressSpace space;
  uint64_t first;
  uint64_t count;
  // The offset counts from `first`. Without a writer the range is read-only.
  uint64_t (*read)(uint64_t offset, size_t width);
  void (*write)(uint64_t offset, size_t width, uint64_t value) = nullptr;
};

void AttachDevice(const BusDevice& device);

// The bytes must outlive the board.
void SetPcdBuffer(size_t token, ByteSpan bytes);

Status StartBus();

}  // namespace foyer::board
