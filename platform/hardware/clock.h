#pragma once

#include <cstdint>

namespace foyer {

inline constexpr uint16_t kAcpiTimerPort = 0x1808;
inline constexpr uint64_t kAcpiTimerHertz = 3'579'545;

// Measures the time-stamp counter against the ACPI timer. The readers below do so themselves when nobody has.
void CalibrateTimeStampCounter();

uint64_t TimeStampCounterHertz();

// Time since the processor's reset.
uint64_t NowMicroseconds();
inline uint64_t NowMilliseconds() { return NowMicroseconds() / 1000; }

}  // namespace foyer
