#include "boardtools/update/firmware_image.h"

#include <lzma.h>

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr Guid kOtherFile = "0C1B2A39-4857-4666-9A3B-0123456789AB"_guid;
constexpr Guid kLzmaDefinition = "EE4E5898-3914-4259-9D6E-DC7BD79403CF"_guid;
constexpr Guid kMissingDefinition = "11111111-2222-3333-4444-555555555555"_guid;

void Pad(ByteWriter& out, size_t alignment) {
  while (out.Size() % alignment != 0) out.Write<uint8_t>(0);
}

ByteVector Section(SectionType type, ByteSpan body, ByteSpan extraHeader = {}) {
  ByteWriter out;
  const size_t size = 4 + extraHeader.size() + body.size();
  out.Write(static_cast<uint8_t>(size)).Write(static_cast<uint8_t>(size >> 8)).Write(static_cast<uint8_t>(size >> 16));
  out.Write(type).Append(extraHeader).Append(body);
  return out.Take();
}

ByteVector Sections(const std::vector<ByteVector>& sections) {
  ByteWriter out;
  for (const ByteVector& section : sections) {
    Pad(out, 4);
    out.Append(section);
  }
  return out.Take();
}

ByteVector File(const Guid& name, FirmwareFileType type, ByteSpan body, bool large = false) {
  ByteWriter out;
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

ByteVector Volume(const std::vector<ByteVector>& files) {
  ByteWriter out;
  out.Zeros(16).Write("8C8CE578-8A3D-4F1C-9935-896185C32DD3"_guid).Write<uint64_t>(0).Write<uint32_t>(0x4856465F);
  out.Write<uint32_t>(0).Write<uint16_t>(72).Write<uint16_t>(0).Write<uint16_t>(0).Write<uint8_t>(0).Write<uint8_t>(2);
  out.Write<uint32_t>(1).Write<uint32_t>(0).Write<uint64_t>(0);  // the block map
  for (const ByteVector& file : files) {
    Pad(out, 8);
    out.Append(file);
  }
  Pad(out, 8);
  out.Patch<uint64_t>(32, out.Size());
  return out.Take();
}

ByteVector Lzma(ByteSpan data) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream stream = LZMA_STREAM_INIT;
  (void)lzma_alone_encoder(&stream, &options);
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

ByteVector Compressed(ByteSpan sections, uint8_t compression) {
  ByteWriter header;
  header.Write(static_cast<uint32_t>(sections.size())).Write(compression);
  return Section(SectionType::Compression, compression == 0 ? ToVector(sections) : Lzma(sections), header.View());
}

ByteVector Driver() { return ByteVector{'M', 'Z', 0x90, 0, 'd', 'r', 'v'}; }

// A board's capsule: the flash driver in an LZMA section inside a nested volume.
ByteVector Capsule(const ByteVector& image) {
  ByteWriter out;
  out.Write(kFirmwareCapsuleGuid).Write<uint32_t>(30).Write<uint32_t>(0).Write<uint32_t>(0).Write<uint16_t>(32);
  out.Zeros(2).Append(image);
  out.Patch<uint32_t>(24, static_cast<uint32_t>(out.Size()));
  return out.Take();
}

ByteVector NestedImage(bool large = false) {
  const ByteVector driver =
      File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, Driver())}), large);
  const ByteVector inner = Volume({File(kOtherFile, FirmwareFileType::Raw, ByteVector(10, 1)), driver});
  const ByteVector packed = Compressed(Sections({Section(SectionType::FirmwareVolumeImage, inner)}), 2);
  return Volume({File(kOtherFile, FirmwareFileType::Freeform, Sections({Section(SectionType::Raw, ByteVector(3))})),
                 File(kOtherFile, FirmwareFileType::FirmwareVolumeImage, Sections({packed}))});
}

// Serves the sections the firmware would; a GUID-defined section's payload is taken as it stands.
class FakeOpener : public SectionOpener {
 public:
  Result<Bytes> ExtractGuided(const Guid& definition, ByteSpan section) override {
    ++extractions;
    if (definition != kLzmaDefinition) return EFI_NOT_FOUND;
    return Bytes::Copy(section.subspan(4 + sizeof(Guid)));
  }
  bool HasDecompress() override { return true; }
  Result<Bytes> DecompressStandard(ByteSpan) override { return EFI_UNSUPPORTED; }
  int extractions = 0;
};

ByteSpan Found(const Result<ByteSpan>& found) { return found ? *found : ByteSpan(); }

