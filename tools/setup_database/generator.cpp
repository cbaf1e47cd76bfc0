// Writes the setup database: the board's main form set as the engine's own parser reads it, with the engine's
// fixed variables in front, laid out as the engine loads it. Usage: setup_database_generator OUTPUT

#include <cstdio>

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/parse_context.h"
#include "engine/forms/setup_database.h"
#include "platform/base/byte_writer.h"
#include "platform/services/hii_packages.h"
#include "platform/services/system.h"
#include "tests/firmware/firmware.h"

namespace foyer {
namespace {

using board::GlobalVariableGuid;

constexpr Guid kRootFormSetGuid = "6E3C2A91-4B58-4F0D-8A7C-19D2E5B06F44"_guid;
constexpr StringId kSetupTitleId = 3, kVersionLineId = 4, kHelpTitleId = 22;
// An offset from the start of the root form set's package, not of the main one. Generate stores it
// in one control, so it has to follow any change in that package's layout.
constexpr size_t kFirstRootRef = sizeof(HiiPackageHeader) + 23;

struct FixedVariable {
  // The position of the record in the variable list. Gaps between the table's indices are allowed,
  // and MakeFixedRecord fills them.
  uint32_t index;
  const char16_t* name;
  Guid guid;
  uint32_t attributes;
  uint16_t size;
  uint32_t flags = 0;
  uint32_t storeId = 0;
};

// Used for the fillers as well as for table entries that are never stored.
constexpr uint32_t kNoStore = storage_flag::kReadOnly | storage_flag::kNoStorage;

// Indices 0 to 57 mean the same in every build; those not listed are fillers.
constexpr FixedVariable kFixedVariables[] = {
    {0, u"Setup", board::kSetupVarStore.guid, 7, board::kSetupVarStore.size, storage_flag::kEfiVariable},
    {1, u"PlatformLang", GlobalVariableGuid, 7, 0},
    {2, u"Timeout", GlobalVariableGuid, 7, 2},
    {3, u"UserDefaults", "C4CC0DE8-0687-4422-99C1-65351A5D5F95"_guid, 3, 0},
    {4, u"DynamicItems", board::kDynamicItemsVarStore.guid, 2, 2},
    {5, u"DODAZIZISetup", board::kPasswordVarStore.guid, 3, board::kPasswordVarStore.size},
    {6, u"IDESecDev", board::kDriveSecurityVarStore.guid, 2, board::kDriveSecurityVarStore.size},
    {7, u"BootOrder", GlobalVariableGuid, 7, 0},
    {8, u"LegacyDevOrder", board::kLegacyOrderVarStore.guid, 7, 0},
    {9, u"DeleteBootOption", board::kDeleteBootVarStore.guid, 7, 2, kNoStore},
    {11, u"BootManager", board::kBootManagerVarStore.guid, 2, 2},
    {12, u"BootNowCount", board::kBootNowVarStore.guid, 2, 2},
    {14, u"LegacyDev", board::kLegacyDevVarStore.guid, 2, 2},
    {15, u"LegacyGroup", board::kLegacyGroupVarStore.guid, 2, 2},
    {17, u"SpecialStore", "94B2D6E1-3A58-4C07-8F1E-5D62A0C9B743"_guid, 7, 2, kNoStore, 0xF017},
    {18, u"DynamicPageCount", board::kDynamicPageVarStore.guid, 2, 8, storage_flag::kEfiVariable},
    {19, u"DriverHlthEnable", "0885F288-418C-4BE1-A6AF-8BAD61DA08FE"_guid, 2, 8},
    {20, u"DriverHealthCount", board::kDriverHealthVarStore.guid, 2, 8},
    {21, u"DrvHealthCtrlCnt", board::kHealthControllerVarStore.guid, 2, 8},
    {22, u"DriverManager", board::kDriverManagerVarStore.guid, 2, 2},
    {23, u"DriverOrder", GlobalVariableGuid, 7, 0},
    {25, u"DeleteDriverOption", board::kDeleteDriverVarStore.guid, 7, 2, kNoStore},
    {26, u"SetupCommand", board::kCommandVarStore.guid, 7, 2, kNoStore},
    {27, u"ShellCommand", board::kShellVarStore.guid, 7, 2, kNoStore},
    {47, u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid, 3, 1, storage_flag::kReadOnly},
    {48, u"PlatformLangCodes", GlobalVariableGuid, 6, 0, storage_flag::kReadOnly},
    {55, u"DynamicPageGroupCount", "537F1F99-6FC4-40B5-80B2-390B0753C4D0"_guid, 2, 2},
    {56, u"DynamicPageDeviceCount", "DD616C5C-7CFC-41DC-B8D9-CD24F6BB3A5D"_guid, 2, 2},
    {57, u"DynamicPageGroupClass", "551941E5-0011-4D7F-83ED-E462CBABCCC9"_guid, 2, 14},
};
// The highest index plus one, not the number of table rows: the gaps, such as 10 and 13, count
// too. A new entry beyond 57 needs this raised, or BootstrapDatabase leaves it out.
constexpr uint32_t kFixedVariableCount = 58;

// The variables whose GUID makes a question that compares one of their questions special, and what it does.
struct SpecialKind {
  // An index into the fixed variables, from which only the GUID is taken. It has to be one that
  // kFixedVariables lists, because a filler's GUID is all zeros.
  uint32_t variable;
  uint8_t flags;
  uint32_t kind;
};
constexpr SpecialKind kSpecialKinds[] = {
    {11, special_flag::kHasKind, 1},  {12, special_flag::kHasKind, 1},  {26, special_flag::kHasKind, 2},
    {4, special_flag::kHasKind, 3},   {48, special_flag::kHasKind, 5},  {14, special_flag::kHasKind, 7},
    {6, special_flag::kHasKind, 8},   {18, special_flag::kHasKind, 14}, {20, special_flag::kHasKind, 16},
    {21, special_flag::kHasKind, 17}, {22, special_flag::kHasKind, 18}, {55, special_flag::kHasKind, 22},
    {27, special_flag::kBootFile, 0},
};

// Null means that the index is a filler.
const FixedVariable* FixedAt(uint32_t index) {
  for (const FixedVariable& variable : kFixedVariables) {
    if (variable.index == index) return &variable;
  }
  return nullptr;
}

// Builds the record for one index. A filler is zero apart from its flags and still takes its
// place, so the records after it keep their indices.
VariableRecord MakeFixedRecord(uint32_t index) {
  VariableRecord record{};
  const FixedVariable* fixed = FixedAt(index);
  if (fixed == nullptr) {
    record.storageFlags = kNoStore;
    return record;
  }
  record.guid = fixed->guid;
  record.SetName(fixed->name);
  record.attributes = fixed->attributes;
  record.size = fixed->size;
  record.storageFlags = fixed->flags;
  record.storeId = fixed->storeId;
  return record;
}

// u32 count, u32 offsets from `base`, then the records.
ByteVector Block(const std::vector<ByteVector>& records, uint32_t base = 0) {
  ByteWriter out;
  out.Write(static_cast<uint32_t>(records.size()));
  // The first record comes right after the count and the offsets. Two records of 10 and 6 bytes
  // give the count 2 and the offsets 12 and 22; with a base of 0x100 the offsets are 0x10C and
  // 0x116. Nothing is padded between records.
  uint32_t at = static_cast<uint32_t>(4 + 4 * records.size());
  for (const ByteVector& record : records) {
    out.Write(base + at);
    at += static_cast<uint32_t>(record.size());
  }
  for (const ByteVector& record : records) out.Append(record);
  return out.Take();
}

// A database with the fixed variables and the two form-set entries, for the parse that makes the real one.
ByteVector BootstrapDatabase() {
  std::vector<ByteVector> variables;
  // One record for each index in order, fillers included, so that the position in the block equals
  // the index.
  for (uint32_t i = 0; i < kFixedVariableCount; ++i) variables.push_back(ToVector(BytesOf(MakeFixedRecord(i))));
  const std::vector<ByteVector> formSets{
      ToVector(BytesOf(FormSetGuidEntry{kRootFormSetGuid, 0, 0})),
      ToVector(
          BytesOf(FormSetGuidEntry{board::MainFormSetGuid, board::kMainFormSetClass, board::kMainFormSetSubclass}))};
  SetupDatabaseHeader header{};
  header.signature = kSetupDatabaseSignature;
  header.rootFormSet = kRootFormSetGuid;
  ByteWriter out;
  // Holds the place of the header, whose offsets are known only once the sections are written; the
  // patch at the end fills it in.
  out.Zeros(sizeof(header));
  header.screenStrings = static_cast<uint32_t>(out.Size());
  out.Write(ScreenStringRecord{{}, kSetupTitleId, kVersionLineId, kHelpTitleId});
  // Three sections share one zero word here, since the bootstrap has no pages, controls or
  // packages to describe.
  header.pageTable = header.controlSection = header.packageLengths = static_cast<uint32_t>(out.Size());
  out.Write(uint32_t{0});
  header.variableList = static_cast<uint32_t>(out.Size());
  out.Append(Block(variables));
  header.specialControls = static_cast<uint32_t>(out.Size());
  out.Write(uint32_t{0});
  header.formSetList = static_cast<uint32_t>(out.Size());
  out.Append(Block(formSets));
  out.Patch(0, header);
  return out.Take();
}

// The parse's control list, its pointers made relative to the form set's package.
ByteVector RelativeControls(ByteSpan package) {
  // Works on a copy, so the engine's own list keeps its pointers.
  ByteVector controls = ToVector(Forms().controls.Span());
  ControlList(controls).ForEach([&](uint32_t, ControlRecord& control) {
    control.handle = 0;
    // Both pointers are read before either field is overwritten, because the condition's distance
    // is taken from the opcode's absolute address.
    const uint8_t* opcode = control.Opcode();
    const uint8_t* condition = control.Condition();
    // An opcode outside the main package has no meaningful offset in it and becomes 0.
    const bool inPackage = opcode >= package.data() && opcode < package.data() + package.size();
    const uint64_t opcodeOffset = inPackage ? static_cast<uint64_t>(opcode - package.data()) : 0;
    control.opcode = opcodeOffset;
    const uint8_t* from = inPackage ? opcode : package.data();
    // Counted from the opcode, or from the package start when the opcode lies outside. For a
    // package at 0x1000, an opcode at 0x1234 and a condition at 0x1200, the opcode becomes 0x234
    // and the condition -0x34 in 64-bit two's complement. No condition is 0.
    control.condition = condition != nullptr ? static_cast<uint64_t>(condition - from) : 0;
  });
  return controls;
}

// Gives the engine the bootstrap database, lets its parser read the main form set, and then writes
// the resulting lists out section by section. It works on the engine's global state, so the order
// of the calls matters.
Result<ByteVector> Generate() {
  Bytes bootstrap = TRY(Bytes::Copy(BootstrapDatabase()));
  // Has to come before the parse, which relies on the fixed variables and the form-set entries in
  // it.
  TRY(ReadSetupDatabaseHeader(std::move(bootstrap), 0));

  const HiiHandle handle = board::MainFormSetHiiHandle();
  EngineForms& forms = Forms();
  forms.formSetRecords.clear();
  FormSetRecord main;
  main.package = GetFormsPackage(handle, &main.exportedSize);
  if (main.package.empty()) return EFI_NOT_FOUND;
  TRY(ValidateFormsPackage(ByteSpan(main.package.data(), main.package.size())));
  main.handle = reinterpret_cast<uint64_t>(handle);
  ReadFormSetClass(main);
  // The main form set has to be record 0: ParseFormSet(0) parses it, and its package is taken from
  // the front of the list further down.
  forms.formSetRecords.push_back(std::move(main));
  forms.formSetRecords.emplace_back();

  // The main form set's pages are those of the database: its GUID is known, so its forms keep their own parents.
  TRY(PrepareParseBuffers());
  PageGuidTable() = {board::MainFormSetGuid};
  TRY(AppendRootEntry(reinterpret_cast<uint64_t>(handle), NextPageNumber(), nullptr));
  const Status parsed = ParseFormSet(0);
  // EFI_ABORTED is how a finished parse reports itself here. An error is passed on as it is, and
  // any other status is turned into EFI_ABORTED so that the caller sees a failure.
  if (parsed != EFI_ABORTED) return Failed(parsed) ? parsed : EFI_ABORTED;
  TRY(BuildFormSetGuidList());
  TRY(BuildVariableList());
  TRY(AssemblePageBlock());

  const FormSetRecord& record = forms.formSetRecords.front();
  // `main` was moved from, so the package comes from the stored record. RelativeControls compares
  // the opcode pointers with exactly this memory.
  const ByteSpan package(record.package.data(), record.package.size());
  ByteVector controls = RelativeControls(package);
  // The root's entry for the main form set, its first, names the first REF of the root package.
  const PageRecord* root = forms.pages.Page(kRootPage);
  // Only the first submenu control of the root page is changed, in the copied list. It replaces
  // the offset that RelativeControls worked out, as that one was measured against the main
  // package.
  for (uint32_t i = 0; root != nullptr && i < root->controlCount; ++i) {
    ControlRecord* entry = ControlList(controls).At(root->ControlOffset(i));
    if (entry != nullptr && entry->Is(ControlType::Submenu)) {
      entry->opcode = kFirstRootRef;
      break;
    }
  }

  SetupDatabaseHeader header{};
  header.signature = kSetupDatabaseSignature;
  header.rootFormSet = kRootFormSetGuid;
  ByteWriter out;
  out.Zeros(sizeof(header));
  header.screenStrings = static_cast<uint32_t>(out.Size());
  out.Write(ScreenStringRecord{{}, kSetupTitleId, kVersionLineId, kHelpTitleId});
  // Pads to a multiple of 8: at size 92 it adds 4 bytes, at 96 none, since the outer remainder
  // turns 8 into 0. The pages and the controls thus both start on such a boundary.
  out.Zeros((8 - out.Size() % 8) % 8);

  // Pages, with their offsets from the database start.
  std::vector<ByteVector> pages;
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr) return EFI_VOLUME_CORRUPTED;
    ByteVector copy = ToVector(BytesAt(page, page->Size()));
    // A handle means something only in the run that made it, so it is cleared in the copy;
    // controls and variables get the same treatment.
    reinterpret_cast<PageRecord*>(copy.data())->handle = 0;
    pages.push_back(std::move(copy));
  }
  // Set before the block is made, because the page offsets count from the start of the database
  // and need this as their base. The other blocks count from their own start.
  header.pageTable = static_cast<uint32_t>(out.Size());
  out.Append(Block(pages, header.pageTable));
  out.Zeros((8 - out.Size() % 8) % 8);
  header.controlSection = static_cast<uint32_t>(out.Size());
  out.Append(controls);

