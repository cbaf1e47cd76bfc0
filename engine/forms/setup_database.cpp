#include "engine/forms/setup_database.h"

#include "platform/services/firmware_volume.h"

namespace foyer {
namespace {

constexpr size_t kSubtypeGuidSize = sizeof(Guid);

// A list block at `offset`: its count and offset table must lie in the database.
Result<ByteSpan> BlockAt(ByteSpan database, uint32_t offset) {
  const uint32_t count = TRY(ReadAt<uint32_t>(database, offset));
  return Slice(database, offset, 4 + 4 * size_t{count});
}

}  // namespace

SetupDatabase& Database() {
  static SetupDatabase database;
  return database;
}

uint32_t SetupDatabase::PackageLength(uint32_t index) const {
  if (index == 0) return 0;
  return ReadAt<uint32_t>(packageLengths, (size_t{index} - 1) * sizeof(PackageLengthEntry)).ValueOr(0);
}

const SpecialControlRecord* SetupDatabase::SpecialControl(uint32_t index) const {
  return reinterpret_cast<const SpecialControlRecord*>(specialControls.At(index, sizeof(SpecialControlRecord)));
}

Status ReadSetupDatabaseHeader(Bytes section, size_t dataStart) {
  // The database starts at the first signature in the data.
  const ByteSpan all(section.data(), section.size());
  size_t start = dataStart;
  for (; start + 4 <= all.size(); ++start) {
    if (ReadAt<uint32_t>(all, start).ValueOr(0) == kSetupDatabaseSignature) break;
  }
  if (start + 4 > all.size()) return EFI_NOT_FOUND;
  const ByteSpan bytes = all.subspan(start);

  const auto header = TRY(ReadAt<SetupDatabaseHeader>(bytes, 0));
  const uint32_t sections[] = {header.screenStrings, header.pageTable,      header.controlSection,
                               header.variableList,  header.packageLengths, header.specialControls,
                               header.formSetList};
  for (const uint32_t offset : sections) {
    if (offset < sizeof(SetupDatabaseHeader) || offset > bytes.size()) return EFI_VOLUME_CORRUPTED;
  }
  // A section ends where the next one begins, so that no record of one reaches into another.
  const auto sectionAt = [&](uint32_t offset) {
    size_t end = bytes.size();
    for (const uint32_t other : sections) {
      if (other > offset && other < end) end = other;
    }
    return bytes.subspan(offset, end - offset);
  };

  SetupDatabase loaded;
  loaded.rootFormSet = header.rootFormSet;
  loaded.screen = TRY(ReadAt<ScreenStringRecord>(sectionAt(header.screenStrings), 0));
  // Page offsets count from the database start; the other lists' from their own.
  TRY(BlockAt(sectionAt(header.pageTable), 0));
  loaded.pages = PageList(sectionAt(header.pageTable), bytes);
  loaded.controlSection = sectionAt(header.controlSection);
  TRY(BlockAt(sectionAt(header.variableList), 0));
  loaded.variables = VariableList(sectionAt(header.variableList));
  loaded.packageLengths = sectionAt(header.packageLengths);
  TRY(BlockAt(sectionAt(header.specialControls), 0));
  loaded.specialControls = RecordBlock(sectionAt(header.specialControls));
  TRY(BlockAt(sectionAt(header.formSetList), 0));
  loaded.formSets = FormSetGuidList(sectionAt(header.formSetList));

  loaded.section = std::move(section);
  loaded.bytes = bytes;
  Database() = std::move(loaded);
  UseStaticLists();
  return EFI_SUCCESS;
}

Status LoadSetupDatabase() {
  Bytes section = TRY(ReadFreeformGuidSection(SetupDatabaseFileGuid, SetupDatabaseFileGuid));
  return ReadSetupDatabaseHeader(std::move(section), kSubtypeGuidSize);
}

void UseStaticLists() {
  EngineForms& forms = Forms();
  const SetupDatabase& database = Database();
  forms.pages = database.pages;
  forms.controls = ControlList(database.controlSection);
  forms.variables = database.variables;
  forms.formSets = database.formSets;
}

Result<PageRecord*> GetPageRecord(uint16_t number) {
  const PageList& pages = Forms().pages;
  if (!pages.Present()) return EFI_NOT_READY;
  if (number >= pages.Count()) return EFI_INVALID_PARAMETER;
  PageRecord* page = pages.Page(number);
  if (page == nullptr) return EFI_NOT_FOUND;
  return page;
}

bool IsModalPage(uint16_t number) {
  const Result<PageRecord*> page = GetPageRecord(number);
  return page && ((*page)->flags & page_flag::kModal) != 0;
}

}  // namespace foyer
