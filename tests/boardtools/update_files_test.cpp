/*
 * Checks the way from a release index to a firmware image: choosing a release, naming its download
 * and unpacking the archive. The index tests build their text with Release, parse it with
 * AnalyzeIdx and turn an entry into a path with DownloadPath. The archive tests build zips in
 * memory from Member records and compare what UnzipRom returns with the bytes that went in.
 * Refused forms come from a changed checksum, flag, name or length, and sample archives read from
 * disk add what a real zip program writes.
 */
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "boardtools/update/index_file.h"
#include "boardtools/update/zip_member.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

ByteSpan Text(std::string_view text) { return ElementBytes(text); }

// The values follow their tags after a tab, after a space or directly, so an index built from
// these blocks makes the parser cope with all three.
std::string Release(std::string_view version, std::string_view date, std::string_view location) {
  return std::string("<model>\tB1\r\n<version>\t") + std::string(version) + "\r\n<release-date> " + std::string(date) +
         "\r\n<notes>fixes\r\n<path>" + std::string(location) + "\r\n\r\n";
}

class IndexFileTest : public FirmwareTest {};

TEST_F(IndexFileTest, TheNewestReleaseThatNamesItsFileIsOffered) {
  const std::string index = Release("3001", "01/01/2023", "/files/old/A.zip") +
                            Release("3101", "19/02/2024", "\\files\\bios\\B1.zip") +
                            Release("3002", "05/03/2024", "/files/new/C.zip") +
                            Release("9999", "05/03/2024", "no location here") + "<version> 4000\r\n";
  // Slot 0 ends up with a copy of the release on offer, in place of the first one in the file,
  // while slots 1 to 3 keep the file's order. So 3101 stands in both 0 and 1, and 3001 is gone.
  // Version 9999 is counted but not offered, because its path gives no file name, and the last
  // version tag has no date or path and is not counted.
  const IndexTable table = AnalyzeIdx(Text(index));
  ASSERT_EQ(table.count, 4);
  EXPECT_EQ(table.entries[0].version, 3101u);
  EXPECT_EQ(table.entries[0].romName, u"B1.zip");
  EXPECT_EQ(table.entries[0].romPath, u"\\files\\bios");
  // The entry keeps the backslashes of the index, and the download path turns them into forward
  // slashes.
  EXPECT_EQ(*DownloadPath(table.entries[0]), u"/files/bios/B1.zip");

  const IndexEntry& second = table.entries[1];
  EXPECT_EQ(second.version, 3101u);
  // The date is read day first, and of the year 2024 only 24 is kept.
  EXPECT_EQ(second.day, 19);
  EXPECT_EQ(second.month, 2);
  EXPECT_EQ(second.year, 24);
  EXPECT_EQ(table.entries[2].romPath, u"/files/new");
  EXPECT_EQ(table.entries[2].romName, u"C.zip");
  EXPECT_TRUE(table.entries[3].romName.empty());

  // Of equal versions the later release is offered.
  const IndexTable tie = AnalyzeIdx(Text(Release("5", "1/1/2024", "/a/X.zip") + Release("5", "1/1/2024", "/b/Y.zip")));
  EXPECT_EQ(tie.entries[0].romName, u"Y.zip");
}

TEST_F(IndexFileTest, ShortOrEmptyIndexesEndTheTableEarly) {
  std::string many;
  for (int i = 0; i < 25; ++i) many += Release(std::to_string(100 + i), "1/2/2030", "/f/R.zip");
  const IndexTable full = AnalyzeIdx(Text(many));
  EXPECT_EQ(full.count, kIndexEntryCount);
  // The releases run from 100 to 124, and 119 is the twentieth: once the table is full, newer ones
  // further down the file are not considered.
  EXPECT_EQ(full.entries[0].version, 119u);

  const std::pair<std::string, uint8_t> cases[] = {
      {"", 0},
      {"no tags at all", 0},
      {"<version> 7\r\n<path>/a/b.zip\r\n", 0},              // no date after the version
      {"<version> 7\r\n<release-date> 1/1/2024\r\n", 0},     // no path after the date
      {"<version>7\n<release-date>1/1\n<path>/a/b.zip", 1},  // a bad date, a path without a line end
  };
  for (const auto& [text, count] : cases) {
    const IndexTable table = AnalyzeIdx(Text(text));
    EXPECT_EQ(table.count, count) << text;
    // Two of these texts do hold a version 7, which must not stay behind in slot 0 when its
    // release is incomplete.
    if (count == 0) EXPECT_EQ(table.entries[0].version, 0u) << text;
  }
  const IndexTable lineFeeds = AnalyzeIdx(Text("<version>7\n<release-date>1/1\n<path>/a/b.zip"));
  EXPECT_EQ(lineFeeds.entries[0].romName, u"b.zip");
  // A date without all its parts leaves the day at 0 but does not cost the release its place.
  EXPECT_EQ(lineFeeds.entries[0].day, 0);
}

