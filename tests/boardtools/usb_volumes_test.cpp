/*
 * Checks the volume list and the screen captures saved through it, on drives added to the test
 * firmware. RefreshUsbVolumeList fills one shared list that UsbVolumes returns, so a test adds its
 * drives first, then refreshes, then uses paths such as fs0:. Two numberings run side by side: the
 * volume number counts all volumes and appears in paths, while the USB index counts the USB drives
 * alone and is what a user picks from. A capture is given the index and has to reach the right
 * volume.
 */
#include "boardtools/screenshot/capture.h"
#include "boardtools/usb/volumes.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;
using tools::UsbVolumes;

class UsbVolumesTest : public FirmwareTest {
 protected:
  FileSystem& AddSata() { return firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(SataNode{})); }
  FileSystem& AddUsb(uint8_t port = 1) {
    FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{port, 0}));
    stick.label = u"STICK";
    // The shift is done in size_t because 7632 MB in bytes is too large for an int.
    stick.capacity = size_t{7632} << 20;
    return stick;
  }
};

TEST_F(UsbVolumesTest, UsbDrivesAreNumberedAmongThemselvesWhileTheirPathsKeepTheVolumeNumber) {
  AddSata();
  firmware.AddFileSystem(DevicePath().Append(UsbNode{2, 0}).Append(NodeKind{NodeType::Media, 2}, ByteVector(20)));
  FileSystem& longLabel = firmware.AddFileSystem(DevicePath().Append(UsbNode{3, 0}).Append(HardDriveNode{}));
  longLabel.label = u"A LABEL OF FIFTEEN";
  AddUsb();

  ASSERT_EQ(RefreshUsbVolumeList(), EFI_SUCCESS);
  // The volumes are 0 the SATA drive, 1 the USB CD-ROM, 2 the drive with the long label and 3 the
  // stick. USB indexes 0 and 1 therefore lead to volumes 2 and 3.
  const tools::UsbVolumeList& list = UsbVolumes();
  EXPECT_EQ(list.VolumeCount(), 4u);
  EXPECT_THAT(list.isUsb, ElementsAre(false, false, true, true));  // a USB CD-ROM is not a drive to write to
  EXPECT_THAT(list.usbToVolume, ElementsAre(2u, 3u));
  EXPECT_THAT(list.usbNames, ElementsAre(u"fs2:\\", u"fs3:\\"));
  // The text of the stick carries its USB index, fs1, although its path is fs3. The drive with the
  // long label is shown by its bare path, without a size.
  EXPECT_THAT(list.usbTexts, ElementsAre(u"fs2:\\", u"fs1:\\ [USB 7632 MB]"));
  EXPECT_EQ(list.sizedTexts[0], u"fs0:\\ [64 MB]");
  EXPECT_EQ(list.UsbVolumeName(1), u"fs3:\\");
  EXPECT_EQ(CountUsbVolumes(), 2u);  // as the engine asks

  FreeUsbVolumeList();
  EXPECT_EQ(UsbVolumes().VolumeCount(), 0u);
  EXPECT_EQ(UsbVolumes().UsbCount(), 0u);
}

TEST_F(UsbVolumesTest, WithoutAnyVolumeTheRefreshFails) {
  EXPECT_EQ(RefreshUsbVolumeList(), EFI_UNSUPPORTED);
  EXPECT_EQ(UsbVolumes().VolumeCount(), 0u);
}

