#include "board/info/board_info.h"

#include <cpuid.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/chipset/fan_chip.h"
#include "platform/base/span.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/smbios.h"

namespace foyer::board {
namespace {

// Where the sensor drivers keep the readings that do not follow a fan.
constexpr size_t kCpuTemperatureOffset = 0;
constexpr size_t kBoardTemperatureOffset = 8;

struct FanSensor {
  uint32_t id;
  size_t modelledFan;  // index into kModelledFans; past its end for a header with nothing on it
};
constexpr FanSensor kFanSensors[] = {
    {sensor_id::kCpuFan, 0},      {sensor_id::kChassisFan1, 1}, {sensor_id::kChassisFan2, 2},
    {sensor_id::kChassisFan3, 3}, {sensor_id::kPump, 4},        {sensor_id::kCpuOptFan, std::size(kModelledFans)},
};

struct RailSensor {
  uint32_t id;
  Guid rail;
};
constexpr RailSensor kRailSensors[] = {
    {sensor_id::kPlus12Volt, "2AE82C66-56F0-47CC-AC88-6413DF3D2B13"_guid},
    {sensor_id::kPlus5Volt, "B5C460EC-F065-4B46-A46C-57A579B0BDA3"_guid},
    {sensor_id::kPlus33Volt, "9655D846-8F47-4C1C-BC18-97C1837393AE"_guid},
    {sensor_id::kDramVoltage, "FE43978B-DF58-4F83-9211-8E79B476EB5B"_guid},
    {sensor_id::kCoreVoltage, "D9E31335-3EAE-43A0-927D-353E730E9C02"_guid},
};

uint32_t SensorWord(size_t offset) {
  const auto* data = LocateProtocol<SensorDataProtocol>();
  if (data == nullptr || offset + sizeof(uint32_t) > sizeof(data->bytes)) return 0;
  uint32_t value = 0;
  std::memcpy(&value, data->bytes + offset, sizeof(value));
  return value;
}

uint32_t EFIAPI ReadSensor(uint32_t id) {
  if (id == sensor_id::kCpuTemperature) return SensorWord(kCpuTemperatureOffset);
  if (id == sensor_id::kBoardTemperature) return SensorWord(kBoardTemperatureOffset);
  for (const FanSensor& fan : kFanSensors) {
    if (fan.id != id) continue;
    return fan.modelledFan < std::size(kModelledFans) ? SensorWord(kModelledFans[fan.modelledFan].speedOffset) : 0;
  }
  for (const RailSensor& rail : kRailSensors) {
    if (rail.id != id) continue;
    auto* protocol = static_cast<RailVoltageProtocol*>(LocateProtocol<void>(rail.rail));
    uint64_t millivolts = 0;
    if (protocol == nullptr || Failed(protocol->GetMillivolts(&millivolts))) return 0;
    return static_cast<uint32_t>(millivolts);
  }
  return 0;
}

// The memory devices of the SMBIOS tables, in table order: one slot each.
struct Module {
  bool present = false;
  DimmDescription description{};
};
std::vector<Module> modules;

// The n-th string of a record (1 for the first); empty when there is none.
std::string_view RecordString(const SmbiosHeader* record, uint8_t number) {
  if (number == 0) return {};
  const char* at = reinterpret_cast<const char*>(record) + record->length;
  for (uint8_t i = 1; *at != 0; ++i) {
    const size_t length = std::strlen(at);
    if (i == number) return {at, length};
    at += length + 1;
  }
  return {};
}

void AppendTrimmed(String& text, std::string_view part) {
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  if (part.empty()) return;
  if (!text.empty()) text.push_back(u' ');
  for (const char c : part) text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
}

constexpr uint32_t kDefaultMegahertz = 2133;

void ReadMemoryDevices() {
  modules.clear();
  auto* smbios = LocateProtocol<SmbiosProtocol>();
  if (smbios == nullptr) return;
  constexpr size_t kSizeAt = 12, kSpeedAt = 21, kMakerAt = 23, kPartAt = 26, kExtendedAt = 28;
  constexpr uint16_t kUnknownSize = 0xFFFF, kExtendedSize = 0x7FFF, kKilobytes = 0x8000;
  uint16_t handle = SmbiosProtocol::kStartHandle;
  uint8_t type = SmbiosProtocol::kMemoryDevice;
  for (;;) {
    SmbiosHeader* record = nullptr;
    if (Failed(smbios->GetNext(smbios, &handle, &type, &record, nullptr)) || record == nullptr) break;
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(record), record->length);
    const auto field = [&](size_t at, size_t size) -> uint32_t {
      if (at + size > bytes.size()) return 0;
      uint32_t value = 0;
      std::memcpy(&value, bytes.data() + at, size);
      return value;
    };
    Module module;
    const uint32_t size = field(kSizeAt, 2);
    uint32_t megabytes = 0;
    if (size == kExtendedSize) {
      megabytes = field(kExtendedAt, 4);
    } else if (size != kUnknownSize && (size & kKilobytes) != 0) {
      megabytes = (size & ~kKilobytes) / 1024;
    } else if (size != kUnknownSize) {
      megabytes = size;
    }
    module.present = megabytes != 0;
    module.description.megabytes = megabytes;
    // A module that reports no speed runs at the board's own default.
    module.description.megahertz = field(kSpeedAt, 2) != 0 ? field(kSpeedAt, 2) : kDefaultMegahertz;
    String text;
    AppendTrimmed(text, RecordString(record, static_cast<uint8_t>(field(kMakerAt, 1))));
    AppendTrimmed(text, RecordString(record, static_cast<uint8_t>(field(kPartAt, 1))));
    const size_t length = std::min(text.size(), std::size(module.description.text) - 1);
    std::copy_n(text.begin(), length, module.description.text);
    modules.push_back(module);
  }
}

void FillPlatformConfig();

Status EFIAPI DescribeDimm(uint32_t slot, DimmDescription* module) {
  if (module == nullptr) return EFI_INVALID_PARAMETER;
  if (modules.empty()) {
    // The tables may have come after the board started.
    ReadMemoryDevices();
    FillPlatformConfig();
  }
  if (slot >= modules.size() || !modules[slot].present) return EFI_NOT_FOUND;
  *module = modules[slot].description;
  return EFI_SUCCESS;
}

// The processor's brand text, from the processor itself.
char brand[49] = {};

void ReadBrand() {
  constexpr unsigned kFirstBrandLeaf = 0x80000002, kLastBrandLeaf = 0x80000004;
  unsigned registers[4] = {};
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000, nullptr)) < kLastBrandLeaf) return;
  for (unsigned leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf; ++leaf) {
    __cpuid(leaf, registers[0], registers[1], registers[2], registers[3]);
    std::memcpy(brand + (leaf - kFirstBrandLeaf) * sizeof(registers), registers, sizeof(registers));
  }
  // Makers pad the text at the front; the panels show it from its first letter.
  const char* start = brand;
  while (*start == ' ') ++start;
  std::memmove(brand, start, std::strlen(start) + 1);
}

