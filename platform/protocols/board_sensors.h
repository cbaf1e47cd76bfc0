#pragma once

// The readings that the board's sensor drivers publish, and the hardware monitor behind the fans. The board fills
// them; the hardware monitor of the setup reads them.

#include "platform/uefi/types.h"

namespace foyer {

// Sensor readings, 32 bits each at fixed offsets, kept up to date by the board.
struct SensorDataProtocol {
  static constexpr Guid kGuid = "0268EC9C-E099-4E69-B331-B33DAF559FDF"_guid;
  static constexpr size_t kSize = 320;
  uint8_t bytes[kSize];
};
static_assert(sizeof(SensorDataProtocol) == SensorDataProtocol::kSize);

// Bytes 184 to 187 say which of a sensor's two readings exist: 2 in byte 184 or 185 for the first, 186 or 187 for
// the second.
struct PlatformConfigProtocol {
  static constexpr Guid kGuid = "D4D2F201-50E8-4D45-8E05-FD49A82A1569"_guid;
  static constexpr size_t kSize = 256;
  static constexpr size_t kFirstReadingFlags = 184;
  static constexpr size_t kSecondReadingFlags = 186;
  static constexpr uint8_t kPresent = 2;
  static constexpr size_t kDramClock = 82;      // u16, MHz
  static constexpr size_t kMemorySize = 160;    // u32, MB
  static constexpr size_t kPlatformByte = 229;  // u8, shown as it stands
  uint8_t bytes[kSize];
};

// The board's readings by sensor id: temperatures in °C, voltages in millivolts, fan speeds in revolutions per
// minute. An id the board does not know reads 0.
struct BoardSensorProtocol {
  static constexpr Guid kGuid = "BCF8BBD2-DBFE-47AF-A16E-EBA56E0A3298"_guid;
  uint32_t(EFIAPI* Read)(uint16_t sensor);
};

namespace sensor {
inline constexpr uint16_t kCpuTemperature = 8120;
inline constexpr uint16_t kBoardTemperature = 8126;
inline constexpr uint16_t kCoreVoltage = 8398;
inline constexpr uint16_t kPlus12 = 8400;
inline constexpr uint16_t kPlus5 = 8402;
inline constexpr uint16_t kPlus33 = 8404;
inline constexpr uint16_t kDramVoltage = 8406;
// CPU FAN, CHA1 FAN, CHA2 FAN, CHA3 FAN, AIO PUMP, CPU OPT FAN.
inline constexpr uint16_t kFans[] = {8164, 8179, 8193, 8207, 8243, 8177};
}  // namespace sensor

// One voltage rail; each rail has its own GUID.
struct RailVoltageProtocol {
  Status(EFIAPI* GetMillivolts)(uint64_t* millivolts);
};

// The hardware monitor of the Super I/O chip: an index and a data port, register 0x4E selects the bank.
inline constexpr uint16_t kMonitorIndexPort = 0x295;
inline constexpr uint16_t kMonitorDataPort = 0x296;
inline constexpr uint8_t kMonitorBankRegister = 0x4E;

}  // namespace foyer
