#pragma once

// The live readings of the setup's summary and hardware-monitor items, found by the prompt string id of the
// question that shows them: sensors that a board driver keeps in a shared block, rail voltages, and two processor
// values from the overclocking mailbox.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer::tools {

enum SensorKind : uint8_t {
  kSensorFirst = 0,
  kSensorSecond = 1,
  kSensorSpare = 2,
  kSensorSpareOther = 3,
  kSensorValue = 4,
  kMailboxRatio = 253,
  kMailboxField = 254,
  kRailVoltage = 255,
};

// True when the key names a reading; also learns again which sensor readings exist.
bool ClassifySensorKey(uint16_t key, uint8_t* kind);

// The reading as the item shows it; empty for a reading that does not exist.
String FormatSensorText(uint16_t key, uint8_t kind);

uint32_t ReadSensorValue(uint16_t key, uint8_t kind);
uint8_t ReadMailboxSensor(uint16_t key, uint8_t kind);

// Whether the advanced page's tab may slide in: byte 1973 of the cached "Setup" variable is 0.
bool ReadSetupToggle();

}  // namespace foyer::tools