// The modules' overclocking profiles: a plain one and an extended one. The choice is the board's, kept across
// starts.
constexpr VariableName kProfileVariable{u"BoardMemoryProfile", "3A9E5C17-2B6D-4F80-9C41-7D05E8B2A6F3"_guid};
constexpr uint8_t kProfilesOffered = 3;

uint8_t EFIAPI ProfilesAvailable() { return kProfilesOffered; }

uint8_t EFIAPI CurrentProfile() {
  return ReadVariableAs<uint8_t>(kProfileVariable).ValueOr(MemoryProfileProtocol::kNoProfile);
}

Status EFIAPI ApplyProfile(uint8_t code) {
  if (code != MemoryProfileProtocol::kFirstProfile && code != MemoryProfileProtocol::kExtendedProfile &&
      code != MemoryProfileProtocol::kNoProfile) {
    return EFI_INVALID_PARAMETER;
  }
  return WriteVariableAs(kProfileVariable, kPersistentBoot, code);
}

const char16_t* EFIAPI ProfileName() {
  return CurrentProfile() == MemoryProfileProtocol::kExtendedProfile ? u"DDR4-3600 CL16-19-19-39 1.35V"
                                                                     : u"DDR4-3200 CL16-18-18-38 1.35V";
}

BoardSensorProtocol sensorProtocol{ReadSensor};
DimmInfoProtocol dimmProtocol{DescribeDimm};
CpuNameProtocol cpuName{brand};
MemoryProfileProtocol profileProtocol{ProfilesAvailable, CurrentProfile, ApplyProfile, ProfileName};

// The memory totals that the platform configuration block reports.
void FillPlatformConfig() {
  auto* config = LocateProtocol<PlatformConfigProtocol>();
  if (config == nullptr) return;
  uint32_t megabytes = 0;
  uint16_t megahertz = 0;
  for (const Module& module : modules) {
    megabytes += module.description.megabytes;
    if (module.present && module.description.megahertz != 0) {
      megahertz = static_cast<uint16_t>(module.description.megahertz);
    }
  }
  std::memcpy(config->bytes + PlatformConfigProtocol::kDramClockOffset, &megahertz, sizeof(megahertz));
  std::memcpy(config->bytes + PlatformConfigProtocol::kMemorySizeOffset, &megabytes, sizeof(megabytes));
}

// Which of the setup's items this board offers: byte 1 lets F8 open the boot menu on the easy page.
constexpr VariableName kBoardItemVariable{u"SIBoardItemControl", "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid};
constexpr size_t kBoardItemSize = 35, kBootMenuOnEasyPage = 1;

Status WriteBoardItems() {
  if (VariableExists(kBoardItemVariable)) return EFI_SUCCESS;
  uint8_t items[kBoardItemSize] = {};
  items[kBootMenuOnEasyPage] = 1;
  return WriteVariable(kBoardItemVariable, kPersistentRuntime, BytesOf(items));
}

}  // namespace

Status InstallBoardInfo() {
  TRY(WriteBoardItems());
  ReadMemoryDevices();
  ReadBrand();
  FillPlatformConfig();
  TRY(InstallProtocol(sensorProtocol));
  TRY(InstallProtocol(dimmProtocol));
  TRY(InstallProtocol(cpuName));
  return InstallProtocol(profileProtocol);
}

}  // namespace foyer::board
