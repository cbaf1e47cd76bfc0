#include "boardtools/fan/fan_data.h"

#include <algorithm>

#include "boardtools/hardware/cached_store.h"
#include "boardtools/hardware/chip.h"
#include "platform/hardware/access.h"
#include "platform/protocols/board_sensors.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "strings/foyer/boardtools.h"

namespace foyer::tools {

const FanChannel kFanChannels[kFanCount] = {
    {14, str::kCpuFan, FanKind::kProcessor, 2, 0, 0, 71, false, true},
    {15, str::kChassisFan1, FanKind::kChassis, 1, 24, 2, 50, true, true},
    {16, str::kChassisFan2, FanKind::kChassis, 3, 48, 3, 54, true, true},
    {17, str::kChassisFan3, FanKind::kChassis, 8, 72, 4, 26, true, true},
    {18, str::kPump, FanKind::kPump, 11, 96, 7, 35, false, false},
};

namespace {

constexpr uint8_t kFeatureAsksForDc = 2;
constexpr uint32_t kPwmMinimumDuty = 51;
constexpr uint32_t kDcMinimumDuty = 153;
constexpr uint32_t kFullDuty = 255;
constexpr uint32_t kHottest = 100;
constexpr uint32_t kPointGap = 5;

constexpr uint8_t kCurveRegisters[] = {0x21, 0x22, 0x23, 0x24, 0x35, 0x27, 0x28, 0x29, 0x2A};
constexpr uint8_t kKeptRegisters[] = {0x03, 0x04, 0x66};
constexpr uint8_t kFanOffRegister = 0x67;
constexpr uint8_t kFanOffValue = 10;
constexpr uint8_t kManualLastTemperature = 125;
constexpr auto kCurveSettleTime = Milliseconds(10);

struct FanPresets {
  FanCurveRecord pwm;
  FanCurveRecord dc;

