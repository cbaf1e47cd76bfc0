/*
 * Fetches readings by item number and turns them into short display texts. GetSummaryText chooses
 * the format and limits for a summary item and takes its numbers from GetCpuInfoValue, which reads
 * a sensor, the configuration block, a processor register or the stored overclock settings. A
 * missing sensor or configuration protocol yields 0, so the text code has to cope with zeros. Bus
 * clock and ratio are remembered after their first request, while the sensors are read again on
 * each call.
 */
#include "boardtools/hardware/board_info.h"

#include <cstring>
#include <optional>

#include "boardtools/hardware/cached_store.h"
#include "platform/base/format.h"
#include "platform/hardware/access.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/fan_control.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/post_messages.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"

namespace foyer::tools {
namespace {

constexpr uint32_t kDefaultBusClock = 1'000'000;  // 100 MHz
constexpr size_t kBusClockModeOffset = 0;         // u16: 0 the processor's own clock
constexpr size_t kBusClockOffset = 21;            // u32, 100 Hz units
constexpr uint32_t kHundredHzPerMhz = 10'000;

constexpr char16_t kWarning[] = u"\x1b[;42;m";
constexpr char16_t kGrey[] = u"\x1b[;37;m";
constexpr char16_t kCelsius[] = u"\u00B0C";
constexpr char16_t kBoardModel[] = u"Lumen K90-STX";
constexpr char16_t kBiosMajor[] = u"30", kBiosMinor[] = u"01";
constexpr size_t kTextLimit = 80;  // characters, besides the terminator

// Each fan's lower speed limit in the fan setup, in hundreds of RPM above 100; the optional second processor fan
// shares the first one's.
constexpr size_t kFanLimitOffsets[] = {7, 31, 55, 79, 103, 7};
constexpr uint32_t kFanReadings = std::size(kFanLimitOffsets);

// Empty until first asked for, then kept, so a bus clock stored later doesn't show up here. The
// kCpuClockMhz item uses the kept bus clock but reads the ratio afresh.
std::optional<uint32_t> busClock;
std::optional<uint32_t> ratio;

uint32_t ReadSensor(uint16_t id) {
  auto* sensors = LocateProtocol<BoardSensorProtocol>();
  return sensors != nullptr ? sensors->Read(id) : 0;
}

// The width of T decides how many bytes are loaded; offset plus that width must lie inside the
// block, as subspan doesn't check it.
template <typename T>
T ConfigWord(size_t offset) {
  const auto* config = LocateProtocol<PlatformConfigProtocol>();
  if (config == nullptr) return 0;
  return static_cast<T>(LoadLittleEndian(ByteSpan(config->bytes).subspan(offset, sizeof(T))));
}

// The platform's hand-off block that tells whether the stored bus clock may be used: bit 4 of its byte 1616 set
// forbids it (the processor runs at its own clock).
constexpr Guid kClockPolicyHob = "2193D8E5-4A71-45BF-A326-B1485754D3AA"_guid;
// Counted from the start of the block's header, not from its data: after the 8-byte header and
// 16-byte GUID this is data byte 1592.
constexpr size_t kClockPolicyByte = 1616;
constexpr uint8_t kStoredClockForbidden = 1 << 4;

// Walks the hand-off blocks, each starting with a 16-bit type and a 16-bit length that leads to
// the next. Without a list or a matching block the stored clock stays allowed.
bool StoredClockForbidden() {
  constexpr uint16_t kGuidExtension = 0x0004, kEndOfList = 0xFFFF;
  constexpr size_t kHeaderSize = 8;
  const auto* hob = static_cast<const uint8_t*>(FindConfigurationTable(kHobListGuid));
  while (hob != nullptr) {
    uint16_t type = 0, length = 0;
    std::memcpy(&type, hob, sizeof(type));
    std::memcpy(&length, hob + 2, sizeof(length));
    // A length below the header size ends the walk too; a length of 0 would otherwise keep it on
    // the same block forever.
    if (type == kEndOfList || length < kHeaderSize) return false;
    if (type == kGuidExtension && length >= kHeaderSize + sizeof(Guid)) {
      Guid guid;
      std::memcpy(&guid, hob + kHeaderSize, sizeof(guid));
      // The first block of its kind decides; one too short to hold the byte forbids nothing.
      if (guid == kClockPolicyHob)
        return length > kClockPolicyByte && (hob[kClockPolicyByte] & kStoredClockForbidden) != 0;
    }
    hob += length;
  }
  return false;
}

// The settings must hold at least 25 bytes, the clock's offset 21 plus its 4 bytes. A shorter or
// unreadable variable, mode 0 or a clock of 0 all give the default.
uint32_t ReadBusClock() {
  if (StoredClockForbidden()) return kDefaultBusClock;
  const auto settings = ReadVariableAlloc({kOverclockStore.name.data(), kOverclockStore.guid});
  if (!settings || settings->size() < kBusClockOffset + sizeof(uint32_t)) return kDefaultBusClock;
  const ByteSpan bytes(settings->data(), settings->size());
  const auto mode = LoadLittleEndian(bytes.subspan(kBusClockModeOffset, sizeof(uint16_t)));
  const auto clock = static_cast<uint32_t>(LoadLittleEndian(bytes.subspan(kBusClockOffset, sizeof(uint32_t))));
  return mode != 0 && clock != 0 ? clock : kDefaultBusClock;
}

// The ratio sits in bits 8 to 15: a register value of 0x2400 gives 0x24, or 36.
uint32_t ReadRatio() { return static_cast<uint32_t>((hw::ReadMsr(kPerfStatusMsr) >> 8) & 0xFF); }

String Marked(bool warn, const String& text) { return warn ? kWarning + text : text; }

// The remainder is padded to three digits, so 5040 becomes "5.040 V" and not "5.40 V".
String Volts(uint64_t millivolts, bool warn) {
  return Marked(warn, Format(u"%d.%03d V", millivolts / 1000, millivolts % 1000));
}

bool Outside(uint64_t value, uint64_t low, uint64_t high) { return value < low || value > high; }

// The caller must keep fan below kFanReadings, as it indexes the offset table. A limit byte of 3
// means 400 RPM: 400 is marked, 401 is not. If the setup is too short to hold the byte, the limit
// is 0 and a turning fan is never marked.
String FanText(uint32_t fan, std::span<const uint8_t> fanSetup, uint64_t* number) {
  const auto rpm = static_cast<uint32_t>(GetCpuInfoValue(kFirstFanRpm + fan));
  // Set before the zero check, so a fan shown as N/A still reports 0 to the caller.
  if (number != nullptr) *number = rpm;
  if (rpm == 0) return String(kGrey) + u"N/A";
  const size_t at = kFanLimitOffsets[fan];
  const uint32_t limit = at < fanSetup.size() ? fanSetup[at] * 100u + 100u : 0;
  return Marked(rpm <= limit, Format(u"%d RPM", rpm));
}

}  // namespace

uint64_t GetCpuInfoValue(uint32_t item) {
  switch (item) {
    // Multiplying before dividing keeps the fraction of the bus clock: 36 * 1,005,000 / 10,000 is
    // 3618, where dividing first would give 3600.
    case kCpuClockMhz: return uint64_t{ReadRatio()} * GetCpuInfoValue(kBusClock) / kHundredHzPerMhz;
    case kBusClock:
      if (!busClock) busClock = ReadBusClock();
      return *busClock;
    case kCpuRatio:
      if (!ratio) ratio = ReadRatio();
      return *ratio;
    case kCoreMillivolts: return ReadSensor(sensor::kCoreVoltage);
    case kCpuCelsius: return ReadSensor(sensor::kCpuTemperature);
    case kBoardCelsius: return ReadSensor(sensor::kBoardTemperature);
    case kPlatformByte: return ConfigWord<uint8_t>(PlatformConfigProtocol::kPlatformByte);
    case kDramClockMhz: return ConfigWord<uint16_t>(PlatformConfigProtocol::kDramClock);
    case kDramMillivolts: return ReadSensor(sensor::kDramVoltage);
    case kMemoryMegabytes: return ConfigWord<uint32_t>(PlatformConfigProtocol::kMemorySize);
    case kPlus12Millivolts: return ReadSensor(sensor::kPlus12);
    case kPlus5Millivolts: return ReadSensor(sensor::kPlus5);
    case kPlus33Millivolts: return ReadSensor(sensor::kPlus33);
    default:
      if (item >= kFirstFanRpm && item < kFirstFanRpm + kFanReadings)
        return ReadSensor(sensor::kFans[item - kFirstFanRpm]);
      return 0;
  }
}

}  // namespace foyer::tools

