#include "postboot/boot/option_names.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/services/controller_name.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/boot/legacy_names.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"

namespace foyer {
namespace {

constexpr uint64_t kBytesPerGigabyte = 1'000'000'000;
constexpr uint64_t kBytesPerTenthGigabyte = 100'000'000;
constexpr unsigned kMegabyteShift = 20;
constexpr uint32_t kUnknownBlockSize = 0xFFFF;
constexpr size_t kLabelLength = 20;
constexpr size_t kDriverNameLength = 100;
constexpr uint8_t kNetworkClass = 2;
constexpr uint32_t kSubclassOffset = 0x0A, kBaseClassOffset = 0x0B;
constexpr StringView kNetworkPrefix = u"UEFI: ";

String TrimRight(StringView text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return String(text);
}

// Drivers pad fixed-width fields such as serial numbers and models with spaces: a run of them reads as one space,
// or as nothing before the hyphen that starts the next field.
String WithoutPadding(StringView text) {
  String result;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u' ') {
      result += text[i++];
      continue;
    }
    const size_t end = std::min(text.find_first_not_of(u' ', i), text.size());
    const bool padding = end - i > 1;
    if (!padding || end == text.size() || text[end] != u'-') result += u' ';
    i = end;
  }
  return result;
}

BlockIoProtocol* BlockIoOf(Handle handle) { return HandleProtocol<BlockIoProtocol>(handle); }

bool IsWholeDisk(Handle handle) {
  BlockIoProtocol* blockIo = BlockIoOf(handle);
  return blockIo != nullptr && blockIo->media != nullptr && !blockIo->media->logicalPartition;
}

struct PortLabel {
  String text;
  PortKind kind = PortKind::kNone;
};

std::optional<PortLabel> LabelOf(Handle device) {
  if (!PortLabelsKnown()) return std::nullopt;
  std::array<char16_t, kLabelLength + 1> buffer{};
  PortLabel label;
  if (Failed(GetDevicePortLabel(device, buffer, &label.kind))) return std::nullopt;
  label.text = String(ViewOf(buffer.data()));
  return label;
}

void NameUefiOption(BootOptionRecord& record) {
  const auto nodes = record.devicePath.Nodes();
  if (!nodes.empty() && nodes.front().kind == HardDriveNode::kKind) {
    if (auto name = GetHardDriveOptionName(record.devicePath, record.description))
      record.description = TrimRight(*name);
    return;
  }
  if (auto size = GetMediaSizeText(record.devicePath)) record.description = TrimRight(record.description) + *size;

  // A network controller gets its port label and MAC address in front.
  const auto pci = LocateDevice(PciIoProtocol::kGuid, record.devicePath);
  if (!pci) return;
  auto* io = HandleProtocol<PciIoProtocol>(pci->handle);
  uint8_t subclass = 0, baseClass = 0;
  if (io == nullptr || Failed(io->PciRead(io, PciIoProtocol::kWidth8, kSubclassOffset, 1, &subclass)) ||
      Failed(io->PciRead(io, PciIoProtocol::kWidth8, kBaseClassOffset, 1, &baseClass))) {
    return;
  }
  if (baseClass != kNetworkClass && subclass != 0) return;
  const auto label = LabelOf(pci->handle);
  if (!label) return;
  const auto mac = GetMacAddressText(record.devicePath);
  const String labelText = mac ? Format(u"%s %s", label->text, *mac) : Format(u"%s ", label->text);
  StringView rest = record.description;
  if (rest.starts_with(kNetworkPrefix)) rest.remove_prefix(kNetworkPrefix.size());
  record.description = Format(u"UEFI: %s %s", labelText, TrimRight(rest));
}

// A member of a legacy group gets the size of its medium behind its name and, unless it is on USB, its connector
// label in front, in place of the "P1: " that some option ROMs put there.
void NameLegacyMembers(BootOptionRecord& record, const BbsTable& table) {
  constexpr size_t kLength = LegacyGroupMember::kNameLength;
  for (LegacyGroupMember& member : record.members) {
    const BbsTableEntry* entry = table.At(member.bbsIndex);
    if (entry == nullptr || entry->deviceHandle == 0) continue;
    const auto device = reinterpret_cast<Handle>(entry->deviceHandle);
    if (GetHandleDevicePath(device) == nullptr) continue;
    if (auto size = GetMediaSizeText(DevicePathOf(device))) member.name = TrimRight(member.name) + *size;
    if (member.name.size() > kLength) member.name.resize(kLength);
    const auto label = LabelOf(device);
    if (!label || label->kind == PortKind::kUsb) continue;
    StringView name = member.name;
    if (name.size() >= 3 && name[0] == u'P' && IsDigit(name[1]) && name[2] == u':') {
      name.remove_prefix(std::min<size_t>(4, name.size()));
    }
    member.name = Format(u"%s: %s", label->text, name);
    if (member.name.size() > kLength) member.name.resize(kLength);
  }
}

}  // namespace

