#include "postboot/boot/uri_boot.h"

#include "platform/services/file.h"
#include "platform/services/protocol.h"
#include "platform/uefi/storage.h"
#include "postboot/boot/launch.h"

namespace foyer {
namespace {

constexpr size_t kSmallestImage = 64;
constexpr uint16_t kDosSignature = 0x5A4D;
constexpr size_t kPeHeaderOffsetAt = 0x3C;
constexpr size_t kPeHeadersAfterOffset = 0x108;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr size_t kMachineAt = 4;
constexpr size_t kOptionalHeaderAt = 24;
constexpr size_t kSubsystemInOptionalHeader = 68;
constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint16_t kEfiApplicationSubsystem = 10;

RamDiskProtocol* ramDisks = nullptr;

// Where a candidate's Load File instance is asked, and the path its plain image counts as coming from.
struct Candidate {
  Handle handle;
  DevicePath filePath;
  DevicePath ownPath;
};

struct FetchedFile {
  DevicePath fullPath;
  bool diskImage;
};

DevicePath FirstNodes(const DevicePath& path, size_t count) {
  DevicePath prefix;
  const auto nodes = path.Nodes();
  for (size_t i = 0; i < count && i < nodes.size(); ++i) prefix = AppendDevicePathNodeCopy(std::move(prefix), nodes[i]);
  return prefix;
}

DevicePath CutBeforeUri(const DevicePath& path) {
  const auto nodes = path.Nodes();
  size_t count = 0;
  while (count < nodes.size() && nodes[count].kind != kUriNode) ++count;
  return FirstNodes(path, count);
}

bool StartsWithRamDiskNode(const DevicePath& path) {
  const auto nodes = path.Nodes();
  return !nodes.empty() && nodes.front().kind == RamDiskNode::kKind;
}

// The file that the handle's Load File instance gives for the path, read in two steps.
Result<Bytes> ReadThroughLoadFile(Handle handle, const DevicePath& filePath) {
  auto* loader = HandleProtocol<LoadFileProtocol>(handle);
  if (loader == nullptr) return EFI_NOT_FOUND;
  size_t size = 0;
  const Status query = loader->LoadFile(loader, filePath.get(), true, &size, nullptr);
  if (query != EFI_BUFFER_TOO_SMALL) return Failed(query) ? query : EFI_NOT_FOUND;
  Bytes buffer = TRY(Bytes::Allocate(size));
  TRY(loader->LoadFile(loader, filePath.get(), true, &size, buffer.data()));
  if (size > buffer.size()) return EFI_BAD_BUFFER_SIZE;
  TRY(buffer.Resize(size));
  return buffer;
}

Result<Bytes> ReadThroughFileSystem(const DevicePath& path) {
  const LocatedDevice volume = TRY(LocateDevice(SimpleFileSystemProtocol::kGuid, path));
  const auto nodes = volume.remaining.Nodes();
  if (nodes.empty()) return EFI_NOT_FOUND;
  File file = TRY(File::OpenVolume(volume.handle));
  for (const DevicePathNode& node : nodes) {
    if (node.kind != kFilePathNode) return EFI_NOT_FOUND;
    file = TRY(file.Open(Ucs2FromBytes(node.Payload()), FileMode::Read));
  }
  const FileInfo info = TRY(file.Info());
  if (info.IsDirectory()) return EFI_NOT_FOUND;
  Bytes contents = TRY(Bytes::Allocate(info.size));
  TRY(file.ReadExactly(contents));
  return contents;
}

// The removable-media file inside the RAM disk that the handle registered; `ramDisk` is that disk's own path.
Result<DevicePath> FindRamDiskBootPath(Handle loadFile, DevicePath& ramDisk) {
  for (const Handle handle : LocateHandles<BlockIoProtocol>()) {
    DevicePath path = DevicePathOf(handle);
    const auto owner = LocateDevice(LoadFileProtocol::kGuid, path);
    if (!owner || owner->handle != loadFile || !StartsWithRamDiskNode(owner->remaining)) continue;
    ramDisk = std::move(path);
    return GetRemovableBootFilePath(ramDisk);
  }
  return EFI_NOT_FOUND;
}

// Asks the handle for the file. A plain image is read later; a disk image is fetched into reserved pages, which
// the network stack registers as a RAM disk, and the answer is its boot file.
Result<FetchedFile> LoadFileIntoRamDisk(const Candidate& candidate) {
  auto* loader = HandleProtocol<LoadFileProtocol>(candidate.handle);
  if (loader == nullptr) return EFI_NOT_FOUND;
  size_t size = 0;
  const Status query = loader->LoadFile(loader, candidate.filePath.get(), true, &size, nullptr);
  if (query == EFI_BUFFER_TOO_SMALL) return FetchedFile{candidate.ownPath, false};
  if (query != EFI_WARN_FILE_SYSTEM) return Failed(query) ? query : EFI_NOT_FOUND;

  const size_t pages = (size + kPageSize - 1) / kPageSize;
  PhysicalAddress start = 0;
  TRY(Boot().AllocatePages(AllocateType::AnyPages, MemoryType::Reserved, pages, &start));
  const Status loaded = loader->LoadFile(loader, candidate.filePath.get(), true, &size, reinterpret_cast<void*>(start));
  if (Failed(loaded)) {
    Boot().FreePages(start, pages);
    return loaded;
  }
  DevicePath ramDisk;
  auto boot = FindRamDiskBootPath(candidate.handle, ramDisk);
  if (!boot) {
    // A disk without the removable-media file boots nothing: it goes at once.
    if (!ramDisk.empty()) UnregisterRamDisk(ramDisk);
    return boot.status();
  }
  return FetchedFile{std::move(*boot), true};
}

// Every Load File instance with a URI node may fetch a short form, in handle order.
std::vector<Candidate> ShortFormCandidates(const DevicePath& path) {
  std::vector<Candidate> candidates;
  for (const Handle handle : LocateHandles<LoadFileProtocol>()) {
    const DevicePath own = DevicePathOf(handle);
    if (HasUriNode(own)) candidates.push_back({handle, path, CutBeforeUri(own)});
  }
  return candidates;
}

// The one instance that a full path leads to: exactly, or else loosely.
std::vector<Candidate> FullPathCandidates(const DevicePath& path) {
  if (auto exact = LocateDevice(LoadFileProtocol::kGuid, path); exact && exact->remaining.empty()) {
    return {{exact->handle, DevicePath(), DevicePathOf(exact->handle)}};
  }
  for (const Handle handle : LocateHandles<LoadFileProtocol>()) {
    DevicePath own = DevicePathOf(handle);
    if (LooselyMatchesNetworkPath(own, path)) return {{handle, path, std::move(own)}};
  }
  return {};
}

bool IsMessaging(const DevicePathNode& node) { return node.kind.type == NodeType::Messaging; }

bool IsAddressOrUri(const DevicePathNode& node) {
  return node.kind == kIpv4Node || node.kind == kIpv6Node || node.kind == kUriNode;
}

}  // namespace

bool IsStartableEfiApplication(ByteSpan file) {
  if (file.size() < kSmallestImage || ReadAt<uint16_t>(file, 0).ValueOr(0) != kDosSignature) return false;
  const size_t header = ReadAt<uint32_t>(file, kPeHeaderOffsetAt).ValueOr(0);
  if (header >= file.size() || file.size() - header < kPeHeadersAfterOffset) return false;
  const size_t optional = header + kOptionalHeaderAt;
  const uint16_t magic = ReadAt<uint16_t>(file, optional).ValueOr(0);
  return ReadAt<uint32_t>(file, header).ValueOr(0) == kPeSignature &&
         (magic == kPe32Magic || magic == kPe32PlusMagic) &&
         ReadAt<uint16_t>(file, header + kMachineAt).ValueOr(0) == kMachineX64 &&
         ReadAt<uint16_t>(file, optional + kSubsystemInOptionalHeader).ValueOr(0) == kEfiApplicationSubsystem;
}

bool LooselyMatchesNetworkPath(const DevicePath& handlePath, const DevicePath& optionPath) {
  const auto own = handlePath.Nodes(), wanted = optionPath.Nodes();
  size_t i = 0, j = 0;
  while (i < own.size() && j < wanted.size()) {
    if (SameBytes(own[i].bytes, wanted[j].bytes)) {
      ++i, ++j;
      continue;
    }
    if (!IsMessaging(own[i]) || !IsMessaging(wanted[j])) return false;
    if (own[i].kind == kDnsNode) ++i;
    if (wanted[j].kind == kDnsNode) ++j;
    if (i == own.size() || j == wanted.size()) return false;
    if (own[i].kind != wanted[j].kind || !IsAddressOrUri(own[i])) return false;
    ++i, ++j;
  }
  return i == own.size() && j == wanted.size();
}

Result<UriBootImage> LoadBootImageViaLoadFile(const DevicePath& path) {
  const auto nodes = path.Nodes();
  const bool shortForm = !nodes.empty() && nodes.front().kind == kUriNode;
  // Candidates are stepped through by position: a RAM disk's path is new with each download, so no path names one.
  for (const Candidate& candidate : shortForm ? ShortFormCandidates(path) : FullPathCandidates(path)) {
    auto fetched = LoadFileIntoRamDisk(candidate);
    if (!fetched) continue;
    // A plain image is read again from the instance, and with the file path, that answered the size query.
    auto buffer = fetched->diskImage ? ReadFileFromDevicePath(fetched->fullPath)
                                     : ReadThroughLoadFile(candidate.handle, candidate.filePath);
    if (buffer && IsStartableEfiApplication(*buffer)) return UriBootImage{std::move(*buffer), fetched->fullPath};
    if (auto ramDisk = GetRamDiskDevicePath(fetched->fullPath)) UnregisterRamDisk(*ramDisk);
  }
  return EFI_NOT_FOUND;
}

Result<Bytes> ReadFileFromDevicePath(const DevicePath& path) {
  if (auto contents = ReadThroughFileSystem(path)) return contents;
  const LocatedDevice loader = TRY(LocateDevice(LoadFileProtocol::kGuid, path));
  return ReadThroughLoadFile(loader.handle, loader.remaining);
}

Result<DevicePath> GetRemovableBootFilePath(const DevicePath& medium) {
  if (auto volume = LocateDevice(SimpleFileSystemProtocol::kGuid, medium); volume && volume->remaining.empty()) {
    return BuildFileDevicePath(volume->handle, kRemovableMediaFile);
  }
  const LocatedDevice disk = TRY(LocateDevice(BlockIoProtocol::kGuid, medium));
  Boot().ConnectController(disk.handle, nullptr, nullptr, true);
  ReadFirstBlock(disk.handle);
  for (const Handle volume : LocateHandles<SimpleFileSystemProtocol>()) {
    if (DevicePathOf(volume).StartsWith(medium)) return BuildFileDevicePath(volume, kRemovableMediaFile);
  }
  return EFI_NOT_FOUND;
}

Result<DevicePath> GetRamDiskDevicePath(const DevicePath& path) {
  const LocatedDevice loader = TRY(LocateDevice(LoadFileProtocol::kGuid, path));
  if (!StartsWithRamDiskNode(loader.remaining)) return EFI_NOT_FOUND;
  const size_t behind = loader.remaining.Nodes().size() - 1;
  return FirstNodes(path, path.Nodes().size() - behind);
}

Status UnregisterRamDisk(const DevicePath& ramDisk) {
  if (ramDisks == nullptr) ramDisks = TRY(RequireProtocol<RamDiskProtocol>());
  RamDiskNode node{};
  if (auto loader = LocateDevice(LoadFileProtocol::kGuid, ramDisk);
      loader && StartsWithRamDiskNode(loader->remaining)) {
    node = loader->remaining.Nodes().front().As<RamDiskNode>().ValueOr(RamDiskNode{});
  }
  TRY(ramDisks->Unregister(ramDisk.get()));
  if (node.start != 0 && node.end >= node.start) {
    Boot().FreePages(node.start, (node.end - node.start + 1 + kPageSize - 1) / kPageSize);
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
