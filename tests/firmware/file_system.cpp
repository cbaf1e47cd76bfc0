#include "tests/firmware/file_system.h"

#include <algorithm>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr uint32_t kBlockSize = 512;

StringView ParentOf(StringView path) { return path.substr(0, path.rfind(u'\\')); }
StringView NameOf(StringView path) { return path.substr(path.rfind(u'\\') + 1); }

// The root is the empty path, and every other starts with a backslash.
String Resolve(StringView folder, StringView path) {
  String resolved(path.starts_with(u'\\') ? StringView() : folder);
  while (!path.empty()) {
    const StringView name = path.substr(0, path.find(u'\\'));
    path.remove_prefix(std::min(path.size(), name.size() + 1));
    if (name == u"..") {
      resolved.resize(ParentOf(resolved).size());
    } else if (!name.empty() && name != u".") {
      resolved += u'\\' + String(name);
    }
  }
  return resolved;
}

template <typename Header>
ByteVector WithName(Header header, StringView name) {
  header.size = sizeof(header) + (name.size() + 1) * sizeof(char16_t);
  return ByteWriter().Write(header).WriteUcs2String(name).Take();
}

}  // namespace

struct FileSystem::OpenFile : FileProtocol {
  OpenFile(FileSystem& owner, std::shared_ptr<Node> opened, bool mayWrite)
      : FileProtocol{}, volume(owner), node(std::move(opened)), writable(mayWrite) {
    ++volume.openFiles_;
    Open = Efi([](FileProtocol* file, auto... arguments) { return Of(file).OpenChild(arguments...); });
    Close = Efi([](FileProtocol* file) {
      --Of(file).volume.openFiles_;
      delete &Of(file);
      return EFI_SUCCESS;
    });
    Delete = Efi([](FileProtocol* file) {
      const bool deleted = Of(file).writable && std::erase(Of(file).volume.nodes_, Of(file).node) != 0;
      file->Close(file);
      return deleted ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
    });
    Read = Efi([](FileProtocol* file, size_t* size, void* buffer) {
      TRY(Of(file).volume.readResult);
      return Of(file).node->directory ? Of(file).ReadEntry(size, buffer) : Of(file).ReadBytes(size, buffer);
    });
    Write = Efi([](FileProtocol* file, size_t* size, const void* buffer) { return Of(file).WriteBytes(size, buffer); });
    GetPosition = Efi([](FileProtocol* file, uint64_t* at) {
      *at = Of(file).position;
      return EFI_SUCCESS;
    });
    SetPosition = Efi([](FileProtocol* file, uint64_t at) {
      Of(file).position = at == UINT64_MAX ? Of(file).node->contents.size() : at;
      return EFI_SUCCESS;
    });
    GetInfo = Efi([](FileProtocol* file, const Guid* type, size_t* size, void* buffer) {
      return Of(file).Describe(*type, size, buffer);
    });
    SetInfo = Efi([](FileProtocol* file, const Guid*, size_t size, const void* buffer) {
      return Of(file).Change(BytesAt(buffer, size));
    });
    Flush = Efi([](FileProtocol* file) { return Of(file).volume.writeResult; });
  }

  static OpenFile& Of(FileProtocol* file) { return *static_cast<OpenFile*>(file); }

  static ByteVector InfoOf(const Node& described, StringView name) {
    const size_t size = described.contents.size();
    const Time stamp{.year = 2026, .month = 3, .day = 1};
    return WithName(FileInfoHeader{0, size, size, stamp, stamp, stamp, described.directory ? EFI_FILE_DIRECTORY : 0},
                    name);
  }

  Status OpenChild(FileProtocol** opened, const char16_t* name, FileMode mode, uint64_t attributes) {
    if (mode != FileMode::Read && volume.readOnly) return EFI_WRITE_PROTECTED;
    const String path = Resolve(node->directory ? StringView(node->path) : ParentOf(node->path), name);
    auto child = volume.Find(path);
    if (!child && mode == FileMode::Create && volume.Find(ParentOf(path)))
      child = volume.Add(path, (attributes & EFI_FILE_DIRECTORY) != 0);
    if (!child) return EFI_NOT_FOUND;
    *opened = new OpenFile(volume, child, mode != FileMode::Read);
    return EFI_SUCCESS;
  }

  Status ReadEntry(size_t* size, void* buffer) {
    std::vector<ByteVector> entries;
    if (!node->path.empty()) entries = {InfoOf(*node, u"."), InfoOf(*node, u"..")};
    for (const auto& other : volume.nodes_) {
      if (other != node && ParentOf(other->path) == node->path) entries.push_back(InfoOf(*other, NameOf(other->path)));
    }
    if (position >= entries.size()) return AnswerSized({}, size, buffer);
    TRY(AnswerSized(entries[position], size, buffer));
    ++position;
    return EFI_SUCCESS;
  }

