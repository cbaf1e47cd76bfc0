#pragma once

// The fan settings in the setup's variables, and the fan curves that the setup publishes to other drivers.

#include "platform/uefi/types.h"

namespace foyer {

inline constexpr Guid kFanSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
inline constexpr char16_t kFanSetupVariable[] = u"ZeloAiroSetupData";
inline constexpr char16_t kFanFeaturesVariable[] = u"ZeloFanSetupFeatures";
inline constexpr char16_t kFanTuningVariable[] = u"ZeloAiroTuningFlag";
inline constexpr size_t kFanFeaturesSize = 14;

inline constexpr uint32_t kFirstFanId = 14;
inline constexpr size_t kFanCount = 5;

// One fan's settings in the setup variable, 24 bytes at the fan's offset.
struct [[gnu::packed]] FanSetupBlock {
  enum Control : uint8_t { kFullSpeed = 0, kAutomatic = 1, kDc = 2, kPwm = 3 };
  uint8_t control;
  uint8_t unused[7];
  uint8_t profile;  // 0 Standard, 1 Silent, 2 Turbo, 3 Manual
  // Each curve's points stand third, second, first: temperature in °C, duty in percent.
  uint8_t pwmPoints[3][2];
  uint8_t pwmMinimumDuty;
  uint8_t dcPoints[3][2];
  uint8_t dcMinimumDuty;
  uint8_t fanOff;
};
static_assert(sizeof(FanSetupBlock) == 24);

struct FanSetupData {
  FanSetupBlock fans[kFanCount];
};
static_assert(sizeof(FanSetupData) == 120);

enum FanProfile : uint32_t { kStandard = 0, kSilent = 1, kTurbo = 2, kManual = 3, kFullSpeedProfile = 4 };
enum FanCurveType : uint32_t { kDcCurve = 2, kPwmCurve = 3 };

// Five temperatures in °C, then five duties on 0 to 255.
struct FanCurve {
  static constexpr size_t kPoints = 5;
  uint32_t temperatures[kPoints];
  uint32_t duties[kPoints];
};
static_assert(sizeof(FanCurve) == 40);

// Every field lies on its natural alignment, so the layout needs no packing.
struct FanCurveRecord {
  uint32_t fanId;
  uint32_t profile;
  uint32_t curveType;
  uint8_t fanOffSupported;
  uint8_t fanOff;
  uint16_t zero;
  // Not in profile order.
  FanCurve standard, turbo, silent, fullSpeed, manual;
  uint32_t baseTemperature;
  uint32_t minimumDuty;

  FanCurve& CurveOf(uint32_t profile);
  const FanCurve& CurveOf(uint32_t profile) const { return const_cast<FanCurveRecord*>(this)->CurveOf(profile); }
};
static_assert(sizeof(FanCurveRecord) == 224);
static_assert(offsetof(FanCurveRecord, standard) == 16 && offsetof(FanCurveRecord, manual) == 176);

inline FanCurve& FanCurveRecord::CurveOf(uint32_t which) {
  switch (which) {
    case kSilent: return silent;
    case kTurbo: return turbo;
    case kManual: return manual;
    case kFullSpeedProfile: return fullSpeed;
    default: return standard;
  }
}

// The five fans' current records, in fan-id order.
struct FanRecordsProtocol {
  static constexpr Guid kGuid = "668A01C6-3A88-4C0A-9152-A1B83FB84196"_guid;
  FanCurveRecord records[kFanCount];
};

}  // namespace foyer
