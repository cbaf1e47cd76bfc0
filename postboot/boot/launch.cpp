#include "postboot/boot/launch.h"

#include <algorithm>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "platform/protocols/boot_events.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/image.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/boot/uri_boot.h"
#include "postboot/health/driver_health.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/textconsole.h"
#include "textui/dialogs/message_box.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr uint32_t kLaunchBegins = 0x03051001;
constexpr uint32_t kBeforeLoadImage = 0x03090001;
constexpr uint32_t kBeforeStartImage = 0x03090002;
constexpr uint32_t kOptionNotLoaded = 0x03051002;
constexpr uint32_t kOptionFailed = 0x03051003;
constexpr uint32_t kBootErrorSeverity = 0x80000002;

constexpr size_t kBootWatchdogSeconds = 300;
constexpr uint16_t kDefaultTimeoutSeconds = 10;
constexpr uint16_t kLargestTimeoutSeconds = 6552;
constexpr uint16_t kTenthsPerSecond = 10;
constexpr uint8_t kFailedImageAttribute = TextAttribute(EFI_WHITE, EFI_BLACK);

constexpr VariableName kTimeout{u"Timeout", kGlobalVariableGuid};
constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};

constexpr Guid kShellEnvironmentGuid = "47C7B223-C42A-11D2-8E57-00A0C969723B"_guid;
constexpr Guid kShellProtocolGuid = "6302D008-7F9B-4F30-87AC-60C9FEF5DA4E"_guid;

constexpr NodeKind kHardDriveNode = HardDriveNode::kKind;

EventHandle shellEvents[2] = {};
bool watchdogArmed = false;
bool tryingEveryVolume = false;

void DisarmWatchdog() {
  if (!watchdogArmed) return;
  Boot().SetWatchdogTimer(0, 0, 0, nullptr);
  watchdogArmed = false;
}

void CloseShellEvents() {
  for (EventHandle& event : shellEvents) CloseEventAndNull(event);
}

void DisableCursor() {
  if (SimpleTextOutputProtocol* out = System().conOut) out->EnableCursor(out, false);
}

void EFIAPI OnShellStarted(EventHandle event, void*) {
  LogoNoLongerShown();
  ClearGraphicsScreen();
  if (SimpleTextOutputProtocol* out = System().conOut) out->ClearScreen(out);
  DisableCursor();
  for (EventHandle& stored : shellEvents) {
    if (stored != event) CloseEventAndNull(stored);
  }
  Boot().CloseEvent(event);
  // A shell that a boot option started may run as long as its user likes.
  DisarmWatchdog();
  for (EventHandle& stored : shellEvents) stored = nullptr;
}

void RegisterShellStartNotify() {
  const Guid* protocols[] = {&kShellEnvironmentGuid, &kShellProtocolGuid};
  for (size_t i = 0; i < std::size(protocols); ++i) {
    auto event = Event::OnProtocol(*protocols[i], OnShellStarted);
    if (event) shellEvents[i] = event->Release();
  }
}

void ReportBootError(uint32_t code) { ReportStatusCodeSimple(EFI_ERROR_CODE | kBootErrorSeverity, code); }

bool IsLegacyPath(const DevicePath& path) {
  const auto nodes = path.Nodes();
  if (nodes.empty()) return false;
  const NodeKind first{NodeType(static_cast<uint8_t>(nodes.front().kind.type) & 0x7F), nodes.front().kind.subtype};
  return first == kBbsNode;
}

bool StartsWithKind(const DevicePath& path, NodeKind kind) {
  const auto nodes = path.Nodes();
  return !nodes.empty() && nodes.front().kind == kind;
}