  Status ReadBytes(size_t* size, void* buffer) {
    if (position > node->contents.size()) return EFI_DEVICE_ERROR;
    *size = CopyBytes(MutableBytesAt(buffer, *size), ByteSpan(node->contents).subspan(position));
    position += *size;
    return EFI_SUCCESS;
  }

  Status WriteBytes(size_t* size, const void* buffer) {
    const ByteSpan data = BytesAt(buffer, std::exchange(*size, 0));
    if (node->directory) return EFI_UNSUPPORTED;
    if (!writable) return EFI_ACCESS_DENIED;
    TRY(volume.writeResult);
    TRY(Resize(std::max(node->contents.size(), position + data.size())));
    *size = CopyBytes(MutableByteSpan(node->contents).subspan(position), data);
    position += *size;
    return EFI_SUCCESS;
  }

  Status Resize(size_t size) {
    if (size > node->contents.size() + volume.FreeSpace()) return EFI_VOLUME_FULL;
    node->contents.resize(size);
    return EFI_SUCCESS;
  }

  Status Describe(const Guid& type, size_t* size, void* buffer) const {
    if (type == FileInfoHeader::kGuid) return AnswerSized(InfoOf(*node, NameOf(node->path)), size, buffer);
    if (type != FileSystemInfoHeader::kGuid) return EFI_UNSUPPORTED;
    return AnswerSized(
        WithName(FileSystemInfoHeader{0, volume.readOnly, {}, volume.capacity, volume.FreeSpace(), kBlockSize},
                 volume.label),
        size, buffer);
  }

  Status Change(ByteSpan info) {
    if (!writable) return EFI_ACCESS_DENIED;
    ByteReader in(info);
    const auto header = TRY(in.Read<FileInfoHeader>());
    const String path = Resolve(ParentOf(node->path), Ucs2FromBytes(in.Rest()));
    if (const auto other = volume.Find(path); other && other != node) return EFI_ACCESS_DENIED;
    if (path != node->path && volume.refusesRename && volume.refusesRename(node->path, path)) return EFI_ACCESS_DENIED;
    TRY(Resize(header.fileSize));
    node->path = path;
    return EFI_SUCCESS;
  }

  FileSystem& volume;
  std::shared_ptr<Node> node;
  bool writable;
  size_t position = 0;
};

void FileSystem::PowerOn() {
  openFiles_ = 0;
  interface_.owner = this;
  interface_.OpenVolume = Efi([](SimpleFileSystemProtocol* self, FileProtocol** root) {
    FileSystem& volume = *static_cast<Interface*>(self)->owner;
    *root = new OpenFile(volume, volume.Find(u""), false);
    return EFI_SUCCESS;
  });
  handle_ = Firmware::Current().handles.AddDevice(path_);
  InstallProtocol<SimpleFileSystemProtocol>(handle_, interface_);
}

void FileSystem::Put(StringView path, ByteSpan contents) {
  Add(Resolve(u"", path), false)->contents = ToVector(contents);
}

std::optional<ByteVector> FileSystem::Get(StringView path) const {
  const auto node = Find(Resolve(u"", path));
  return node ? std::optional(node->contents) : std::nullopt;
}

void FileSystem::Remove(StringView path) {
  if (const auto node = Find(Resolve(u"", path))) std::erase(nodes_, node);
}

std::vector<String> FileSystem::Files() const {
  std::vector<String> paths;
  for (const auto& node : nodes_) {
    if (!node->directory) paths.push_back(node->path);
  }
  return paths;
}

std::shared_ptr<FileSystem::Node> FileSystem::Find(StringView path) const {
  const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                  [path](const auto& node) { return EqualsIgnoringCase(node->path, path); });
  return found != nodes_.end() ? *found : nullptr;
}

std::shared_ptr<FileSystem::Node> FileSystem::Add(const String& path, bool directory) {
  if (auto existing = Find(path)) return existing;
  const String folder = Add(String(ParentOf(path)), true)->path;
  return nodes_.emplace_back(std::make_shared<Node>(Node{folder + u'\\' + String(NameOf(path)), directory, {}}));
}

size_t FileSystem::FreeSpace() const {
  size_t used = 0;
  for (const auto& node : nodes_) used += node->contents.size();
  return capacity - std::min(capacity, used);
}

}  // namespace foyer::test