  std::vector<ByteVector> variables;
  for (uint32_t i = 0; i < forms.variables.Count(); ++i) {
    VariableRecord copy = *forms.variables.Variable(i);
    copy.handle = 0;
    variables.push_back(ToVector(BytesOf(copy)));
  }
  header.variableList = static_cast<uint32_t>(out.Size());
  out.Append(Block(variables));

  header.packageLengths = static_cast<uint32_t>(out.Size());
  // A single entry without a count in front. The length comes from the package's own header and is
  // 0 if that cannot be read.
  out.Write(PackageLengthEntry{ReadAt<HiiPackageHeader>(package, 0).ValueOr({}).length, 0});

  std::vector<ByteVector> specials;
  for (const SpecialKind& special : kSpecialKinds) {
    SpecialControlRecord entry{};
    // The GUID is looked up through the index, so it cannot differ from the one in the fixed
    // table.
    entry.variable = MakeFixedRecord(special.variable).guid;
    entry.flags = special.flags;
    entry.kind = special.kind;
    specials.push_back(ToVector(BytesOf(entry)));
  }
  header.specialControls = static_cast<uint32_t>(out.Size());
  out.Append(Block(specials));

  std::vector<ByteVector> formSets;
  for (uint32_t i = 0; i < forms.formSets.Count(); ++i) formSets.push_back(ToVector(BytesOf(*forms.formSets.Entry(i))));
  header.formSetList = static_cast<uint32_t>(out.Size());
  out.Append(Block(formSets));
  // The sections are all in place now, so the finished header goes over the zeros at the front.
  out.Patch(0, header);
  return out.Take();
}

// Carries the database from GenerateInFirmware, which can return only a status, to main, which
// writes the file.
ByteVector generated;

Status GenerateInFirmware(Handle image, SystemTable* systemTable) {
  // The services have to be attached before anything uses them, and the form set published before
  // Generate asks for its handle.
  AttachToFirmware(image, systemTable);
  TRY(board::PublishMainFormSet());
  generated = TRY(Generate());
  return EFI_SUCCESS;
}

}  // namespace
}  // namespace foyer

int main(int argc, char** argv) {
  if (argc != 2) {
    // A wrong call exits with 2, a failed generation or write with 1.
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  foyer::test::Firmware firmware;
  const foyer::Status status = firmware.StartImage(foyer::GenerateInFirmware);
  if (foyer::Failed(status)) {
    std::fprintf(stderr, "the setup database could not be made: %s\n", foyer::GetStatusName(status));
    return 1;
  }
  // Opened only after the generation succeeded, because opening empties the file: a failed
  // generation leaves an earlier output untouched.
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr ||
      std::fwrite(foyer::generated.data(), 1, foyer::generated.size(), file) != foyer::generated.size()) {
    std::perror(argv[1]);
    return 1;
  }
  std::fclose(file);
  return 0;
}