void ExplainRefusal() {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->MessageBoxEx == nullptr) return;
  const PostStatus previous = GetPostStatus();
  SetPostStatus(PostStatus::POST_STATUS_GRAPHICAL_SETUP);
  SelectTextMode();
  ClearTextScreen(kDefaultTextAttribute);
  // The box goes on a screen of its own: the shadow no longer says what the console shows, so all is redrawn.
  if (ShadowScreen != nullptr) {
    std::fill(std::begin(ShadowScreen->attributes), std::end(ShadowScreen->attributes), kDefaultTextAttribute);
    std::fill(std::begin(ShadowScreen->characters), std::end(ShadowScreen->characters),
              char16_t{kDefaultTextAttribute});
  }
  const String title = ConsoleOwnText(str::kSecureBootViolation);
  const String text = ConsoleOwnText(str::kSecureBootViolationText);
  uint8_t answer = 0;
  constexpr uint32_t kWarningBox = 5;
  constexpr StringId kButtons[] = {str::kOk};
  post->MessageBoxEx(title.c_str(), text.c_str(), nullptr, kWarningBox, static_cast<uint8_t>(ButtonType::kCustom),
                     kButtons, std::size(kButtons), nullptr, 0, &answer, nullptr);
  LogoNoLongerShown();
  SetPostStatus(previous);
}

// Explains a refused image and waits for the user's answer; either way the POST text screen comes back.
void RecoverAfterImageLoadFailure(Status status) {
  ScreenColumns = kDefaultScreenColumns;
  ScreenRows = kDefaultScreenRows;
  if (status == EFI_SECURITY_VIOLATION || status == EFI_ACCESS_DENIED) ExplainRefusal();
  if (PostTextGeometry.columns != 0 && PostTextGeometry.rows != 0) {
    ScreenColumns = PostTextGeometry.columns;
    ScreenRows = PostTextGeometry.rows;
  }
  SetPrintWindow(0, 0, ScreenRows - 1, ScreenColumns);
  DirtyRows = DirtyRowRange();
}

// A legacy boot that came back: a refused image is explained, and the console returns to the POST text mode, which
// the option ROM may have changed.
void RecoverAfterLegacyBootFailure(Status status) {
  ScreenColumns = kDefaultScreenColumns;
  ScreenRows = kDefaultScreenRows;
  if (status == EFI_SECURITY_VIOLATION) ExplainRefusal();
  if (PostTextGeometry.columns != 0 && PostTextGeometry.rows != 0) {
    ScreenColumns = PostTextGeometry.columns;
    ScreenRows = PostTextGeometry.rows;
    SimpleTextOutputProtocol* console = System().conOut;
    const Result<size_t> mode = FindTextMode(PostTextGeometry.columns, PostTextGeometry.rows);
    if (console != nullptr && mode) console->SetMode(console, *mode);
  }
  SetPrintWindow(0, 0, ScreenRows - 1, ScreenColumns);
  DirtyRows = DirtyRowRange();
}

struct LoadedImage {
  Handle handle = nullptr;
  Status status = EFI_NOT_FOUND;
};

// LoadImage, from the path or from a buffer already read, that never leaves behind an image it refused.
LoadedImage Load(const DevicePath& path, ByteSpan source = {}) {
  const auto load = [&](Handle* handle) {
    return Boot().LoadImage(true, ImageHandle(), path.get(), source.empty() ? nullptr : source.data(), source.size(),
                            handle);
  };
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kBeforeLoadImage);
  LoadedImage image;
  image.status = load(&image.handle);
  // A device whose driver can repair it gets one more try.
  if (Failed(image.status) && image.handle == nullptr && Succeeded(RepairDeviceDriverHealth(path.get()))) {
    image.status = load(&image.handle);
  }
  if (Failed(image.status)) {
    if (image.handle != nullptr) Boot().UnloadImage(image.handle);
    image.handle = nullptr;
  }
  return image;
}

// The volume's path followed by the file-path nodes of the short form, or the removable-media file.
DevicePath FileOnVolume(Handle volume, const DevicePath& shortForm) {
  if (!HasFilePathNode(shortForm)) return BuildFileDevicePath(volume, kRemovableMediaFile);
  DevicePath path = DevicePathOf(volume);
  for (const DevicePathNode& node : shortForm.Nodes()) {
    if (node.kind == kFilePathNode) path = AppendDevicePathNodeCopy(std::move(path), node);
  }
  return path;
}

