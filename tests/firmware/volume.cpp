/*
 * Serves firmware files and their sections from a flat list in memory through the firmware volume
 * protocol. AddImage fills the list from an image file next to the test executable, AddSection
 * from bytes given by a test. The protocol's callbacks look sections up by file GUID, and for
 * ReadSection also by type and instance. The list stays as it is across PowerOn, which only makes
 * a new handle for the protocol.
 */
#include "tests/firmware/volume.h"

#include <filesystem>
#include <fstream>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr Guid kVolumeName = "D3A1F5B8-2C74-4E90-8B36-5F19E7C04A62"_guid;
constexpr NodeKind kFirmwareVolumeNode{NodeType::Media, 7};
constexpr size_t kVolumeHeaderSize = 72;
constexpr size_t kFileAlignment = 8;

// As tools/firmware_volume.py writes them: one section that matters, first in its file.
struct [[gnu::packed]] FileStart {
  Guid name;
  uint32_t checksumTypeAndAttributes;
  uint32_t fileSize : 24;
  uint8_t state;
  uint32_t sectionSize : 24;
  SectionType sectionType;
};
constexpr size_t kSectionHeaderSize = 4;

}  // namespace

void Volume::PowerOn() {
  protocol_.ReadSection = Efi([](auto*, const Guid* file, SectionType type, size_t instance, void** buffer,
                                 size_t* size, uint32_t* authentication) {
    *authentication = 0;
    return Firmware::Current().volume.ReadSection(*file, type, instance, buffer, size);
  });
  protocol_.ReadFile = Efi([](auto*, const Guid* file, void** buffer, size_t* size, FirmwareFileType* type,
                              uint32_t* attributes, uint32_t* authentication) {
    *attributes = *authentication = 0;
    // Files have no record of their own: one exists as long as it has a section, and its first
    // section decides type and size.
    for (const Section& section : Firmware::Current().volume.sections_) {
      if (section.file != *file) continue;
      *type = section.type == SectionType::Pe32 ? FirmwareFileType::Application : FirmwareFileType::Freeform;
      *size = kSectionHeaderSize + section.contents.size();
      return buffer == nullptr ? EFI_SUCCESS : EFI_UNSUPPORTED;  // Only the question whether it is there is served.
    }
    return EFI_NOT_FOUND;
  });
  Handle handle = Firmware::Current().handles.AddDevice(DevicePath().Append(kFirmwareVolumeNode, BytesOf(kVolumeName)));
  InstallProtocol(handle, protocol_);
}

void Volume::AddSection(const Guid& file, SectionType type, ByteSpan contents) {
  sections_.push_back({file, type, ToVector(contents)});
}

void Volume::RemoveFile(const Guid& file) {
  std::erase_if(sections_, [&file](const Section& section) { return section.file == file; });
}

void Volume::AddImage(const std::string& name) {
  const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
  // file_size throws if the image is missing, so a test cannot go on with an empty volume
  // unnoticed.
  ByteVector image(std::filesystem::file_size(path));
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  for (size_t offset = kVolumeHeaderSize;;) {
    const auto file = ReadAt<FileStart>(image, offset);
    // The walk ends where no whole file is left in the image.
    if (!file || !Slice(image, offset, file->fileSize)) return;
    // sectionSize counts the section's own header, which FileStart already covers, so four bytes
    // come off.
    AddSection(file->name, file->sectionType,
               *Slice(image, offset + sizeof(FileStart), file->sectionSize - kSectionHeaderSize));
    // The next file starts at a multiple of 8: a size of 45 advances by 48.
    offset += (file->fileSize + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
  }
}

Status Volume::ReadSection(const Guid& file, SectionType type, size_t instance, void** buffer, size_t* size) const {
  for (const Section& section : sections_) {
    // The count goes down only on a match of file and type, since || stops early otherwise.
    // Instance 1 skips the first match and takes the second.
    if (section.file != file || section.type != type || instance-- != 0) continue;
    // The caller learns the full size even if its buffer is too small.
    const size_t room = std::exchange(*size, section.contents.size());
    // A buffer from the caller receives as much as fits, with a warning if that is not everything.
    // With a null one, a copy is allocated and released to the caller, who then owns it.
    if (*buffer != nullptr)
      return CopyBytes(MutableBytesAt(*buffer, room), section.contents) == *size ? EFI_SUCCESS
                                                                                 : EFI_WARN_BUFFER_TOO_SMALL;
    *buffer = TRY(Bytes::Copy(section.contents)).Release();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace foyer::test
