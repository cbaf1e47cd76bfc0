#pragma once

// The five fan headers: their settings in the setup's cached variable, their preset and manual curves, their
// control mode (PWM or DC), and the programming of a curve into the hardware monitor.

#include <optional>

#include "platform/protocols/fan_control.h"

namespace foyer::tools {

enum class FanKind : uint8_t { kProcessor = 0, kChassis = 1, kPump = 4 };

struct FanChannel {
  uint32_t fanId;
  StringId name;
  FanKind kind;
  uint8_t monitorBank;
  uint16_t setupOffset;
  uint8_t featureByte;  // in "ZeloFanSetupFeatures"
  uint8_t modePin;      // Super I/O pin: low for DC, high for PWM
  bool fanOffSupported;
  bool minimumDutyFromSetup;
};

// In listing order, which is fan-id order.
extern const FanChannel kFanChannels[kFanCount];
const FanChannel* FindFanChannel(uint32_t fanId);

// Rebuilds the curves and records from the setup's variables and publishes the records to other drivers.
void ReadFanSetupData();
// Whether the last read built the records; without the board's fan features there are none.
bool FanRecordsBuilt();

// Stores a profile in the setup's cached variable and in the fan's record, and programs the hardware at once.
// `manual` is needed for the manual profile only. A curve type of 4 counts as PWM.
void ApplyFanProfile(uint32_t fanId, uint32_t curveType, uint32_t profile, bool fanOff, const FanCurve* manual);

// Switches a fan between DC (kDcCurve) and PWM (any other value): the record and the mode pin.
void SetFanCurveMode(uint32_t fanId, uint32_t curveType);

// The fan's current record, or null for an unknown fan.
const FanCurveRecord* FanRecord(uint32_t fanId);

// The rule every manual curve keeps: T0 at the base, the points 5 °C apart and at most 100 °C.
void ClampManualTemperatures(FanCurve& curve, uint32_t base);

void ProgramFanCurve(uint8_t bank, const FanCurveRecord& block, uint32_t profile, bool fanOff);

uint32_t DutyFromPercent(uint32_t percent);
uint32_t PercentFromDuty(uint32_t duty);

// The fan page's plot, in unscaled units.
inline constexpr uint32_t kFanPlotWidth = 495;
inline constexpr uint32_t kFanPlotHeight = 246;

// Temperatures become x and duties y (from the top) of a width × height plot, through whole percents.
void FanCurveToPixels(FanCurve& curve, uint32_t width, uint32_t height);
void ConvertFanCurvesToPixels(FanCurveRecord& record);
// From the fan page's plot back to temperatures and duties.
void PixelsToFanCurve(FanCurve& curve);

}  // namespace foyer::tools
