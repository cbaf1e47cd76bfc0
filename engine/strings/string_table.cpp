#include "engine/strings/string_table.h"

#include "platform/base/byte_reader.h"
#include "platform/services/hii_packages.h"

namespace foyer {
namespace {

enum StringBlock : uint8_t {
  kEnd = 0x00,
  kScsu = 0x10,
  kScsuFont = 0x11,
  kScsuMany = 0x12,
  kScsuManyFont = 0x13,
  kUcs2 = 0x14,
  kUcs2Font = 0x15,
  kUcs2Many = 0x16,
  kUcs2ManyFont = 0x17,
  kDuplicate = 0x20,
  kSkip2 = 0x21,
  kSkip1 = 0x22,
  kExtended1 = 0x30,
  kExtended2 = 0x31,
  kExtended4 = 0x32,
};

constexpr size_t kLanguageWindowBytes = 32;
constexpr size_t kMostIds = 0x10000;

// A compressed string of the plain ASCII range, which is all the compression leaves as it is.
Result<String> ReadScsuString(ByteReader& in) {
  String text;
  while (true) {
    const auto byte = TRY(in.Read<uint8_t>());
    if (byte == 0) return text;
    text.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : u'?');
  }
}

class Table {
 public:
  explicit Table(std::vector<String>& strings) : strings_(strings) {}

  void Add(String text) {
    if (next_ < kMostIds) Place(next_, std::move(text));
    ++next_;
  }
  void Duplicate(uint16_t of) {
    const String copy = of < strings_.size() ? strings_[of] : String();
    Add(copy);
  }
  void Skip(size_t count) { next_ += count; }

 private:
  void Place(size_t id, String text) {
    if (strings_.size() <= id) strings_.resize(id + 1);
    strings_[id] = std::move(text);
  }

  std::vector<String>& strings_;
  size_t next_ = 1;
};

Status ReadBlocks(ByteReader& in, Table& table) {
  while (true) {
    const auto type = TRY(in.Read<uint8_t>());
    switch (type) {
      case kEnd: return EFI_SUCCESS;
      case kScsuFont: TRY(in.Skip(1)); [[fallthrough]];
      case kScsu: table.Add(TRY(ReadScsuString(in))); break;
      case kScsuManyFont: TRY(in.Skip(1)); [[fallthrough]];
      case kScsuMany: {
        const auto count = TRY(in.Read<uint16_t>());
        for (uint16_t i = 0; i < count; ++i) table.Add(TRY(ReadScsuString(in)));
        break;
      }
      case kUcs2Font: TRY(in.Skip(1)); [[fallthrough]];
      case kUcs2: table.Add(TRY(in.ReadUcs2String())); break;
      case kUcs2ManyFont: TRY(in.Skip(1)); [[fallthrough]];
      case kUcs2Many: {
        const auto count = TRY(in.Read<uint16_t>());
        for (uint16_t i = 0; i < count; ++i) table.Add(TRY(in.ReadUcs2String()));
        break;
      }
      case kDuplicate: table.Duplicate(TRY(in.Read<uint16_t>())); break;
      case kSkip2: table.Skip(TRY(in.Read<uint16_t>())); break;
      case kSkip1: table.Skip(TRY(in.Read<uint8_t>())); break;
      // Extended blocks (fonts and the like) hold no string; their length counts the whole block.
      case kExtended1: {
        TRY(in.Skip(1));
        const auto length = TRY(in.Read<uint8_t>());
        if (length < 3) return EFI_VOLUME_CORRUPTED;
        TRY(in.Skip(length - 3u));
        break;
      }
      case kExtended2: {
        TRY(in.Skip(1));
        const auto length = TRY(in.Read<uint16_t>());
        if (length < 4) return EFI_VOLUME_CORRUPTED;
        TRY(in.Skip(length - 4u));
        break;
      }
      case kExtended4: {
        TRY(in.Skip(1));
        const auto length = TRY(in.Read<uint32_t>());
        if (length < 6) return EFI_VOLUME_CORRUPTED;
        TRY(in.Skip(length - 6u));
        break;
      }
      default: return EFI_VOLUME_CORRUPTED;
    }
  }
}

}  // namespace

Result<std::vector<String>> ParseStringPackage(ByteSpan package, std::string_view language) {
  ByteReader in(package);
  TRY(in.Skip(sizeof(HiiPackageHeader)));
  TRY(in.Read<uint32_t>());  // the header's size
  const auto blocks = TRY(in.Read<uint32_t>());
  TRY(in.Skip(kLanguageWindowBytes + sizeof(StringId)));
  if (TRY(in.ReadAsciiString()) != language) return EFI_NOT_FOUND;
  TRY(in.Seek(blocks));
  std::vector<String> strings;
  Table table(strings);
  TRY(ReadBlocks(in, table));
  return strings;
}

Result<std::vector<String>> ReadStringTable(HiiHandle handle, std::string_view language) {
  const Bytes list = TRY(ExportHiiPackageList(handle));
  for (const ByteSpan package : SplitHiiPackageList(list)) {
    const auto header = ReadAt<HiiPackageHeader>(package, 0);
    if (!header || header->type != HiiPackageType::Strings) continue;
    if (auto strings = ParseStringPackage(package, language)) return strings;
  }
  return EFI_NOT_FOUND;
}

}  // namespace foyer
