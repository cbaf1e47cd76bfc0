#include "widgets/media/file_port.h"

#include <cstring>
#include <vector>

#include "platform/base/embed.h"
#include "platform/base/text.h"
#include "platform/services/file.h"
#include "platform/services/protocol.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

FOYER_EMBED(DefaultFont, "fonts/default.ttf")

constexpr uint32_t kHeadTag = 0x4B4D4641;  // "AFMK"
constexpr uint32_t kTailTag = 0x444D5A56;  // "VZMD"
constexpr std::string_view kVolumeScheme = "file://";
constexpr size_t kLastSingleDigitVolume = 9;

struct EmbeddedFile {
  std::string_view name;
  ByteSpan (*data)();
};

// The font that the 2D layer uses when a text names none.
constexpr EmbeddedFile kEmbeddedFileTable[] = {{"DefaultFont.ttf", DefaultFont}};

struct Volume {
  Handle handle;
  String label;
};
std::vector<Volume>* volumes = nullptr;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (ToLowerAscii(text[i]) != ToLowerAscii(prefix[i])) return false;
  }
  return true;
}

// The volume number of "fs<digits>:\<path>", or -1 for a name of another form.
int64_t SpelledVolume(std::string_view name) {
  if (!StartsWithIgnoringCase(name, "fs")) return -1;
  size_t at = 2;
  int64_t number = 0;
  while (at < name.size() && IsDigit(name[at])) {
    number = number * 10 + (name[at++] - '0');
    if (number > 1'000'000) return -1;
  }
  if (at == 2 || name.substr(at, 2) != ":\\" || name.size() <= at + 2) return -1;
  return number;
}

std::string VolumeName(size_t number, std::string_view path) {
  return "fs" + std::string(1, static_cast<char>('0' + number)) + ":\\" + std::string(path);
}

}  // namespace

struct UefiFile {
  uint32_t headTag = kHeadTag;
  File file;
  FileInfo info;
  uint64_t position = 0;
  uint64_t size = 0;
  uint32_t tailTag = kTailTag;

  bool IsSound() const { return headTag == kHeadTag && tailTag == kTailTag; }
};

void EnumerateFileSystems() {
  if (volumes == nullptr) volumes = new std::vector<Volume>();
  volumes->clear();
  for (const Handle handle : LocateHandles<SimpleFileSystemProtocol>()) {
    String label;
    if (auto root = File::OpenVolume(handle)) {
      if (auto info = root->Volume()) label = info->label;
    }
    volumes->push_back({handle, std::move(label)});
  }
}

UefiFile* OpenFileOnVolume(std::string_view name, uint16_t mode) {
  EnumerateFileSystems();
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string_view volumeName = name.substr(0, colon);
  const Volume* chosen = nullptr;
  for (const Volume& volume : *volumes) {
    bool matches = !volumeName.empty() && volume.label.size() >= volumeName.size();
    for (size_t i = 0; matches && i < volumeName.size(); ++i) {
      const char16_t wanted = volumeName[i] == '_' ? u' ' : static_cast<char16_t>(volumeName[i]);
      matches = volume.label[i] == wanted;
    }
    if (matches) {
      chosen = &volume;
      break;
    }
  }
  if (chosen == nullptr) {
    const size_t digits = volumeName.find_first_of("0123456789");
    if (digits == std::string_view::npos) return nullptr;
    size_t number = 0;
    for (size_t i = digits; i < volumeName.size() && IsDigit(volumeName[i]); ++i) {
      number = number * 10 + (volumeName[i] - '0');
      if (number >= volumes->size()) return nullptr;
    }
    if (number >= volumes->size()) return nullptr;
    chosen = &(*volumes)[number];
  }
  auto root = File::OpenVolume(chosen->handle);
  if (!root) return nullptr;
  std::string_view path = name.substr(colon + 1);
  const String widePath = path.empty() ? String(u"\\") : ToUcs2(path);
  const FileMode openMode = (mode & kStreamWrite) != 0 ? FileMode::ReadWrite : FileMode::Read;
  auto file = root->Open(widePath, openMode);
  if (!file) return nullptr;
  auto info = file->Info();
  if (!info || info->IsDirectory()) return nullptr;
  auto* opened = new UefiFile();
  opened->size = info->size;
  opened->info = std::move(*info);
  opened->file = std::move(*file);
  return opened;
}

uint64_t GetUefiFileSize(const UefiFile* file) { return file != nullptr && file->IsSound() ? file->size : 0; }

Status SetUefiFilePosition(UefiFile* file, int64_t offset, SeekOrigin origin) {
  if (file == nullptr || !file->IsSound()) return EFI_INVALID_PARAMETER;
  uint64_t position = 0;
  switch (origin) {
    case SeekOrigin::Start:
      if (offset < 0 || static_cast<uint64_t>(offset) > file->size) return EFI_NOT_FOUND;
      position = static_cast<uint64_t>(offset);
      break;
    case SeekOrigin::Current:
      if ((offset < 0 && static_cast<uint64_t>(-offset) > file->position) ||
          (offset > 0 && file->position + static_cast<uint64_t>(offset) > file->size))
        return EFI_NOT_FOUND;
      position = file->position + static_cast<uint64_t>(offset);
      break;
    case SeekOrigin::End:
      if (offset != 0) return EFI_UNSUPPORTED;
      position = file->size;
      break;
    default: return EFI_NOT_FOUND;
  }
  TRY(file->file.Seek(position));
  file->position = position;
  return EFI_SUCCESS;
}

