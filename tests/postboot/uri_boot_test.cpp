#include "postboot/boot/uri_boot.h"

#include "platform/uefi/image.h"
#include "postboot/boot/launch.h"
#include "tests/postboot/boot_fixture.h"

namespace foyer::test {
namespace {

using testing::Each;
using testing::ElementsAre;

constexpr size_t kIpv4NodePayload = 23;
constexpr size_t kDnsNodePayload = 17;

DevicePath MacPath(uint8_t port) {
  DevicePath path;
  MacAddressNode mac{{0x52, 0x54, 0, 0x12, 0x34, port}, 1};
  path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(0x10 + port)}).Append(mac);
  return path;
}

// An interface's path as the network stack makes it: the address comes from DHCP, the URI is left empty.
DevicePath InterfacePath(uint8_t port, bool withDns = false) {
  DevicePath path = MacPath(port);
  path.Append(kIpv4Node, ByteVector(kIpv4NodePayload));
  if (withDns) path.Append(kDnsNode, ByteVector(kDnsNodePayload));
  return path.Append(kUriNode, {});
}

DevicePath ShortForm(const std::string& uri) { return DevicePath().Append(kUriNode, ElementBytes(uri)); }

class UriBootTest : public BootFixture {
 protected:
  // An x64 program, or one for another machine, that notes its start and the device it was loaded from.
  ByteVector Program(const std::string& name, uint16_t machine = Images::kX64) {
    const auto started = [this, name](Handle image) {
      launches.push_back({ToUcs2(name)});
      auto* loaded = HandleProtocol<LoadedImageProtocol>(image);
      startedFrom = loaded != nullptr ? DevicePathOf(loaded->device) : DevicePath();
      disksWhileRunning = firmware.ramDisks.Registered();
      return EFI_SUCCESS;
    };
    return firmware.images.DefinePe(name, started, machine);
  }

  DevicePath startedFrom;
  size_t disksWhileRunning = 0;
};

TEST_F(UriBootTest, AShortFormTriesEachInterfaceInTurnAndARejectedDiskGoesAgain) {
  // A loader without a URI sits where the interfaces' paths end once their URI node is cut off.
  const Handle pxe = firmware.network.AddInterface(MacPath(1), "pxe");
  firmware.network.Serve(pxe, "pxe", Program("pxe"));
  const Handle first = firmware.network.AddInterface(InterfacePath(1), "offered");
  const Handle second = firmware.network.AddInterface(InterfacePath(2), "offered");
  const ByteVector ia32Disk = firmware.ramDisks.Define({{String(kRemovableMediaFile), Program("ia32", Images::kIa32)}});
  firmware.network.Serve(first, "http://boot/os", ia32Disk);
  firmware.network.Serve(second, "http://boot/os", Program("os"));

  const DevicePath option = ShortForm("http://boot/os");
  EXPECT_EQ(LaunchDevicePath(&option, {}, true), EFI_SUCCESS);
  EXPECT_THAT(Programs(), ElementsAre(u"os"));
  // Only the second interface serves "os"; the loader at the cut path was never asked, and the rejected disk is
  // gone with its pages.
  EXPECT_THAT(firmware.network.requests, Each(std::string("http://boot/os")));
  EXPECT_EQ(firmware.ramDisks.Registered(), 0u);
  EXPECT_FALSE(firmware.memory.Holds(ia32Disk.data(), ia32Disk.size()));

  // With every file rejected the option loads nothing.
  firmware.network.Serve(second, "http://boot/os", Program("ia32 plain", Images::kIa32));
  EXPECT_EQ(LaunchDevicePath(&option, {}, true), EFI_NOT_FOUND);
  EXPECT_EQ(launches.size(), 1u);
}

