#pragma once

#include <vector>

#include "platform/base/guid.h"
#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/services/pool.h"
#include "platform/uefi/firmware_volume.h"

namespace foyer {

inline constexpr Guid kFirmwareCapsuleGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
inline constexpr Guid kFlashDriverFileGuid = "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A"_guid;

// The firmware image inside a capsule file, or the whole file when it is a bare image. A capsule whose image size field
// names another size than the file's has nothing to walk: a driver judges a capsule by the length it claims, so bytes
// before or after that length were never judged.
ByteSpan FirmwareImageOf(ByteSpan file);

// A buffer that starts with a capsule header whose image size field is not the buffer's size.
bool IsMisSizedCapsule(ByteSpan file);

// What the walk cannot open itself. The firmware's protocols serve these on the machine.
class SectionOpener {
 public:
  // The contents of a GUID-defined section (the whole section given). A section that failed its own test is a failure.
  virtual Result<Bytes> ExtractGuided(const Guid& definition, ByteSpan section) = 0;
  virtual bool HasDecompress() = 0;
  virtual Result<Bytes> DecompressStandard(ByteSpan compressed) = 0;

 protected:
  ~SectionOpener() = default;
};

// The firmware's guided-section extraction and Decompress protocols.
SectionOpener& FirmwareSectionOpener();

// Searches volumes, files and sections. Every size must cover its header and lie inside its container, or that
// container's search fails; nesting stops at a fixed depth. What it finds may point into the buffers it opened, which
// live as long as the walk.
class FirmwareImageWalk {
 public:
  static constexpr int kMaxDepth = 16;

  explicit FirmwareImageWalk(SectionOpener& opener) : opener_(opener) {}

  // The file named so, header included.
  Result<ByteSpan> FindFirmwareVolume(ByteSpan buffer, const Guid& file);
  // The first section of the type, header included, in the named file, or in the run of sections when no file is named.
  Result<ByteSpan> FindFileSection(ByteSpan buffer, const Guid* file, SectionType type);
  Result<ByteSpan> DecompressSection(ByteSpan section, SectionType type);

 private:
  Result<ByteSpan> SearchVolume(ByteSpan volume, const Guid& file);
  Result<ByteSpan> SearchSections(ByteSpan sections, SectionType type);
  Result<ByteSpan> Keep(Bytes bytes, SectionType type);

  SectionOpener& opener_;
  std::vector<Bytes> opened_;
  int depth_ = 0;
};

// The PE32 image of the flash driver that a BIOS image carries: the data of its PE32 section.
Result<ByteSpan> FindFlashDriver(FirmwareImageWalk& walk, ByteSpan image);

// The length of a section header: 8 when the 24-bit size is 0xFFFFFF, else 4.
size_t SectionHeaderLength(ByteSpan section);

}  // namespace foyer
