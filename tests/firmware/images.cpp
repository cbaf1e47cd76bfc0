/*
 * Provides the firmware's image services for programs that are really callbacks of a test. A test
 * first defines a program and gets file contents back; those exact bytes are the key by which
 * loading finds the callback again, whether they come from a memory buffer, a volume or a firmware
 * file. Loading creates a handle with a Loaded Image protocol, and starting calls the callback.
 * Unloading removes the protocol but keeps the record with a null handle, so pointers to records
 * stay valid until power-off.
 */
#include "tests/firmware/images.h"

#include <algorithm>

#include "platform/services/file.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

Images& Self() { return Firmware::Current().images; }

// A firmware file node anywhere in the path selects that file's PE32 section. Otherwise the path
// must lead to a file system.
Result<Bytes> ReadImageFile(const DevicePath& path) {
  if (const auto file = path.Find<FirmwareFileNode>()) return ReadFirmwareSection(file->file, SectionType::Pe32);
  const LocatedDevice volume = TRY(LocateDevice(SimpleFileSystemProtocol::kGuid, path));
  String name;
  for (const DevicePathNode& node : volume.remaining.Nodes()) {
    if (node.kind != kFilePathNode) return EFI_NOT_FOUND;
    // Each node adds one component: "EFI" and "a.efi" become "\EFI\a.efi".
    name += u'\\' + Ucs2FromBytes(node.Payload());
  }
  // A path that ends at the volume names no file.
  if (name.empty()) return EFI_NOT_FOUND;
  const File root = TRY(File::OpenVolume(volume.handle));
  return ReadWholeFile(root, name);
}

}  // namespace

void Images::PowerOn(BootServices& services) {
  services.LoadImage =
      Efi([](bool, Handle, const DevicePathProtocol* path, const void* source, size_t size, Handle* image) {
        // Without a source the size is ignored and the view is empty, which makes Load read the
        // file from the path.
        return Self().Load(path, BytesAt(source, source != nullptr ? size : 0), image);
      });
  services.StartImage = Efi([](Handle image, size_t*, char16_t**) { return Self().Start(image); });
  services.UnloadImage = Efi([](Handle image) { return Self().Unload(image); });
  services.ExitBootServices = Efi([](Handle, size_t) { return SignalEventGroup(kExitBootServicesEventGroup); });
}

// The name must be unique among the programs, since defining it again yields the same bytes and
// replaces the earlier entry.
ByteVector Images::Define(const std::string& name, Entry entry, Status verdict) {
  const ByteVector file = ToVector(ElementBytes("MZ" + name));
  programs_[file] = {std::move(entry), verdict};
  return file;
}

ByteVector Images::DefinePe(const std::string& name, Entry entry, uint16_t machine, uint16_t subsystem) {
  constexpr uint32_t kHeaderAt = 0x40;
  constexpr size_t kHeadersSize = 0x108;
  // The name starts at 0x40 + 0x108 = 0x148, behind the headers. Header fields that are not stored
  // below stay zero.
  ByteVector file(kHeaderAt + kHeadersSize);
  StoreLittleEndian(MutableByteSpan(file).subspan(0, 2), uint16_t{0x5A4D});
  StoreLittleEndian(MutableByteSpan(file).subspan(0x3C, 4), kHeaderAt);
  StoreLittleEndian(MutableByteSpan(file).subspan(kHeaderAt, 4), uint32_t{0x4550});
  StoreLittleEndian(MutableByteSpan(file).subspan(kHeaderAt + 4, 2), machine);
  // The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
  StoreLittleEndian(MutableByteSpan(file).subspan(kHeaderAt + 24, 2), uint16_t{0x20B});
  StoreLittleEndian(MutableByteSpan(file).subspan(kHeaderAt + 24 + 68, 2), subsystem);
  file.insert(file.end(), name.begin(), name.end());
  programs_[file] = {std::move(entry), EFI_SUCCESS};
  return file;
}

Handle Images::NewImageHandle(Entry entry, const DevicePath& path) {
  // The installed protocol lives inside this record, so records must not move. A deque keeps them
  // in place as it grows at the end.
  Image& image = loaded_.emplace_back();
  const auto device = LocateDevice(DevicePathProtocol::kGuid, path);
  image.entry = std::move(entry);
  // Has to be set before the protocol, which takes a pointer into this path. Only the part behind
  // the located device is kept.
  image.filePath = device ? device->remaining : path;
  image.protocol = {.systemTable = &System(),
                    .device = device ? device->handle : nullptr,
                    .filePath = image.filePath.get(),
                    .codeType = MemoryType::LoaderCode,
                    .dataType = MemoryType::LoaderData};
  InstallProtocol(image.handle, image.protocol);
  return image.handle;
}

size_t Images::LoadedCount() const {
  return std::count_if(loaded_.begin(), loaded_.end(), [](const Image& image) { return image.handle != nullptr; });
}

Images::Image* Images::Find(Handle handle) {
  for (Image& image : loaded_) {
    // Unloaded records have a null handle, so without the first test a null argument would match
    // one of them.
    if (handle != nullptr && image.handle == handle) return &image;
  }
  return nullptr;
}

Status Images::Load(const DevicePathProtocol* path, ByteSpan source, Handle* image) {
  const DevicePath location = CloneDevicePath(path);
  const Bytes file = TRY(source.empty() ? ReadImageFile(location) : Bytes::Copy(source));
  const auto program = programs_.find(ToVector(file));
  if (program == programs_.end()) return EFI_UNSUPPORTED;
  const Status verdict = program->second.verdict;
  if (Succeeded(verdict) || verdict == EFI_SECURITY_VIOLATION) *image = NewImageHandle(program->second.entry, location);
  return verdict;
}

Status Images::Start(Handle handle) {
  const Image* image = Find(handle);
  if (image == nullptr || !image->entry) return EFI_INVALID_PARAMETER;
  const Status status = image->entry(handle);
  // An application is unloaded as soon as it returns, a driver only if it failed. The type is read
  // after the entry has run, so a change the program made to it counts.
  if (Failed(status) || image->protocol.codeType == MemoryType::LoaderCode) Unload(handle);
  return status;
}

Status Images::Unload(Handle handle) {
  Image* image = Find(handle);
  if (image == nullptr) return EFI_INVALID_PARAMETER;
  // The record's handle is cleared before the protocol is removed, so a second unload finds
  // nothing.
  return UninstallProtocol(std::exchange(image->handle, nullptr), image->protocol);
}

}  // namespace foyer::test
