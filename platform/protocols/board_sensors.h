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
  // The memory as the board counts it: the modules' clock (u16, MHz) and their total size (u32, MB).
  static constexpr size_t kDramClockOffset = 82;
  static constexpr size_t kMemorySizeOffset = 160;
  static constexpr size_t kCpuStateOffset = 229;
  uint8_t bytes[kSize];
};

// One voltage rail; each rail has its own GUID.
struct RailVoltageProtocol {
  Status(EFIAPI* GetMillivolts)(uint64_t* millivolts);
};

// The hardware monitor of the Super I/O chip: an index and a data port, register 0x4E selects the bank.
inline constexpr uint16_t kMonitorIndexPort = 0x295;
inline constexpr uint16_t kMonitorDataPort = 0x296;
inline constexpr uint8_t kMonitorBankRegister = 0x4E;

}  // namespace foyer
