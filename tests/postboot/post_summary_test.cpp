#include "postboot/post/post_summary.h"

#include <cstring>
#include <vector>

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A type 17 record of `length` bytes with a size, an extended size, a memory type and a speed.
std::vector<uint8_t> MemoryDevice(uint8_t length, uint16_t size, uint32_t extended, uint8_t type, uint16_t speed) {
  std::vector<uint8_t> record(std::max<size_t>(length, 34));
  record[0] = 17;
  record[1] = length;
  std::memcpy(&record[12], &size, 2);
  record[18] = type;
  std::memcpy(&record[28], &extended, 4);
  std::memcpy(&record[32], &speed, 2);
  return record;
}

TEST(PostSummaryTest, MemorySizesCountInMegabytesWhateverTheirForm) {
  const std::vector<std::vector<uint8_t>> devices = {
      MemoryDevice(40, 8192, 0, 26, 2400),        // 8 GiB of DDR4
      MemoryDevice(40, 0x7FFF, 40960, 24, 0),     // extended size; no speed keeps the last one
      MemoryDevice(40, 0xFFFF, 999, 26, 0),       // unknown size
      MemoryDevice(40, 0x8000 | 2048, 0, 1, 0),   // 2048 KiB
      MemoryDevice(21, 0x7FFF, 77777, 30, 3200),  // too short to hold the extended size or the speed
  };
  std::vector<ByteSpan> records;
  for (const auto& device : devices) records.emplace_back(device.data(), device.size());
  const MemorySummary summary = SumMemoryDevices(records);
  EXPECT_EQ(summary.megabytes, 8192u + 40960 + 2);
  EXPECT_EQ(summary.speed, 2400);
  EXPECT_EQ(MemoryTypeName(summary.type), u"LPDDR4");
  EXPECT_EQ(MemoryTypeName(7), u"Unknown");
}

TEST(PostSummaryTest, OneDeviceIsSingularAndMoreArePlural) {
  EXPECT_EQ(UsbCountText({.keyboards = 2, .mice = 1, .reserved = 0, .drives = 0, .hubs = 3, .reserved2 = {}}),
            u"USB Devices total: 0 Drive, 2 Keyboards, 1 Mouse, 3 Hubs");
}

}  // namespace
}  // namespace foyer::test
