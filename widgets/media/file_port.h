#pragma once

// The small stdio-like port through which fonts and pictures are opened by name: "file://" names are files on the
// UEFI file systems, any other name is a file stored in the program image.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/services/pool.h"

namespace foyer {

struct UefiFile;

enum class FileStreamKind : uint32_t { Memory = 0, Uefi = 1 };

// Bits of an open mode.
inline constexpr uint16_t kStreamRead = 1;
inline constexpr uint16_t kStreamWrite = 2;

struct FileStream {
  const uint8_t* data = nullptr;  // memory streams only
  uint32_t position = 0;
  uint16_t mode = 0;
  uint32_t size = 0;
  FileStreamKind kind = FileStreamKind::Memory;
  UefiFile* file = nullptr;  // UEFI files only
};

enum class SeekOrigin : int { Start = 0, Current = 1, End = 2 };

// A new stream, or null when no volume (or the image) holds the file.
FileStream* OpenFileStream(std::string_view name, uint16_t mode);
// All or nothing: the count, or 0 when the read would pass the end or the file gives fewer bytes.
size_t ReadFileStream(FileStream* stream, void* buffer, size_t count);
Status SeekFileStream(FileStream* stream, int64_t offset, SeekOrigin origin);
void CloseFileStream(FileStream* stream);

struct FileStreamCloser {
  void operator()(FileStream* stream) const { CloseFileStream(stream); }
};
using FileStreamPtr = std::unique_ptr<FileStream, FileStreamCloser>;

// The whole rest of a stream.
Result<Bytes> ReadWholeStream(FileStream& stream);

// Rebuilds the list of volumes, in the order the firmware lists them, with their labels.
void EnumerateFileSystems();

// A name "fs<N>:\path", or "<label>:\path" where "_" stands for a space of the label. Null when absent.
UefiFile* OpenFileOnVolume(std::string_view name, uint16_t mode);
// 0 for a damaged object.
uint64_t GetUefiFileSize(const UefiFile* file);
Status SetUefiFilePosition(UefiFile* file, int64_t offset, SeekOrigin origin);
Status ReadUefiFile(UefiFile* file, void* buffer, size_t* size);
Status CloseUefiFile(UefiFile* file);

}  // namespace foyer
