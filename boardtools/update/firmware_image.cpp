#include "boardtools/update/firmware_image.h"

#include <lzma.h>

#include "platform/base/byte_reader.h"
#include "platform/base/scope.h"
#include "platform/hardware/library_guard.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

#pragma pack(push, 1)
struct CapsuleHeader {
  Guid guid;
  uint32_t headerSize;
  uint32_t flags;
  uint32_t imageSize;
  uint16_t imageOffset;
};

struct VolumeHeader {
  uint8_t zeroVector[16];
  Guid fileSystem;
  uint64_t length;
  uint32_t signature;
  uint32_t attributes;
  uint16_t headerLength;
  uint16_t checksum;
  uint16_t extendedHeaderOffset;
  uint8_t reserved;
  uint8_t revision;
};

struct FileHeader {
  Guid name;
  uint16_t integrity;
  FirmwareFileType type;
  uint8_t attributes;
  uint8_t size[3];
  uint8_t state;
};
#pragma pack(pop)
static_assert(sizeof(CapsuleHeader) == 30);
static_assert(sizeof(VolumeHeader) == 56);
static_assert(sizeof(FileHeader) == 24);

constexpr uint32_t kVolumeSignature = 0x4856465F;  // "_FVH"
constexpr size_t kVolumeAlignment = 4096;
constexpr size_t kSignatureOffset = offsetof(VolumeHeader, signature);
constexpr size_t kExtendedHeaderSizeOffset = 16;
constexpr uint8_t kLargeFile = 0x01;
constexpr uint8_t kErasedState = 0xFF;
constexpr uint32_t kLongSize = 0xFFFFFF;
constexpr size_t kShortSectionHeader = 4;
constexpr size_t kLongSectionHeader = 8;
constexpr uint8_t kNotCompressed = 0;
constexpr uint8_t kStandardCompression = 1;
constexpr size_t kLzmaHeader = 13;
constexpr size_t kLzmaSizeOffset = 5;
constexpr size_t kLzmaFirstOutput = 64 * 1024;
// The decoder's own tables and dictionary, whose size the data's header names: far beyond any flash part.
constexpr uint64_t kLzmaMemoryLimit = 256 * 1024 * 1024;

// Counts one level of nesting for as long as it lives.
class Nested {
 public:
  explicit Nested(int& depth) : depth_(depth) { ++depth_; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
  ~Nested() { --depth_; }

 private:
  int& depth_;
};

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

uint32_t Size24(const uint8_t (&size)[3]) { return size[0] | size[1] << 8 | uint32_t{size[2]} << 16; }

// The file's size and header length; a large file has a 32-bit size after its 24-byte header.
Result<std::pair<size_t, size_t>> FileExtent(ByteSpan at, const FileHeader& header) {
  if ((header.attributes & kLargeFile) == 0) return std::pair<size_t, size_t>{Size24(header.size), sizeof(FileHeader)};
  const uint32_t size = TRY(ReadAt<uint32_t>(at, sizeof(FileHeader)));
  return std::pair<size_t, size_t>{size, sizeof(FileHeader) + sizeof(uint64_t)};
}

Result<size_t> SectionSize(ByteSpan at) {
  ByteReader in(at);
  const uint32_t word = TRY(in.Read<uint32_t>());
  const uint32_t size = word & kLongSize;
  if (size != kLongSize) return size_t{size};
  return size_t{TRY(in.Read<uint32_t>())};
}

// LZMA data with the 13-byte header of five property bytes and the 64-bit uncompressed size. The output grows with
// what the data really yields, so that a size field alone cannot claim gigabytes.
Result<Bytes> DecodeLzma(ByteSpan data) {
  if (data.size() <= kLzmaHeader) return EFI_INVALID_PARAMETER;
  const uint64_t size = TRY(ReadAt<uint64_t>(data, kLzmaSizeOffset));
  if (size > UINT32_MAX) return EFI_UNSUPPORTED;
  Bytes output = TRY(Bytes::Allocate(std::min<uint64_t>(size, kLzmaFirstOutput)));
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_ret result;
  {
    const LibraryGuard guard;
    result = lzma_alone_decoder(&stream, kLzmaMemoryLimit);
  }
  if (result != LZMA_OK) return EFI_OUT_OF_RESOURCES;
  const ScopeExit end([&stream] {
    const LibraryGuard guard;
    lzma_end(&stream);
  });
  stream.next_in = data.data();
  stream.avail_in = data.size();
  for (;;) {
    stream.next_out = output.data() + stream.total_out;
    stream.avail_out = output.size() - stream.total_out;
    {
      const LibraryGuard guard;
      result = lzma_code(&stream, LZMA_FINISH);
    }
    if (result == LZMA_STREAM_END || stream.total_out == size) break;
    if (result == LZMA_MEMLIMIT_ERROR || result == LZMA_MEM_ERROR) return EFI_OUT_OF_RESOURCES;
    if (result != LZMA_OK && result != LZMA_BUF_ERROR) return EFI_VOLUME_CORRUPTED;
    if (stream.avail_out != 0) return EFI_VOLUME_CORRUPTED;  // the data ended early
    TRY(output.Resize(std::min<uint64_t>(size, output.size() * 2)));
  }
  if (stream.total_out != size) return EFI_VOLUME_CORRUPTED;
  return output;
}

class FirmwareOpener final : public SectionOpener {
 public:
  Result<Bytes> ExtractGuided(const Guid& definition, ByteSpan section) override {
    auto* extraction = LocateProtocol<GuidedSectionExtractionProtocol>(definition);
    if (extraction == nullptr) return EFI_NOT_FOUND;
    void* output = nullptr;
    size_t size = 0;
    uint32_t authentication = 0;
    TRY(extraction->ExtractSection(extraction, section.data(), &output, &size, &authentication));
    Bytes extracted = Bytes::Adopt(output, size);
    if ((authentication & GuidedSectionExtractionProtocol::kAuthenticationTestFailed) != 0)
      return EFI_SECURITY_VIOLATION;
    return extracted;
  }