TEST_F(UsbVolumesTest, APathNamesItsVolumeByNumber) {
  const struct {
    StringView path;
    uint64_t number;
  } cases[] = {
      {u"fs12:\\DIR\\X.BIN", 12}, {u"fs0:\\", 0}, {u"fs 7:", 7}, {u"fs99999999999999999999999:\\", UINT64_MAX}};
  // A space before the digits is passed over, and a number too large for 64 bits stops at the
  // maximum; wrapped around, it could name a volume that exists.
  for (const auto& c : cases) EXPECT_EQ(tools::ParseVolumeNumber(c.path), c.number) << ToAscii(c.path);

  FileSystem& stick = AddUsb();
  stick.Put(u"\\DIR\\X.BIN", ByteVector{1, 2, 3});
  RefreshUsbVolumeList();
  auto file = tools::OpenUsbVolumeFile(UsbVolumes(), u"fs0:\\DIR\\X.BIN", FileMode::Read);
  ASSERT_TRUE(file);
  Bytes data;
  EXPECT_EQ(tools::ReadWholeFile(*file, data), 3u);
  EXPECT_EQ(ToVector(data), (ByteVector{1, 2, 3}));
  // Volume 99 is not in the list, and the next path names a volume but no file on it.
  EXPECT_FALSE(tools::OpenUsbVolumeFile(UsbVolumes(), u"fs99:\\DIR\\X.BIN", FileMode::Read));
  EXPECT_FALSE(tools::OpenUsbVolumeFile(UsbVolumes(), u"fs0:", FileMode::Read));

  stick.Put(u"\\EMPTY", {});
  auto empty = tools::OpenUsbVolumeFile(UsbVolumes(), u"fs0:\\EMPTY", FileMode::Read);
  EXPECT_EQ(tools::ReadWholeFile(*empty, data), 0u);
}

TEST_F(UsbVolumesTest, AListingKeepsEveryDirectoryAndTheFilesThatCarryAFilter) {
  FileSystem& stick = AddUsb();
  for (StringView name : {u"\\IMG\\BIOS.CAP", u"\\IMG\\old.cap.bak", u"\\IMG\\README.TXT", u"\\IMG\\SUB\\A.TXT"}) {
    stick.Put(name, ByteVector(5));
  }
  RefreshUsbVolumeList();
  // A filter may stand anywhere in the name, so old.cap.bak is kept and README.TXT is not.
  // Directories, with the parent entry among them, need no match, and A.TXT stays out because the
  // listing does not descend into SUB.
  const auto listing = tools::ListDirectory(UsbVolumes(), u"fs0:\\IMG", u".cap", u".CAP");
  ASSERT_TRUE(listing);
  std::vector<String> names;
  for (const tools::DirectoryEntry& entry : *listing) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.size, entry.isDirectory ? 0u : 5u);
  }
  EXPECT_THAT(names, testing::UnorderedElementsAre(u"..", u"BIOS.CAP", u"old.cap.bak", u"SUB"));
  EXPECT_FALSE(tools::ListDirectory(UsbVolumes(), u"fs0:\\NONE", u".cap", u".CAP"));
}

TEST_F(UsbVolumesTest, AWholeFileWriteSucceedsOnlyWhenEveryByteReachedTheDrive) {
  FileSystem& stick = AddUsb();
  RefreshUsbVolumeList();
  auto file = tools::OpenUsbVolumeFile(UsbVolumes(), u"fs0:\\A.BIN", FileMode::Create);
  ASSERT_TRUE(file);
  EXPECT_EQ(tools::WriteWholeFile(*file, ByteVector(100, 7)), 100u);
  // The 200 bytes no longer fit, and the result must be 0, not the length of the part that did.
  stick.capacity = 50;
  EXPECT_EQ(tools::WriteWholeFile(*file, ByteVector(200, 7)), 0u);
}

class ScreenCaptureTest : public UsbVolumesTest {
 protected:
  // A 3 × 2 screen whose pixels count up from the top left.
  tools::ScreenCapture Capture() {
    static uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    return *tools::CaptureScreen(gfx::Bitmap::Wrap(reinterpret_cast<gfx::Pixel*>(pixels), 3, 2, 3));
  }
  // As a file name this becomes 261218130705: the year as 26, then month, day, hour, minute and
  // second in two digits.
  static constexpr Time kTime{2026, 12, 18, 13, 7, 5};
};

