#pragma once

// The privileged instructions. An image gets them from platform/runtime, a host program from the in-memory firmware.
// Everything but the seam, the library guard and the board uses platform/hardware/access.h instead.

#include <cstddef>
#include <cstdint>

namespace foyer::cpu {

uint32_t In(uint16_t port, size_t width);
void Out(uint16_t port, size_t width, uint32_t value);
uint64_t Load(uint64_t address, size_t width);
void Store(uint64_t address, size_t width, uint64_t value);
uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);
uint64_t ReadTimeStampCounter();

// Masks interrupts and returns the earlier flags.
uint64_t MaskInterrupts();
void RestoreInterrupts(uint64_t flags);

// Stops until the machine is reset.
[[noreturn]] void Halt();

}  // namespace foyer::cpu