class FirmwareImageTest : public FirmwareTest {
 protected:
  FakeOpener opener;
  FirmwareImageWalk walk{opener};
};

TEST_F(FirmwareImageTest, TheFlashDriverIsFoundInsideNestedAndCompressedVolumes) {
  for (const bool large : {false, true}) {
    const ByteVector image = NestedImage(large);
    EXPECT_TRUE(SameBytes(Found(FindFlashDriver(walk, image)), Driver())) << large;
    EXPECT_TRUE(SameBytes(Found(FindFlashDriver(walk, Capsule(image))), Driver())) << large;
  }
  // A capsule that claims another size is walked as a bare image, and finds nothing.
  ByteVector wrongSize = Capsule(NestedImage());
  wrongSize[24] ^= 1;
  EXPECT_FALSE(FindFlashDriver(walk, wrongSize));
  EXPECT_EQ(FirmwareImageOf(wrongSize).size(), wrongSize.size());
  ByteVector longer = Capsule(NestedImage());
  longer[26] = 1;
  EXPECT_TRUE(IsTruncatedCapsule(longer));
  EXPECT_FALSE(IsTruncatedCapsule(Capsule(NestedImage())));
}

TEST_F(FirmwareImageTest, AVolumeIsFoundOnlyOnA4KBoundary) {
  ByteVector late(4096 + 8, 0);
  const ByteVector image = NestedImage();
  late.insert(late.end(), image.begin(), image.end());
  EXPECT_FALSE(FindFlashDriver(walk, late));
  late.erase(late.begin(), late.begin() + 8);
  EXPECT_TRUE(FindFlashDriver(walk, late));
}

TEST_F(FirmwareImageTest, GuidedSectionsAreOpenedAndAnAbsentExtractorIsSkipped) {
  const ByteVector pe32 = Sections({Section(SectionType::Pe32, Driver())});
  const ByteVector sections = Sections({Section(SectionType::GuidDefined, pe32, BytesOf(kMissingDefinition)),
                                        Section(SectionType::GuidDefined, pe32, BytesOf(kLzmaDefinition))});
  const ByteVector image = Volume({File(kFlashDriverFileGuid, FirmwareFileType::Driver, sections)});
  EXPECT_TRUE(SameBytes(Found(FindFlashDriver(walk, image)), Driver()));
  EXPECT_EQ(opener.extractions, 2);
}

TEST_F(FirmwareImageTest, FilesWithoutSectionsAndDamagedSizesFindNothing) {
  const ByteVector pe32 = Sections({Section(SectionType::Pe32, Driver())});
  EXPECT_EQ(FindFlashDriver(walk, Volume({File(kFlashDriverFileGuid, FirmwareFileType::Raw, pe32)})).status(),
            EFI_NOT_FOUND);
  EXPECT_EQ(FindFlashDriver(walk, Volume({File(kFlashDriverFileGuid, FirmwareFileType::Pad, pe32)})).status(),
            EFI_NOT_FOUND);

  const ByteVector good = Volume(
      {File(kFlashDriverFileGuid, FirmwareFileType::Driver, pe32), File(kOtherFile, FirmwareFileType::Driver, pe32)});
  const size_t firstFile = 72;
  const size_t firstSection = firstFile + 24;
  std::vector<std::pair<size_t, uint8_t>> damage = {
      {32, 0x10},              // the volume is longer than the buffer
      {48, 8},                 // its header shorter than a header
      {firstFile + 20, 0},     // a file of size 0
      {firstFile + 20, 0xF0},  // a file beyond the volume
      {firstSection, 2},       // a section shorter than its header
      {firstSection, 0xF0},    // a section beyond its file
  };
  for (const auto& [offset, value] : damage) {
    ByteVector image = good;
    image[offset] = value;
    EXPECT_FALSE(FindFlashDriver(walk, image)) << offset;
  }
  EXPECT_TRUE(FindFlashDriver(walk, good));

  // Volumes nested past the limit end the search instead of the stack.
  ByteVector deep = Volume({File(kFlashDriverFileGuid, FirmwareFileType::Driver, pe32)});
  for (int i = 0; i < FirmwareImageWalk::kMaxDepth; ++i) {
    deep = Volume({File(kOtherFile, FirmwareFileType::FirmwareVolumeImage,
                        Sections({Section(SectionType::FirmwareVolumeImage, deep)}))});
  }
  EXPECT_FALSE(FindFlashDriver(walk, deep));
}

}  // namespace
}  // namespace foyer::test
