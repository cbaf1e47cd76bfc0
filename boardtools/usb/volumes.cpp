#include "boardtools/usb/volumes.h"

#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"

namespace foyer::tools {
namespace {

constexpr uint8_t kUsbSubtype = 5;
constexpr uint8_t kCdRomSubtype = 2;
constexpr uint8_t kVendorEndType = 0xFF;
constexpr unsigned kMebibyteShift = 20;
// The volume information is asked for in a buffer that holds a label of this many characters, no more.
constexpr size_t kLongestSizedLabel = 14;

// A USB stick or a partition of a USB disk; not a USB CD-ROM, and not a drive that sits behind another bus.
bool IsUsbVolume(Handle handle) {
  bool usb = false;
  for (const DevicePathNode& node : DevicePathOf(handle).Nodes()) {
    if (node.kind.type == NodeType::End) break;
    if (static_cast<uint8_t>(node.kind.type) == kVendorEndType && node.kind.subtype == kVendorEndType) break;
    if (node.kind.type == NodeType::Messaging && node.kind.subtype != kUsbSubtype) break;
    if (node.kind.type == NodeType::Media && node.kind.subtype == kCdRomSubtype) return false;
    if (node.kind.type == NodeType::Messaging) usb = true;
  }
  return usb;
}

// The size in whole MiB, rounded up so that a volume smaller than 1 MiB does not read as empty, when the volume
// answers with a label short enough.
std::optional<uint64_t> VolumeMebibytes(Handle handle) {
  auto root = File::OpenVolume(handle);
  if (!root) return std::nullopt;
  auto info = root->Volume();
  if (!info || info->label.size() > kLongestSizedLabel) return std::nullopt;
  constexpr uint64_t kPartOfMebibyte = (uint64_t{1} << kMebibyteShift) - 1;
  return (info->size >> kMebibyteShift) + ((info->size & kPartOfMebibyte) != 0 ? 1 : 0);
}

UsbVolumeList shared;

}  // namespace

UsbVolumeList& UsbVolumes() { return shared; }

bool BuildUsbVolumeList(UsbVolumeList& list) {
  list = {};
  list.handles = LocateHandles<SimpleFileSystemProtocol>();
  if (list.handles.empty()) return false;
  for (size_t number = 0; number < list.VolumeCount(); ++number) {
    const Handle handle = list.handles[number];
    const bool usb = IsUsbVolume(handle);
    list.isUsb.push_back(usb);
    const String name = Format(u"fs%d:\\", number);
    list.names.push_back(name);
    const auto size = VolumeMebibytes(handle);
    list.sizedTexts.push_back(size ? Format(u"fs%d:\\ [%ld MB]", number, *size) : name);
    if (!usb) continue;
    const size_t usbIndex = list.UsbCount();
    list.usbToVolume.push_back(number);
    list.usbNames.push_back(name);
    list.usbTexts.push_back(size ? Format(u"fs%d:\\ [%s %ld MB]", usbIndex, u"USB", *size) : name);
  }
  return true;
}

void TrimChar(String& text, char16_t c) {
  const size_t first = text.find_first_not_of(c);
  if (first == String::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(c) - first + 1);
}

uint64_t ParseVolumeNumber(StringView path) {
  String prefix(path.substr(0, path.find(u':')));
  TrimChar(prefix, u'f');
  TrimChar(prefix, u's');
  size_t at = prefix.find_first_not_of(u' ');
  uint64_t number = 0;
  for (; at < prefix.size() && IsDigit(prefix[at]); ++at) {
    const uint64_t digit = prefix[at] - u'0';
    if (number > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    number = number * 10 + digit;
  }
  return number;
}

Result<File> OpenUsbVolumeFile(const UsbVolumeList& list, StringView path, FileMode mode) {
  const uint64_t number = ParseVolumeNumber(path);
  if (number >= list.VolumeCount()) return EFI_NOT_FOUND;
  const size_t slash = path.find(u'\\');
  if (slash == StringView::npos) return EFI_NOT_FOUND;
  const File root = TRY(File::OpenVolume(list.handles[number]));
  File file = TRY(root.Open(path.substr(slash), mode));
  if (mode == FileMode::Read) TRY(file.Seek(0));
  return file;
}

size_t ReadWholeFile(File& file, Bytes& out) {
  out = {};
  if (Failed(file.Seek(0))) return 0;
  const auto size = file.Size();
  if (!size) return 0;
  auto data = Bytes::Allocate(*size);
  if (!data || Failed(file.ReadExactly(*data))) return 0;
  out = std::move(*data);
  return out.size();
}

size_t WriteWholeFile(File& file, ByteSpan data) {
  if (Failed(file.Seek(0)) || Failed(file.Write(data)) || Failed(file.Flush())) return 0;
  return data.size();
}

std::optional<DirectoryListing> ListDirectory(const UsbVolumeList& list, StringView path, StringView filter,
                                              StringView otherFilter) {
  auto directory = OpenUsbVolumeFile(list, path, FileMode::Read);
  if (!directory) return std::nullopt;
  DirectoryListing entries;
  for (auto entry = directory->ReadEntry(); entry; entry = directory->ReadEntry()) {
    if (entry->name == u".") continue;
    const bool matches = entry->name.find(filter) != String::npos || entry->name.find(otherFilter) != String::npos;
    if (!entry->IsDirectory() && !matches) continue;
    entries.push_back({entry->name, entry->IsDirectory(), entry->IsDirectory() ? 0 : entry->size, entry->modified});
  }
  return entries;
}

}  // namespace foyer::tools

namespace foyer {

Status RefreshUsbVolumeList() { return tools::BuildUsbVolumeList(tools::UsbVolumes()) ? EFI_SUCCESS : EFI_UNSUPPORTED; }

Status FreeUsbVolumeList() {
  tools::UsbVolumes() = {};
  return EFI_SUCCESS;
}

size_t CountUsbVolumes() { return tools::UsbVolumes().UsbCount(); }

}  // namespace foyer
