#include "board/boot/boot_manager.h"

#include <algorithm>

#include "board/boot/variables.h"
#include "platform/services/controller_name.h"
#include "platform/services/event.h"
#include "platform/services/file.h"
#include "platform/services/load_option.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"

namespace foyer::board {
namespace {

constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr StringView kRemovableMediaFile = u"\\EFI\\BOOT\\BOOTX64.EFI";
constexpr uint32_t kActive = 0x1;
constexpr uint16_t kMaxOptionNumber = 0xFFFF;

constexpr NodeKind kNvmeNode = NvmeNamespaceNode::kKind;
constexpr NodeKind kSataNode = SataNode::kKind;
constexpr NodeKind kUsbNode = UsbNode::kKind;
constexpr NodeKind kAtapiNode{NodeType::Messaging, 1};

// Slot 0 of the POST protocol, which Foyer installs: it runs POST, setup and the boot.
struct PostHandshakeSlot {
  static constexpr Guid kGuid = "8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF"_guid;
  Status(EFIAPI* Handshake)();
};

void ConnectAllDevices() {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
}

bool HoldsRemovableMediaFile(Handle volume) {
  auto root = File::OpenVolume(volume);
  if (!root) return false;
  return static_cast<bool>(root->Open(kRemovableMediaFile, FileMode::Read));
}

StringView KindOf(const DevicePath& path) {
  if (path.Contains(kUsbNode)) return u"USB drive";
  if (path.Contains(kNvmeNode)) return u"NVMe disk";
  if (path.Contains(kSataNode) || path.Contains(kAtapiNode)) return u"SATA disk";
  return u"disk";
}

// The whole disk that holds a volume: the nearest Block I/O on its path that is not a partition.
Handle WholeDiskOf(const DevicePath& volumePath) {
  for (DevicePath path = volumePath; !path.empty(); path = WithoutLastNode(path)) {
    const auto found = LocateDevice(BlockIoProtocol::kGuid, path);
    if (!found) return nullptr;
    auto* blockIo = HandleProtocol<BlockIoProtocol>(found->handle);
    if (blockIo != nullptr && blockIo->media != nullptr && !blockIo->media->logicalPartition) return found->handle;
    path = DevicePathOf(found->handle);
  }
  return nullptr;
}

// Drivers pad fixed-width fields (serial number, model) with spaces: a run of them reads as one space, or as
// nothing before the hyphen that starts the next field.
String WithoutPadding(StringView text) {
  String result;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u' ') {
      result += text[i++];
      continue;
    }
    const size_t end = std::min(text.find_first_not_of(u' ', i), text.size());
    if (end != text.size() && text[end] != u'-') result += u' ';
    i = end;
  }
  while (!result.empty() && result.front() == u' ') result.erase(result.begin());
  return result;
}

// The disk's own name from its driver: for an NVMe namespace its serial number, model and namespace, for a SATA
// disk its model.
std::optional<String> DiskName(const DevicePath& volumePath) {
  const Handle disk = WholeDiskOf(volumePath);
  if (disk == nullptr) return std::nullopt;
  const std::optional<String> name = AskDeviceName(disk);
  if (!name) return std::nullopt;
  String plain = WithoutPadding(*name);
  if (plain.empty()) return std::nullopt;
  return plain;
}

// What the option of a volume is called: the kind of bus the disk is on and, so that two disks of a kind differ,
// the disk's own name.
String DescriptionFor(const DevicePath& volumePath) {
  if (auto name = DiskName(volumePath)) return Format(u"UEFI: %s %s", KindOf(volumePath), *name);
  return Format(u"UEFI: %s", KindOf(volumePath));
}

// A partition is named by its hard-drive node alone, so that the option survives a move to another port; a USB
// stick by its whole path.
DevicePath OptionPathFor(const DevicePath& volumePath) {
  const auto nodes = volumePath.Nodes();
  DevicePath path;
  if (!volumePath.Contains(kUsbNode) && !nodes.empty() && nodes.back().kind == HardDriveNode::kKind) {
    path = AppendDevicePathNodeCopy(std::move(path), nodes.back());
  } else {
    path = volumePath;
  }
  return ConcatDevicePaths(std::move(path), BuildFileDevicePath(nullptr, kRemovableMediaFile));
}

std::vector<uint16_t> ReadOrder() {
  std::vector<uint16_t> order;
  if (const auto value = ReadVariableAlloc(kBootOrder)) {
    for (size_t at = 0; at + 2 <= value->size(); at += 2) order.push_back(ReadAt<uint16_t>(*value, at).ValueOr(0));
  }
  return order;
}