TEST_F(ScreenCaptureTest, TheFileIsABottomUpBmpNamedAfterTheTimeOnTheChosenDrive) {
  // The three SATA drives make the stick volume 3 while it is still USB drive 0. A save that took
  // the index for a volume number would write to the first SATA drive.
  AddSata();
  AddSata();
  AddSata();
  FileSystem& stick = AddUsb();
  RefreshUsbVolumeList();
  EXPECT_TRUE(UsbVolumes().usbTexts[0].starts_with(u"fs0:\\ [USB"));

  String path;
  ASSERT_EQ(tools::SaveScreenCapture(UsbVolumes(), 0, Capture(), kTime, &path), tools::CaptureOutcome::kSaved);
  EXPECT_EQ(path, u"fs3:\\261218130705.BMP");
  const auto file = stick.Get(u"\\261218130705.BMP");
  ASSERT_TRUE(file);
  // Six pixels of 4 bytes make 24, and with the 54 bytes of header the file is 78 long. Rows of
  // 32-bit pixels need no padding.
  ASSERT_EQ(file->size(), tools::kBmpHeaderSize + 24);
  ByteReader in(*file);
  EXPECT_EQ(*in.Read<uint16_t>(), 0x4D42);  // "BM"
  EXPECT_EQ(*in.Read<uint32_t>(), 78u);
  ASSERT_TRUE(in.Take(4));
  EXPECT_EQ(*in.Read<uint32_t>(), tools::kBmpHeaderSize);
  EXPECT_EQ(*in.Read<uint32_t>(), 40u);
  EXPECT_EQ(*in.Read<int32_t>(), 3);
  // A positive height means that the rows are stored from the bottom up, which is why 4, 5, 6 come
  // first below.
  EXPECT_EQ(*in.Read<int32_t>(), 2);
  EXPECT_EQ(*in.Read<uint16_t>(), 1);
  EXPECT_EQ(*in.Read<uint16_t>(), 32);
  // The reads so far have consumed 30 bytes, so this skips to the first pixel.
  ASSERT_TRUE(in.Take(tools::kBmpHeaderSize - 30));
  std::vector<uint32_t> rows;
  while (auto pixel = in.Read<uint32_t>()) rows.push_back(*pixel);
  EXPECT_THAT(rows, ElementsAre(4, 5, 6, 1, 2, 3));
}

TEST_F(ScreenCaptureTest, AFullOrReadOnlyDriveFailsAndLeavesNoFile) {
  FileSystem& stick = AddUsb();
  RefreshUsbVolumeList();
  String path;
  // Forty bytes can't even hold the header: the file is created, the write falls short, and the
  // started file has to be removed again.
  stick.capacity = 40;
  EXPECT_EQ(tools::SaveScreenCapture(UsbVolumes(), 0, Capture(), kTime, &path), tools::CaptureOutcome::kOutOfResources);
  EXPECT_TRUE(stick.Files().empty());

  // With room to spare, the read-only drive now stops the save one step earlier, at the creation
  // of the file, which has an outcome of its own.
  stick.capacity = 1 << 20;
  stick.readOnly = true;
  EXPECT_EQ(tools::SaveScreenCapture(UsbVolumes(), 0, Capture(), kTime, &path), tools::CaptureOutcome::kCannotCreate);
  EXPECT_TRUE(stick.Files().empty());
  // Neither failed save may leave a file handle open.
  EXPECT_EQ(stick.OpenFiles(), 0u);
}

TEST_F(ScreenCaptureTest, ACaptureLeavesTheVolumeListAsItFoundIt) {
  static uint32_t pixels[4] = {};
  const auto screen = gfx::Bitmap::Wrap(reinterpret_cast<gfx::Pixel*>(pixels), 2, 2, 2);
  AddSata();
  tools::ScreenCaptureSession session;

  // Another page's list of every volume, with no USB drive among them: it survives the failed capture.
  ASSERT_EQ(RefreshUsbVolumeList(), EFI_SUCCESS);
  EXPECT_EQ(session.Begin(screen), tools::ScreenCaptureSession::Start::kNoDrive);
  // End is called after a Begin that found no drive as well, and must not free a list that was
  // there before the session.
  session.End();
  EXPECT_EQ(UsbVolumes().VolumeCount(), 1u);

  // A list that the capture built goes with it.
  FreeUsbVolumeList();
  FileSystem& stick = AddUsb();
  // The list is empty at this point, so Begin has to build it, and the new stick is found without
  // a refresh by the test.
  ASSERT_EQ(session.Begin(screen), tools::ScreenCaptureSession::Start::kChooseDrive);
  EXPECT_EQ(session.DriveTexts().size(), 1u);
  String path;
  EXPECT_EQ(session.Save(0, kTime, &path), tools::CaptureOutcome::kSaved);
  session.End();
  EXPECT_EQ(UsbVolumes().VolumeCount(), 0u);
  EXPECT_EQ(stick.Files(), std::vector<String>{u"\\261218130705.BMP"});
}

}  // namespace
}  // namespace foyer::test
