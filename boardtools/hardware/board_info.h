#pragma once

// The readings of the setup's summary panels: processor clocks, temperatures, voltages, memory and fan speeds,
// from the board's sensors, its configuration block and the processor. Their texts, by summary item, are the
// setup's GetSummaryText (guisetup/upcalls.h).

#include "guisetup/upcalls.h"
#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer::tools {

enum CpuInfoItem : uint32_t {
  kCpuClockMhz = 0,
  kBusClock = 1,  // in units of 100 Hz
  kCpuRatio = 2,
  kCoreMillivolts = 3,
  kCpuCelsius = 4,
  kBoardCelsius = 5,
  kPlatformByte = 6,
  kDramClockMhz = 7,
  kDramMillivolts = 8,
  kMemoryMegabytes = 10,
  kPlus12Millivolts = 11,
  kPlus5Millivolts = 12,
  kPlus33Millivolts = 13,
  kFirstFanRpm = 14,  // to 19: CPU FAN, CHA1 FAN, CHA2 FAN, CHA3 FAN, AIO PUMP, CPU OPT FAN
};

// 0 for an item without a value.
uint64_t GetCpuInfoValue(uint32_t item);

}  // namespace foyer::tools
