#pragma once

// A flash driver in place of the board's, for the update utility: it passes every image, tells of it as the board's
// own BIOS and programs it as the test says. The update file on the stick carries it, so that the image's own driver
// puts the same one back.

#include <gtest/gtest.h>

#include <string>

#include "boardtools/update/firmware_image.h"
#include "platform/protocols/board_flash.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/uefi/device_path.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {

// What a flash driver tells of an image of the board's own BIOS 3101 built on that date, and the words it keeps of
// its programming.
inline FlashImageInfo BoardBiosInfo(const char* buildDate, uint32_t* control, uint32_t* remaining) {
  FlashImageInfo info{};
  info.versionMajor = "31";
  info.versionMinor = "01";
  info.buildDate = buildDate;
  info.model = "Lumen-K90-STX";
  info.control = control;
  info.remaining = remaining;
  info.errorText = "";
  return info;
}

struct PassingFlashDriver {
  using Programming = uint64_t(EFIAPI*)(const void* image, FlashProgressFunction progress, uint64_t argument);

  static inline BoardFlashProtocol protocol{};
  static inline FlashImageInfo info{};
  static inline uint32_t control = 0, remaining = 0;

  static uint64_t EFIAPI Validate(const void*, FlashProgressFunction, uint64_t, BoardFlashProtocol*) { return 0; }

  // The board's flash drivers go, and this one takes their place, programming with `update`, with that many steps
  // left to tell of.
  static void Install(Programming update, uint32_t stepsLeft = 0) {
    for (const Handle handle : LocateHandles<BoardFlashProtocol>()) {
      void* flash = HandleInterface(handle, BoardFlashProtocol::kGuid).ValueOr(nullptr);
      ASSERT_EQ(UninstallInterface(handle, BoardFlashProtocol::kGuid, flash), EFI_SUCCESS);
    }
    info = BoardBiosInfo("02/19/2024", &control, &remaining);
    remaining = stepsLeft;
    protocol = {0, &info, update, Validate};
    Handle handle = nullptr;
    ASSERT_EQ(InstallProtocol(handle, protocol), EFI_SUCCESS);
  }

  // A USB stick with the update file K90.CAP, whose flash driver, of that name, installs this one.
  static void PutUpdateStick(Firmware& firmware, const std::string& name) {
    const ByteVector driver = firmware.images.Define(name, [](Handle) {
      Handle handle = nullptr;
      return InstallProtocol(handle, protocol);
    });
    FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
    stick.Put(u"\\K90.CAP",
              bios::Capsule(bios::VolumeOf({bios::File(kFlashDriverFileGuid, FirmwareFileType::Driver,
                                                       bios::Sections({bios::Section(SectionType::Pe32, driver)}))})));
  }
};

}  // namespace foyer::test
