/*
 * Simulates RAM disks and HTTP boot: a file served for a URI is handed out through Load File, and
 * a disk image among them becomes a volume with Block I/O. NetworkBoot::Load picks the file,
 * copies it into the caller's buffer and calls the RAM disk protocol, whose Register looks the
 * bytes up among the images that Define made. The protocol callbacks capture nothing and reach
 * their objects through Firmware::Current(). RamDisks::PowerOn must come before a disk image is
 * fetched, since Load locates the protocol installed there.
 */
#include "tests/firmware/network_boot.h"

#include <algorithm>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr uint32_t kBlockSize = 512;
constexpr std::string_view kDiskMagic = "DISKIMAGE";

RamDisks& Disks() { return Firmware::Current().ramDisks; }

// The URI of the file path's URI node, when it has a non-empty one.
std::string UriOf(const DevicePathProtocol* filePath) {
  const DevicePath path = CloneDevicePath(filePath);
  // Only the first URI node counts, even if its payload is empty; Load then falls back to the
  // offered URI.
  for (const DevicePathNode& node : path.Nodes()) {
    if (node.kind == kUriNode) return AsciiFromBytes(node.Payload());
  }
  return {};
}

}  // namespace

void RamDisks::PowerOn() {
  protocol_.Register = Efi([](uint64_t base, uint64_t size, const Guid* type, const DevicePathProtocol* parent,
                              DevicePathProtocol** path) { return Disks().Register(base, size, type, parent, path); });
  protocol_.Unregister = Efi([](const DevicePathProtocol* path) { return Disks().Unregister(path); });
  InstallProtocol(protocol_);
}

// The image is only a key: the magic, one byte with the number of images defined before it, and
// zeros up to 2048 bytes. The files stay in images_, where Register finds them by comparing those
// bytes.
ByteVector RamDisks::Define(const std::map<String, ByteVector>& files) {
  ByteVector image(kDiskMagic.begin(), kDiskMagic.end());
  image.push_back(static_cast<uint8_t>(images_.size()));
  image.resize(4 * kBlockSize);
  images_[image] = files;
  return image;
}

Status RamDisks::Register(uint64_t base, uint64_t size, const Guid* type, const DevicePathProtocol* parent,
                          DevicePathProtocol** path) {
  if (base == 0 || size == 0 || type == nullptr || parent == nullptr || path == nullptr) return EFI_INVALID_PARAMETER;
  // Appending to a deque leaves the other disks where they are, so the pointers that their
  // protocols hold stay good.
  Disk& disk = disks_.emplace_back();
  disk.memory = reinterpret_cast<uint8_t*>(base);
  DevicePath diskPath = CloneDevicePath(parent);
  // The end address is inclusive. The instance number keeps the paths of two disks apart even when
  // they cover the same memory.
  diskPath.Append(RamDiskNode{base, base + size - 1, *type, instances_++});
  disk.volume = std::make_unique<FileSystem>(diskPath);
  disk.volume->PowerOn();
  // A disk shorter than 2048 bytes cannot match an image. A disk without a match is still
  // registered, with an empty volume.
  const auto image = images_.find(ToVector(BytesAt(disk.memory, std::min<uint64_t>(size, 4 * kBlockSize))));
  if (image != images_.end()) {
    for (const auto& [name, contents] : image->second) disk.volume->Put(name, contents);
  }
  disk.media = {.present = true, .readOnly = true, .blockSize = kBlockSize, .lastBlock = size / kBlockSize - 1};
  disk.blockIo.media = &disk.media;
  disk.blockIo.ReadBlocks = Efi([](BlockIoProtocol* self, uint32_t, uint64_t block, size_t bytes, void* buffer) {
    for (const Disk& owner : Disks().disks_) {
      if (&owner.blockIo != self) continue;
      // With 2048 bytes lastBlock is 3: reading 512 bytes at block 3 ends at 2048 and passes, 1024
      // bytes there would end at 2560 and are refused.
      if (block * kBlockSize + bytes > (owner.media.lastBlock + 1) * kBlockSize) {
        return EFI_INVALID_PARAMETER;
      }
      std::copy_n(owner.memory + block * kBlockSize, bytes, static_cast<uint8_t*>(buffer));
      return EFI_SUCCESS;
    }
    return EFI_DEVICE_ERROR;
  });
  Handle handle = disk.volume->DeviceHandle();
  InstallProtocol(handle, disk.blockIo);
  *path = const_cast<DevicePathProtocol*>(GetHandleDevicePath(handle));
  return EFI_SUCCESS;
}

