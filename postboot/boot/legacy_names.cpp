#include "postboot/boot/legacy_names.h"

#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"
#include "platform/base/format.h"
#include "platform/hardware/access.h"
#include "platform/services/device_path.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/boot/option_names.h"
#include "strings/foyer/boot.h"

namespace foyer {
namespace {

constexpr size_t kNameLength = LegacyGroupMember::kNameLength;
constexpr size_t kLegacyNameLimit = 100;          // the room that the drive names of hard-drive options have
constexpr size_t kIdentifyCapabilities = 76 * 2;  // word 76 of IDENTIFY: the serial interface's speeds
constexpr uint16_t kSerialSpeeds = 0x0006;        // 1.5 or 3.0 Gb/s
constexpr uint8_t kUsbPhysicalClass = 5, kUsbMassStorageClass = 8;

String Cut(String text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// The ASCII text at a real-mode address, read through the hardware seam.
String LowMemoryText(uint32_t address, size_t limit) {
  String text;
  for (size_t c = 0; address != 0 && c < limit; ++c) {
    const auto byte = hw::ReadMmio<uint8_t>(address + c);
    if (byte == 0) break;
    text.push_back(static_cast<char16_t>(byte));
  }
  return text;
}

// Whether the IDENTIFY data of the drive at the BBS index reports serial interface speeds: a SATA drive behind an
// IDE-compatible controller. Index 1 is the master of the first channel, 2 its slave, 3 the next master, and on.
bool IsSerialDrive(uint16_t index, ByteSpan hddInfo) {
  if (index == 0) return false;
  const size_t channel = (index - 1u) / 2;
  const size_t identify = index % 2 != 0 ? hdd_info::kMasterIdentify : hdd_info::kSlaveIdentify;
  const auto word = ReadAt<uint16_t>(hddInfo, channel * hdd_info::kEntrySize + identify + kIdentifyCapabilities);
  return word && *word != 0xFFFF && (*word & kSerialSpeeds) != 0;
}

template <typename T>
T Field(const DevicePathNode& node, size_t offset) {
  return ReadAt<T>(node.bytes, offset).ValueOr(T{});
}

// The name of one messaging node, when its subtype names a device and the node holds the fields it needs.
std::optional<String> NodeName(const DevicePathNode& node, uint16_t index, ByteSpan hddInfo) {
  // The bytes each subtype's fields need, header included; 0 for a subtype that names no device.
  constexpr size_t kFieldsEnd[] = {0, 6, 8, 24, 4, 5, 8, 0, 0, 48, 4, 10, 14, 38, 16, 9, 0, 5, 6, 16};
  const uint8_t subtype = node.kind.subtype;
  if (subtype >= std::size(kFieldsEnd) || kFieldsEnd[subtype] == 0 || node.bytes.size() < kFieldsEnd[subtype]) {
    return std::nullopt;
  }
  switch (subtype) {
    case 1: {  // ATAPI
      const unsigned drive = 2u * Field<uint8_t>(node, 4) + Field<uint8_t>(node, 5);
      constexpr StringId kChannels[] = {str::kLegacyPrimaryMaster, str::kLegacyPrimarySlave,
                                        str::kLegacySecondaryMaster, str::kLegacySecondarySlave};
      if (drive >= std::size(kChannels) || IsSerialDrive(index, hddInfo)) {
        return Format(OwnText(str::kLegacySataPort), drive);
      }
      return OwnText(kChannels[drive]);
    }
    case 2: return Format(OwnText(str::kLegacyScsi), Field<uint16_t>(node, 4), Field<uint16_t>(node, 6));
    case 3: return Format(OwnText(str::kLegacyFibreChannel), Field<uint64_t>(node, 8), Field<uint64_t>(node, 16));
    case 4: return OwnText(str::kLegacy1394);
    case 5: return Format(OwnText(str::kLegacyUsbPort), Field<uint8_t>(node, 4));
    case 6: return Format(OwnText(str::kLegacyI2o), Field<uint32_t>(node, 4));
    case 9: return Format(OwnText(str::kLegacyInfiniBand), Field<uint64_t>(node, 40));
    case 10: return OwnText(str::kLegacyVendor);
    case 11: {
      std::string ascii;
      for (const char16_t c : FormatMacAddress(node.bytes.subspan(4, 6))) ascii.push_back(static_cast<char>(c));
      return Format(OwnText(str::kLegacyMac), ascii);
    }
    case 12: return Format(OwnText(str::kLegacyIpv4), Field<uint16_t>(node, 12));
    case 13: return Format(OwnText(str::kLegacyIpv6), Field<uint16_t>(node, 36));
    case 14: return Format(OwnText(str::kLegacyUart), Field<uint64_t>(node, 8));
    case 15: {
      const uint8_t deviceClass = Field<uint8_t>(node, 8);
      const StringId text = deviceClass == kUsbPhysicalClass      ? str::kLegacyUsbPhysical
                            : deviceClass == kUsbMassStorageClass ? str::kLegacyUsbMassStorage
                                                                  : str::kLegacyUsbClass;
      return Format(OwnText(text), deviceClass);
    }
    case 17: return Format(OwnText(str::kLegacyUsbLogical), Field<uint8_t>(node, 4));
    case 18: return Format(OwnText(str::kLegacyUsbSata), Field<uint16_t>(node, 4));
    case 19: return Format(OwnText(str::kLegacyUsbIscsi), Field<uint64_t>(node, 8));
    default: return std::nullopt;
  }
}

std::optional<String> DeviceTypeName(uint16_t type) {
  switch (type) {
    case bbs_device::kFloppy: return OwnText(str::kLegacyFloppy);
    case bbs_device::kHardDisk: return OwnText(str::kLegacyHardDisk);
    case bbs_device::kCdRom: return OwnText(str::kLegacyCdRom);
    case bbs_device::kUsb: return OwnText(str::kLegacyUsbType);
    case bbs_device::kNetwork: return OwnText(str::kLegacyNetwork);
    case bbs_device::kBev: return OwnText(str::kLegacyBev);
    default: return std::nullopt;
  }
}

}  // namespace

Result<String> GetLegacyPathDeviceName(Handle device, uint16_t index, ByteSpan hddInfo) {
  if (device == nullptr || GetHandleDevicePath(device) == nullptr) return EFI_NOT_FOUND;
  const DevicePath path = DevicePathOf(device);
  std::optional<String> name;
  for (const DevicePathNode& node : path.Nodes()) {
    if (node.kind.type != NodeType::Messaging) continue;
    if (auto named = NodeName(node, index, hddInfo)) name = Cut(std::move(*named), kNameLength);
  }
  if (!name) return EFI_NOT_FOUND;
  return std::move(*name);
}

String FormatBbsDeviceName(const BbsTableEntry& entry, uint16_t index, ByteSpan hddInfo) {
  const String unknown = OwnText(str::kLegacyUnknown);
  const auto path = GetLegacyPathDeviceName(reinterpret_cast<Handle>(entry.deviceHandle), index, hddInfo);
  const auto type = DeviceTypeName(entry.deviceType);
  return Cut(Format(u"%s %s", path ? *path : unknown, type ? *type : unknown), kNameLength);
}

String GetBbsDeviceName(const BbsTableEntry& entry, uint16_t index, ByteSpan hddInfo) {
  if (const uint32_t address = entry.DescriptionAddress(); address != 0) return LowMemoryText(address, kNameLength);
  return FormatBbsDeviceName(entry, index, hddInfo);
}

Result<String> GetLegacyDeviceName(Handle device) {
  const BbsTable table = TRY(GetBbsTable());
  const DevicePath path = DevicePathOf(device);
  String name;
  for (const BbsTableEntry& entry : table.entries) {
    const auto recorded = reinterpret_cast<Handle>(entry.deviceHandle);
    if (recorded == nullptr || GetHandleDevicePath(recorded) == nullptr || DevicePathOf(recorded) != path) continue;
    name = LowMemoryText(entry.DescriptionAddress(), kLegacyNameLimit);
  }
  return name;
}

}  // namespace foyer