// Every Boot#### that exists, with its path, whether the order lists it or not: an option the user took out of the
// order stays out.
struct Existing {
  uint16_t number;
  DevicePath path;
  LoadOption option;
};

std::vector<Existing> ExistingOptions() {
  std::vector<Existing> existing;
  std::vector<char16_t> name(64, u'\0');
  Guid guid{};
  for (;;) {
    size_t size = name.size() * sizeof(char16_t);
    const Status status = Runtime().GetNextVariableName(&size, name.data(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      name.resize(size / sizeof(char16_t) + 1, u'\0');
      continue;
    }
    if (Failed(status)) break;
    const StringView found(name.data());
    if (guid != kGlobalVariableGuid || found.size() != 8 || !found.starts_with(u"Boot")) continue;
    uint16_t number = 0;
    bool hex = true;
    for (const char16_t c : found.substr(4)) {
      const int digit = HexDigitValue(c);
      hex = hex && digit >= 0;
      number = static_cast<uint16_t>(number << 4 | (digit & 0xF));
    }
    if (!hex) continue;
    const auto value = ReadVariableAlloc(GlobalVariable(String(found)));
    if (!value) continue;
    if (auto option = ParseLoadOption(*value)) {
      DevicePath path = option->path;
      existing.push_back({number, std::move(path), std::move(*option)});
    }
  }
  return existing;
}

uint16_t FreeNumber(const std::vector<Existing>& existing) {
  for (uint16_t number = 0; number < kMaxOptionNumber; ++number) {
    const bool used =
        std::any_of(existing.begin(), existing.end(), [number](const Existing& e) { return e.number == number; });
    if (!used && !VariableExists(GlobalVariable(LoadOptionName(u"Boot", number)))) return number;
  }
  return kMaxOptionNumber;
}

constexpr StringView kOwnPrefix = u"UEFI: ";

// An option of ours whose disk now answers to another name (it moved to another bus, or another disk took its
// partition's place) is renamed; everything else in it stays.
void RenewDescription(const Existing& option, StringView description) {
  if (!StringView(option.option.description).starts_with(kOwnPrefix) || option.option.description == description) {
    return;
  }
  ByteWriter out;
  out.Write(LoadOptionHeader{option.option.attributes, static_cast<uint16_t>(option.option.pathBytes.size())})
      .WriteUcs2String(description)
      .Append(option.option.pathBytes)
      .Append(option.option.optionalData);
  WriteVariable(GlobalVariable(LoadOptionName(u"Boot", option.number)), kPersistentRuntime, out.Take());
}

// One option for each volume that holds the removable-media file; the user's order stays, new options go last.
void MakeBootOptions() {
  std::vector<uint16_t> order = ReadOrder();
  std::vector<Existing> existing = ExistingOptions();
  bool changed = false;
  for (const Handle volume : LocateHandles<SimpleFileSystemProtocol>()) {
    const DevicePath volumePath = DevicePathOf(volume);
    if (volumePath.empty() || !HoldsRemovableMediaFile(volume)) continue;
    const DevicePath path = OptionPathFor(volumePath);
    const String description = DescriptionFor(volumePath);
    const auto known =
        std::find_if(existing.begin(), existing.end(), [&path](const Existing& e) { return e.path == path; });
    if (known != existing.end()) {
      RenewDescription(*known, description);
      continue;
    }
    const uint16_t number = FreeNumber(existing);
    if (number == kMaxOptionNumber) break;
    if (Failed(WriteVariable(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                             BuildLoadOption(kActive, description, path)))) {
      continue;
    }
    existing.push_back({number, path, {}});
    order.push_back(number);
    changed = true;
  }
  if (changed) WriteVariable(kBootOrder, kPersistentRuntime, ElementBytes(order));
}

Status EFIAPI Run() {
  // The stock boot manager armed a watchdog for our loader; outside a launch none runs.
  Boot().SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllDevices();
  MakeBootOptions();
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kPostStartedCode);

  if (auto* post = LocateProtocol<PostHandshakeSlot>(); post != nullptr && post->Handshake != nullptr) {
    const Status status = post->Handshake();
    DebugPrint(u"board: the handshake handed the boot back: %r", status);
  }
  // Returning would hand the machine to the stock boot manager.
  for (;;) Stall(Seconds(1));
}

constexpr BootManagerProtocol kBootManager{Run};

}  // namespace

Status InstallBootManager() {
  RestoreUserBootSettings();
  return InstallProtocol(kBootManager);
}

}  // namespace foyer::board
