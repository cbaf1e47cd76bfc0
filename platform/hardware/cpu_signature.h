#pragma once

// The processor's signature as the board and setup compare it: CPUID leaf 1's family and model with their extended
// fields, without the stepping.

#include <cpuid.h>

#include <cstdint>

namespace foyer {

inline constexpr uint32_t kCpuSignatureMask = 0x0FFF0FF0;

inline uint32_t GetCpuSignature() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  return eax & kCpuSignatureMask;
}

}  // namespace foyer
