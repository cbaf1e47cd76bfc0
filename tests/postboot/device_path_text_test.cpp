#include "postboot/boot/device_path_text.h"

#include "platform/services/device_path.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

struct Node {
  uint8_t type, subtype;
  ByteVector payload;
};

ByteVector PathOf(std::initializer_list<Node> nodes) {
  ByteWriter out;
  for (const Node& node : nodes) {
    out.Write(node.type).Write(node.subtype).Write(static_cast<uint16_t>(node.payload.size() + 4)).Append(node.payload);
  }
  out.Write(uint8_t{0x7F}).Write(uint8_t{0xFF}).Write(uint16_t{4});
  return out.Take();
}

String TextOf(const ByteVector& path) { return ConvertDevicePathToText(path).ValueOr(u"<failed>"); }

const Node kPciRoot{2, 1, {0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0}};

TEST(DevicePathText, NodesAreWrittenInTheirShortForms) {
  const struct {
    ByteVector path;
    StringView text;
  } cases[] = {
      {PathOf({kPciRoot, {1, 1, {2, 0x1F}}, {3, 18, {0, 0, 0xFF, 0xFF, 0, 0}}}), u"PCI(1F|2)\\SATA(0,FFFF,0)\\"},
      {PathOf({}), u""},
      {PathOf({{3, 23, {1, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}}),
       u"NVMe(0x1,11-22-33-44-55-66-77-88)\\"},
      {PathOf({{3, 1, {1, 0, 0, 0}}}), u"ATA(Sec,Ma)\\"},
      {PathOf({{3, 11, {0x52, 0x54, 0, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0,    0,    0, 0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}),
       u"MAC(525400123456,1)\\"},
      {PathOf({{3, 12, {192, 168, 1, 7}}}), u"IPv4(192.168.1.7)\\"},
      {PathOf({{3, 31, {0, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}), u"Dns(10.0.0.1)\\"},
      // A name-server node too short for its own fixed part holds no address.
      {PathOf({{3, 31, {}}}), u"Dns()\\"},
      {PathOf({{9, 3, {}}}), u"DevicePath(Type 9, SubType 3)"},
      {PathOf({{1, 7, {}}}), u"DevicePath(Type 1, SubType 7)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.path), c.text);
}

TEST(DevicePathText, AGptPartitionRunsStraightIntoItsFile) {
  ByteWriter partition;
  partition.Write(uint32_t{1}).Write(uint64_t{2048}).Write(uint64_t{4096});
  partition.Write("12345678-9ABC-DEF0-1122-334455667788"_guid).Write(uint8_t{2}).Write(uint8_t{2});
  const DevicePath file = BuildFileDevicePath(nullptr, u"\\EFI\\BOOT\\BOOTX64.EFI");
  ByteVector path = PathOf({{4, 1, partition.Take()}});
  path.resize(path.size() - 4);
  path.insert(path.end(), file.View().begin(), file.View().end());
  EXPECT_EQ(TextOf(path), u"HD(Part1,Sig12345678-9abc-def0-1122-334455667788)\\EFI\\BOOT\\BOOTX64.EFI\\");
}

TEST(DevicePathText, DamagedPathsFailAndLongOnesAreCut) {
  ByteVector zeroLength = PathOf({{1, 1, {0, 0}}});
  zeroLength[2] = 0;
  EXPECT_FALSE(ConvertDevicePathToText(zeroLength));
  ByteVector noEnd = PathOf({{1, 1, {0, 0}}});
  noEnd.resize(noEnd.size() - 4);
  EXPECT_FALSE(ConvertDevicePathToText(noEnd));

  std::vector<Node> many(200, Node{3, 12, {10, 0, 0, 1}});
  ByteWriter out;
  for (const Node& node : many) out.Write(node.type).Write(node.subtype).Write(uint16_t{8}).Append(node.payload);
  out.Write(uint8_t{0x7F}).Write(uint8_t{0xFF}).Write(uint16_t{4});
  const auto text = ConvertDevicePathToText(out.View());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), kDevicePathTextLength);
  EXPECT_EQ(text->substr(0, 16), u"IPv4(10.0.0.1)\\I");
}

}  // namespace
}  // namespace foyer::test
