#include "boardtools/update/zip_member.h"

#include <zlib.h>

#include "platform/base/byte_reader.h"
#include "platform/hardware/library_guard.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"

namespace foyer {
namespace {

#pragma pack(push, 1)
struct LocalFileHeader {
  uint32_t signature;
  uint16_t versionNeeded;
  uint16_t flags;
  uint16_t method;
  uint16_t modifiedTime;
  uint16_t modifiedDate;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
};
#pragma pack(pop)
static_assert(sizeof(LocalFileHeader) == 30);

constexpr uint16_t kEncryptedFlag = 1u << 0;
constexpr uint16_t kDataDescriptorFlag = 1u << 3;
constexpr uint16_t kStored = 0;
// A member whose sizes did not fit 32 bits has all ones there, and the real ones in its Zip64 extra field: the size
// unpacked, then the size packed.
constexpr uint32_t kSizeInZip64 = 0xFFFFFFFF;
constexpr uint16_t kZip64Extra = 0x0001;
constexpr int kRawDeflateWindow = -15;  // no zlib or gzip wrapper

// Inflates as much as the output holds and answers the count produced. The inflater's own verdict is left to the CRC.
size_t InflateRaw(ByteSpan compressed, MutableByteSpan output) {
  z_stream stream{};
  const LibraryGuard guard;
  if (inflateInit2(&stream, kRawDeflateWindow) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  (void)inflate(&stream, Z_FINISH);
  const size_t produced = output.size() - stream.avail_out;
  inflateEnd(&stream);
  return produced;
}

struct MemberSizes {
  uint64_t compressed;
  uint64_t uncompressed;
};

Result<MemberSizes> SizesOf(const LocalFileHeader& header, ByteSpan extra) {
  MemberSizes sizes{header.compressedSize, header.uncompressedSize};
  if (header.compressedSize != kSizeInZip64 && header.uncompressedSize != kSizeInZip64) return sizes;
  ByteReader in(extra);
  while (!in.Rest().empty()) {
    const uint16_t id = TRY(in.Read<uint16_t>());
    const uint16_t length = TRY(in.Read<uint16_t>());
    ByteReader field(TRY(in.Take(length)));
    if (id != kZip64Extra) continue;
    if (header.uncompressedSize == kSizeInZip64) sizes.uncompressed = TRY(field.Read<uint64_t>());
    if (header.compressedSize == kSizeInZip64) sizes.compressed = TRY(field.Read<uint64_t>());
    return sizes;
  }
  return EFI_VOLUME_CORRUPTED;
}

}  // namespace

bool IsPlainFileName(StringView name) {
  if (name.empty() || name == u"..") return false;
  return name.find_first_of(u"/\\:") == StringView::npos;
}

Result<UnzippedRom> UnzipRom(ByteSpan download) {
  ByteReader in(download);
  const auto header = in.Read<LocalFileHeader>();
  if (!header) return EFI_VOLUME_CORRUPTED;
  if (header->nameLength == 0) return EFI_VOLUME_CORRUPTED;
  // An encrypted member cannot be read without its password, which nobody here has.
  if (header->nameLength > kMemberNameLength || (header->flags & (kDataDescriptorFlag | kEncryptedFlag)) != 0) {
    return EFI_UNSUPPORTED;
  }
  const auto name = in.Take(header->nameLength);
  const auto extra = in.Take(header->extraLength);
  if (!name || !extra) return EFI_VOLUME_CORRUPTED;
  const MemberSizes sizes = TRY(SizesOf(*header, *extra));
  if (sizes.compressed > in.Rest().size() || sizes.uncompressed > UINT32_MAX) return EFI_VOLUME_CORRUPTED;
  const ByteSpan compressed = TRY(in.Take(static_cast<size_t>(sizes.compressed)));
  if (sizes.uncompressed == 0) return EFI_UNSUPPORTED;

  UnzippedRom rom;
  rom.image = TRY(Bytes::Allocate(static_cast<size_t>(sizes.uncompressed)));
  if (header->method == kStored) {
    // Kept as it is: zip stores small or incompressible files so.
    if (compressed.size() != rom.image.size()) return EFI_VOLUME_CORRUPTED;
    std::copy(compressed.begin(), compressed.end(), rom.image.data());
  } else {
    const size_t produced = InflateRaw(compressed, MutableByteSpan(rom.image.data(), rom.image.size()));
    if (produced == 0) return EFI_UNSUPPORTED;
    if (produced < rom.image.size()) TRY(rom.image.Resize(produced));
  }

  uint32_t crc = 0;
  TRY(Boot().CalculateCrc32(rom.image.data(), rom.image.size(), &crc));
  const uint32_t expected = header->crc32;
  if (crc != expected) {
    DebugPrint(u"Check CRC32 error: %x != %x\n", crc, expected);
    return EFI_CRC_ERROR;
  }
  DebugPrint(u"Check CRC32 ok!!\n");
  rom.name = ToUcs2(std::string_view(reinterpret_cast<const char*>(name->data()), name->size()));
  return rom;
}

}  // namespace foyer
