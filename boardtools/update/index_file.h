#pragma once

#include <array>
#include <cstdint>

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"

namespace foyer {

// One BIOS release as the maker's index file lists it.
struct IndexEntry {
  String moduleName;  // not filled from the index
  String romName;     // the file name, after the location's last separator
  uint64_t version = 0;
  uint16_t year = 0;  // less 2000
  uint8_t month = 0;
  uint8_t day = 0;
  String romPath;  // the location's folder, without its last separator
};

constexpr size_t kIndexEntryCount = 20;

// Entry 0 summarises: the version, ROM name and ROM path of the newest release that names its file. The others are
// the releases in the order read, the first of them in entry 0 before the summary replaces it.
struct IndexTable {
  std::array<IndexEntry, kIndexEntryCount> entries;
  uint8_t count = 0;
};

// Reads up to 20 releases from the index text. A missing tag only ends the table early.
IndexTable AnalyzeIdx(ByteSpan index);

// Fills one entry from the text that starts at its tag. A date without its two "/" fails and leaves the date alone.
Status ParseReleaseDate(ByteSpan atTag, IndexEntry& entry);
Status GetPath(ByteSpan atTag, IndexEntry& entry);

// The download path of an entry: its ROM path, "/" and its ROM name with every "\" turned into "/". EFI_BAD_BUFFER_SIZE
// when it does not fit the request's 100 characters with their terminator, EFI_INVALID_PARAMETER when it holds a
// control character.
constexpr size_t kDownloadPathLength = 100;
Result<String> DownloadPath(const IndexEntry& entry);

}  // namespace foyer