  bool HasDecompress() override { return LocateProtocol<DecompressProtocol>() != nullptr; }

  Result<Bytes> DecompressStandard(ByteSpan compressed) override {
    DecompressProtocol* decompress = TRY(RequireProtocol<DecompressProtocol>());
    if (compressed.size() > UINT32_MAX) return EFI_UNSUPPORTED;
    const auto sourceSize = static_cast<uint32_t>(compressed.size());
    uint32_t destinationSize = 0;
    uint32_t scratchSize = 0;
    TRY(decompress->GetInfo(decompress, compressed.data(), sourceSize, &destinationSize, &scratchSize));
    Bytes destination = TRY(Bytes::Allocate(destinationSize));
    Bytes scratch = TRY(Bytes::Allocate(scratchSize));
    TRY(decompress->Decompress(decompress, compressed.data(), sourceSize, destination.data(), destinationSize,
                               scratch.data(), scratchSize));
    return destination;
  }
};

}  // namespace

ByteSpan FirmwareImageOf(ByteSpan file) {
  if (IsMisSizedCapsule(file)) return {};
  const auto header = ReadAt<CapsuleHeader>(file, 0);
  if (!header || header->guid != kFirmwareCapsuleGuid) return file;
  if (header->imageOffset > file.size()) return {};
  return file.subspan(header->imageOffset);
}

bool IsMisSizedCapsule(ByteSpan file) {
  const auto guid = ReadAt<Guid>(file, 0);
  if (!guid || *guid != kFirmwareCapsuleGuid) return false;
  const auto size = ReadAt<uint32_t>(file, offsetof(CapsuleHeader, imageSize));
  return !size || *size != file.size() || file.size() < sizeof(CapsuleHeader);
}

SectionOpener& FirmwareSectionOpener() {
  static FirmwareOpener opener;
  return opener;
}

size_t SectionHeaderLength(ByteSpan section) {
  return (ReadAt<uint32_t>(section, 0).ValueOr(0) & kLongSize) == kLongSize ? kLongSectionHeader : kShortSectionHeader;
}

Result<ByteSpan> FirmwareImageWalk::FindFirmwareVolume(ByteSpan buffer, const Guid& file) {
  const Nested nested(depth_);
  if (depth_ > kMaxDepth) return EFI_UNSUPPORTED;
  Status result = EFI_NOT_FOUND;
  size_t at = 0;
  while (at < buffer.size()) {
    if (ReadAt<uint32_t>(buffer, at + kSignatureOffset).ValueOr(0) != kVolumeSignature) {
      at += kVolumeAlignment;
      continue;
    }
    const auto header = ReadAt<VolumeHeader>(buffer, at);
    if (!header || header->headerLength < sizeof(VolumeHeader) || header->length < header->headerLength ||
        header->length > buffer.size() - at) {
      return EFI_VOLUME_CORRUPTED;
    }
    const Result<ByteSpan> found = SearchVolume(buffer.subspan(at, header->length), file);
    if (found) return found;
    result = found.status();
    at += header->length;
  }
  return result;
}

