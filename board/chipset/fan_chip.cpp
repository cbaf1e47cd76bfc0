#include "board/chipset/fan_chip.h"

#include <algorithm>
#include <array>

#include "board/chipset/bus.h"
#include "platform/base/flat_map.h"
#include "platform/base/span.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/fan_control.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer::board {
namespace {

// Super I/O configuration space.
constexpr uint16_t kConfigIndexPort = 0x2E;
constexpr uint8_t kEnterKey = 0x87;
constexpr uint8_t kExitKey = 0xAA;
constexpr uint8_t kDeviceSelect = 7;
constexpr size_t kDevices = 16;

struct PinRegisters {
  uint8_t device;
  uint8_t data;
};
// The GPIO device and data register of each pin group.
constexpr PinRegisters kPinGroups[] = {{8, 0xE1}, {8, 0xF1}, {9, 0xE1}, {9, 0xE5}, {9, 0xF1},
                                       {9, 0xF5}, {7, 0xF5}, {7, 0xE1}, {7, 0xE5}};

struct ConfigSpace {
  int enterKeys = 0;
  uint8_t index = 0;
  uint8_t device = 0;
  std::array<std::array<uint8_t, 256>, kDevices> registers{};
};
ConfigSpace config;

uint64_t ReadConfig(uint64_t offset, size_t) {
  if (offset == 0) return config.index;
  if (config.enterKeys < 2) return 0xFF;
  return config.index == kDeviceSelect ? config.device : config.registers[config.device % kDevices][config.index];
}

void WriteConfig(uint64_t offset, size_t, uint64_t value) {
  const auto byte = static_cast<uint8_t>(value);
  if (offset == 0) {
    if (config.enterKeys < 2) {
      config.enterKeys = byte == kEnterKey ? config.enterKeys + 1 : 0;
    } else if (byte == kExitKey) {
      config.enterKeys = 0;
    } else {
      config.index = byte;
    }
    return;
  }
  if (config.enterKeys < 2) return;
  if (config.index == kDeviceSelect) {
    config.device = byte;
  } else {
    config.registers[config.device % kDevices][config.index] = byte;
  }
}

// The hardware monitor: sixteen banks of registers, of which the bank register is shared.
constexpr size_t kBanks = 16;
constexpr uint8_t kFirstTemperature = 0x21;
constexpr uint8_t kLastTemperature = 0x35;
constexpr uint8_t kFirstDuty = 0x27;
constexpr uint8_t kFanOffRegister = 0x67;
constexpr uint32_t kFullDuty = 255;

struct Monitor {
  uint8_t index = 0;
  uint8_t bankRegister = 0;
  std::array<std::array<uint8_t, 256>, kBanks> registers{};
};
Monitor monitor;

SensorDataProtocol sensorData{};

void Store(size_t offset, uint32_t value) {
  std::copy_n(BytesOf(value).begin(), sizeof(value), sensorData.bytes + offset);
}

// The duty that a curve of five points gives at a temperature: flat before the first and after the last point,
// straight lines between.
uint32_t CurveDuty(uint8_t bank, uint32_t temperature) {
  const auto& r = monitor.registers[bank];
  const uint32_t t[] = {r[kFirstTemperature], r[kFirstTemperature + 1], r[kFirstTemperature + 2],
                        r[kFirstTemperature + 3], r[kLastTemperature]};
  const uint32_t d[] = {r[kFirstDuty], r[kFirstDuty + 1], r[kFirstDuty + 2], r[kFirstDuty + 3], kFullDuty};
  if (temperature <= t[0]) return d[0];
  for (size_t i = 1; i < std::size(t); ++i) {
    if (temperature > t[i]) continue;
    if (t[i] == t[i - 1]) return d[i];
    const int64_t rise = static_cast<int64_t>(d[i]) - d[i - 1];
    return static_cast<uint32_t>(d[i - 1] + rise * (temperature - t[i - 1]) / static_cast<int64_t>(t[i] - t[i - 1]));
  }
  return d[std::size(d) - 1];
}

void UpdateFanSpeeds() {
  for (size_t fan = 0; fan < std::size(kModelledFans); ++fan)
    Store(kModelledFans[fan].speedOffset, ModelledFanRpm(fan));
}

uint64_t ReadMonitor(uint64_t offset, size_t) {
  if (offset == 0) return monitor.index;
  if (monitor.index == kMonitorBankRegister) return monitor.bankRegister;
  return monitor.registers[monitor.bankRegister & 0x0F][monitor.index];
}

void WriteMonitor(uint64_t offset, size_t, uint64_t value) {
  const auto byte = static_cast<uint8_t>(value);
  if (offset == 0) {
    monitor.index = byte;
  } else if (monitor.index == kMonitorBankRegister) {
    monitor.bankRegister = byte;
  } else {
    monitor.registers[monitor.bankRegister & 0x0F][monitor.index] = byte;
    UpdateFanSpeeds();
  }
}

// The processor's overclocking mailbox answers at once: completion code 0 and the command's reading.
constexpr uint32_t kMailboxMsr = 0x150;
constexpr uint32_t kVoltageModeCommand = 0x1A;
constexpr uint32_t kRatioCommand = 0x20;
constexpr uint32_t kVoltageModeReading = 8u << 5 | 4u << 10;
constexpr uint32_t kRatioReading = 128u | 96u << 8;
uint64_t mailbox = 0;

uint64_t ReadMailbox(uint64_t, size_t) { return mailbox; }

void WriteMailbox(uint64_t, size_t, uint64_t value) {
  const auto command = static_cast<uint32_t>(value >> 32) & ~(1u << 31);
  const uint32_t reading = command == kVoltageModeCommand ? kVoltageModeReading
                           : command == kRatioCommand     ? kRatioReading
                                                          : 0;
  mailbox = reading;  // completion code 0, and the busy bit clear
}

// Bus 0 of the chipset's configuration window: the host bridge's attribute registers and the chipset's id.
constexpr uint64_t kConfigWindow = 0xE0000000;
constexpr uint64_t kBusSize = 0x100000;
constexpr uint64_t kFunctionSize = 0x1000;
constexpr uint64_t kChipsetFunction = 0xF8000;  // device 31, function 0
constexpr uint16_t kChipsetDeviceId = 0xA305;
std::array<uint8_t, kFunctionSize> hostBridge{};
std::array<uint8_t, kFunctionSize> chipset{};

uint8_t* ConfigByte(uint64_t offset) {
  if (offset < kFunctionSize) return &hostBridge[offset];
  if (offset - kChipsetFunction < kFunctionSize) return &chipset[offset - kChipsetFunction];
  return nullptr;
}

uint64_t ReadConfigWindow(uint64_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const uint8_t* byte = ConfigByte(offset + i);
    value |= uint64_t{byte != nullptr ? *byte : uint8_t{0xFF}} << (8 * i);
  }
  return value;
}

