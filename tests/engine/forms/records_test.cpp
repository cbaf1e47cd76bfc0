/*
 * Checks the byte layout of the form records and the bounds their lists keep. Records are built in
 * plain byte vectors and read back through the record and list types, so no firmware is needed. A
 * control record's length depends on its own fields, which is why a list must check each record
 * against the bytes it has before handing it out.
 */
#include "engine/forms/records.h"

#include <gtest/gtest.h>

#include "platform/base/byte_writer.h"

namespace foyer::test {
namespace {

TEST(RecordsTest, AControlRecordIsSizedByItsDefaultWidthAndEntries) {
  struct Case {
    uint16_t width;
    uint8_t entries;
    size_t size;
    size_t aligned;
  };
  // A record has 64 fixed bytes, then two defaults of the given width, then the entries. Width 1
  // with 3 entries gives 64 + 2 + 3 * 4 = 78, rounded up to a multiple of 8 as 80. Width 4 with 2
  // entries gives 64 + 8 + 2 * 8 = 88, which needs no rounding.
  for (const Case& c :
       {Case{0, 0, 64, 64}, Case{1, 3, 78, 80}, Case{4, 2, 88, 88}, Case{2, 0, 68, 72}, Case{16, 1, 128, 128}}) {
    ControlRecord record{};
    record.defaultWidth = c.width;
    record.defaultCount = c.entries;
    EXPECT_EQ(record.Size(), c.size) << c.width << " x " << int{c.entries};
    EXPECT_EQ(ControlList::AlignedSize(record), c.aligned);
  }
}

TEST(RecordsTest, DefaultEntriesSitAfterTheTwoDefaults) {
  for (const uint16_t width : {1, 2, 4, 8}) {
    // The buffer must have the full size before the record is laid over it, since the entries are
    // written behind the fixed fields.
    ByteVector bytes(ControlRecordSize(width, 2));
    auto& record = *reinterpret_cast<ControlRecord*>(bytes.data());
    record.defaultWidth = width;
    record.defaultCount = 2;
    const uint64_t first = 0x0102030405060708, second = 0x1112131415161718;
    // Takes the low bytes of the number: at width 2 the entry holds 0x0708, and the second one
    // 0x1718.
    record.SetDefaultEntry(0, 0, BytesOf(first).first(width));
    record.SetDefaultEntry(1, 1, BytesOf(second).first(width));
    EXPECT_EQ(record.DefaultId(1), 1);
    EXPECT_EQ(LoadLittleEndian(record.DefaultValue(0)), LoadLittleEndian(BytesOf(first).first(width)));
    EXPECT_EQ(LoadLittleEndian(record.DefaultValue(1)), LoadLittleEndian(BytesOf(second).first(width)));
    // The entries end exactly at the record's end; a one-byte entry keeps a reserved byte after its value.
    EXPECT_EQ(record.DefaultValue(1).data() + width + (width == 1), bytes.data() + bytes.size()) << width;
  }
}

TEST(RecordsTest, ListsNeverReachPastTheirCountOrTheirBytes) {
  // Two pages, the second claiming more controls than the block holds.
  PageRecord first{}, second{};
  first.pageNumber = 0;
  second.pageNumber = 1;
  second.controlCount = 100;
  ByteWriter block;
  // The count and two offsets take 12 bytes, and each page record 32. The second page's 100
  // control offsets would have to follow it, but the block ends there, so the page is refused
  // whole.
  block.Write<uint32_t>(2).Write<uint32_t>(12).Write<uint32_t>(12 + 32).Write(first).Write(second);
  const ByteVector bytes = block.Take();
  const PageList pages(bytes);
  EXPECT_NE(pages.Page(0), nullptr);
  EXPECT_EQ(pages.Page(1), nullptr);
  EXPECT_EQ(pages.Page(2), nullptr);

  ByteVector controls(64 + 72);
  reinterpret_cast<ControlRecord*>(controls.data())->defaultWidth = 0;
  auto* damaged = reinterpret_cast<ControlRecord*>(controls.data() + 64);
  damaged->defaultWidth = 4;
  damaged->defaultCount = 2;  // needs 88 bytes, has 72
  const ControlList list(controls);
  EXPECT_NE(list.At(0), nullptr);
  // Offset 4 lies inside the first record, where no record starts.
  EXPECT_EQ(list.At(4), nullptr);
  EXPECT_EQ(list.At(64), nullptr);
  int visited = 0;
  list.ForEach([&visited](uint32_t, ControlRecord&) { ++visited; });
  EXPECT_EQ(visited, 1);
}

TEST(RecordsTest, AVariableNameThatFillsItsFieldReadsWithinIt) {
  VariableRecord record{};
  // Five characters too many, so SetName has to cut the name at the field's length.
  const String full(kVariableNameLength + 5, u'N');
  record.SetName(full);
  record.attributes = 0xFFFFFFFF;  // the field after the name holds no terminator
  EXPECT_EQ(record.Name(), full.substr(0, kVariableNameLength));
  // A short name over a long one must not let the old characters show behind it.
  record.SetName(u"Setup");
  EXPECT_TRUE(record.HasName(u"Setup"));
}

}  // namespace
}  // namespace foyer::test
