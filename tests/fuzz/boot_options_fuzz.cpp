// Boot, driver and key options and the boot order as a damaged or hostile NVRAM would hold them: well-formed
// variables with the input laid over them, so that the damage lands in lengths, texts and device paths.

#include "platform/services/load_option.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/device_path_text.h"
#include "postboot/boot/launch.h"
#include "tests/support/machine.h"

namespace {

using namespace foyer;

ByteVector Option(uint32_t attributes, const DevicePath& path, StringView data) {
  return BuildLoadOption(attributes, u"Fuzzed option", path, ElementBytes(data));
}

std::vector<ByteVector> WellFormedVariables() {
  DevicePath disk;
  disk.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 3}).Append(SataNode{0, 0xFFFF, 0});
  DevicePath partition;
  partition.Append(HardDriveNode{1, 2048, 4096, {1, 2, 3}, 2, 2});
  partition = ConcatDevicePaths(std::move(partition), BuildFileDevicePath(nullptr, u"\\EFI\\BOOT\\BOOTX64.EFI"));
  DevicePath usb;
  usb.Append(UsbClassNode{0xFFFF, 0xFFFF, 8, 0xFF, 0xFF});
  ByteWriter key;
  key.Write(KeyOptionHeader{2u << KeyOptionHeader::kKeyCountShift, 0x12345678, 1})
      .Write(InputKey{SCAN_F1, 0})
      .Write(InputKey{SCAN_F2, 0});
  const DevicePath driver = BuildFileDevicePath(nullptr, u"\\DRIVERS\\NIC.EFI");
  const uint16_t order[] = {1, 2, 3, 2};
  const uint16_t driverOrder[] = {1, 1};
  return {ToVector(BytesOf(order)),
          Option(1, partition, u"x"),
          Option(9, disk, {}),
          Option(0x101, usb, u"yz"),
          key.Take(),
          ToVector(BytesOf(driverOrder)),
          Option(1, driver, u"d")};
}

constexpr const char16_t* kNames[] = {u"BootOrder", u"Boot0001",    u"Boot0002",  u"Boot0003",
                                      u"Key0001",   u"DriverOrder", u"Driver0001"};

constexpr size_t kKeyOption = 1;    // Boot0001, which the key boots
constexpr size_t kKeyVariable = 4;  // Key0001

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static test::Firmware* firmware = [] {
    auto* machine = new test::Firmware();
    test::LoadAssets(*machine);
    test::StartDrivers(*machine);
    return machine;
  }();
  static const std::vector<ByteVector> kBase = WellFormedVariables();

  // The input's first byte picks the variable to damage; the rest lies over it and, past its end, lengthens it.
  if (size == 0) return 0;
  const size_t victim = data[0] % kBase.size();
  for (size_t i = 0; i < kBase.size(); ++i) {
    ByteVector value = kBase[i];
    if (i == victim) {
      for (size_t at = 1; at < size; ++at) {
        if (at - 1 < value.size()) {
          value[at - 1] ^= data[at];
        } else {
          value.push_back(data[at]);
        }
      }
    }
    // An undamaged key carries the checksum of its option as stored, so that the key is taken in.
    if (i == kKeyVariable && victim != kKeyVariable) {
      const ByteVector option = firmware->runtime.Get(GlobalVariable(kNames[kKeyOption]));
      uint32_t crc = 0;
      Boot().CalculateCrc32(option.data(), option.size(), &crc);
      StoreLittleEndian(MutableByteSpan(value).subspan(offsetof(KeyOptionHeader, bootOptionCrc), sizeof(crc)), crc);
    }
    firmware->runtime.Set(GlobalVariable(kNames[i]), kPersistentRuntime, value);
  }

  EnumerateBootOptions();
  for (const BootOptionRecord& record : DriverOptions.records) (void)ConvertDevicePathToText(record.devicePath.View());
  for (const BootOptionRecord& record : BootOptions.records) {
    (void)ConvertDevicePathToText(record.devicePath.View());
    (void)ExpandHardDrivePath(record.devicePath);
    (void)LoadImageFromUsbClassPath(record.devicePath);
  }
  for (uint16_t entry = 0; entry < CountPopupEntries() + 1; ++entry) GetPopupEntryName(entry);
  (void)ConvertDevicePathToText(ByteSpan(data, size));
  return 0;
}
