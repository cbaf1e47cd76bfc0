#include "board/info/board_info.h"

#include <cpuid.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/span.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/smbios.h"

namespace foyer::board {
namespace {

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

DimmInfoProtocol dimmProtocol{DescribeDimm};
CpuNameProtocol cpuName{brand};
MemoryProfileProtocol profileProtocol{ProfilesAvailable, CurrentProfile, ApplyProfile, ProfileName};

// The memory totals that the platform configuration block reports: what the modules in the machine say, in place
// of the model's own.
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
  std::memcpy(config->bytes + PlatformConfigProtocol::kDramClock, &megahertz, sizeof(megahertz));
  std::memcpy(config->bytes + PlatformConfigProtocol::kMemorySize, &megabytes, sizeof(megabytes));
}

// Which of the setup's items this board offers: the hint to enter setup on the logo, and F8's boot menu on the easy
// page.
Status WriteBoardItems() {
  if (VariableExists(kBoardItemControl)) return EFI_SUCCESS;
  uint8_t items[kBoardItemControlSize] = {};
  items[kBoardItemSetupHint] = 1;
  items[kBoardItemBootMenuOnEasyPage] = 1;
  return WriteVariable(kBoardItemControl, kPersistentRuntime, BytesOf(items));
}

}  // namespace

Status InstallBoardInfo() {
  TRY(WriteBoardItems());
  ReadMemoryDevices();
  ReadBrand();
  FillPlatformConfig();
  TRY(InstallProtocol(dimmProtocol));
  TRY(InstallProtocol(cpuName));
  return InstallProtocol(profileProtocol);
}

}  // namespace foyer::board
