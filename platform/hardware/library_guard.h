#pragma once

#include <cstdint>

#include "platform/hardware/cpu.h"

namespace foyer {

// Holds interrupts off for one scope. A callback from prebuilt code that reaches boot services starts with one of
// these, because the firmware turns interrupts on again behind its back.
class [[nodiscard]] InterruptsMasked {
 public:
  InterruptsMasked() : flags_(cpu::MaskInterrupts()) {}
  InterruptsMasked(const InterruptsMasked&) = delete;
  InterruptsMasked& operator=(const InterruptsMasked&) = delete;
  ~InterruptsMasked() { cpu::RestoreInterrupts(flags_); }

 private:
  uint64_t flags_;
};

// Every call into a prebuilt library sits inside one of these, and is kept short. Such code uses the red zone, which
// firmware interrupts overwrite, and reads a stack canary through FS, which firmware leaves pointing at page 0.
class [[nodiscard]] LibraryGuard {
 public:
  LibraryGuard();
  LibraryGuard(const LibraryGuard&) = delete;
  LibraryGuard& operator=(const LibraryGuard&) = delete;
  ~LibraryGuard();

 private:
  InterruptsMasked masked_;
  uint64_t previousFsBase_;
};

}  // namespace foyer
