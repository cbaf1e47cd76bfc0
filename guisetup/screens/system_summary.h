#pragma once

// The machine as the summary panels show it beside the sensor readings (which the board tools give): the memory
// modules and the drives with their connectors, and the two settings that the easy page changes directly, the
// system tuning mode and the SATA RAID mode. Everything comes from the board's protocols and from the engine's
// cached platform stores; writes go into those caches and reach NVRAM when setup saves.

#include <array>
#include <cstring>
#include <optional>

#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/protocols/setup_stores.h"
#include "platform/uefi/types.h"
#include "postboot/upcalls.h"

namespace foyer::gui {

// A cached store of the engine, which the panels read and write in place: writes reach NVRAM when setup saves. A
// byte outside it reads 0 and a write outside it is dropped, because the stores belong to other drivers and one may
// be shorter than this board expects.
struct CachedStore {
  uint8_t* data = nullptr;
  size_t size = 0;

  explicit operator bool() const { return data != nullptr; }
  bool Holds(size_t at) const { return data != nullptr && at < size; }
  uint8_t Byte(size_t at) const { return at < size ? data[at] : 0; }
  void Set(size_t at, uint8_t value) const {
    if (at < size) data[at] = value;
  }
  void SetBytes(size_t at, ByteSpan bytes) const {
    if (data != nullptr && at <= size && bytes.size() <= size - at) std::memcpy(data + at, bytes.data(), bytes.size());
  }
  template <typename T>
  void SetValue(size_t at, T value) const {
    SetBytes(at, BytesOf(value));
  }
};
// Null without the engine's service or the store.
CachedStore FindStore(const SetupStoreInfo& info);

// What the panels count.
inline constexpr uint32_t kDimmSlots = 4;
inline constexpr bool kRstSupported = true;

// Items of the summary texts (GetSummaryText of guisetup/upcalls.h), and the one value the easy page plots.
inline constexpr uint32_t kBusClockValue = 1, kRatioValue = 2, kCpuTemperatureValue = 4;
enum SummaryItem : uint32_t {
  kBoardLine = 0,
  kCpuNameLine = 1,
  kCpuClockText = 2,
  kBusClockText = 3,
  kRatioText = 4,
  kCoreVoltageText = 5,
  kCpuTemperatureText = 6,
  kBoardTemperatureText = 7,
  kMemoryLine = 8,
  kDramClockText = 9,
  kDramVoltageText = 10,
  kMemorySizeText = 12,
  kPlus33Text = 13,
  kPlus5Text = 14,
  kPlus12Text = 15,
  kFirstFanText = 16,  // to 21, in the order of the fan readings
  kFanTexts = 6,
};

// Run when setup is entered: reads the fans' settings, builds the storage texts and reads the clocks once.
void InitBoardInfo();

// "DIMM_A1: maker part 8192MB 3200MHz", with the slot label muted; "N/A" for an empty slot.
String GetDimmText(uint32_t slot);

// The drives, one text each for SATA or RAID, NVMe and USB; empty when there are none of a kind.
struct StorageTexts {
  String sata, nvme, usb;
};
const StorageTexts& GetStorageTexts();
// Builds them again from the drives present.
void BuildStorageSummary();

// The system tuning mode: 0 Normal, 1 Fast Tuning, 2 Power Saving, 3 Customized.
inline constexpr uint8_t kTuningModes = 4;
void GetTuningMode(uint8_t* mode, uint8_t* count);
void SetTuningMode(uint8_t mode);
void SyncSystemTuningMode();
void RememberTuningBase();
void ApplySystemTuningMode();

bool GetRaidMode();
void SetRaidMode(bool on);

// The connector a storage device is plugged into, as the board labels it ("SATA6G_1", "M.2_1"), its kind and the
// port slot, which orders the connectors. EFI_NOT_FOUND when the board knows none.
struct PortLabel {
  String label;  // at most 20 characters
  PortKind kind = PortKind::kNone;
  uint8_t slot = 0;
};
Status GetDevicePortLabel(Handle device, PortLabel& port);

}  // namespace foyer::gui
