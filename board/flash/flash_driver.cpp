#include "board/flash/flash_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/flash/flash_part.h"
#include "board/flash/update_package.h"
#include "platform/protocols/board_flash.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "update_public_key.h"

namespace foyer::board {
namespace {

constexpr uint64_t kAccepted = 0, kRefused = 1;
constexpr uint32_t kRecordSector = 0, kFirstRegionSector = 1;
constexpr size_t kAreaCount = 5;
// The stages the driver reports, in the order it passes them.
constexpr uint8_t kStageChecking = 0xF0, kStageErasingRecord = 0xE1, kStageRecord = 0xFD;
constexpr uint8_t kAreaStages[kAreaCount] = {0xF1, 0xF2, 0xF3, 0xF7, 0xF8};
// What the part takes to erase and to program one sector.
constexpr uint64_t kEraseMilliseconds = 45, kProgramMilliseconds = 30;

struct [[gnu::packed]] RegionRecord {
  static constexpr uint64_t kMagic = 0x31304E4F49474552;  // "REGION01"
  uint64_t magic;
  uint32_t length;
  char model[24];
  char versionMajor[4];
  char versionMinor[4];
  char date[12];
};

// What one instance tells about the image it describes.
struct Description {
  char model[sizeof(RegionRecord::model) + 1] = {};
  char versionMajor[sizeof(RegionRecord::versionMajor) + 1] = {};
  char versionMinor[sizeof(RegionRecord::versionMinor) + 1] = {};
  char date[sizeof(RegionRecord::date) + 1] = {};
  char errorText[80] = {};
  uint32_t control = 0;
  uint32_t remaining = 0;
};

Description Described;
FlashImageInfo Info{};
BoardFlashProtocol Protocol{};

template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
  const size_t length = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), length);
  to[length] = '\0';
}

// A record's text field, which is NUL-padded but need not end in a NUL.
template <size_t N>
void FillField(char (&to)[N], const std::string& from) {
  std::memcpy(to, from.data(), std::min(from.size(), N));
}
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, std::find(field, field + N, '\0'));
}

void Describe(const std::string& model, const std::string& major, const std::string& minor, const std::string& date) {
  CopyText(Described.model, model);
  CopyText(Described.versionMajor, major);
  CopyText(Described.versionMinor, minor);
  CopyText(Described.date, date);
}

void Fail(const char* text) { CopyText(Described.errorText, std::string(text)); }

// The package that starts at `image`, checked whole: the capsule header gives its length, which the caller vouched for.
// One key signs the BIOS of every board, so a package for another model is refused here. An older version of this
// board's BIOS is accepted: going back is the user's choice.
std::optional<PackageFacts> Open(const void* image) {
  const auto length = ClaimedCapsuleLength(image);
  if (!length) return std::nullopt;
  auto facts = OpenPackage(BytesAt(image, *length), ByteSpan(kUpdatePublicKey, sizeof(kUpdatePublicKey)));
  if (facts && facts->model != kFactoryModel) {
    DebugPrint(u"board: the package is for %a, not for this board", facts->model.c_str());
    return std::nullopt;
  }
  return facts;
}

uint32_t SectorsOf(size_t bytes) {
  return static_cast<uint32_t>((bytes + FlashPartProtocol::kSectorSize - 1) / FlashPartProtocol::kSectorSize);
}

void Report(FlashProgressFunction progress, uint8_t stage) {
  if (progress == nullptr) return;
  FlashProgressRecord record{};
  record.stage = stage;
  progress(&record);
}

uint64_t EFIAPI Validate(const void* image, FlashProgressFunction progress, uint64_t, BoardFlashProtocol*) {
  Report(progress, kStageChecking);
  const auto facts = Open(image);
  if (!facts) return kRefused;
  const uint64_t room = uint64_t{FlashPartProtocol::kSectorSize} * (FlashPartProtocol::kSectorCount - 1);
  if (facts->region.size() > room) return kRefused;
  Describe(facts->model, facts->versionMajor, facts->versionMinor, facts->date);
  // The work an update of this image takes, which its caller reads as the total before it starts.
  Described.remaining = SectorsOf(facts->region.size()) + 1;
  return kAccepted;
}