TEST_F(IndexFileTest, ADownloadPathMustFitAndHoldNoControlCharacter) {
  IndexEntry entry;
  entry.romPath = u"/files";
  entry.romName = u"B1\x07.zip";
  EXPECT_EQ(DownloadPath(entry).status(), EFI_INVALID_PARAMETER);
  // The 100 characters hold the terminator too.
  entry.romName = String(kDownloadPathLength - entry.romPath.size() - 1, u'x');
  // The folder takes 6 characters, the slash 1 and the name 93, which makes 100 and leaves no room
  // for the terminator. One character less gives 99, the longest path that fits.
  EXPECT_EQ(DownloadPath(entry).status(), EFI_BAD_BUFFER_SIZE);
  entry.romName.pop_back();
  EXPECT_EQ(DownloadPath(entry)->size(), kDownloadPathLength - 1);
}

struct Member {
  std::string name;
  ByteVector data;
  // Selects method 8, deflate, over method 0, where the data is stored as it is.
  bool compress = true;
};

// The window bits of -15 ask zlib for a raw deflate stream without its own header and trailer,
// which is the form a zip member holds. A buffer of deflateBound bytes lets one call with Z_FINISH
// write the whole stream, and total_out then gives its real length.
ByteVector Deflate(ByteSpan data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  ByteVector out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// An archive as a zip writer lays out its local headers, one after the other.
ByteVector Zip(const std::vector<Member>& members, uint16_t flags = 0, int crcDelta = 0) {
  ByteWriter zip;
  for (const Member& member : members) {
    const ByteVector packed = member.compress ? Deflate(member.data) : member.data;
    // The fixed header is 30 bytes long, with the checksum at 14, the packed size at 18, the full
    // size at 22 and the two lengths at 26 and 28. WithZip64Sizes reads these offsets, so the
    // order must not change. No central directory is written, so a reader has to work from the
    // local headers.
    zip.Write<uint32_t>(0x04034B50).Write<uint16_t>(20).Write(flags).Write<uint16_t>(member.compress ? 8 : 0);
    zip.Write<uint32_t>(0);
    // The delta spoils the recorded checksum and leaves the data whole, so the member still
    // unpacks and just the comparison fails.
    zip.Write<uint32_t>(static_cast<uint32_t>(crc32(0, member.data.data(), member.data.size()) + crcDelta));
    zip.Write(static_cast<uint32_t>(packed.size())).Write(static_cast<uint32_t>(member.data.size()));
    // The three extra bytes push the data back, so a reader that skipped the name but not the
    // extra field would start too early.
    zip.Write(static_cast<uint16_t>(member.name.size())).Write<uint16_t>(3);
    zip.Append(ElementBytes(member.name)).Append(Text("xyz")).Append(packed);
  }
  return zip.Take();
}

ByteVector Image(size_t size) {
  ByteVector image(size);
  // Gives 0, 2, 4, 7, 9 and so on, cut to a byte; the pattern returns every 768 bytes, so it also
  // compresses.
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 / 3);
  return image;
}

class ZipTest : public FirmwareTest {};

// The sizes moved into a Zip64 extra field, as zip writes a member with -fz.
ByteVector WithZip64Sizes(ByteVector zip) {
  ByteWriter out;
  const uint32_t packed = ReadAt<uint32_t>(zip, 18).ValueOr(0), size = ReadAt<uint32_t>(zip, 22).ValueOr(0);
  const uint16_t nameLength = ReadAt<uint16_t>(zip, 26).ValueOr(0), extraLength = ReadAt<uint16_t>(zip, 28).ValueOr(0);
  // All ones in a 32-bit size tells a reader to take the real one from the Zip64 field.
  out.Append(ByteSpan(zip).first(18)).Write<uint32_t>(0xFFFFFFFF).Write<uint32_t>(0xFFFFFFFF);
  // The 20 bytes added are the field's id and length, 2 bytes each, and two sizes of 8 bytes, the
  // full one first. The old extra bytes follow, because the tail copied last begins with them.
  out.Write(nameLength).Write<uint16_t>(extraLength + 20).Append(ByteSpan(zip).subspan(30, nameLength));
  out.Write<uint16_t>(1).Write<uint16_t>(16).Write<uint64_t>(size).Write<uint64_t>(packed);
  out.Append(ByteSpan(zip).subspan(30 + nameLength));
  return out.Take();
}