TEST_F(UriBootTest, ADiskImageBootsItsRemovableMediaFileFromARamDiskThatLastsAsLongAsTheLaunch) {
  const Handle interface = firmware.network.AddInterface(InterfacePath(1), "http://boot/offered.img");
  const ByteVector disk = firmware.ramDisks.Define({{String(kRemovableMediaFile), Program("installer")}});
  firmware.network.Serve(interface, "http://boot/offered.img", disk);
  firmware.network.Serve(interface, "http://boot/empty.img", firmware.ramDisks.Define({{u"\\readme.txt", {1}}}));

  // The interface's own path, whole, asks for the file it was offered.
  const DevicePath own = InterfacePath(1);
  EXPECT_EQ(LaunchDevicePath(&own, {}, true), EFI_SUCCESS);
  EXPECT_THAT(Programs(), ElementsAre(u"installer"));
  EXPECT_EQ(disksWhileRunning, 1u);
  ASSERT_FALSE(startedFrom.Nodes().empty());
  EXPECT_EQ(startedFrom.Nodes().back().kind, RamDiskNode::kKind);
  EXPECT_EQ(firmware.ramDisks.Registered(), 0u);
  EXPECT_FALSE(firmware.memory.Holds(disk.data(), disk.size()));

  // A disk without the file goes at once.
  const DevicePath empty = ShortForm("http://boot/empty.img");
  EXPECT_EQ(LaunchDevicePath(&empty, {}, true), EFI_NOT_FOUND);
  EXPECT_EQ(firmware.ramDisks.Registered(), 0u);
  EXPECT_EQ(launches.size(), 1u);
}

TEST_F(UriBootTest, ALongFormMatchesItsInterfaceDespiteAddressesAndADnsNode) {
  const Handle interface = firmware.network.AddInterface(InterfacePath(1, true), "offered");
  firmware.network.Serve(interface, "http://10.0.0.9/os.efi", Program("os"));
  ByteVector staticAddress(kIpv4NodePayload);
  staticAddress[0] = 10;
  DevicePath option = MacPath(1).Append(kIpv4Node, staticAddress);
  option.Append(kUriNode, ElementBytes(std::string("http://10.0.0.9/os.efi")));
  EXPECT_EQ(LaunchDevicePath(&option, {}, true), EFI_SUCCESS);
  EXPECT_THAT(Programs(), ElementsAre(u"os"));
  EXPECT_THAT(firmware.network.requests, Each(std::string("http://10.0.0.9/os.efi")));

  // Another card, or a path that stops short, is no match.
  EXPECT_FALSE(LooselyMatchesNetworkPath(InterfacePath(2), option));
  EXPECT_FALSE(LooselyMatchesNetworkPath(InterfacePath(1), MacPath(1)));
  EXPECT_TRUE(LooselyMatchesNetworkPath(InterfacePath(1), option));
}

TEST_F(UriBootTest, OnlyAWholeX64EfiApplicationIsAccepted) {
  const ByteVector good = Program("good");
  EXPECT_TRUE(IsStartableEfiApplication(good));
  const struct {
    const char* fault;
    size_t at;
    uint32_t value;
    size_t width;
  } damaged[] = {
      {"no DOS signature", 0, 0x4D5A, 2},
      {"PE header beyond the file", 0x3C, 0x1000, 4},
      {"PE header too near the end", 0x3C, static_cast<uint32_t>(good.size() - 0x100), 4},
      {"no PE signature", 0x40, 0x4551, 4},
      {"IA32", 0x44, Images::kIa32, 2},
      {"unknown optional header", 0x58, 0x107, 2},
      {"a boot-service driver", 0x58 + 68, 11, 2},
  };
  for (const auto& c : damaged) {
    ByteVector file = good;
    StoreLittleEndian(MutableByteSpan(file).subspan(c.at, c.width), c.value);
    EXPECT_FALSE(IsStartableEfiApplication(file)) << c.fault;
  }
  EXPECT_FALSE(IsStartableEfiApplication(ByteSpan(good).first(63)));
}

}  // namespace
}  // namespace foyer::test