bool UsbClassMatches(UsbIoProtocol& usb, const UsbClassNode& node) {
  UsbDeviceDescriptor device{};
  if (Failed(usb.GetDeviceDescriptor(&usb, &device))) return false;
  const auto same = [](auto wanted, auto actual, auto any) { return wanted == any || wanted == actual; };
  if (!same(node.vendorId, device.idVendor, UsbClassNode::kAnyId) ||
      !same(node.productId, device.idProduct, UsbClassNode::kAnyId)) {
    return false;
  }
  uint8_t deviceClass = device.deviceClass, subClass = device.deviceSubClass, protocol = device.deviceProtocol;
  // Mass-storage devices say so in their interface, not in the device descriptor.
  if (deviceClass == 0) {
    UsbInterfaceDescriptor interface {};
    if (Failed(usb.GetInterfaceDescriptor(&usb, &interface))) return false;
    deviceClass = interface.interfaceClass;
    subClass = interface.interfaceSubClass;
    protocol = interface.interfaceProtocol;
  }
  return same(node.deviceClass, deviceClass, UsbClassNode::kAnyClass) &&
         same(node.deviceSubClass, subClass, UsbClassNode::kAnyClass) &&
         same(node.deviceProtocol, protocol, UsbClassNode::kAnyClass);
}

String UsbSerialNumber(UsbIoProtocol& usb, uint8_t serialIndex) {
  uint16_t* languages = nullptr;
  uint16_t tableSize = 0;
  if (Failed(usb.GetSupportedLanguages(&usb, &languages, &tableSize)) || languages == nullptr || tableSize < 2) {
    return {};
  }
  char16_t* text = nullptr;
  if (Failed(usb.GetStringDescriptor(&usb, languages[0], serialIndex, &text)) || text == nullptr) return {};
  String serial(text);
  FreePool(text);
  return serial;
}

bool UsbWwidMatches(UsbIoProtocol& usb, const DevicePathNode& node) {
  const auto wwid = node.As<UsbWwidNode>();
  if (!wwid) return false;
  UsbDeviceDescriptor device{};
  if (Failed(usb.GetDeviceDescriptor(&usb, &device))) return false;
  const String wanted = Ucs2FromBytes(node.Payload().subspan(sizeof(UsbWwidNode)));
  const String actual = device.serialNumber != 0 ? UsbSerialNumber(usb, device.serialNumber) : String();
  if (wanted.empty() != actual.empty()) return false;
  return wwid->vendorId == device.idVendor && wwid->productId == device.idProduct && wanted == actual;
}

bool UsbDeviceMatches(UsbIoProtocol& usb, const DevicePathNode& first) {
  if (first.kind == UsbClassNode::kKind) {
    const auto node = first.As<UsbClassNode>();
    return node && UsbClassMatches(usb, *node);
  }
  return UsbWwidMatches(usb, first);
}

// The file systems above the device's disk.
std::vector<Handle> FileSystemsOn(Handle device) {
  std::vector<Handle> found;
  OpenProtocolInformationEntry* entries = nullptr;
  size_t count = 0;
  if (Failed(Boot().OpenProtocolInformation(device, &DiskIoProtocol::kGuid, &entries, &count))) return found;
  for (size_t i = 0; i < count; ++i) {
    const Handle controller = entries[i].controller;
    if (controller != nullptr && HandleInterface(controller, SimpleFileSystemProtocol::kGuid)) {
      found.push_back(controller);
    }
  }
  FreePool(entries);
  return found;
}

// What a launch tries when the path itself did not load.
LoadedImage LoadFallback(const DevicePath& path, Status firstFailure, bool isBootOption) {
  RecoverAfterImageLoadFailure(firstFailure);
  LoadedImage image{nullptr, firstFailure};

  Handle volume = nullptr;
  if (auto usb = LoadImageFromUsbClassPath(path)) {
    volume = *usb;
  } else if (auto located = LocateDevice(SimpleFileSystemProtocol::kGuid, path);
             located && located->remaining.empty()) {
    volume = located->handle;
  }
  if (volume != nullptr) {
    ReadFirstBlock(volume);
    image = Load(FileOnVolume(volume, path));
    RecoverAfterImageLoadFailure(image.status);
  } else {
    image.status = EFI_NOT_FOUND;
  }
  if (image.handle == nullptr && isBootOption) ReportBootError(kOptionNotLoaded);
  return image;
}