void WriteConfigWindow(uint64_t offset, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) {
    if (uint8_t* byte = ConfigByte(offset + i)) *byte = static_cast<uint8_t>(value >> (8 * i));
  }
}

// The chipset's private registers: the GPIO pads read as host-owned and low until written.
constexpr uint64_t kSidebandWindow = 0xFD000000;
constexpr uint64_t kSidebandSize = 0x1000000;
FlatMap<uint64_t, uint32_t> sideband;

uint64_t ReadSideband(uint64_t offset, size_t) {
  const uint32_t* word = sideband.Find(offset & ~uint64_t{3});
  return word != nullptr ? *word : 0;
}

void WriteSideband(uint64_t offset, size_t, uint64_t value) {
  sideband[offset & ~uint64_t{3}] = static_cast<uint32_t>(value);
}

// The sensors that do not follow the fans.
struct Reading {
  size_t offset;
  uint32_t value;
};
constexpr Reading kFixedReadings[] = {
    {0, 48}, {4, 48},   // processor temperature: now, and the highest since the start
    {8, 36}, {12, 36},  // board temperature
    {16, 0}, {24, 0},   {32, 0},
    {48, 0}, {240, 16}, {244, 18},  // the memory's CAS latency and RAS to CAS delay, in clocks
};

PlatformConfigProtocol platformConfig{};

