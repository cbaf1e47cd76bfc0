#include "platform/hardware/clock.h"

#include <algorithm>

#include "platform/hardware/access.h"
#include "platform/hardware/cpu.h"
#include "platform/services/event.h"

namespace foyer {
namespace {

constexpr uint32_t kAcpiTimerMask = 0xFFFFFF;
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;
constexpr Duration kWindow = Milliseconds(2);
constexpr int kReadsPerSample = 4;

uint64_t counterHertz = 0;

struct Sample {
  uint64_t counter;
  uint32_t timer;
};

// An interrupt between the two reads would spoil the pair, so the tightest of a few counts.
Sample TakeSample() {
  Sample best{};
  uint64_t bestGap = UINT64_MAX;
  for (int i = 0; i < kReadsPerSample; ++i) {
    const uint64_t before = cpu::ReadTimeStampCounter();
    const auto timer = hw::ReadPort<uint32_t>(kAcpiTimerPort);
    const uint64_t gap = cpu::ReadTimeStampCounter() - before;
    if (gap < bestGap) best = {before + gap / 2, timer};
    bestGap = std::min(bestGap, gap);
  }
  return best;
}

}  // namespace

void CalibrateTimeStampCounter() {
  const Sample start = TakeSample();
  Stall(kWindow);
  const Sample end = TakeSample();
  const uint64_t cycles = end.counter - start.counter;
  const uint32_t ticks = (end.timer - start.timer) & kAcpiTimerMask;
  // Where the timer stands still, the stall is the only measure there is.
  const uint64_t hertz =
      ticks != 0 ? cycles * kAcpiTimerHertz / ticks : cycles * kMicrosecondsPerSecond / kWindow.InMicroseconds();
  counterHertz = std::max(hertz, kMicrosecondsPerSecond);
}

uint64_t TimeStampCounterHertz() {
  if (counterHertz == 0) CalibrateTimeStampCounter();
  return counterHertz;
}

uint64_t NowMicroseconds() {
  const uint64_t hertz = TimeStampCounterHertz();
  const uint64_t cycles = cpu::ReadTimeStampCounter();
  return cycles / hertz * kMicrosecondsPerSecond + cycles % hertz * kMicrosecondsPerSecond / hertz;
}

}  // namespace foyer