Handle GetWholeDiskBlockIoPath(Handle handle) {
  if (BlockIoOf(handle) == nullptr || IsWholeDisk(handle)) return handle;
  for (DevicePath path = WithoutLastNode(DevicePathOf(handle)); !path.empty(); path = WithoutLastNode(path)) {
    const auto found = LocateDevice(BlockIoProtocol::kGuid, path);
    if (found && IsWholeDisk(found->handle)) return found->handle;
  }
  return handle;
}

Result<String> GetMediaSizeText(const DevicePath& path) {
  const LocatedDevice device = TRY(LocateDevice(BlockIoProtocol::kGuid, path));
  BlockIoProtocol* disk = BlockIoOf(GetWholeDiskBlockIoPath(device.handle));
  if (disk == nullptr || disk->media == nullptr) return EFI_NOT_FOUND;
  const BlockIoMedia& media = *disk->media;
  if (media.logicalPartition || !media.present || media.blockSize == kUnknownBlockSize) return EFI_NOT_FOUND;
  const uint64_t bytes = uint64_t{media.blockSize} * (media.lastBlock + 1);
  if (const auto gigabytes = static_cast<uint32_t>(bytes / kBytesPerGigabyte); gigabytes != 0) {
    return Format(u" (%d.%dGB)", gigabytes, (bytes % kBytesPerGigabyte) / kBytesPerTenthGigabyte);
  }
  return Format(u" (%dMB)", bytes >> kMegabyteShift);
}

String FormatMacAddress(ByteSpan address) {
  std::array<uint8_t, 6> a{};
  std::copy_n(address.begin(), std::min(address.size(), a.size()), a.begin());
  return Format(u"%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

Result<String> GetMacAddressText(const DevicePath& path) {
  const MacAddressNode mac = TRY(path.Find<MacAddressNode>());
  return FormatMacAddress(ByteSpan(mac.address, 6));
}

Result<String> GetControllerNameFromDrivers(Handle controller, Handle child, bool* isChild) {
  if (auto name = AskControllerName(controller, child, isChild)) return *name;
  return EFI_NOT_FOUND;
}

Result<String> GetDeviceNameFromDrivers(Handle handle) {
  if (auto name = AskDeviceName(handle)) return *name;
  return EFI_NOT_FOUND;
}

Result<String> GetDriverDeviceName(Handle handle) {
  String name = TRY(GetDeviceNameFromDrivers(GetWholeDiskBlockIoPath(handle)));
  if (name.size() > kDriverNameLength) name.resize(kDriverNameLength);
  name = TrimRight(WithoutPadding(name));
  if (name.empty()) return EFI_NOT_FOUND;
  return name;
}

Result<String> GetHardDriveOptionName(const DevicePath& shortForm, StringView description) {
  const DevicePath full = TRY(ExpandHardDrivePath(shortForm));
  if (!LocateDevice(SimpleFileSystemProtocol::kGuid, full)) {
    return Format(OwnText(str::kDriveNotPresent), description);
  }
  const LocatedDevice partition = TRY(LocateDevice(BlockIoProtocol::kGuid, full));
  const Handle disk = GetWholeDiskBlockIoPath(partition.handle);
  if (disk == partition.handle) return EFI_NOT_FOUND;

  auto name = GetDriverDeviceName(disk);
  if (!name) {
    if (auto legacy = GetLegacyDeviceName(disk); legacy && !legacy->empty()) name = std::move(*legacy);
  }
  // A description that already carries the disk's own name does not get it twice.
  if (name && description.find(*name) != StringView::npos) name = EFI_NOT_FOUND;
  const auto label = LabelOf(disk);
  String text;
  if (!label || label->kind == PortKind::kUsb) {
    text = name ? Format(u"%s (%s)", description, *name) : String(description);
  } else {
    text =
        name ? Format(u"%s (%s: %s)", description, label->text, *name) : Format(u"%s (%s)", description, label->text);
  }
  if (auto size = GetMediaSizeText(DevicePathOf(disk))) text += *size;
  return text;
}

void UpdateBootOptionNames() {
  // Without a Legacy BIOS the legacy groups keep the names they were built with.
  const Result<BbsTable> table = GetBbsTable();
  for (BootOptionRecord& record : BootOptions.records) {
    if (!record.IsLegacy()) {
      NameUefiOption(record);
    } else if (table) {
      NameLegacyMembers(record, *table);
    }
  }
}

}  // namespace foyer