struct Rail {
  Guid guid;
  uint64_t millivolts;
};
constexpr Rail kRails[] = {
    {"2AE82C66-56F0-47CC-AC88-6413DF3D2B13"_guid, 12045}, {"B5C460EC-F065-4B46-A46C-57A579B0BDA3"_guid, 5040},
    {"9655D846-8F47-4C1C-BC18-97C1837393AE"_guid, 3312},  {"FE43978B-DF58-4F83-9211-8E79B476EB5B"_guid, 1200},
    {"7A820971-026C-4413-8509-D128274A2B7B"_guid, 1350},  {"D9E31335-3EAE-43A0-927D-353E730E9C02"_guid, 1050},
    {"66C2F07E-50C2-4C72-A269-21DDB398416B"_guid, 1800},  {"A1A9053A-BA8A-4461-BC31-A2C9DEDEE9ED"_guid, 950},
};

template <size_t rail>
Status EFIAPI RailMillivolts(uint64_t* millivolts) {
  *millivolts = kRails[rail].millivolts;
  return EFI_SUCCESS;
}

template <size_t... rails>
constexpr std::array<RailVoltageProtocol, sizeof...(rails)> MakeRails(std::index_sequence<rails...>) {
  return {RailVoltageProtocol{RailMillivolts<rails>}...};
}
constexpr auto kRailProtocols = MakeRails(std::make_index_sequence<std::size(kRails)>());

// The board's sensors by id: what the model measures, and the rails above.
uint32_t EFIAPI ReadBoardSensor(uint16_t id) {
  switch (id) {
    case sensor::kCpuTemperature: return kModelledFans[0].temperature;
    case sensor::kBoardTemperature: return kModelledFans[1].temperature;
    case sensor::kPlus12: return static_cast<uint32_t>(kRails[0].millivolts);
    case sensor::kPlus5: return static_cast<uint32_t>(kRails[1].millivolts);
    case sensor::kPlus33: return static_cast<uint32_t>(kRails[2].millivolts);
    case sensor::kCoreVoltage: return static_cast<uint32_t>(kRails[3].millivolts);
    case sensor::kDramVoltage: return static_cast<uint32_t>(kRails[4].millivolts);
    default: break;
  }
  for (size_t fan = 0; fan < std::size(kModelledFans); ++fan) {
    if (sensor::kFans[fan] == id) return ModelledFanRpm(fan);
  }
  return 0;  // the optional second processor fan is not fitted
}
BoardSensorProtocol boardSensors{ReadBoardSensor};

// The memory the model reports: two modules of DDR4 at 3200 MHz.
constexpr uint16_t kDramClockMhz = 3200;
constexpr uint32_t kMemoryMegabytes = 16384;

// The fan tuning that setup's "Optimize All" starts by installing an interface under this GUID. It finds the lowest
// duty at which each modelled fan still turns, and gives it to the setup as each fan's minimum, which the fan tools
// use once the tuning flag is set. It works on the engine's cached settings, so the result is saved with the setup.
constexpr Guid kFanTuningGuid = "11E1E16E-6536-45B2-B4BD-1BD92C0516DC"_guid;
constexpr uint8_t kLowestPwmPercent = 25, kLowestDcPercent = 55;  // the modelled fans stall below these
Event tuningRequest;

void EFIAPI TuneFans(EventHandle, void*) {
  auto* engine = LocateProtocol<EngineServiceProtocol>();
  void* value = nullptr;
  size_t size = 0;
  if (engine == nullptr || Failed(engine->ServiceFindVariable(kFanSetupVariable, &kFanSetupGuid, &value, &size)) ||
      value == nullptr || size < sizeof(FanSetupData)) {
    return;
  }
  auto& fans = *static_cast<FanSetupData*>(value);
  for (FanSetupBlock& fan : fans.fans) {
    fan.pwmMinimumDuty = kLowestPwmPercent;
    fan.dcMinimumDuty = kLowestDcPercent;
  }
  constexpr uint8_t kTuned = 1;
  WriteVariable({kFanTuningVariable, kFanSetupGuid}, kPersistentBoot, BytesOf(kTuned));
}

