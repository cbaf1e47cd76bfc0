#include "board/boot/boot_manager.h"

#include <algorithm>

#include "board/boot/variables.h"
#include "platform/services/event.h"
#include "platform/services/file.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/storage.h"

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
    if (auto option = ParseLoadOption(*value)) existing.push_back({number, std::move(option->path)});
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

// One option for each volume that holds the removable-media file; the user's order stays, new options go last.
void MakeBootOptions() {
  std::vector<uint16_t> order = ReadOrder();
  std::vector<Existing> existing = ExistingOptions();
  bool changed = false;
  for (const Handle volume : LocateHandles<SimpleFileSystemProtocol>()) {
    const DevicePath volumePath = DevicePathOf(volume);
    if (volumePath.empty() || !HoldsRemovableMediaFile(volume)) continue;
    const DevicePath path = OptionPathFor(volumePath);
    const bool known =
        std::any_of(existing.begin(), existing.end(), [&path](const Existing& e) { return e.path == path; });
    if (known) continue;
    const uint16_t number = FreeNumber(existing);
    if (number == kMaxOptionNumber) break;
    const String description = Format(u"UEFI: %s", KindOf(volumePath));
    if (Failed(WriteVariable(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                             BuildLoadOption(kActive, description, path)))) {
      continue;
    }
    existing.push_back({number, path});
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
