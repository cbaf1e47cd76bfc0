#include "boardtools/update/firmware_image.h"

#include "tests/boardtools/firmware_builder.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace bios;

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
  // A capsule that claims another size than it has, shorter or longer, has nothing to walk: not even a volume
  // appended on a 4 KB boundary after what the capsule claims.
  const ByteVector good = Capsule(NestedImage());
  ByteVector appended = good;
  appended.resize((good.size() + 4095) / 4096 * 4096);
  const ByteVector extra = NestedImage();
  appended.insert(appended.end(), extra.begin(), extra.end());
  ByteVector shorter = good;
  shorter[26] = 1;
  for (const ByteVector& misSized : {appended, shorter}) {
    EXPECT_TRUE(IsMisSizedCapsule(misSized));
    EXPECT_TRUE(FirmwareImageOf(misSized).empty());
    EXPECT_FALSE(FindFlashDriver(walk, misSized));
  }
  EXPECT_FALSE(IsMisSizedCapsule(good));
  EXPECT_FALSE(IsMisSizedCapsule(NestedImage()));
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
  const ByteVector image = VolumeOf({File(kFlashDriverFileGuid, FirmwareFileType::Driver, sections)});
  EXPECT_TRUE(SameBytes(Found(FindFlashDriver(walk, image)), Driver()));
  EXPECT_EQ(opener.extractions, 2);
}

TEST_F(FirmwareImageTest, FilesWithoutSectionsAndDamagedSizesFindNothing) {
  const ByteVector pe32 = Sections({Section(SectionType::Pe32, Driver())});
  EXPECT_EQ(FindFlashDriver(walk, VolumeOf({File(kFlashDriverFileGuid, FirmwareFileType::Raw, pe32)})).status(),
            EFI_NOT_FOUND);
  EXPECT_EQ(FindFlashDriver(walk, VolumeOf({File(kFlashDriverFileGuid, FirmwareFileType::Pad, pe32)})).status(),
            EFI_NOT_FOUND);

  const ByteVector good = VolumeOf(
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
  ByteVector deep = VolumeOf({File(kFlashDriverFileGuid, FirmwareFileType::Driver, pe32)});
  for (int i = 0; i < FirmwareImageWalk::kMaxDepth; ++i) {
    deep = VolumeOf({File(kOtherFile, FirmwareFileType::FirmwareVolumeImage,
                          Sections({Section(SectionType::FirmwareVolumeImage, deep)}))});
  }
  EXPECT_FALSE(FindFlashDriver(walk, deep));
}

}  // namespace
}  // namespace foyer::test