Status StartLoaded(Handle image, ByteSpan loadOptions, bool isBootOption) {
  DisableCursor();
  if (auto* loaded = HandleProtocol<LoadedImageProtocol>(image)) {
    loaded->loadOptions = const_cast<uint8_t*>(loadOptions.data());
    loaded->loadOptionsSize = static_cast<uint32_t>(loadOptions.size());
  }
  RunHook(HOOK_BEFORE_EFI_BOOT);
  RestoreLogoScreenMode();
  SignalNamedEvent(BeforeStartImageEventGuid);
  RegisterShellStartNotify();

  if (const auto current = ReadVariableAs<uint16_t>(kBootCurrent)) {
    const BootOptionRecord* record = FindBootOption(*current);
    if (record != nullptr && !record->IsApplication() &&
        Succeeded(Boot().SetWatchdogTimer(kBootWatchdogSeconds, 0, 0, nullptr))) {
      watchdogArmed = true;
    }
  }
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kBeforeStartImage);
  const Status status = Boot().StartImage(image, nullptr, nullptr);
  DisarmWatchdog();

  CloseShellEvents();
  RunHook(HOOK_AFTER_EFI_BOOT);
  SignalNamedEvent(AfterBootAttemptEventGuid);
  ClearGraphicsScreen();
  LogoNoLongerShown();
  if (Failed(status)) {
    if (isBootOption) ReportBootError(kOptionFailed);
    if (SimpleTextOutputProtocol* out = System().conOut) {
      out->EnableCursor(out, false);
      out->SetAttribute(out, kFailedImageAttribute);
      out->ClearScreen(out);
    }
    // Whatever the image wrote is unknown to the shadow: the next flush redraws every row.
    if (ShadowScreen != nullptr) {
      std::fill(std::begin(ShadowScreen->attributes), std::end(ShadowScreen->attributes), uint8_t{0});
      std::fill(std::begin(ShadowScreen->characters), std::end(ShadowScreen->characters), u'\0');
    }
    DirtyRows.All();
  }
  return status;
}

Status LaunchHandedBack(bool legacy) {
  if (legacy) {
    RunHook(HOOK_BEFORE_LEGACY_BOOT);
    // A legacy system finds no boot logo table; one is back, no longer displayed, when the attempt returns.
    UninstallBgrtTable();
  } else {
    RunHook(HOOK_BEFORE_EFI_BOOT);
    CloseShellEvents();
    RestoreLogoScreenMode();
    SignalNamedEvent(BeforeStartImageEventGuid);
    RegisterShellStartNotify();
  }
  auto* launcher = LocateProtocol<AlternativeLaunchProtocol>();
  const Status result = launcher != nullptr ? launcher->Launch() : EFI_UNSUPPORTED;
  if (legacy) ReinstallBgrtTable();
  SignalNamedEvent(AfterBootAttemptEventGuid);
  return result;
}

Status LaunchLegacy(const DevicePath& path) {
  // A legacy system starts on a text console; the logo it leaves behind is no longer the one the table describes.
  if (ConsoleControl != nullptr) {
    ConsoleScreenMode mode{};
    Boolean graphics = false, locked = false;
    if (Succeeded(ConsoleControl->GetMode(ConsoleControl, &mode, &graphics, &locked)) &&
        mode == ConsoleScreenMode::kGraphics) {
      ConsoleControl->SetMode(ConsoleControl, ConsoleScreenMode::kText);
      InvalidateBgrtLogo();
    }
  }
  // Without a Legacy BIOS a legacy option cannot start; its hooks still run around the attempt.
  RunHook(HOOK_BEFORE_LEGACY_BOOT);
  UninstallBgrtTable();
  LegacyBiosProtocol* bios = nullptr;
  Status status = LocateLegacyBios(bios);
  if (Succeeded(status)) status = bios->LegacyBoot(bios, path.get(), 0, nullptr);
  ReinstallBgrtTable();
  if (Failed(status)) RecoverAfterLegacyBootFailure(status);
  RunHook(HOOK_AFTER_LEGACY_BOOT);
  SignalNamedEvent(AfterBootAttemptEventGuid);
  return status;
}

}  // namespace

