#pragma once

// The chips behind the board's fans and sensors, modelled behind the hardware seam because the emulator has none:
// the Super I/O chip (its configuration space, GPIO pins and banked hardware monitor), the processor's overclocking
// mailbox, the host bridge's legacy-region attributes and the chipset's device id and sideband registers. The
// sensor drivers publish what the model measures: temperatures, the fans' speeds, rail voltages.

#include "platform/uefi/types.h"

namespace foyer::board {

// A fan header's state as the model sees it.
struct ModelledFan {
  uint8_t monitorBank;
  uint32_t temperature;  // °C of the sensor that drives the fan
  uint32_t maximumRpm;
  size_t speedOffset;  // of the reading in the sensor block
};

inline constexpr ModelledFan kModelledFans[] = {
    {2, 48, 2400, 20}, {1, 36, 1800, 28}, {3, 36, 1800, 36}, {8, 36, 1500, 40}, {11, 48, 3000, 52},
};

// What the chip would read back from a register of a monitor bank.
uint8_t MonitorRegister(uint8_t bank, uint8_t reg);

// A register of a Super I/O logical device.
uint8_t SuperIoRegister(uint8_t device, uint8_t reg);

// The level that a Super I/O GPIO pin (group × 10 + bit) is driven to.
bool SuperIoPinLevel(uint32_t pin);

// The speed in revolutions per minute that a fan turns at now.
uint32_t ModelledFanRpm(size_t fan);

Status StartFanChip();

}  // namespace foyer::board
