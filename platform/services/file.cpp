#include "platform/services/file.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

Result<FileInfo> ParseFileInfo(ByteSpan bytes) {
  ByteReader in(bytes);
  const auto header = TRY(in.Read<FileInfoHeader>());
  return FileInfo{Ucs2FromBytes(in.Rest()), header.fileSize, header.attributes, header.modified};
}

Result<File> WriteNewFile(const File& root, StringView path, ByteSpan data) {
  File file = TRY(root.Open(path, FileMode::Create));
  Status status = file.Write(data);
  if (Succeeded(status)) status = file.Flush();
  if (Succeeded(status)) return file;
  file.Delete();
  return status;
}

}  // namespace

Result<File> File::OpenVolume(Handle volume) {
  auto* fileSystem = HandleProtocol<SimpleFileSystemProtocol>(volume);
  if (fileSystem == nullptr) return EFI_UNSUPPORTED;
  FileProtocol* root = nullptr;
  TRY(fileSystem->OpenVolume(fileSystem, &root));
  return File(root);
}

Result<File> File::Open(StringView path, FileMode mode, uint64_t attributes) const {
  FileProtocol* opened = nullptr;
  TRY(file_->Open(file_.get(), &opened, String(path).c_str(), mode, attributes));
  return File(opened);
}

Result<Bytes> File::QueryInfo(const Guid& type) const {
  return ReadSized([&](size_t* size, void* buffer) { return file_->GetInfo(file_.get(), &type, size, buffer); });
}

Result<FileInfo> File::Info() const {
  const Bytes info = TRY(QueryInfo(FileInfoHeader::kGuid));
  return ParseFileInfo(info);
}

Result<VolumeInfo> File::Volume() const {
  const Bytes info = TRY(QueryInfo(FileSystemInfoHeader::kGuid));
  ByteReader in(info);
  const auto header = TRY(in.Read<FileSystemInfoHeader>());
  return VolumeInfo{Ucs2FromBytes(in.Rest()), header.volumeSize, header.freeSpace, header.readOnly != 0};
}

Result<uint64_t> File::Size() const {
  const FileInfo info = TRY(Info());
  return info.size;
}

Result<FileInfo> File::ReadEntry() {
  const Bytes entry =
      TRY(ReadSized([this](size_t* size, void* buffer) { return file_->Read(file_.get(), size, buffer); }));
  if (entry.empty()) return EFI_END_OF_FILE;
  return ParseFileInfo(entry);
}

Result<size_t> File::Read(MutableByteSpan buffer) {
  size_t size = buffer.size();
  if (size != 0) TRY(file_->Read(file_.get(), &size, buffer.data()));
  return size;
}

Status File::ReadExactly(MutableByteSpan buffer) {
  const size_t count = TRY(Read(buffer));
  return count == buffer.size() ? EFI_SUCCESS : EFI_END_OF_FILE;
}

Status File::Write(ByteSpan data) {
  size_t size = data.size();
  if (size != 0) TRY(file_->Write(file_.get(), &size, data.data()));
  return size == data.size() ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

Result<uint64_t> File::Position() const {
  uint64_t position = 0;
  TRY(file_->GetPosition(file_.get(), &position));
  return position;
}

Status File::Seek(uint64_t position) { return file_->SetPosition(file_.get(), position); }

Status File::Flush() { return file_->Flush(file_.get()); }

Status File::Rename(StringView name) {
  const Bytes current = TRY(QueryInfo(FileInfoHeader::kGuid));
  const auto header = TRY(ReadAt<FileInfoHeader>(current, 0));
  ByteWriter info;
  info.Write(header).WriteUcs2String(name);
  info.Patch<uint64_t>(offsetof(FileInfoHeader, size), info.Size());
  return file_->SetInfo(file_.get(), &FileInfoHeader::kGuid, info.Size(), info.View().data());
}

Status File::Delete() {
  FileProtocol* file = file_.release();
  const Status status = file->Delete(file);
  return status == EFI_WARN_DELETE_FAILURE ? EFI_ACCESS_DENIED : status;
}

Result<Bytes> ReadWholeFile(const File& root, StringView path) {
  File file = TRY(root.Open(path, FileMode::Read));
  const uint64_t size = TRY(file.Size());
  Bytes data = TRY(Bytes::Allocate(size));
  TRY(file.ReadExactly(data));
  return data;
}

Status WriteWholeFile(const File& root, StringView path, ByteSpan data) {
  auto earlier = root.Open(path, FileMode::ReadWrite);
  if (earlier.status() == EFI_NOT_FOUND) return WriteNewFile(root, path, data).status();
  TRY(earlier.status());

  // The earlier file goes only once its replacement is whole on the medium.
  const String draftPath = String(path) + u".tmp";
  if (auto stale = root.Open(draftPath, FileMode::ReadWrite)) TRY(stale->Delete());
  File draft = TRY(WriteNewFile(root, draftPath, data));
  if (const Status status = earlier->Delete(); Failed(status)) {
    draft.Delete();
    return status;
  }
  return draft.Rename(path.substr(path.rfind(u'\\') + 1));
}

}  // namespace foyer