bool HasUriNode(const DevicePath& path) { return path.Contains(kUriNode); }
bool HasFilePathNode(const DevicePath& path) { return path.Contains(kFilePathNode); }

String GetFilePathLeafName(const DevicePathNode& fileNode) {
  const String text = Ucs2FromBytes(fileNode.Payload());
  const size_t slash = text.rfind(u'\\');
  return slash == String::npos ? text : text.substr(slash + 1);
}

Status LaunchDevicePath(const DevicePath* path, ByteSpan loadOptions, bool isBootOption) {
  if (path == nullptr) return EFI_INVALID_PARAMETER;
  const PostStatus previousStatus = GetPostStatus();
  SetPostStatus(PostStatus::POST_STATUS_BOOTING);
  const auto restore = [previousStatus](Status status) {
    SetPostStatus(previousStatus);
    return status;
  };

  {
    auto readyToBoot = Event::InGroup(kReadyToBootEventGroup, Efi([](EventHandle, void*) {}));
    if (!readyToBoot) return restore(readyToBoot.status());
    readyToBoot->Signal();
  }
  // Drivers publish their boot logo tables at ReadyToBoot; the one that stands must describe Foyer's screen.
  RemoveOtherBootLogoTables();
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kLaunchBegins);
  // No drive's security can be changed by what is started, whichever way it starts.
  FreezeHddSecurityDevices();

  const bool legacy = IsLegacyPath(*path);
  if (BootFlowValue == kBootFlowHandBack) return LaunchHandedBack(legacy);
  if (legacy) return restore(LaunchLegacy(*path));

  // The image runs at the application level; the caller's level comes back afterwards.
  const Tpl callerLevel = ForceApplicationTpl();
  const auto done = [&](Status status) {
    if (callerLevel > TPL_APPLICATION) Boot().RaiseTPL(callerLevel);
    return restore(status);
  };

  DevicePath expanded;
  const DevicePath* loadPath = path;
  bool fromNetwork = false;
  if (StartsWithKind(*path, kHardDriveNode)) {
    auto full = ExpandHardDrivePath(*path);
    if (!full) return done(EFI_NOT_FOUND);
    expanded = std::move(*full);
    loadPath = &expanded;
  } else if (StartsWithKind(*path, kFilePathNode) && !tryingEveryVolume) {
    const String leaf = GetFilePathLeafName(path->Nodes().front());
    if (!leaf.empty()) {
      tryingEveryVolume = true;
      const Status status = BootFileFromAnyVolume(Format(u"\\%s", leaf));
      tryingEveryVolume = false;
      return done(status);
    }
  } else {
    fromNetwork = HasUriNode(*path);
  }

  // A RAM disk made for a URI's image lives until the launch returns.
  struct RamDiskRelease {
    DevicePath path;
    ~RamDiskRelease() {
      if (!path.empty()) UnregisterRamDisk(path);
    }
  } ramDisk;
  UriBootImage downloaded;
  LoadedImage image;
  if (!fromNetwork) {
    image = Load(*loadPath);
  } else if (auto fetched = LoadBootImageViaLoadFile(*path)) {
    downloaded = std::move(*fetched);
    loadPath = &downloaded.fullPath;
    ramDisk.path = GetRamDiskDevicePath(downloaded.fullPath).ValueOr(DevicePath());
    image = Load(*loadPath, downloaded.buffer);
  }
  if (image.handle == nullptr) image = LoadFallback(*loadPath, image.status, isBootOption);
  if (image.handle == nullptr) return done(image.status);
  return done(StartLoaded(image.handle, loadOptions, isBootOption));
}

void ReadFirstBlock(Handle handle) {
  auto* blockIo = HandleProtocol<BlockIoProtocol>(handle);
  if (blockIo == nullptr || blockIo->media == nullptr) return;
  auto block = Bytes::Allocate(blockIo->media->blockSize);
  if (block) blockIo->ReadBlocks(blockIo, blockIo->media->mediaId, 0, block->size(), block->data());
}