Result<ByteSpan> FirmwareImageWalk::SearchVolume(ByteSpan volume, const Guid& wanted) {
  const VolumeHeader header = TRY(ReadAt<VolumeHeader>(volume, 0));
  size_t at = header.headerLength;
  if (header.extendedHeaderOffset != 0) {
    const uint32_t size =
        ReadAt<uint32_t>(volume, size_t{header.extendedHeaderOffset} + kExtendedHeaderSizeOffset).ValueOr(0);
    if (size < kExtendedHeaderSizeOffset + sizeof(uint32_t) || size > volume.size() - header.extendedHeaderOffset) {
      return EFI_VOLUME_CORRUPTED;
    }
    at = AlignUp(size_t{header.extendedHeaderOffset} + size, 8);
  }
  Status result = EFI_NOT_FOUND;
  while (at < volume.size()) {
    const auto file = ReadAt<FileHeader>(volume, at);
    if (!file) break;  // the tail of the volume is too short to hold a file
    if (file->state == kErasedState) break;
    const ByteSpan rest = volume.subspan(at);
    const auto [size, headerLength] = TRY(FileExtent(rest, *file));
    if (size < headerLength || size > rest.size()) return EFI_VOLUME_CORRUPTED;
    const ByteSpan whole = rest.first(size);
    if (file->name == wanted) return whole;
    if (file->type == FirmwareFileType::FirmwareVolumeImage) {
      const Result<ByteSpan> section =
          FindFileSection(whole.subspan(headerLength), nullptr, SectionType::FirmwareVolumeImage);
      if (section) {
        const Result<ByteSpan> found = FindFirmwareVolume(section->subspan(SectionHeaderLength(*section)), wanted);
        if (found) return found;
        result = found.status();
      }
    }
    at += AlignUp(size, 8);
  }
  return result;
}

Result<ByteSpan> FirmwareImageWalk::FindFileSection(ByteSpan buffer, const Guid* file, SectionType type) {
  if (file == nullptr) return SearchSections(buffer, type);
  const ByteSpan whole = TRY(FindFirmwareVolume(buffer, *file));
  const FileHeader header = TRY(ReadAt<FileHeader>(whole, 0));
  if (header.type == FirmwareFileType::Raw || header.type == FirmwareFileType::Pad) return EFI_NOT_FOUND;
  const auto [size, headerLength] = TRY(FileExtent(whole, header));
  return SearchSections(whole.subspan(headerLength), type);
}

Result<ByteSpan> FirmwareImageWalk::SearchSections(ByteSpan sections, SectionType type) {
  const Nested nested(depth_);
  if (depth_ > kMaxDepth) return EFI_UNSUPPORTED;
  size_t at = 0;
  while (sections.size() - at >= kShortSectionHeader) {
    const ByteSpan rest = sections.subspan(at);
    if (TRY(ReadAt<uint32_t>(rest, 0)) == UINT32_MAX) break;
    const size_t size = TRY(SectionSize(rest));
    const size_t headerLength = SectionHeaderLength(rest);
    if (size < headerLength || size > rest.size()) return EFI_VOLUME_CORRUPTED;
    const ByteSpan section = rest.first(size);
    const auto sectionType = static_cast<SectionType>(section[3]);
    if (sectionType == type) return section;
    if (sectionType == SectionType::GuidDefined) {
      const auto definition = ReadAt<Guid>(section, headerLength);
      if (definition) {
        Result<Bytes> extracted = opener_.ExtractGuided(*definition, section);
        if (extracted) {
          return Keep(std::move(*extracted), type);
        }
      }
    } else if (sectionType == SectionType::Compression) {
      const Result<ByteSpan> found = DecompressSection(section, type);
      if (found) return found;
    }
    at += AlignUp(size, 4);
    if (at > sections.size()) break;
  }
  return EFI_NOT_FOUND;
}

Result<ByteSpan> FirmwareImageWalk::Keep(Bytes bytes, SectionType type) {
  opened_.push_back(std::move(bytes));
  const Bytes& kept = opened_.back();
  return SearchSections(ByteSpan(kept.data(), kept.size()), type);
}

Result<ByteSpan> FirmwareImageWalk::DecompressSection(ByteSpan section, SectionType type) {
  if (!opener_.HasDecompress()) return EFI_NOT_FOUND;
  const size_t headerLength = SectionHeaderLength(section);
  ByteReader in(TRY(Slice(section, headerLength, section.size() - std::min(section.size(), headerLength))));
  TRY(in.Skip(sizeof(uint32_t)));  // the uncompressed length, which the data's own header repeats
  const uint8_t compression = TRY(in.Read<uint8_t>());
  const ByteSpan data = in.Rest();
  if (compression == kNotCompressed) return SearchSections(data, type);
  if (compression == kStandardCompression) return Keep(TRY(opener_.DecompressStandard(data)), type);
  return Keep(TRY(DecodeLzma(data)), type);
}

Result<ByteSpan> FindFlashDriver(FirmwareImageWalk& walk, ByteSpan image) {
  const ByteSpan section = TRY(walk.FindFileSection(FirmwareImageOf(image), &kFlashDriverFileGuid, SectionType::Pe32));
  return section.subspan(SectionHeaderLength(section));
}

}  // namespace foyer
