/*
 * Writes firmware images from the inside out: a body becomes a section, sections a file, files a
 * volume, and a capsule header may go in front. Finished pieces already state their own length, so
 * an outer layer appends them and adds padding. Tests damage single bytes at fixed offsets and so
 * rely on the field order used here.
 */
#pragma once

// Builds BIOS files as a board's tools lay them out: capsules, volumes, files and sections.

#include <lzma.h>

#include <vector>

#include "boardtools/update/firmware_image.h"
#include "platform/base/byte_writer.h"

namespace foyer::test::bios {

inline constexpr Guid kOtherFile = "0C1B2A39-4857-4666-9A3B-0123456789AB"_guid;
inline constexpr Guid kLzmaDefinition = "EE4E5898-3914-4259-9D6E-DC7BD79403CF"_guid;
inline constexpr Guid kMissingDefinition = "11111111-2222-3333-4444-555555555555"_guid;

inline void Pad(ByteWriter& out, size_t alignment) {
  while (out.Size() % alignment != 0) out.Write<uint8_t>(0);
}

// The size takes three little-endian bytes and counts the header: the 7 bytes of Driver() give 11,
// written 0B 00 00. A section must therefore stay below 16 MB.
inline ByteVector Section(SectionType type, ByteSpan body, ByteSpan extraHeader = {}) {
  ByteWriter out;
  const size_t size = 4 + extraHeader.size() + body.size();
  out.Write(static_cast<uint8_t>(size)).Write(static_cast<uint8_t>(size >> 8)).Write(static_cast<uint8_t>(size >> 16));
  out.Write(type).Append(extraHeader).Append(body);
  return out.Take();
}

inline ByteVector Sections(const std::vector<ByteVector>& sections) {
  ByteWriter out;
  for (const ByteVector& section : sections) {
    // Padding goes before a section and not after the last one: two sections of 11 bytes start at
    // 0 and 12 and end at 23.
    Pad(out, 4);
    out.Append(section);
  }
  return out.Take();
}

inline ByteVector File(const Guid& name, FirmwareFileType type, ByteSpan body, bool large = false) {
  ByteWriter out;
  // The plain header has its size at offset 20. The large one leaves those three bytes zero and
  // adds a 64-bit size, which makes 24 + 8 = 32.
  const size_t size = (large ? 32 : 24) + body.size();
  out.Write(name).Write<uint16_t>(0).Write(type).Write<uint8_t>(large ? 1 : 0);
  if (large) {
    out.Write<uint8_t>(0).Write<uint8_t>(0).Write<uint8_t>(0).Write<uint8_t>(0xF8).Write<uint64_t>(size);
  } else {
    out.Write(static_cast<uint8_t>(size))
        .Write(static_cast<uint8_t>(size >> 8))
        .Write(static_cast<uint8_t>(size >> 16));
    out.Write<uint8_t>(0xF8);
  }
  out.Append(body);
  return out.Take();
}

inline ByteVector VolumeOf(const std::vector<ByteVector>& files) {
  ByteWriter out;
  // The header with its block map is 72 bytes, the length it states further on, so the first file
  // starts at 72.
  out.Zeros(16).Write("8C8CE578-8A3D-4F1C-9935-896185C32DD3"_guid).Write<uint64_t>(0).Write<uint32_t>(0x4856465F);
  out.Write<uint32_t>(0).Write<uint16_t>(72).Write<uint16_t>(0).Write<uint16_t>(0).Write<uint8_t>(0).Write<uint8_t>(2);
  out.Write<uint32_t>(1).Write<uint32_t>(0).Write<uint64_t>(0);  // the block map
  for (const ByteVector& file : files) {
    Pad(out, 8);
    out.Append(file);
  }
  Pad(out, 8);
  // Offset 32 follows the 16 zeros and the GUID; the length is known once the files and the end
  // padding are in.
  out.Patch<uint64_t>(32, out.Size());
  return out.Take();
}

inline ByteVector Lzma(ByteSpan data) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream stream = LZMA_STREAM_INIT;
  (void)lzma_alone_encoder(&stream, &options);
  // The spare 1024 bytes hold the stream's header and input that does not shrink, so one call can
  // finish.
  ByteVector out(data.size() + 1024);
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  (void)lzma_code(&stream, LZMA_FINISH);
  out.resize(stream.total_out);
  lzma_end(&stream);
  // The encoder leaves the size unknown; the sections carry it.
  StoreLittleEndian(MutableByteSpan(out).subspan(5, 8), uint64_t{data.size()});
  return out;
}

inline ByteVector Compressed(ByteSpan sections, uint8_t compression) {
  ByteWriter header;
  // These 5 bytes follow the common 4, so the data starts at offset 9; the size is the unpacked
  // one.
  header.Write(static_cast<uint32_t>(sections.size())).Write(compression);
  return Section(SectionType::Compression, compression == 0 ? ToVector(sections) : Lzma(sections), header.View());
}

inline ByteVector Driver() { return ByteVector{'M', 'Z', 0x90, 0, 'd', 'r', 'v'}; }

// A board's capsule: the flash driver in an LZMA section inside a nested volume.
inline ByteVector Capsule(const ByteVector& image) {
  ByteWriter out;
  out.Write(kFirmwareCapsuleGuid).Write<uint32_t>(30).Write<uint32_t>(0).Write<uint32_t>(0).Write<uint16_t>(32);
  out.Zeros(2).Append(image);
  // The claimed length includes the 32-byte header; any other value makes the capsule mis-sized.
  out.Patch<uint32_t>(24, static_cast<uint32_t>(out.Size()));
  return out.Take();
}

inline ByteVector NestedImage(bool large = false) {
  const ByteVector driver =
      File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, Driver())}), large);
  // The 34-byte raw file ends at 72 + 34 = 106, so the driver's file starts at 112 and the walk
  // has to skip padding.
  const ByteVector inner = VolumeOf({File(kOtherFile, FirmwareFileType::Raw, ByteVector(10, 1)), driver});
  const ByteVector packed = Compressed(Sections({Section(SectionType::FirmwareVolumeImage, inner)}), 2);
  return VolumeOf({File(kOtherFile, FirmwareFileType::Freeform, Sections({Section(SectionType::Raw, ByteVector(3))})),
                   File(kOtherFile, FirmwareFileType::FirmwareVolumeImage, Sections({packed}))});
}

}  // namespace foyer::test::bios