namespace foyer {

using namespace tools;

// Summary items have their own numbering, apart from CpuInfoItem. The number is written for the
// fan items, 16 to 21, and left untouched for the rest, so callers should set it beforehand.
std::optional<String> GetSummaryText(uint32_t item, uint64_t* number) {
  const std::span<uint8_t> fanSetup = CachedStore(kFanSetupVariable, kFanSetupGuid);
  // Both stores must be present for any text, even one that uses neither.
  if (fanSetup.empty() || CachedStore(kSetupStore.name.data(), kSetupStore.guid).empty()) return std::nullopt;
  String text;
  switch (item) {
    case 0: text = Format(u"%s    BIOS Ver. %s%s", kBoardModel, kBiosMajor, kBiosMinor); break;
    case 1: {
      // The processor's own brand text, as the board reports it; a blank without one.
      const auto* name = LocateProtocol<CpuNameProtocol>();
      text = name != nullptr && name->brand != nullptr ? Format(u"%a", name->brand) : String(u" ");
      break;
    }
    case 2: text = Format(u"%d MHz", GetCpuInfoValue(kCpuClockMhz)); break;
    case 3: {
      const uint64_t clock = GetCpuInfoValue(kBusClock);
      // With a clock of 1,005,000 the quotient is 100 and the remainder 5000 becomes 50, giving
      // "100.50 MHz".
      text = Format(u"%d.%02d MHz", clock / kHundredHzPerMhz, clock % kHundredHzPerMhz / 100);
      break;
    }
    case 4: text = Format(u"%dx", GetCpuInfoValue(kCpuRatio)); break;
    case 5: {
      const uint64_t core = GetCpuInfoValue(kCoreMillivolts);
      // No lower bound here, so a missing sensor shows an unmarked "0.000 V"; the memory and rail
      // voltages below mark a 0.
      text = Volts(core, core > 1630);
      break;
    }
    case 6:
    case 7: {
      const uint64_t celsius = GetCpuInfoValue(item == 6 ? kCpuCelsius : kBoardCelsius);
      text = Marked(celsius >= (item == 6 ? 75u : 60u), Format(u"%d", celsius)) + kCelsius;
      break;
    }
    case 8:
      text = Format(u"%d MB (DDR4 %dMHz)", GetCpuInfoValue(kMemoryMegabytes), GetCpuInfoValue(kDramClockMhz));
      break;
    case 9: text = Format(u"%d MHz", GetCpuInfoValue(kDramClockMhz)); break;
    case 10: {
      const uint64_t dram = GetCpuInfoValue(kDramMillivolts);
      text = Volts(dram, Outside(dram, 1000, 2000));
      break;
    }
    case 11: text = Volts(0, false); break;
    case 12: text = Format(u"%d MB", GetCpuInfoValue(kMemoryMegabytes)); break;
    case 13: {
      const uint64_t rail = GetCpuInfoValue(kPlus33Millivolts);
      // The bounds themselves pass unmarked. They lie 10 percent either side of 3300, as those of
      // the next two rails do around 5000 and 12000.
      text = Volts(rail, Outside(rail, 2970, 3630));
      break;
    }
    case 14: {
      const uint64_t rail = GetCpuInfoValue(kPlus5Millivolts);
      text = Volts(rail, Outside(rail, 4500, 5500));
      break;
    }
    case 15: {
      const uint64_t rail = GetCpuInfoValue(kPlus12Millivolts);
      text = Volts(rail, Outside(rail, 10800, 13200));
      break;
    }
    default:
      if (item < 16 || item >= 16 + kFanReadings) return std::nullopt;
      text = FanText(item - 16, fanSetup, number);
      break;
  }
  // The warning or grey prefix counts towards the limit as well.
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

}  // namespace foyer
