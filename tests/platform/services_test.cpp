#include "platform/hardware/clock.h"
#include "platform/services/file.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr Guid kGuid = "00112233-4455-6677-8899-AABBCCDDEEFF"_guid;
constexpr Guid kOtherGuid = "FFEEDDCC-BBAA-9988-7766-554433221100"_guid;

using ServicesTest = FirmwareTest;

TEST_F(ServicesTest, ADamagedDevicePathIsRefused) {
  const DevicePath path = BuildFileDevicePath(nullptr, u"a.efi");
  EXPECT_EQ(MeasureDevicePath(path.get()), 20u);
  EXPECT_EQ(*DevicePath::Parse(path.View()), path);
  for (size_t size = 0; size < path.View().size(); ++size) EXPECT_FALSE(DevicePath::Parse(path.View().first(size)));

  const ByteVector zeroLength{1, 1, 0, 0, 0x7F, 0xFF, 4, 0};
  EXPECT_FALSE(DevicePath::Parse(zeroLength));
  EXPECT_EQ(ValidateDevicePath(reinterpret_cast<const DevicePathProtocol*>(zeroLength.data())), EFI_INVALID_PARAMETER);
}

TEST_F(ServicesTest, AFailedWriteLeavesTheEarlierFileAndNoOther) {
  FileSystem& disk = firmware.AddFileSystem(DevicePath().Append(UsbNode{}));
  const File root = *File::OpenVolume(disk.DeviceHandle());
  ASSERT_EQ(WriteWholeFile(root, u"\\a.bin", ByteVector(8, 1)), EFI_SUCCESS);
  ASSERT_EQ(WriteWholeFile(root, u"\\a.bin", ByteVector(4, 2)), EFI_SUCCESS);

  disk.capacity = 10;
  EXPECT_EQ(WriteWholeFile(root, u"\\a.bin", ByteVector(9, 3)), EFI_VOLUME_FULL);
  EXPECT_EQ(WriteWholeFile(root, u"\\b.bin", ByteVector(9, 3)), EFI_VOLUME_FULL);
  EXPECT_THAT(disk.Files(), testing::ElementsAre(u"\\a.bin"));
  EXPECT_EQ(ToVector(*ReadWholeFile(root, u"\\A.BIN")), ByteVector(4, 2));
}

TEST_F(ServicesTest, AFreeformSectionIsFoundByItsSubtype) {
  firmware.volume.AddSection(kGuid, SectionType::FreeformSubtypeGuid, BytesOf(kGuid));
  firmware.volume.AddSection(kGuid, SectionType::FreeformSubtypeGuid, ByteWriter().Write(kOtherGuid).Write('x').View());
  EXPECT_EQ(ReadFreeformGuidSection(kGuid, kOtherGuid)->size(), sizeof(Guid) + 1);
  EXPECT_EQ(ReadFreeformGuidSection(kGuid, Guid{}).status(), EFI_NOT_FOUND);
  EXPECT_EQ(firmware.memory.LiveBlocks(), 0u);
}

TEST_F(ServicesTest, ANamedEventWaitsForTheTaskPriorityToDrop) {
  int heard = 0;
  const auto watcher =
      Event::OnProtocol(kGuid, Efi([](EventHandle, void* count) { ++*static_cast<int*>(count); }), &heard);
  {
    const RaisedTpl raised(TPL_CALLBACK);
    EXPECT_EQ(SignalNamedEvent(kGuid), EFI_SUCCESS);
    EXPECT_EQ(heard, 0);
  }
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(LocateInterface(kGuid));
}

TEST_F(ServicesTest, TheCalibratedCounterKeepsTime) {
  const uint64_t start = NowMilliseconds();
  Stall(Seconds(10));
  EXPECT_NEAR(NowMilliseconds() - start, 10'000, 10);
}

TEST_F(ServicesTest, AnOverlongDebugLineIsCutAndMarked) {
  DebugPrint(u"%s", String(3000, u'x'));
  EXPECT_EQ(firmware.statusLog.debugLines.at(0).size(), 2007u);
  EXPECT_THAT(firmware.statusLog.debugLines.at(0), testing::EndsWith("x... DEBUG BUFFER OVERFLOW!!!"));
}

}  // namespace
}  // namespace foyer::test
