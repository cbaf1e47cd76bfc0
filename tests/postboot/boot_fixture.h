#pragma once

// A machine with two disks of programs that note which option started them and with what load options.

#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/uefi/image.h"
#include "tests/support/firmware_test.h"
#include "textui/screen/graphics.h"

namespace foyer::test {

struct Launch {
  String program;
  std::optional<uint16_t> bootCurrent;
  String loadOptions;
  bool screenKept = false;  // a picture of the logo screen was still kept
};

class BootFixture : public DriverTest {
 protected:
  static constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
  static constexpr VariableName kBootNext{u"BootNext", kGlobalVariableGuid};
  static constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};
  static constexpr VariableName kTimeout{u"Timeout", kGlobalVariableGuid};

  void SetUp() override {
    DriverTest::SetUp();
    firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{0}));
    nvme = &firmware.AddFileSystem(DiskPath(1));
    sata = &firmware.AddFileSystem(DiskPath(2));
  }

  static DevicePath DiskPath(uint8_t device) {
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, device});
    return path;
  }

  // A program on the disk that notes its launch and answers `result`.
  void PutProgram(FileSystem& disk, StringView file, String name, Status result = EFI_SUCCESS,
                  Status verdict = EFI_SUCCESS) {
    disk.Put(file, firmware.images.Define(
                       ToAscii(name) + ToAscii(file) + (&disk == nvme ? "n" : "s"),
                       [this, name, result](Handle image) {
                         Launch launch{name};
                         launch.bootCurrent = ReadVariableAs<uint16_t>(kBootCurrent).ValueOr(0xFFFF);
                         SavedScreen kept = TakeSavedGraphicsScreen();
                         launch.screenKept = kept.pixels != nullptr;
                         PutBackSavedGraphicsScreen(std::move(kept));
                         auto* loaded = HandleProtocol<LoadedImageProtocol>(image);
                         if (loaded != nullptr && loaded->loadOptions != nullptr) {
                           launch.loadOptions = Ucs2FromBytes(BytesAt(loaded->loadOptions, loaded->loadOptionsSize));
                         }
                         launches.push_back(launch);
                         return result;
                       },
                       verdict));
  }

  void PutOption(uint16_t number, const DevicePath& path, uint32_t attributes = 1, StringView options = {}) {
    const String data(options);
    firmware.runtime.Set(
        GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
        BuildLoadOption(attributes, u"Option", path, options.empty() ? ByteSpan() : TerminatedBytes(data)));
  }

  DevicePath FileOn(FileSystem& disk, StringView file) { return BuildFileDevicePath(disk.DeviceHandle(), file); }

  void PutOrder(std::vector<uint16_t> order) {
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, ElementBytes(order));
  }

  std::vector<String> Programs() const {
    std::vector<String> names;
    for (const Launch& launch : launches) names.push_back(launch.program);
    return names;
  }

  FileSystem* nvme = nullptr;
  FileSystem* sata = nullptr;
  std::vector<Launch> launches;
};

}  // namespace foyer::test