Status RamDisks::Unregister(const DevicePathProtocol* path) {
  const DevicePath wanted = CloneDevicePath(path);
  const auto disk = std::find_if(disks_.begin(), disks_.end(),
                                 [&](const Disk& disk) { return DevicePathOf(disk.volume->DeviceHandle()) == wanted; });
  if (disk == disks_.end()) return EFI_NOT_FOUND;
  // The handle goes first, because its Block I/O protocol lies inside the Disk that is erased
  // next.
  Firmware::Current().handles.RemoveHandle(disk->volume->DeviceHandle());
  disks_.erase(disk);
  return EFI_SUCCESS;
}

Handle NetworkBoot::AddInterface(const DevicePath& path, std::string offeredUri) {
  Interface& interface = interfaces_.emplace_back();
  interface.path = path;
  interface.offeredUri = std::move(offeredUri);
  interface.LoadFile =
      Efi([](LoadFileProtocol* self, const DevicePathProtocol* filePath, Boolean, size_t* size, void* buffer) {
        return Firmware::Current().network.Load(*static_cast<Interface*>(self), filePath, size, buffer);
      });
  interface.handle = Firmware::Current().handles.AddDevice(path);
  // Installed as the base type, so that callers find it as Load File; the callback casts self back
  // to the Interface.
  InstallProtocol<LoadFileProtocol>(interface.handle, interface);
  return interface.handle;
}

void NetworkBoot::Serve(Handle interface, const std::string& uri, ByteVector file) {
  for (Interface& candidate : interfaces_) {
    if (candidate.handle == interface) candidate.files[uri] = std::move(file);
  }
}

Status NetworkBoot::Load(Interface& interface, const DevicePathProtocol* filePath, size_t* size, void* buffer) {
  std::string uri = UriOf(filePath);
  if (uri.empty()) uri = interface.offeredUri;
  // Recorded before the lookup, so a URI that nothing is served for shows up too.
  requests.push_back(uri);
  const auto file = interface.files.find(uri);
  if (file == interface.files.end()) return EFI_NOT_FOUND;
  const bool diskImage = ByteSpan(file->second).size() > kDiskMagic.size() &&
                         std::equal(kDiskMagic.begin(), kDiskMagic.end(), file->second.begin());
  // The size query: the warning tells the caller that a disk image is coming, and nothing is
  // registered yet.
  if (buffer == nullptr || *size < file->second.size()) {
    *size = file->second.size();
    return diskImage ? EFI_WARN_FILE_SYSTEM : EFI_BUFFER_TOO_SMALL;
  }
  *size = file->second.size();
  std::copy(file->second.begin(), file->second.end(), static_cast<uint8_t*>(buffer));
  if (!diskImage) return EFI_SUCCESS;
  auto* ramDisk = LocateProtocol<RamDiskProtocol>();
  DevicePathProtocol* registered = nullptr;
  // The disk lives in the caller's own buffer, which must outlast the registration. The fetch
  // answers with the status of Register.
  return ramDisk->Register(reinterpret_cast<uintptr_t>(buffer), *size, &RamDiskProtocol::kVirtualDisk,
                           interface.path.get(), &registered);
}

}  // namespace foyer::test