Result<DevicePath> ExpandHardDrivePath(const DevicePath& shortForm) {
  const auto nodes = shortForm.Nodes();
  if (nodes.empty()) return EFI_NOT_FOUND;
  const auto wanted = nodes.front().As<HardDriveNode>();
  if (!wanted) return EFI_NOT_FOUND;
  for (const Handle handle : LocateHandles<BlockIoProtocol>()) {
    auto* blockIo = HandleProtocol<BlockIoProtocol>(handle);
    if (blockIo == nullptr || blockIo->media == nullptr || !blockIo->media->logicalPartition) continue;
    const DevicePath partition = DevicePathOf(handle);
    const auto partitionNodes = partition.Nodes();
    if (partitionNodes.empty()) continue;
    const auto last = partitionNodes.back().As<HardDriveNode>();
    if (!last || last->partitionNumber != wanted->partitionNumber || last->signatureType != wanted->signatureType ||
        !SameBytes(BytesOf(last->signature), BytesOf(wanted->signature))) {
      continue;
    }
    DevicePath full = partition;
    for (size_t i = 1; i < nodes.size(); ++i) full = AppendDevicePathNodeCopy(std::move(full), nodes[i]);
    return full;
  }
  return EFI_NOT_FOUND;
}

Result<Handle> LoadImageFromUsbClassPath(const DevicePath& shortForm) {
  const auto nodes = shortForm.Nodes();
  if (nodes.empty() || (nodes.front().kind != UsbClassNode::kKind && nodes.front().kind != UsbWwidNode::kKind)) {
    return EFI_NOT_FOUND;
  }
  for (const Handle device : LocateHandles<UsbIoProtocol>()) {
    auto* usb = HandleProtocol<UsbIoProtocol>(device);
    if (usb == nullptr || !UsbDeviceMatches(*usb, nodes.front())) continue;
    for (const Handle volume : FileSystemsOn(device)) {
      // A probe: the launch loads the file again from the handle it gives.
      const LoadedImage probe = Load(FileOnVolume(volume, shortForm));
      if (probe.handle == nullptr) continue;
      Boot().UnloadImage(probe.handle);
      return volume;
    }
  }
  return EFI_NOT_FOUND;
}

Result<DevicePath> GetNextVolumeFilePath(int32_t& index, StringView fileName) {
  const std::vector<Handle> volumes = LocateHandles<SimpleFileSystemProtocol>();
  if (index < 0 || static_cast<size_t>(index) >= volumes.size()) {
    index = -1;
    return EFI_NOT_FOUND;
  }
  const Handle volume = volumes[static_cast<size_t>(index)];
  ++index;
  return BuildFileDevicePath(volume, fileName);
}

Status BootFileFromAnyVolume(StringView fileName) {
  Status status = EFI_UNSUPPORTED;
  for (int32_t index = 0; index >= 0;) {
    auto path = GetNextVolumeFilePath(index, fileName);
    if (!path) break;
    status = LaunchDevicePath(&*path, {}, false);
    if (Succeeded(status)) break;
  }
  return status;
}

Status BootFirmwareVolumeFile(const Guid& file) {
  Status status = EFI_NOT_FOUND;
  for (const Handle volume : LocateHandles<FirmwareVolume2Protocol>()) {
    const DevicePathProtocol* own = GetHandleDevicePath(volume);
    if (own == nullptr) continue;
    DevicePath path = CloneDevicePath(own);
    path.Append(FirmwareFileNode{file});
    status = LaunchDevicePath(&path, {}, false);
    if (Succeeded(status)) break;
  }
  return status;
}

uint16_t GetBootTimeout() {
  uint16_t seconds = kDefaultTimeoutSeconds;
  if (const auto stored = ReadVariableAs<uint16_t>(kTimeout)) {
    seconds = *stored;
  } else {
    WriteVariableAs(kTimeout, kPersistentRuntime, seconds);
  }
  if (seconds == kWaitForKey) return kWaitForKey;
  if (seconds > kLargestTimeoutSeconds) return kTimeoutOutOfRange;
  return static_cast<uint16_t>(seconds * kTenthsPerSecond);
}

}  // namespace foyer