// CHA3 FAN's header is wired for DC fans.
constexpr uint8_t kFanFeatures[kFanFeaturesSize] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

uint8_t MonitorRegister(uint8_t bank, uint8_t reg) { return monitor.registers[bank % kBanks][reg]; }

uint8_t SuperIoRegister(uint8_t device, uint8_t reg) { return config.registers[device % kDevices][reg]; }

bool SuperIoPinLevel(uint32_t pin) {
  const size_t group = pin / 10;
  if (group >= std::size(kPinGroups)) return false;
  const PinRegisters& registers = kPinGroups[group];
  return ((config.registers[registers.device][registers.data] >> (pin % 10)) & 1) != 0;
}

uint32_t ModelledFanRpm(size_t fan) {
  const ModelledFan& model = kModelledFans[fan];
  const auto& r = monitor.registers[model.monitorBank];
  if (r[kFanOffRegister] != 0 && model.temperature < r[kFirstTemperature]) return 0;
  return CurveDuty(model.monitorBank, model.temperature) * model.maximumRpm / kFullDuty;
}

Status StartFanChip() {
  AttachDevice({AddressSpace::Port, kConfigIndexPort, 2, ReadConfig, WriteConfig});
  AttachDevice({AddressSpace::Port, kMonitorIndexPort, 2, ReadMonitor, WriteMonitor});
  AttachDevice({AddressSpace::Msr, kMailboxMsr, 1, ReadMailbox, WriteMailbox});
  AttachDevice({AddressSpace::Memory, kConfigWindow, kBusSize, ReadConfigWindow, WriteConfigWindow});
  AttachDevice({AddressSpace::Memory, kSidebandWindow, kSidebandSize, ReadSideband, WriteSideband});
  std::copy_n(BytesOf(kChipsetDeviceId).begin(), sizeof(kChipsetDeviceId), chipset.begin() + 2);

  // Until setup programs a curve, every fan runs at full speed.
  for (const ModelledFan& fan : kModelledFans) {
    auto& r = monitor.registers[fan.monitorBank];
    for (uint8_t reg = kFirstTemperature; reg < kFirstTemperature + 4; ++reg) r[reg] = 0;
    r[kLastTemperature] = 0;
    for (uint8_t reg = kFirstDuty; reg < kFirstDuty + 4; ++reg) r[reg] = kFullDuty;
  }
  for (const Reading& reading : kFixedReadings) Store(reading.offset, reading.value);
  UpdateFanSpeeds();
  platformConfig.bytes[PlatformConfigProtocol::kFirstReadingFlags] = PlatformConfigProtocol::kPresent;
  platformConfig.bytes[PlatformConfigProtocol::kSecondReadingFlags] = PlatformConfigProtocol::kPresent;
  std::copy_n(BytesOf(kDramClockMhz).begin(), sizeof(kDramClockMhz),
              platformConfig.bytes + PlatformConfigProtocol::kDramClock);
  std::copy_n(BytesOf(kMemoryMegabytes).begin(), sizeof(kMemoryMegabytes),
              platformConfig.bytes + PlatformConfigProtocol::kMemorySize);

  const VariableName features{kFanFeaturesVariable, kFanSetupGuid};
  if (!VariableExists(features)) TRY(WriteVariable(features, kPersistentBoot, BytesOf(kFanFeatures)));
  TRY(InstallProtocol(sensorData));
  TRY(InstallProtocol(platformConfig));
  TRY(InstallProtocol(boardSensors));
  tuningRequest = TRY(Event::OnProtocol(kFanTuningGuid, TuneFans));
  for (size_t rail = 0; rail < std::size(kRails); ++rail) {
    Handle handle = nullptr;
    TRY(InstallInterface(handle, kRails[rail].guid, &kRailProtocols[rail]));
  }
  return EFI_SUCCESS;
}

}  // namespace foyer::board
