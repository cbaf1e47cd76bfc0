#pragma once

// Drives and boot options for the screens that list them: an NVMe drive for the secure erase, drives named by the
// driver that holds them, and boot options written as the boot manager keeps them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/protocols/storage_commands.h"
#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_options.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {

// An NVMe drive of 64 MiB behind its controller, whose namespace offers two formats.
struct FakeNvme {
  NvmePassThruProtocol protocol{nullptr, PassThru, NextNamespace, nullptr, nullptr};
  ByteVector controller = ByteVector(4096), space = ByteVector(4096);
  PciIoProtocol pci{};

  FakeNvme() {
    std::memcpy(controller.data() + 24, "NVMe Drive", 10);
    controller[256] = 1u << 1;  // Format NVM
    controller[524] = 1u << 2;  // crypto erase
    space[0] = 1;
    space[10] = 0x02;  // 2^17 blocks of 512 bytes
    space[25] = 1;     // two formats: 512-byte and 4 KiB sectors
    space[128 + 2] = 9;
    space[132 + 2] = 12;
    pci.PciRead = PciRead;
  }
  // On a controller of its own at that path, which must last as long as the drive.
  void Install(const DevicePath& path) {
    Handle controller = nullptr;
    InstallInterface(controller, DevicePathProtocol::kGuid, path.get());
    InstallInterface(controller, PciIoProtocol::kGuid, &pci);
    InstallInterface(controller, NvmePassThruProtocol::kGuid, &protocol);
    InstallInterface(controller, NvmeControllerProtocol::kGuid, nullptr);
  }
  // A controller of a vendor whose drives the erase knows.
  static Status EFIAPI PciRead(PciIoProtocol*, uint32_t, uint32_t offset, size_t, void* buffer) {
    *static_cast<uint16_t*>(buffer) = offset < 4 ? 0x144D : 0;
    return EFI_SUCCESS;
  }
  // Called while the drive erases, with the erase's progress on the screen; and what the erase answers.
  static inline std::function<void()> duringErase;
  static inline Status eraseResult = EFI_DEVICE_ERROR;
  static Status EFIAPI PassThru(NvmePassThruProtocol* self, uint32_t id, NvmeCommandPacket* packet, EventHandle) {
    const auto& nvme = *reinterpret_cast<FakeNvme*>(self);
    if ((packet->command->cdw0 & 0xFF) == 0x80) {
      if (duringErase) duringErase();
      return eraseResult;
    }
    const ByteVector data = packet->command->cdw10 == 1 ? nvme.controller : id == 1 ? nvme.space : ByteVector(4096);
    std::memcpy(packet->transferBuffer, data.data(), packet->transferLength);
    return EFI_SUCCESS;
  }
  static Status EFIAPI NextNamespace(NvmePassThruProtocol*, uint32_t* id) {
    if (*id != NvmePassThruProtocol::kFirstNamespace) return EFI_NOT_FOUND;
    *id = 1;
    return EFI_SUCCESS;
  }
};

// Two drives on the chipset's SATA ports and an NVMe drive, each named by the driver that holds it, with the long
// model names that drives report.
struct FakeDrives {
  static inline std::vector<Handle> handles;
  static inline std::vector<String> names;
  ComponentName2Protocol naming{.getDriverName = {}, .GetControllerName = Name, .supportedLanguages = "en"};
  PciIoProtocol chipset{};
  BlockIoMedia media{.present = true, .blockSize = 512, .lastBlock = 3'907'029'167};
  BlockIoProtocol block{.media = &media};

  static Status EFIAPI Location(PciIoProtocol*, size_t* segment, size_t* bus, size_t* device, size_t* function) {
    *segment = *bus = *function = 0;
    *device = 23;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Name(ComponentName2Protocol*, Handle controller, Handle, const char*, char16_t** name) {
    const auto found = std::find(handles.begin(), handles.end(), controller);
    if (found == handles.end()) return EFI_UNSUPPORTED;
    *name = names[static_cast<size_t>(found - handles.begin())].data();
    return EFI_SUCCESS;
  }

  void Install(Firmware& firmware) {
    Handle driver = nullptr;
    ASSERT_EQ(InstallInterface(driver, ComponentName2Protocol::kGuid, &naming), EFI_SUCCESS);
    chipset.GetLocation = Location;
    const DevicePath sata = DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 23});
    Handle controller = firmware.handles.AddDevice(sata);
    ASSERT_EQ(InstallInterface(controller, PciIoProtocol::kGuid, &chipset), EFI_SUCCESS);
    handles.clear();
    names.clear();
    const std::pair<DevicePath, String> drives[] = {
        {DevicePath(sata).Append(SataNode{0, 0xFFFF, 0}), u"HD2000-2TB SATA Hard Drive 7200 RPM-0123456789AB"},
        {DevicePath(sata).Append(SataNode{1, 0xFFFF, 0}), u"SSD1000 1TB SATA Solid State Drive-ABCDEF012345"},
        {DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 29}).Append(NvmeNamespaceNode{1, 0}),
         u"NV4000 2TB NVMe PCIe 4.0 Solid State Drive-00112233"},
    };
    for (const auto& [path, name] : drives) {
      Handle disk = firmware.handles.AddDevice(path);
      ASSERT_EQ(InstallInterface(disk, BlockIoProtocol::kGuid, &block), EFI_SUCCESS);
      void* opened = nullptr;
      ASSERT_EQ(Boot().OpenProtocol(disk, &BlockIoProtocol::kGuid, &opened, driver, disk, OpenAttribute::ByDriver),
                EFI_SUCCESS);
      handles.push_back(disk);
      names.push_back(name);
    }
  }
};

// Boot options of these names, in this order, on devices of their own.
void PutBootOptions(Firmware& firmware, const std::vector<String>& names) {
  std::vector<uint16_t> order;
  for (uint16_t number = 1; number <= names.size(); ++number) {
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number)});
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, names[number - 1], path, {}));
    order.push_back(number);
  }
  firmware.runtime.Set(VariableName{u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime, ElementBytes(order));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
}

}  // namespace foyer::test
