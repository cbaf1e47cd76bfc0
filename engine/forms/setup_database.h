#pragma once

// The setup database: the build-time image of the platform's forms, pre-parsed into the engine's records.

#include "engine/forms/records.h"

namespace foyer {

inline constexpr Guid SetupDatabaseFileGuid = "FE612B72-203C-47B1-8560-A66D946EB371"_guid;
inline constexpr uint32_t kSetupDatabaseSignature = 0x46505324;  // "$SPF"

struct [[gnu::packed]] SetupDatabaseHeader {
  uint32_t signature;
  uint8_t reserved0[16];
  Guid rootFormSet;  // copied into the FORM_SET of the root package
  uint8_t reserved1[4];
  uint32_t screenStrings;
  uint32_t pageTable;
  uint32_t controlSection;
  uint32_t variableList;
  uint32_t packageLengths;
  uint32_t specialControls;
  uint32_t formSetList;
};
static_assert(sizeof(SetupDatabaseHeader) == 68);

// The string ids that the screens take from the database.
struct [[gnu::packed]] ScreenStringRecord {
  uint8_t reserved0[8];
  StringId setupTitle;
  StringId versionLine;
  StringId helpTitle;
};
static_assert(sizeof(ScreenStringRecord) == 14);

// Entry i - 1 belongs to form-set entry i: the length of the forms package that its static pages were built from.
struct [[gnu::packed]] PackageLengthEntry {
  uint32_t length;
  uint32_t reserved;
};
static_assert(sizeof(PackageLengthEntry) == 8);

// One record per GUID of a variable whose questions act specially when their leading condition compares one.
struct [[gnu::packed]] SpecialControlRecord {
  Guid variable;
  char16_t filePaths[40];  // separated by '|', for flag bit 2
  uint8_t flags;
  uint8_t reserved[3];
  uint32_t kind;  // with flag bit 0
};
static_assert(sizeof(SpecialControlRecord) == 104);

namespace special_flag {
inline constexpr uint8_t kHasKind = 0x1;
inline constexpr uint8_t kBootFile = 0x2;
inline constexpr uint8_t kBootFilePath = 0x4;
}  // namespace special_flag

// What a special question with flag bit 0 does with its parameter n.
enum class SpecialAction : uint32_t {
  kBootEntry = 1,            // boot the boot-menu entry n
  kActionCode = 2,           // run the exit command or board tool of action code n
  kFormSetCallback = 3,      // call the form set's driver back with n
  kLegacyGroup = 7,          // select the legacy option n and publish its member count
  kDrivePage = 8,            // show drive n on the drive-security page
  kDriverHealthList = 16,    // list the controllers of driver n
  kDriverHealthAction = 17,  // run the health action of controller n
  kDynamicPageGroup = 22,    // show the n-th non-empty group of other drivers' pages
};

// What the engine holds of the loaded database. Every span lies inside `bytes`.
struct SetupDatabase {
  Bytes section;   // the whole section as read
  ByteSpan bytes;  // from the signature to the section's end
  Guid rootFormSet{};
  ScreenStringRecord screen{};
  PageList pages;  // offsets from the database start
  ByteSpan controlSection;
  VariableList variables;
  ByteSpan packageLengths;
  RecordBlock specialControls;
  FormSetGuidList formSets;

  bool Loaded() const { return !bytes.empty(); }
  // The build-time package length of form-set entry `index` (from 1); 0 when the table has none.
  uint32_t PackageLength(uint32_t index) const;
  const SpecialControlRecord* SpecialControl(uint32_t index) const;
};

SetupDatabase& Database();

// Reads the database file, checks its header and points the engine's lists at it.
Status LoadSetupDatabase();

// Finds the database in a section already in memory (from `dataStart`, after its subtype GUID), checks its header
// and points the engine's lists at its sections. LoadSetupDatabase reads the section and ends here.
Status ReadSetupDatabaseHeader(Bytes section, size_t dataStart);

// Points the current lists back at the database's static ones.
void UseStaticLists();

// The page with that number in the current list.
Result<PageRecord*> GetPageRecord(uint16_t number);
bool IsModalPage(uint16_t number);

}  // namespace foyer