uint64_t EFIAPI Update(const void* image, FlashProgressFunction progress, uint64_t) {
  auto* part = LocateProtocol<FlashPartProtocol>();
  if (part == nullptr) {
    Fail("The flash part does not answer.");
    return kRefused;
  }
  // Nothing is erased before the package has passed its check again.
  Report(progress, kStageChecking);
  const auto facts = Open(image);
  const uint64_t room = uint64_t{part->sectorSize} * (part->sectorCount - kFirstRegionSector);
  if (!facts || facts->region.size() > room) {
    Fail("The BIOS file is damaged or not signed for this board.");
    return kRefused;
  }
  const ByteSpan region = facts->region;
  const uint32_t sectors = SectorsOf(region.size());
  Described.remaining = sectors + 1;

  std::vector<uint8_t> buffer(part->sectorSize);
  const auto program = [&](uint32_t sector) -> bool {
    if (Failed(part->EraseSector(sector))) return false;
    Stall(Milliseconds(kEraseMilliseconds));
    if (Failed(part->ProgramSector(sector, buffer.data()))) return false;
    Stall(Milliseconds(kProgramMilliseconds));
    return true;
  };

  Report(progress, kStageErasingRecord);
  if (Failed(part->EraseSector(kRecordSector))) {
    Fail("The flash part could not be erased.");
    return kRefused;
  }
  for (uint32_t i = 0; i < sectors; ++i) {
    const size_t area = static_cast<size_t>(i) * kAreaCount / sectors;
    if (i == 0 || area != static_cast<size_t>(i - 1) * kAreaCount / sectors) Report(progress, kAreaStages[area]);
    std::fill(buffer.begin(), buffer.end(), uint8_t{0xFF});
    const ByteSpan piece = region.subspan(size_t{i} * part->sectorSize);
    std::memcpy(buffer.data(), piece.data(), std::min<size_t>(piece.size(), buffer.size()));
    if (!program(kFirstRegionSector + i)) {
      Fail("Programming the flash part failed.");
      return kRefused;
    }
    --Described.remaining;
    Report(progress, 0);
  }

  Report(progress, kStageRecord);
  RegionRecord record{};
  record.magic = RegionRecord::kMagic;
  record.length = static_cast<uint32_t>(region.size());
  FillField(record.model, facts->model);
  FillField(record.versionMajor, facts->versionMajor);
  FillField(record.versionMinor, facts->versionMinor);
  FillField(record.date, facts->date);
  std::fill(buffer.begin(), buffer.end(), uint8_t{0xFF});
  std::memcpy(buffer.data(), &record, sizeof(record));
  if (!program(kRecordSector)) {
    Fail("The region record could not be written.");
    return kRefused;
  }
  --Described.remaining;
  Report(progress, 0);
  return kAccepted;
}

// What the part holds now, or the factory's image when it holds no complete record.
void DescribeFlashContents() {
  Describe(kFactoryModel, kFactoryVersionMajor, kFactoryVersionMinor, kFactoryDate);
  auto* part = LocateProtocol<FlashPartProtocol>();
  RegionRecord record{};
  if (part == nullptr || Failed(part->Read(kRecordSector * part->sectorSize, &record, sizeof(record)))) return;
  if (record.magic != RegionRecord::kMagic) return;
  Describe(FieldText(record.model), FieldText(record.versionMajor), FieldText(record.versionMinor),
           FieldText(record.date));
}

}  // namespace

Status InstallFlashDriver() {
  Info.versionMajor = Described.versionMajor;
  Info.versionMinor = Described.versionMinor;
  Info.buildDate = Described.date;
  Info.control = &Described.control;
  Info.remaining = &Described.remaining;
  Info.model = Described.model;
  Info.errorText = Described.errorText;
  Protocol.info = &Info;
  Protocol.Update = Update;
  Protocol.Validate = Validate;
  return InstallProtocol(Protocol);
}

Status StartFlashDriver() {
  DescribeFlashContents();
  DebugPrint(u"board: the flash holds BIOS %a%a of %a for %a", Described.versionMajor, Described.versionMinor,
             Described.date, Described.model);
  return InstallFlashDriver();
}

}  // namespace foyer::board