  FanCurveRecord& Block(uint32_t mode) { return mode == kDcCurve ? dc : pwm; }
};

// Per fan its PWM and DC blocks; the published records are copies of the blocks of the fans' current modes.
FanPresets FanPresetStore[kFanCount];
FanRecordsProtocol FanCurveRecords;
uint32_t FanModes[kFanCount];  // 0 until chosen, then kDcCurve or kPwmCurve
uint8_t tuningFlag;

constexpr FanCurve kStandardPwm{{20, 65, 70, 100, 100}, {51, 178, 255, 255, 255}};
constexpr FanCurve kStandardDc{{30, 70, 70, 100, 100}, {153, 255, 255, 255, 255}};
constexpr FanCurve kFullSpeed{{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};

FanCurve Silent(FanCurve curve) {
  curve.temperatures[1] += kPointGap;
  curve.temperatures[2] += kPointGap;
  curve.temperatures[3] = std::min(curve.temperatures[3] + kPointGap, kHottest);
  return curve;
}

FanCurve Turbo(FanCurve curve) {
  for (size_t point = 1; point <= 3; ++point) curve.temperatures[point] -= 2 * kPointGap;
  return curve;
}

// Points stand third, second, first in the setup bytes.
FanCurve ManualFromSetup(const uint8_t (&points)[3][2], uint32_t minimumDuty) {
  return {{0, points[2][0], points[1][0], points[0][0], kHottest},
          {minimumDuty, DutyFromPercent(points[2][1]), DutyFromPercent(points[1][1]), DutyFromPercent(points[0][1]),
           kFullDuty}};
}

FanSetupData* CachedSetupData() {
  const std::span<uint8_t> store = CachedStore(kFanSetupVariable, kFanSetupGuid);
  return store.size() >= sizeof(FanSetupData) ? reinterpret_cast<FanSetupData*>(store.data()) : nullptr;
}

size_t IndexOf(uint32_t fanId) { return fanId - kFirstFanId; }

void BuildFanPresets(const FanChannel& channel, const FanSetupBlock& setup, uint8_t feature) {
  const size_t index = IndexOf(channel.fanId);
  const uint8_t control = setup.control;
  uint32_t& mode = FanModes[index];
  if (control != FanSetupBlock::kFullSpeed) {
    const bool dc =
        control == FanSetupBlock::kDc || (control == FanSetupBlock::kAutomatic && feature == kFeatureAsksForDc);
    mode = dc ? kDcCurve : kPwmCurve;
  } else if (mode == 0) {
    mode = feature == kFeatureAsksForDc ? kDcCurve : kPwmCurve;
  }

  FanPresets& fan = FanPresetStore[index];
  const uint32_t profile = control != FanSetupBlock::kFullSpeed ? uint32_t{setup.profile} : uint32_t{kFullSpeedProfile};
  fan.pwm = {};
  fan.dc = {};
  for (FanCurveRecord* block : {&fan.pwm, &fan.dc}) {
    block->fanId = channel.fanId;
    block->profile = profile;
  }
  fan.pwm.curveType = kPwmCurve;
  fan.dc.curveType = kDcCurve;
  if (channel.fanOffSupported) {
    fan.dc.fanOffSupported = 1;
    fan.dc.fanOff = setup.fanOff;
  }
  const bool fromSetup = tuningFlag != 0 && channel.minimumDutyFromSetup;
  fan.pwm.minimumDuty = fromSetup && mode == kPwmCurve ? DutyFromPercent(setup.pwmMinimumDuty) : kPwmMinimumDuty;
  fan.dc.minimumDuty = fromSetup && mode == kDcCurve ? DutyFromPercent(setup.dcMinimumDuty) : kDcMinimumDuty;

  fan.pwm.standard = kStandardPwm;
  fan.pwm.silent = Silent(kStandardPwm);
  fan.pwm.turbo = Turbo(kStandardPwm);
  fan.pwm.fullSpeed = kFullSpeed;
  fan.pwm.manual = ManualFromSetup(setup.pwmPoints, fan.pwm.minimumDuty);
  fan.dc.standard = kStandardDc;
  fan.dc.silent = Silent(kStandardDc);
  fan.dc.turbo = Turbo(kStandardDc);
  fan.dc.fullSpeed = kFullSpeed;
  fan.dc.manual = ManualFromSetup(setup.dcPoints, fan.dc.minimumDuty);
  ClampManualTemperatures(fan.dc.manual, fan.dc.baseTemperature);
  ClampManualTemperatures(fan.pwm.manual, fan.pwm.baseTemperature);

  FanCurveRecords.records[index] = fan.Block(mode);
}

void SelectBank(uint8_t bank) {
  hw::WritePort<uint8_t>(kMonitorIndexPort, kMonitorBankRegister);
  const uint8_t current = hw::ReadPort<uint8_t>(kMonitorDataPort);
  hw::WritePort<uint8_t>(kMonitorIndexPort, kMonitorBankRegister);
  hw::WritePort<uint8_t>(kMonitorDataPort, (current & 0xF0) | (bank & 0x0F));
}

uint8_t ReadMonitor(uint8_t bank, uint8_t reg) {
  SelectBank(bank);
  hw::WritePort<uint8_t>(kMonitorIndexPort, reg);
  return hw::ReadPort<uint8_t>(kMonitorDataPort);
}

// Registers are eight bits wide: a value above the top is written as the top.
void WriteMonitor(uint8_t bank, uint8_t reg, uint32_t value) {
  SelectBank(bank);
  hw::WritePort<uint8_t>(kMonitorIndexPort, reg);
  hw::WritePort<uint8_t>(kMonitorDataPort, static_cast<uint8_t>(std::min(value, kFullDuty)));
}

}  // namespace

const FanChannel* FindFanChannel(uint32_t fanId) {
  if (fanId < kFirstFanId || IndexOf(fanId) >= kFanCount) return nullptr;
  return &kFanChannels[IndexOf(fanId)];
}

const FanCurveRecord* FanRecord(uint32_t fanId) {
  return FindFanChannel(fanId) != nullptr ? &FanCurveRecords.records[IndexOf(fanId)] : nullptr;
}

uint32_t DutyFromPercent(uint32_t percent) {
  return static_cast<uint32_t>(static_cast<float>(percent) * 255.0f / 100.0f + 0.5f);
}

uint32_t PercentFromDuty(uint32_t duty) {
  return static_cast<uint32_t>(static_cast<float>(duty) * 100.0f / 255.0f + 0.5f);
}

namespace {
bool recordsBuilt = false;
}  // namespace

bool FanRecordsBuilt() { return recordsBuilt; }

void ReadFanSetupData() {
  recordsBuilt = false;
  FanSetupData* setup = CachedSetupData();
  if (setup == nullptr) return;
  const auto features = ReadVariableAlloc(VariableName{kFanFeaturesVariable, kFanSetupGuid});
  if (!features || features->size() < kFanFeaturesSize) return;
  recordsBuilt = true;
  if (const auto tuning = ReadVariableAs<uint8_t>(VariableName{kFanTuningVariable, kFanSetupGuid}))
    tuningFlag = *tuning;
  for (const FanChannel& channel : kFanChannels) {
    BuildFanPresets(channel, setup->fans[IndexOf(channel.fanId)], features->data()[channel.featureByte]);
  }
  // Every reading publishes the records again, on a handle of their own.
  Handle handle = nullptr;
  InstallProtocol(handle, FanCurveRecords);
}

void ClampManualTemperatures(FanCurve& curve, uint32_t base) {
  uint32_t* t = curve.temperatures;
  t[0] = base;
  t[1] = std::max(t[1], base);
  t[2] = std::max(t[2], base + kPointGap);
  t[3] = std::max(t[3], base + 2 * kPointGap);
  t[4] = std::max(t[4], base + 3 * kPointGap);
  t[4] = std::min(t[4], kHottest);
  t[3] = std::min(t[3], t[4]);
  t[2] = std::min(t[2], t[3] - kPointGap);
  t[1] = std::min(t[1], t[2] - kPointGap);
}

void ProgramFanCurve(uint8_t bank, const FanCurveRecord& block, uint32_t profile, bool fanOff) {
  uint8_t kept[std::size(kKeptRegisters)];
  for (size_t i = 0; i < std::size(kKeptRegisters); ++i) {
    kept[i] = ReadMonitor(bank, kKeptRegisters[i]);
    WriteMonitor(bank, kKeptRegisters[i], 0);
  }
  if (profile <= kFullSpeedProfile && profile != kManual) {
    const FanCurve& curve = block.CurveOf(profile);
    const uint32_t values[] = {curve.temperatures[0], curve.temperatures[1], curve.temperatures[2],
                               curve.temperatures[3], curve.temperatures[4], curve.duties[0],
                               curve.duties[1],       curve.duties[2],       curve.duties[3]};
    for (size_t i = 0; i < std::size(kCurveRegisters); ++i) WriteMonitor(bank, kCurveRegisters[i], values[i]);
  } else if (profile == kManual) {
    const FanCurve& curve = block.manual;
    const uint32_t values[] = {
        curve.temperatures[1], curve.temperatures[2], curve.temperatures[3], kHottest, kManualLastTemperature,
        curve.duties[1],       curve.duties[2],       curve.duties[3],       kFullDuty};
    for (size_t i = 0; i < std::size(kCurveRegisters); ++i) WriteMonitor(bank, kCurveRegisters[i], values[i]);
    WriteMonitor(bank, kFanOffRegister, fanOff ? kFanOffValue : 0);
  }
  Stall(kCurveSettleTime);
  for (size_t i = 0; i < std::size(kKeptRegisters); ++i) WriteMonitor(bank, kKeptRegisters[i], kept[i]);
}

void SetFanCurveMode(uint32_t fanId, uint32_t curveType) {
  const FanChannel* channel = FindFanChannel(fanId);
  if (channel == nullptr) return;
  const size_t index = IndexOf(fanId);
  const bool dc = curveType == kDcCurve;
  FanModes[index] = dc ? kDcCurve : kPwmCurve;
  FanCurveRecords.records[index] = FanPresetStore[index].Block(FanModes[index]);
  WriteSuperIoGpioPin(channel->modePin, !dc);
}

void ApplyFanProfile(uint32_t fanId, uint32_t curveType, uint32_t profile, bool fanOff, const FanCurve* manual) {
  const FanChannel* channel = FindFanChannel(fanId);
  FanSetupData* setup = CachedSetupData();
  if (channel == nullptr || setup == nullptr || (profile == kManual && manual == nullptr)) return;
  const size_t index = IndexOf(fanId);
  const uint32_t mode = curveType == kDcCurve ? kDcCurve : kPwmCurve;
  FanSetupBlock& block = setup->fans[index];
  if (profile == kFullSpeedProfile) {
    block.control = FanSetupBlock::kFullSpeed;
  } else {
    block.profile = static_cast<uint8_t>(profile);
    block.control = mode == kDcCurve ? FanSetupBlock::kDc : FanSetupBlock::kPwm;
  }
  FanCurveRecord& record = FanCurveRecords.records[index];
  FanCurveRecord& presetsOfMode = FanPresetStore[index].Block(mode);
  record.profile = profile;
  presetsOfMode.profile = profile;
  if (profile == kManual) {
    if (mode == kDcCurve) {
      block.fanOff = fanOff;
      record.fanOff = fanOff;
      presetsOfMode.fanOff = fanOff;
    }
    FanCurve curve = *manual;
    for (uint32_t& duty : curve.duties) duty = std::min(duty, kFullDuty);
    presetsOfMode.manual = curve;
    record.manual = curve;
    uint8_t(&points)[3][2] = mode == kDcCurve ? block.dcPoints : block.pwmPoints;
    points[2][0] = static_cast<uint8_t>(curve.temperatures[1]);
    points[1][0] = static_cast<uint8_t>(curve.temperatures[2]);
    points[0][0] = static_cast<uint8_t>(std::min(curve.temperatures[3], kHottest));
    points[2][1] = static_cast<uint8_t>(PercentFromDuty(std::max(curve.duties[1], presetsOfMode.minimumDuty)));
    points[1][1] = static_cast<uint8_t>(PercentFromDuty(curve.duties[2]));
    points[0][1] = static_cast<uint8_t>(PercentFromDuty(curve.duties[3]));
  }
  ProgramFanCurve(channel->monitorBank, presetsOfMode, profile, mode == kDcCurve && fanOff);
}

void FanCurveToPixels(FanCurve& curve, uint32_t width, uint32_t height) {
  const auto round = [](float value) { return static_cast<uint32_t>(value + 0.5f); };
  for (uint32_t& t : curve.temperatures) t = round(static_cast<float>(t) * static_cast<float>(width) / 100.0f);
  for (uint32_t& d : curve.duties) {
    const uint32_t percent = PercentFromDuty(d);
    d = round(static_cast<float>(height) - static_cast<float>(percent) * static_cast<float>(height) / 100.0f);
  }
}

void ConvertFanCurvesToPixels(FanCurveRecord& record) {
  for (uint32_t profile = kStandard; profile <= kFullSpeedProfile; ++profile) {
    FanCurveToPixels(record.CurveOf(profile), kFanPlotWidth, kFanPlotHeight);
  }
}

void PixelsToFanCurve(FanCurve& curve) {
  const auto round = [](float value) { return static_cast<uint32_t>(value + 0.5f); };
  constexpr float kWidth = kFanPlotWidth;
  constexpr float kHeight = kFanPlotHeight;
  for (uint32_t& x : curve.temperatures) x = round(static_cast<float>(x) * 100.0f / kWidth);
  for (uint32_t& y : curve.duties) {
    const uint32_t percent = round((kHeight - static_cast<float>(y)) * 100.0f / kHeight);
    y = DutyFromPercent(percent);
  }
}

}  // namespace foyer::tools