Status ReadUefiFile(UefiFile* file, void* buffer, size_t* size) {
  if (file == nullptr || !file->IsSound() || size == nullptr) return EFI_INVALID_PARAMETER;
  if (file->position + *size > file->size) return EFI_END_OF_FILE;
  const auto read = file->file.Read(MutableBytesAt(buffer, *size));
  if (!read) return read.status();
  *size = *read;
  file->position += *read;
  return EFI_SUCCESS;
}

Status CloseUefiFile(UefiFile* file) {
  if (file == nullptr || !file->IsSound()) return EFI_INVALID_PARAMETER;
  delete file;
  return EFI_SUCCESS;
}

FileStream* OpenFileStream(std::string_view name, uint16_t mode) {
  if (!StartsWithIgnoringCase(name, kVolumeScheme)) {
    for (const EmbeddedFile& embedded : kEmbeddedFileTable) {
      if (embedded.name != name) continue;
      const ByteSpan data = embedded.data();
      return new FileStream{data.data(), 0, mode, static_cast<uint32_t>(data.size()), FileStreamKind::Memory, nullptr};
    }
    return nullptr;
  }
  const std::string_view rest = name.substr(kVolumeScheme.size());
  EnumerateFileSystems();
  // The program's own volume first, then a volume the name spells out, then every other volume in turn.
  int64_t own = -1;
  if (auto* loaded = HandleProtocol<LoadedImageProtocol>(ImageHandle())) {
    for (size_t i = 0; i < volumes->size(); ++i) {
      if ((*volumes)[i].handle == loaded->device) own = static_cast<int64_t>(i);
    }
  }
  const int64_t spelled = SpelledVolume(rest);
  const std::string_view path = spelled >= 0 ? rest.substr(rest.find(":\\") + 2) : rest;
  UefiFile* file = nullptr;
  if (own >= 0 && static_cast<size_t>(own) <= kLastSingleDigitVolume)
    file = OpenFileOnVolume(VolumeName(own, path), mode);
  if (file == nullptr && spelled >= 0) file = OpenFileOnVolume(rest, mode);
  const size_t count = volumes->size();
  for (size_t i = 0; file == nullptr && i < count && i <= kLastSingleDigitVolume; ++i) {
    if (static_cast<int64_t>(i) != own && static_cast<int64_t>(i) != spelled)
      file = OpenFileOnVolume(VolumeName(i, path), mode);
  }
  if (file == nullptr) return nullptr;
  const uint64_t size = GetUefiFileSize(file);
  if (size > UINT32_MAX) {
    CloseUefiFile(file);
    return nullptr;
  }
  return new FileStream{nullptr, 0, mode, static_cast<uint32_t>(size), FileStreamKind::Uefi, file};
}

size_t ReadFileStream(FileStream* stream, void* buffer, size_t count) {
  if (stream == nullptr || uint64_t{stream->position} + count > stream->size) return 0;
  if (count == 0) return 0;
  if (stream->kind == FileStreamKind::Memory) {
    std::memcpy(buffer, stream->data + stream->position, count);
  } else {
    size_t read = count;
    // A short read counts as none, so that a caller never takes missing bytes for data.
    if (Failed(ReadUefiFile(stream->file, buffer, &read)) || read != count) return 0;
  }
  stream->position += static_cast<uint32_t>(count);
  return count;
}

Status SeekFileStream(FileStream* stream, int64_t offset, SeekOrigin origin) {
  if (stream == nullptr) return EFI_INVALID_PARAMETER;
  if (stream->kind == FileStreamKind::Uefi) {
    TRY(SetUefiFilePosition(stream->file, offset, origin));
    stream->position = static_cast<uint32_t>(stream->file->position);
    return EFI_SUCCESS;
  }
  int64_t position = 0;
  switch (origin) {
    case SeekOrigin::Start: position = offset; break;
    case SeekOrigin::Current: position = stream->position + offset; break;
    case SeekOrigin::End: position = stream->size; break;
    default: return EFI_INVALID_PARAMETER;
  }
  if (offset > static_cast<int64_t>(stream->size) || position < 0 || position > static_cast<int64_t>(stream->size))
    return EFI_INVALID_PARAMETER;
  stream->position = static_cast<uint32_t>(position);
  return EFI_SUCCESS;
}

void CloseFileStream(FileStream* stream) {
  if (stream == nullptr) return;
  if (stream->kind == FileStreamKind::Uefi) CloseUefiFile(stream->file);
  delete stream;
}

Result<Bytes> ReadWholeStream(FileStream& stream) {
  const size_t size = stream.size - stream.position;
  Bytes data = TRY(Bytes::Allocate(size));
  if (size > 0 && ReadFileStream(&stream, data.data(), size) != size) return EFI_DEVICE_ERROR;
  return data;
}

}  // namespace foyer