TEST_F(ZipTest, TheFirstMemberIsInflatedOrCopiedAndChecked) {
  // The size is beyond 16 bits and beyond the 32 KB window of deflate.
  const ByteVector image = Image(70000);
  const std::pair<const char*, ByteVector> cases[] = {
      {"deflated", Zip({{"B1_3101.CAP", image}, {"README.TXT", Image(10)}})},
      {"stored", Zip({{"B1_3101.CAP", image, false}})},
      {"sizes in Zip64", WithZip64Sizes(Zip({{"B1_3101.CAP", image}}))},
  };
  for (const auto& [what, zip] : cases) {
    const auto rom = UnzipRom(zip);
    ASSERT_TRUE(rom) << what;
    EXPECT_EQ(rom->name, u"B1_3101.CAP");
    EXPECT_TRUE(SameBytes(ByteSpan(rom->image.data(), rom->image.size()), image)) << what;
  }
}

TEST_F(ZipTest, ADamagedOrUnsupportedArchiveLeavesNoImage) {
  const ByteVector image = Image(4000);
  ByteVector truncated = Zip({{"B1.CAP", image}});
  // The header still promises the full packed size, which now reaches one byte past the end.
  truncated.resize(truncated.size() - 1);
  // The 29 zero bytes are one short of a local header. Flag bit 3 says that the sizes follow the
  // data, so the header can't be relied on for them.
  const std::pair<ByteVector, Status> cases[] = {
      {Zip({{"B1.CAP", image}}, 0, 1), EFI_CRC_ERROR},
      {Zip({{"B1.CAP", image, false}}, 0, 1), EFI_CRC_ERROR},  // stored, and checked all the same
      {Zip({{"B1.CAP", image}}, 1u << 0), EFI_UNSUPPORTED},    // encrypted
      {truncated, EFI_VOLUME_CORRUPTED},
      {Zip({{"", image}}), EFI_VOLUME_CORRUPTED},
      {ByteVector(29), EFI_VOLUME_CORRUPTED},
      {Zip({{"B1.CAP", image}}, 1u << 3), EFI_UNSUPPORTED},
      {Zip({{"B1.CAP", {}}}), EFI_UNSUPPORTED},
      {Zip({{std::string(128, 'n'), image}}), EFI_UNSUPPORTED},
  };
  for (const auto& [zip, status] : cases) EXPECT_EQ(UnzipRom(zip).status(), status);
  // A name of 127 characters is the longest taken; the table above refuses 128.
  EXPECT_TRUE(UnzipRom(Zip({{std::string(127, 'n'), image}})));
}

// A file that can't be opened gives an empty vector and no error, so callers check for that before
// they compare.
ByteVector SampleFile(const std::string& name) {
  std::ifstream file(std::string(FOYER_ZIP_SAMPLES) + "/" + name, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What zip made: each archive decodes to what unzip reads from it, or is refused cleanly.
TEST_F(ZipTest, ArchivesThatZipWroteDecodeAsUnzipReadsThemOrAreRefused) {
  const std::pair<const char*, Status> cases[] = {
      {"stored", EFI_SUCCESS},         {"fastest", EFI_SUCCESS}, {"best", EFI_SUCCESS},
      {"several", EFI_SUCCESS},        {"zip64", EFI_SUCCESS},   {"stdin", EFI_SUCCESS},
      {"stdin_pipe", EFI_UNSUPPORTED},  // a data descriptor holds the sizes
      {"encrypted", EFI_UNSUPPORTED},
  };
  for (const auto& [name, status] : cases) {
    const ByteVector archive = SampleFile(std::string(name) + ".zip");
    ASSERT_FALSE(archive.empty()) << name;
    const auto rom = UnzipRom(archive);
    EXPECT_EQ(rom.status(), status) << name;
    if (!rom) continue;
    const ByteVector unzipped = SampleFile(std::string(name) + ".unzipped");
    ASSERT_FALSE(unzipped.empty()) << name;
    EXPECT_TRUE(SameBytes(ByteSpan(rom->image.data(), rom->image.size()), unzipped)) << name;
  }
}

TEST(ZipNameTest, OnlyPlainFileNamesAreCopied) {
  // Separators, a drive colon and the parent directory are refused, but a leading dot alone is
  // not: "..." and ".hidden" pass.
  for (const StringView name : {u"", u"..", u"a/b", u"a\\b", u"C:x", u"\\x"}) EXPECT_FALSE(IsPlainFileName(name));
  for (const StringView name : {u"B1.CAP", u"...", u".hidden"}) EXPECT_TRUE(IsPlainFileName(name));
}

}  // namespace
}  // namespace foyer::test
