#pragma once

#include "platform/services/pool.h"
#include "platform/uefi/storage.h"

namespace foyer {

struct FileInfo {
  String name;
  uint64_t size = 0;
  uint64_t attributes = 0;
  Time modified{};

  bool IsDirectory() const { return (attributes & EFI_FILE_DIRECTORY) != 0; }
};

struct VolumeInfo {
  String label;
  uint64_t size = 0;
  uint64_t freeSpace = 0;
  bool readOnly = false;
};

// An open file or directory that closes itself.
class File {
 public:
  File() = default;

  // The root directory of the file system on a handle.
  static Result<File> OpenVolume(Handle volume);

  explicit operator bool() const { return file_ != nullptr; }

  Result<File> Open(StringView path, FileMode mode, uint64_t attributes = 0) const;
  Result<FileInfo> Info() const;
  Result<VolumeInfo> Volume() const;
  Result<uint64_t> Size() const;

  // The next entry of a directory; EFI_END_OF_FILE after the last.
  Result<FileInfo> ReadEntry();

  Result<size_t> Read(MutableByteSpan buffer);
  Status ReadExactly(MutableByteSpan buffer);
  Status Write(ByteSpan data);  // all of it, or a failure
  Result<uint64_t> Position() const;
  Status Seek(uint64_t position);
  Status Flush();
  Status Rename(StringView name);

  // Closes the file, whether or not it could be deleted.
  Status Delete();

 private:
  struct Closer {
    void operator()(FileProtocol* file) const { file->Close(file); }
  };

  explicit File(FileProtocol* file) : file_(file) {}
  Result<Bytes> QueryInfo(const Guid& type) const;

  std::unique_ptr<FileProtocol, Closer> file_;
};

Result<Bytes> ReadWholeFile(const File& root, StringView path);

// Creates or replaces a file. After a failure there is no partial file, and an earlier one is untouched.
Status WriteWholeFile(const File& root, StringView path, ByteSpan data);

}  // namespace foyer
