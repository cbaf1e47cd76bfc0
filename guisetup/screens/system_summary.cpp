/*
 * Builds the drive and memory texts for the summary panels, matches storage devices to the board's
 * connector labels, and applies the tuning and RAID choices to the engine's cached stores. The
 * drive texts come from one pass over the block devices, in which each device path is tried
 * against a chipset SATA table and then a slot table. The result is kept in `known`, so readers
 * get the last built texts until the next build. `known` also holds the tuning base byte, by which
 * a change made elsewhere is told from one made here; code that writes that byte has to update
 * both. Stores are looked up afresh for each operation.
 */
#include "guisetup/screens/system_summary.h"

#include <algorithm>
#include <cstring>

#include "engine/values/variable_cache.h"
#include "guisetup/upcalls.h"
#include "platform/base/format.h"
#include "platform/hardware/access.h"
#include "platform/hardware/cpu_signature.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/legacy_names.h"
#include "postboot/boot/option_names.h"

namespace foyer::gui {
namespace {

// The colour escapes of the static texts.
constexpr StringView kGrey = u"\x1B[;37;m";
constexpr StringView kWhite = u"\x1B[;45;m";
constexpr size_t kTextLimit = 80;  // characters of a summary text

constexpr const char16_t* kDimmLabels[kDimmSlots] = {u"DIMM_A1", u"DIMM_A2", u"DIMM_B1", u"DIMM_B2"};

// "Setup" bytes.
constexpr size_t kPresetWord = 5, kPresetCondition1 = 1184, kPresetCondition2 = 1224, kTuningModeByte = 1972;
constexpr size_t kM2SharingByte = 2003, kSata56Byte = 2004, kSlotSplitByte = 2008, kTuningBaseByte = 2022;
// "PchSetup" bytes.
constexpr size_t kRaidSetByte = 67, kSataModeByte = 68;

// State that outlives a call. The value 255 in `tuningBase` doubles as "not seen yet", so the
// first sync only records the byte and cannot report a change.
struct Known {
  uint8_t tuningBase = 0xFF;  // "Setup" byte 2022 as setup last saw it; 255 until then
  StorageTexts storage;
} known;

// The colour escapes count toward the limit. In a memory line they take 14 of the 80 characters
// and "DIMM_A1: " takes 9, which leaves 57 for the module's text, size and speed.
String Limit(String text) {
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

// ----- storage

// Drivers pad their fields with blanks: one blank between words, none at the end, and none left of the hyphen that
// joins two padded fields ("SERIAL    -MODEL    -1"), so that the name reads as the boot list shows it.
String TrimmedName(const String& name) {
  String tidy;
  for (const char16_t c : name) {
    // Characters 1 to 5 are dropped before the blank handling, so blanks on both sides of one
    // still shrink to a single blank.
    if (c >= 1 && c <= 5) continue;
    // One `pop_back` is enough here, because the next line never lets two blanks stand together at
    // the end of `tidy`. The example above becomes "SERIAL-MODEL-1". A blank to the right of a
    // hyphen is kept.
    if (c == u'-' && !tidy.empty() && tidy.back() == u' ') tidy.pop_back();
    if (c != u' ' || (!tidy.empty() && tidy.back() != u' ')) tidy.push_back(c);
  }
  while (!tidy.empty() && tidy.back() == u' ') tidy.pop_back();
  return tidy;
}

// Empty without a medium or with the block size 0xFFFF. With 512-byte blocks and a last block of
// 976773167, the size is 500107862016 bytes and the text "(500.1GB)"; the tenth is cut off, not
// rounded.
String Capacity(const BlockIoMedia& media) {
  constexpr uint32_t kNoBlockSize = 0xFFFF;
  constexpr uint64_t kGigabyte = 1000000000;
  if (!media.present || media.blockSize == kNoBlockSize) return {};
  // `lastBlock` is the number of the last block, hence the one added for the count. The block size
  // is widened first so that the product is formed in 64 bits.
  const uint64_t bytes = uint64_t{media.blockSize} * (media.lastBlock + 1);
  if (bytes >= kGigabyte) {
    return Format(u"(%d.%dGB)", static_cast<int>(bytes / kGigabyte), static_cast<int>(bytes % kGigabyte / 100000000));
  }
  // Below a gigabyte the unit is 2^20 bytes, unlike the decimal one above: 536870912 bytes read
  // "(512MB)".
  return Format(u"(%dMB)", static_cast<int>(bytes >> 20));
}

constexpr size_t kPortSlots = 20;
// Whole multiples of the line limit: 1420 is ten lines of 142 characters, 994 is seven. The
// headings such as "AHCI:" count toward them too.
constexpr size_t kSataTextLimit = 1420, kNvmeTextLimit = 1420, kUsbTextLimit = 994;
constexpr size_t kLineLimit = 142;  // characters of a port line, its line end included

// A drive's line, cut to the line limit: a long name loses its end, never the line end.
String PortLine(String line) {
  if (line.size() > kLineLimit) {
    line.resize(kLineLimit - 1);
    line.push_back(u'\n');
  }
  return line;
}

// Adds as much of `more` as still fits. The comparison comes before the subtraction because the
// sizes are unsigned: a text already past the limit would otherwise give a huge room instead of
// none.
void AppendLimited(String& text, const String& more, size_t limit) {
  const size_t room = text.size() < limit ? limit - text.size() : 0;
  text += more.substr(0, room);
}

// The device takes its slot, or the next free one after it.
void PlaceLine(std::array<String, kPortSlots>& slots, uint8_t slot, String line) {
  // With slot 2 taken and slot 3 free, a line for slot 2 lands in 3. The search does not wrap
  // around, so a line is dropped when every slot from its own to the last is taken.
  for (size_t at = slot; at < kPortSlots; ++at) {
    if (!slots[at].empty()) continue;
    slots[at] = std::move(line);
    return;
  }
}

// ----- port labels

constexpr uint8_t kNone = 0xFF;
constexpr uint8_t kSataDevice = 23;
// The host bridge's register of slot sharing, bits 28 to 30, through the configuration window.
constexpr uint64_t kConfigWindow = 0xE0000000;
constexpr uint64_t kHostBridgeRegister = 0xE4;

// One way to recognise a connector. A row matches when the SATA port, both pads and the setup byte
// agree; `kNoPad` and a `setupOffset` of 0 switch off their checks, so byte 0 of the store cannot
// serve as a condition.
struct SataLabel {
  uint8_t port;
  uint32_t pad1;
  uint8_t level1;
  uint32_t pad2;
  uint8_t level2;
  const char16_t* label;
  uint8_t slot;
  uint16_t setupOffset;
  uint8_t setupValue;
};
constexpr uint32_t kNoPad = 0xFF;
// The order of the rows matters, because the last matching one wins. Port 1 matches "SATA6G_2"
// without further checks; if both pads of an "M.2_1" row read 0 and setup byte 2003 is 0 or 1,
// that later row replaces the label and moves the drive from slot 1 to slot 6.
constexpr SataLabel SataPortLabelTable[] = {
    {0, kNoPad, 0, kNoPad, 0, u"SATA6G_1", 0, 0, 0},
    {1, kNoPad, 0, kNoPad, 0, u"SATA6G_2", 1, 0, 0},
    {2, kNoPad, 0, kNoPad, 0, u"SATA6G_3", 2, 0, 0},
    {3, kNoPad, 0, kNoPad, 0, u"SATA6G_4", 3, 0, 0},
    {4, kNoPad, 0, kNoPad, 0, u"SATA6G_5", 4, kSata56Byte, 0},
    {5, kNoPad, 0, kNoPad, 0, u"SATA6G_6", 5, kSata56Byte, 0},
    {1, 0x3010011, 0, 0x3020008, 0, u"M.2_1", 6, kM2SharingByte, 0},
    {1, 0x3010011, 0, 0x3020008, 0, u"M.2_1", 6, kM2SharingByte, 1},
    {7, 0x302000B, 0, 0x302000A, 0, u"M.2_2", 7, 0, 0},
};

// The device and function are either given directly or looked up from `rootPort` at run time. In
// the latter case the row's own `kNone` values are overwritten before the comparison.
struct SlotLabel {
  uint8_t device, function;  // kNone: from the root-port number
  uint8_t hostBridgeField;   // kNone: no check
  uint8_t rootPort;          // kNone: none
  uint32_t pad;
  uint8_t level;
  const char16_t* label;
  uint8_t slot;
  uint16_t setupOffset;
  uint8_t setupValue;
};
// Later rows win here as well. For device 1, function 1 with a bridge field of 0 and setup byte
// 2008 at 1, the rows give "PCIEX16_1" in slot 13; if pad 0x307000E reads 0, a later row turns
// that into "PCIEX16_2" in slot 14.
constexpr SlotLabel SlotPortLabelTable[] = {
    {kNone, kNone, kNone, 8, kNoPad, 0, u"M.2_1", 8, 0, 0},
    {kNone, kNone, kNone, 10, kNoPad, 0, u"M.2_1", 8, 0, 0},
    {kNone, kNone, kNone, 16, kNoPad, 0, u"M.2_2", 9, 0, 0},
    {kNone, kNone, kNone, 18, kNoPad, 0, u"M.2_2", 9, 0, 0},
    {kNone, kNone, kNone, 18, kNoPad, 0, u"M.2_2", 9, 0, 0},
    {kNone, kNone, kNone, 6, kNoPad, 0, u"PCIEX1_1", 10, 0, 0},
    {1, 0, kNone, kNone, kNoPad, 0, u"PCIEX16_1", 11, 0, 0},
    {1, 0, kNone, kNone, 0x307000E, 0, u"PCIEX16_1", 12, 0, 0},
    {1, 1, kNone, kNone, 0x307000E, 0, u"PCIEX16_2", 12, 0, 0},
    {1, 0, 0, kNone, kNoPad, 0, u"PCIEX16_1", 13, kSlotSplitByte, 1},
    {1, 1, 0, kNone, kNoPad, 0, u"PCIEX16_1", 13, kSlotSplitByte, 1},
    {1, 2, 0, kNone, kNoPad, 0, u"PCIEX16_1", 13, kSlotSplitByte, 1},
    {1, 1, 0, kNone, 0x307000E, 0, u"PCIEX16_2", 14, kSlotSplitByte, 1},
    {1, 2, 0, kNone, 0x307000E, 0, u"PCIEX16_2", 14, kSlotSplitByte, 1},
    {kNone, kNone, kNone, 7, kNoPad, 0, u"PCIEX1_2", 15, 0, 0},
    {kNone, kNone, kNone, 20, 0x3070010, 0, u"PCIEX16_3", 16, 0, 0},
};

// Tells whether a table row's pad condition holds. A pad that cannot be read counts as a mismatch,
// so the row is passed over; the address test covers a board that does not supply the reading
// function.
bool PadReads(uint32_t pad, uint8_t level) {
  if (pad == kNoPad) return true;
  uint32_t read = 0;
  if (&ReadGpioPadLevel == nullptr || Failed(ReadGpioPadLevel(pad, &read))) return false;
  return read == level;
}

struct PciPlace {
  uint8_t device = 0, function = 0;
};

// The PCI device on bus 0 above the device: the first PCI node of its path.
std::optional<PciPlace> FindRootPortLocation(const DevicePath& path) {
  for (const DevicePathNode& node : path.Nodes()) {
    if (auto pci = node.As<PciNode>()) return PciPlace{pci->device, pci->function};
  }
  return std::nullopt;
}

// The first USB or NVMe node on the path decides. Without one, `port.kind` keeps its value, so a
// plain SATA drive can stay at `kNone`; the storage summary lists such drives with the SATA ones.
void KindFromPath(const DevicePath& path, PortLabel& port) {
  for (const DevicePathNode& node : path.Nodes()) {
    if (node.kind == UsbNode::kKind) {
      port.kind = PortKind::kUsb;
      return;
    }
    if (node.kind == NvmeNamespaceNode::kKind) {
      port.kind = PortKind::kNvme;
      return;
    }
  }
}

// The bus of the PCI device that the path runs through, as its PCI I/O tells it.
std::optional<size_t> PciBusOf(const DevicePath& path) {
  const auto device = LocateDevice(PciIoProtocol::kGuid, path);
  if (!device) return std::nullopt;
  auto* io = HandleProtocol<PciIoProtocol>(device->handle);
  size_t segment = 0, bus = 0, number = 0, function = 0;
  if (io == nullptr || io->GetLocation == nullptr || Failed(io->GetLocation(io, &segment, &bus, &number, &function)))
    return std::nullopt;
  return bus;
}

// Looks the device up in the SATA table. The kind is filled in even when no label is found, so a
// caller must go by the status and not by a changed `port`.
Status GetPchPortLabel(const DevicePath& path, const CachedStore& setup, const CachedStore& pch, PortLabel& port) {
  // The chipset's SATA controller sits on bus 0; a controller of the same number behind a bridge is another one.
  constexpr size_t kSataBus = 0;
  // An empty optional differs from 0, so a device whose bus cannot be found is turned away here as
  // well.
  if (PciBusOf(path) != kSataBus) {
    KindFromPath(path, port);
    return EFI_NOT_FOUND;
  }
  const auto sata = path.Find<SataNode>();
  // With mode byte 68 at 1, or without a SATA node, the port becomes 255, which no table row
  // carries, and the lookup ends without a label.
  const uint8_t sataPort = sata && pch.Byte(kSataModeByte) != 1 ? static_cast<uint8_t>(sata->port) : kNone;
  bool found = false;
  for (const DevicePathNode& node : path.Nodes()) {
    // PCI nodes beyond a USB or NVMe node are not compared.
    if (node.kind == UsbNode::kKind || node.kind == NvmeNamespaceNode::kKind) break;
    const auto pci = node.As<PciNode>();
    if (!pci) continue;
    for (const SataLabel& entry : SataPortLabelTable) {
      if (pci->device != kSataDevice || pci->function != 0 || entry.port != sataPort) continue;
      if (!PadReads(entry.pad1, entry.level1) || !PadReads(entry.pad2, entry.level2)) continue;
      if (entry.setupOffset != 0 && setup.Byte(entry.setupOffset) != entry.setupValue) continue;
      port.label = entry.label;
      port.slot = entry.slot;
      // The loop goes on after a match so that a more specific row further down can replace this
      // one.
      found = true;
    }
  }
  KindFromPath(path, port);
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// Looks up the connector by the first PCI node of the path, so a drive behind further bridges
// still gets the label of the slot they hang from. `port` is left alone when no row matches.
Status GetSlotPortLabel(const DevicePath& path, const CachedStore& setup, PortLabel& port) {
  const auto root = FindRootPortLocation(path);
  if (!root) return EFI_NOT_FOUND;
  // The mask drops bit 31: a register value of 0x90000000 gives 1, not 9.
  const uint8_t field = static_cast<uint8_t>((hw::ReadMmio<uint32_t>(kConfigWindow + kHostBridgeRegister) >> 28) & 0x7);
  bool found = false;
  for (const SlotLabel& entry : SlotPortLabelTable) {
    uint32_t device = entry.device, function = entry.function;
    if (entry.rootPort != kNone) {
      // A root port that cannot be resolved skips its row only; the others are still tried.
      if (&ReadRootPortLocation == nullptr || Failed(ReadRootPortLocation(entry.rootPort, &device, &function))) {
        continue;
      }
    }
    if (device != root->device || function != root->function) continue;
    if (entry.hostBridgeField != kNone && entry.hostBridgeField != field) continue;
    if (!PadReads(entry.pad, entry.level)) continue;
    if (entry.setupOffset != 0 && setup.Byte(entry.setupOffset) != entry.setupValue) continue;
    port.label = entry.label;
    port.slot = entry.slot;
    found = true;
  }
  if (!found) return EFI_NOT_FOUND;
  KindFromPath(path, port);
  if (const auto sata = path.Find<SataNode>(); sata && port.label.starts_with(u"SATA")) {
    port.label += Format(u"%d", sata->port + 1);
    port.kind = PortKind::kSata;
  }
  return EFI_SUCCESS;
}

// ----- tuning presets

struct Preset {
  // The values index the `stores` array in `ApplyTuningPreset`, so the two must keep the same
  // order.
  enum Store : uint8_t { kSetup, kOverclock, kCpu, kSa, kPch } store;
  uint16_t offset;
  uint8_t normal, powerSaving;  // the byte for "Setup" byte 2022 = 0 and = 1
};
// A marker that is replaced before writing. A preset byte that should really be 0xFE could not be
// entered in the table.
constexpr uint8_t kBySignature = 0xFE;  // 3 for the one processor family, else 2
constexpr Preset kPresetBytes[] = {
    {Preset::kCpu, 9, 255, 1},  {Preset::kCpu, 15, 255, 1},
    {Preset::kCpu, 70, 255, 8}, {Preset::kCpu, 11, 255, 1},
    {Preset::kSa, 62, 1, 1},    {Preset::kSa, 811, 0, 2},
    {Preset::kSa, 815, 0, 2},   {Preset::kSa, 382, 0, kBySignature},
    {Preset::kSa, 87, 0, 3},    {Preset::kSa, 91, 3, 3},
    {Preset::kPch, 142, 0, 1},  {Preset::kPch, 1270, 0, kBySignature},
};
constexpr uint16_t kPresetZeroWords[] = {68, 72, 1435};
constexpr uint16_t kPresetZeroLong = 1437;
constexpr uint16_t kPresetAutoTexts[] = {1827, 1867, 12627, 12667};
constexpr uint16_t kPchSpecial = 270;
constexpr uint32_t kNamedSignature = 0xA0650;
constexpr uint16_t kNormalPresetWord = 0x0201, kPowerSavingPresetWord = 0x0101;
constexpr uint32_t kTuningCodeType = 4;
constexpr uint32_t kNormalTuningCode = 0x0302908E, kPowerSavingTuningCode = 0x0302908D;

bool NamedProcessor() { return GetCpuSignature() == kNamedSignature; }

// Writes the preset that belongs to setup byte 2022 into the caches; with a value above 1 it
// writes nothing. A store that was not found is an empty view, so its writes are dropped while the
// other stores still get theirs.
void ApplyTuningPreset(const CachedStore& setup, const CachedStore& overclock, const CachedStore& cpu,
                       const CachedStore& sa, const CachedStore& pch) {
  const uint8_t base = setup.Byte(kTuningBaseByte);
  if (base > 1) return;
  const bool powerSaving = base == 1;
  const uint8_t bySignature = NamedProcessor() ? 3 : 2;
  const CachedStore* stores[] = {&setup, &overclock, &cpu, &sa, &pch};
  for (const Preset& preset : kPresetBytes) {
    uint8_t value = powerSaving ? preset.powerSaving : preset.normal;
    if (value == kBySignature) value = bySignature;
    stores[preset.store]->Set(preset.offset, value);
  }
  // In power saving, PCH byte 270 becomes 3 on the named processor and 2 on others. Otherwise it
  // is 4 when both condition bytes are set, and 0 when either is zero.
  uint8_t special = powerSaving ? bySignature : 0;
  if (!powerSaving && setup.Byte(kPresetCondition1) != 0 && setup.Byte(kPresetCondition2) != 0) special = 4;
  pch.Set(kPchSpecial, special);
  for (const uint16_t word : kPresetZeroWords) overclock.SetValue<uint16_t>(word, 0);
  overclock.SetValue<uint32_t>(kPresetZeroLong, 0);
  // An array without a terminator, so that just the four characters are written. The literal
  // u"Auto" would bring a fifth, zero character and overwrite what follows in the store.
  static constexpr char16_t kAuto[4] = {u'A', u'u', u't', u'o'};
  for (const uint16_t text : kPresetAutoTexts) overclock.SetBytes(text, BytesOf(kAuto));
  setup.SetValue<uint16_t>(kPresetWord, powerSaving ? kPowerSavingPresetWord : kNormalPresetWord);
}

}  // namespace

// The returned view points at the engine's own buffer, so the caller must not free it, and a write
// through it changes the cached value directly.
CachedStore FindStore(const SetupStoreInfo& info) {
  auto* service = LocateProtocol<EngineServiceProtocol>();
  if (service == nullptr) return {};
  void* value = nullptr;
  size_t size = 0;
  const String name(info.name);
  if (Failed(service->ServiceFindVariable(name.c_str(), &info.guid, &value, &size)) || value == nullptr) return {};
  return {static_cast<uint8_t*>(value), size};
}

void InitBoardInfo() {
  // Cleared before the protocol checks: if one of the two is missing, the panels find empty texts
  // and not those of an earlier run.
  known.storage = StorageTexts{};
  if (LocateProtocol<EngineServiceProtocol>() == nullptr || LocateProtocol<BoardSensorProtocol>() == nullptr) return;
  (void)LocateProtocol<MemoryProfileProtocol>();
  if (&ReadFanSettings != nullptr) ReadFanSettings();
  BuildStorageSummary();
  // The bus clock and the ratio are read once, here, and kept.
  if (&ReadSummaryValue != nullptr) {
    (void)ReadSummaryValue(kBusClockValue);
    (void)ReadSummaryValue(kRatioValue);
  }
}

String GetDimmText(uint32_t slot) {
  String text = String(kGrey) + Format(u"%s: ", slot < kDimmSlots ? kDimmLabels[slot] : u"DIMM") + String(kWhite);
  auto* dimms = LocateProtocol<DimmInfoProtocol>();
  DimmDescription module{};
  if (dimms == nullptr || Failed(dimms->Describe(slot, &module))) return text + u"N/A";
  // Puts an end inside the buffer whatever the protocol filled in, since `%s` below reads up to a
  // zero.
  module.text[std::size(module.text) - 1] = 0;
  return Limit(text + Format(u"%s %dMB %dMHz", module.text, static_cast<int>(module.megabytes),
                             static_cast<int>(module.megahertz)));
}

// The reference stays valid, but `BuildStorageSummary` replaces the texts behind it; a caller that
// needs the old text must copy it.
const StorageTexts& GetStorageTexts() { return known.storage; }

// Collects the lines by slot first and joins them afterwards, so SATA and NVMe drives appear in
// connector order and not in the order of their handles. USB drives have no slots and are appended
// as they are found. The new texts replace the kept ones only at the end.
void BuildStorageSummary() {
  StorageTexts texts;
  std::array<String, kPortSlots> sataLines, nvmeLines;
  bool anySata = false;
  uint8_t slot = 0;
  const CachedStore pch = FindStore(kPchSetupStore);
  for (const Handle handle : LocateHandles<BlockIoProtocol>()) {
    auto* block = HandleProtocol<BlockIoProtocol>(handle);
    // Partitions have block devices of their own; skipping them keeps a drive from being listed
    // again for each partition.
    if (block == nullptr || block->media == nullptr || block->media->logicalPartition) continue;
    std::optional<String> name;
    if (auto fromDrivers = GetDeviceNameFromDrivers(handle)) {
      name = std::move(*fromDrivers);
    } else {
      if (auto legacy = GetLegacyDeviceName(handle)) name = std::move(*legacy);
    }
    // A drive that neither the drivers nor the legacy names can name is left out.
    if (!name) continue;
    *name = TrimmedName(*name);
    PortLabel port;
    // A drive without a label starts from the slot of the drive before it. After one labelled for
    // slot 2, it asks for 2 as well, and `PlaceLine` moves it to the next free slot if both are of
    // the same kind.
    port.slot = slot;
    const bool labelled = Succeeded(GetDevicePortLabel(handle, port));
    if (!labelled) KindFromPath(DevicePathOf(handle), port);
    slot = port.slot;
    const String capacity = Capacity(*block->media);
    const String label = labelled && !port.label.empty() ? Format(u"%s: ", port.label) : String();
    if (port.kind == PortKind::kNvme) {
      if (texts.nvme.empty()) texts.nvme = u"NVME:\n";
      PlaceLine(nvmeLines, port.slot,
                PortLine(String(kGrey) + label + String(kWhite) + Format(u"%s %s\n", *name, capacity)));
    } else if (port.kind == PortKind::kUsb) {
      if (texts.usb.empty()) texts.usb = u"USB:\n";
      AppendLimited(texts.usb,
                    PortLine(capacity.empty() ? Format(u"%s\n", *name) : Format(u"%s %s\n", *name, capacity)),
                    kUsbTextLimit);
    } else {
      if (!anySata) texts.sata = pch.Byte(kSataModeByte) == 1 ? u"RAID:\n" : u"AHCI:\n";
      anySata = true;
      PlaceLine(sataLines, port.slot,
                PortLine(String(kGrey) + label + String(kWhite) +
                         (capacity.empty() ? Format(u"%s\n", *name) : Format(u"%s %s\n", *name, capacity))));
    }
  }
  for (const String& line : sataLines) AppendLimited(texts.sata, line, kSataTextLimit);
  for (const String& line : nvmeLines) AppendLimited(texts.nvme, line, kNvmeTextLimit);
  known.storage = std::move(texts);
}

Status GetDevicePortLabel(Handle device, PortLabel& port) {
  const DevicePath path = DevicePathOf(device);
  if (path.empty()) return EFI_NOT_FOUND;
  const CachedStore setup = FindStore(kSetupStore);
  const CachedStore pch = FindStore(kPchSetupStore);
  // Both lookups work on a copy, so the caller's `port`, including the slot it passed in, is
  // unchanged on failure. The slot table is consulted only when the SATA table gave no label.
  PortLabel found = port;
  if (Succeeded(GetPchPortLabel(path, setup, pch, found)) || Succeeded(GetSlotPortLabel(path, setup, found))) {
    if (found.label.size() > 20) found.label.resize(20);
    port = std::move(found);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// Either pointer may be null. Without the store the mode reads as 0.
void GetTuningMode(uint8_t* mode, uint8_t* count) {
  const CachedStore setup = FindStore(kSetupStore);
  if (mode != nullptr) *mode = setup.Byte(kTuningModeByte);
  if (count != nullptr) *count = kTuningModes;
}

void SetTuningMode(uint8_t mode) {
  const CachedStore setup = FindStore(kSetupStore);
  // Choosing the current mode again does nothing, so it neither rewrites the preset nor asks for a
  // reset.
  if (!setup || setup.Byte(kTuningModeByte) == mode || kTuningModeByte >= setup.size) return;
  setup.Set(kTuningModeByte, mode);
  // The mode byte must be written first, because this call reads the mode back from the store.
  ApplySystemTuningMode();
  ResetRequiredFlag = true;
}

void SyncSystemTuningMode() {
  const CachedStore setup = FindStore(kSetupStore);
  if (!setup || kTuningBaseByte >= setup.size) return;
  // If 0 was remembered and the byte is now 1, the mode becomes 3. The remembered value is not
  // updated here, so the mode is set to 3 on each further call until the two agree again.
  if (known.tuningBase == 0xFF) known.tuningBase = setup.Byte(kTuningBaseByte);
  // The setting behind the preset was changed elsewhere: the mode is the user's own.
  if (setup.Byte(kTuningBaseByte) != known.tuningBase) setup.Set(kTuningModeByte, 3);
}

// Accepts the present base byte as the known one, so the next sync does not take it for a change.
void RememberTuningBase() {
  const CachedStore setup = FindStore(kSetupStore);
  if (setup && kTuningBaseByte < setup.size) known.tuningBase = setup.Byte(kTuningBaseByte);
}

// Turns the mode into the base byte and then applies the preset for that byte. Modes 0 and 1 share
// base 0 and differ only in the status code, which mode 1 does not report.
void ApplySystemTuningMode() {
  const CachedStore setup = FindStore(kSetupStore);
  if (!setup) return;
  switch (setup.Byte(kTuningModeByte)) {
    case 0:
      setup.Set(kTuningBaseByte, 0);
      // Kept in step with the byte just written; otherwise `SyncSystemTuningMode` would take this
      // write for a change from elsewhere and switch the mode to 3.
      known.tuningBase = 0;
      ReportStatusCodeSimple(kTuningCodeType, kNormalTuningCode);
      break;
    case 1:
      setup.Set(kTuningBaseByte, 0);
      known.tuningBase = 0;
      break;
    case 2:
      setup.Set(kTuningBaseByte, 1);
      known.tuningBase = 1;
      ReportStatusCodeSimple(kTuningCodeType, kPowerSavingTuningCode);
      break;
    // Other modes leave the base byte as it is, and the preset below follows whatever it holds.
    default: break;
  }
  ApplyTuningPreset(setup, FindStore(kOverclockStore), FindStore(kCpuSetupStore), FindStore(kSaSetupStore),
                    FindStore(kPchSetupStore));
}

// A missing store reads as 0 and therefore as RAID off.
bool GetRaidMode() { return FindStore(kPchSetupStore).Byte(kSataModeByte) == 1; }

void SetRaidMode(bool on) {
  const CachedStore pch = FindStore(kPchSetupStore);
  // Byte 67 is set to 1 whether RAID is switched on or off; only byte 68 carries the choice.
  pch.Set(kRaidSetByte, 1);
  pch.Set(kSataModeByte, on ? 1 : 0);
}

}  // namespace foyer::gui

namespace foyer {

// The POST summary's and the boot names' view of the connectors.
Status GetDevicePortLabel(Handle device, std::span<char16_t> label, PortKind* kind) {
  gui::PortLabel port;
  // Returns early when no connector is known, leaving `label` and `kind` unwritten. An empty span
  // or a null `kind` means that the caller does not want that part.
  TRY(gui::GetDevicePortLabel(device, port));
  if (!label.empty()) CopyTerminated(label, port.label);
  if (kind != nullptr) *kind = port.kind;
  return EFI_SUCCESS;
}

}  // namespace foyer
