#include "boardtools/update/index_file.h"

#include <optional>
#include <string_view>

#include "platform/services/status_code.h"

namespace foyer {
namespace {

constexpr std::string_view kVersionTag = "<version>";
constexpr std::string_view kDateTag = "<release-date>";
constexpr std::string_view kPathTag = "<path>";
constexpr uint8_t kYearBias = 48;  // 2000's low byte is 208: adding 48 in 8 bits takes it away

std::string_view AsText(ByteSpan bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The text from the position to the next line feed, which it leaves out.
std::string_view LineAt(std::string_view text, size_t at) {
  const std::string_view rest = text.substr(at);
  return rest.substr(0, rest.find('\n'));
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Reading stops at the first non-digit; a number too large for 64 bits stays at the largest.
uint64_t Decimal(std::string_view text) {
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, uint64_t(c - '0'), &value)) {
      return UINT64_MAX;
    }
  }
  return value;
}

String Widen(std::string_view text) { return ToUcs2(text); }

}  // namespace

Status ParseReleaseDate(ByteSpan atTag, IndexEntry& entry) {
  std::string_view line = SkipBlanks(LineAt(AsText(atTag), 0).substr(kDateTag.size()));
  const size_t first = line.find('/');
  if (first == std::string_view::npos) return EFI_NOT_FOUND;
  const size_t second = line.find('/', first + 1);
  if (second == std::string_view::npos) return EFI_NOT_FOUND;
  entry.day = static_cast<uint8_t>(Decimal(line.substr(0, first)));
  entry.month = static_cast<uint8_t>(Decimal(line.substr(first + 1)));
  entry.year = static_cast<uint8_t>(static_cast<uint8_t>(Decimal(line.substr(second + 1))) + kYearBias);
  return EFI_SUCCESS;
}

Status GetPath(ByteSpan atTag, IndexEntry& entry) {
  std::string_view line = LineAt(AsText(atTag), 0).substr(kPathTag.size());
  char separator = '\\';
  size_t start = line.find(separator);
  if (start == std::string_view::npos) {
    separator = '/';
    start = line.find(separator);
  }
  if (start == std::string_view::npos) {
    DebugPrint(u"GetPath: can't find symbol\n");
    return EFI_NOT_FOUND;
  }
  std::string_view location = line.substr(start);
  if (location.ends_with('\r')) location.remove_suffix(1);
  const size_t last = location.rfind(separator);
  entry.romName = Widen(location.substr(last + 1));
  entry.romPath = Widen(location.substr(0, last));
  return EFI_SUCCESS;
}

IndexTable AnalyzeIdx(ByteSpan index) {
  const std::string_view text = AsText(index);
  IndexTable table;
  std::optional<IndexEntry> best;
  size_t search = 0;
  for (size_t release = 0; release < kIndexEntryCount; ++release) {
    const size_t versionAt = text.find(kVersionTag, search);
    if (versionAt == std::string_view::npos) {
      DebugPrint(u"can't find <version>\n");
      break;
    }
    const size_t dateAt = text.find(kDateTag, versionAt);
    const size_t pathAt = dateAt == std::string_view::npos ? dateAt : text.find(kPathTag, dateAt);
    if (dateAt == std::string_view::npos || pathAt == std::string_view::npos) {
      DebugPrint(dateAt == std::string_view::npos ? u"can't find <release-date>\n" : u"can't find <path>\n");
      break;
    }
    IndexEntry entry;
    entry.version = Decimal(SkipBlanks(LineAt(text, versionAt + kVersionTag.size())));
    (void)ParseReleaseDate(index.subspan(dateAt), entry);
    const bool named = GetPath(index.subspan(pathAt), entry) == EFI_SUCCESS && !entry.romName.empty();

    // The newest release that names its file is the one offered; of equal versions the later one.
    if (named && (!best || entry.version >= best->version)) best = entry;
    table.entries[release] = std::move(entry);
    table.count = static_cast<uint8_t>(release + 1);
    search = pathAt + kPathTag.size();
  }
  if (table.count > 0) {
    IndexEntry& summary = table.entries[0];
    summary.version = best ? best->version : 0;
    summary.romName = best ? best->romName : String();
    summary.romPath = best ? best->romPath : String();
  }
  return table;
}

Result<String> DownloadPath(const IndexEntry& entry) {
  String path = entry.romPath + u"/" + entry.romName;
  for (char16_t& c : path) {
    if (c < u' ' || c == 0x7F) return EFI_INVALID_PARAMETER;
    if (c == u'\\') c = u'/';
  }
  if (path.size() >= kDownloadPathLength) return EFI_BAD_BUFFER_SIZE;  // the terminator needs its place
  return path;
}

}  // namespace foyer
