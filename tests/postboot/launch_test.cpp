/*
 * Runs boot options and device paths against simulated firmware, from stored variables to the
 * started image. Most tests write Boot#### and BootOrder, call EnumerateBootOptions to read them
 * into BootOptions, and build the popup list from that, so a changed variable needs a new
 * enumeration before it counts. Code that waits for a key runs under firmware.Start, which comes
 * back while the code still waits; Press feeds it and Running tells whether it has ended. Programs
 * and launches show what was started.
 */
#include "postboot/boot/launch.h"

#include <algorithm>

#include "engine/entry/post_status.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/load_orders.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/delete_option.h"
#include "postboot/boot/option_names.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/textconsole.h"
#include "tests/postboot/boot_fixture.h"
#include "tests/postboot/console_box.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;

// Only the number and the first signature byte vary, and together they are what tells the
// partitions of these tests apart. The default signature is shared by AddDisk and ShortForm, which
// is why a short form finds the disk's partition.
HardDriveNode Partition(uint32_t number, uint8_t signature = 0x11) { return {number, 2048, 4096, {signature}, 2, 2}; }

// A disk with Block I/O, and a partition on it that holds a file system.
struct Disk {
  // The protocols point at the media beside them, so a Disk must stay at its address once AddDisk
  // has wired it up.
  BlockIoMedia diskMedia{}, partitionMedia{};
  BlockIoProtocol diskIo{}, partitionIo{};
  FileSystem* volume = nullptr;
};

class LaunchTest : public BootFixture {
 protected:
  // Makes two devices, the whole disk and a partition whose path is the disk's path with one more
  // node. Two disks in one test need different device numbers, or their paths would be equal. The
  // last block is an index: 512 MiB is 1,048,576 blocks, so lastBlock is 1,048,575. The partition
  // has 4096 blocks whatever the disk's size, so the two sizes cannot be confused.
  Disk& AddDisk(uint64_t bytes, uint8_t device = 7) {
    Disk& disk = *disks_.emplace_back(std::make_unique<Disk>());
    disk.diskMedia = {.present = true, .blockSize = 512, .lastBlock = bytes / 512 - 1};
    disk.partitionMedia = {.present = true, .logicalPartition = true, .blockSize = 512, .lastBlock = 4095};
    disk.diskIo.media = &disk.diskMedia;
    disk.partitionIo.media = &disk.partitionMedia;
    Handle whole = firmware.handles.AddDevice(DiskPath(device));
    InstallInterface(whole, BlockIoProtocol::kGuid, &disk.diskIo);
    DevicePath partition = DiskPath(device);
    partition.Append(Partition(1));
    disk.volume = &firmware.AddFileSystem(partition);
    Handle volume = disk.volume->DeviceHandle();
    InstallInterface(volume, BlockIoProtocol::kGuid, &disk.partitionIo);
    return disk;
  }

  // The path starts at the partition node, with nothing about the controller or the disk before
  // it, so the launch has to search the devices for a partition that matches.
  static DevicePath ShortForm(StringView file) {
    DevicePath path;
    path.Append(Partition(1));
    return ConcatDevicePaths(std::move(path), BuildFileDevicePath(nullptr, file));
  }

  // Held by pointer because the firmware's handles keep the addresses of the protocols inside each
  // Disk, and a growing vector would otherwise move them.
  std::vector<std::unique_ptr<Disk>> disks_;
};

TEST_F(LaunchTest, AHardDriveShortFormFindsItsPartitionAndTheWatchdogRunsOnlyDuringTheImage) {
  Disk& disk = AddDisk(uint64_t{1} << 30);
  size_t watchdogDuringLaunch = 0;
  // The image itself reads the watchdog, since the value seen after the launch is already 0 again.
  // This way the test tells a timer that was set and cleared from one that was not set at all.
  disk.volume->Put(u"\\EFI\\os.efi", firmware.images.Define("os", [&](Handle) {
    watchdogDuringLaunch = firmware.events.WatchdogSeconds();
    return EFI_SUCCESS;
  }));
  PutOption(9, ShortForm(u"\\EFI\\os.efi"), 1, u"quiet");
  PutOrder({9});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(BootOptionByNumber(9), EFI_SUCCESS);
  EXPECT_EQ(watchdogDuringLaunch, 300u);
  EXPECT_EQ(firmware.events.WatchdogSeconds(), 0u);
  // BootCurrent belongs to the running option and must be gone once the image has returned.
  EXPECT_FALSE(firmware.runtime.Find(kBootCurrent));

  // An application runs without the watchdog; a short form that matches no partition loads nothing.
  PutOption(9, ShortForm(u"\\EFI\\os.efi"), LOAD_OPTION_ACTIVE | LOAD_OPTION_CATEGORY_APP);
  // PutOption changed only the stored variable; the record in BootOptions still has the old
  // attributes until this call.
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(BootOptionByNumber(9), EFI_SUCCESS);
  EXPECT_EQ(watchdogDuringLaunch, 0u);
  // Same signature but number 2, so the signature alone is not enough for a match.
  DevicePath other;
  other.Append(Partition(2));
  EXPECT_EQ(LaunchDevicePath(&other, {}, true), EFI_NOT_FOUND);
}

TEST_F(LaunchTest, AnImageThatChangedTheModeLeavesTheNextOneTheScreenOfTheLogo) {
  firmware.display.SetModes({{800, 600}, {1024, 768}});
  // Each run notes the width it was handed before it switches to mode 0, which is 800 wide. The
  // second run still finds 1024, so the logo's mode was put back in between; the third finds the
  // 800 that the second left.
  std::vector<uint32_t> widths;
  nvme->Put(u"\\small.efi", firmware.images.Define("small", [&](Handle) {
    widths.push_back(firmware.display.Width());
    auto* display = LocateProtocol<GraphicsOutputProtocol>();
    return display->SetMode(display, 0);
  }));
  const DevicePath path = FileOn(*nvme, u"\\small.efi");
  FindGraphicsOutput();
  DrawDefaultBootLogo();
  EXPECT_EQ(LaunchDevicePath(&path, {}, true), EFI_SUCCESS);
  EXPECT_EQ(LaunchDevicePath(&path, {}, true), EFI_SUCCESS);
  // Once the text POST screen has taken over, the mode an image leaves stays.
  ReturnToTextPostScreen();
  EXPECT_EQ(LaunchDevicePath(&path, {}, true), EFI_SUCCESS);
  EXPECT_THAT(widths, ElementsAre(1024u, 1024u, 800u));
}

TEST_F(LaunchTest, AFilePathAloneIsTriedByItsLeafAtTheRootOfEachVolume) {
  // The file lies at the root of the volume while the path names it under \EFI\X, so nothing but
  // the leaf GRUBX64.EFI can lead to it.
  PutProgram(*sata, u"\\GRUBX64.EFI", u"grub");
  const DevicePath path = BuildFileDevicePath(nullptr, u"\\EFI\\X\\GRUBX64.EFI");
  EXPECT_EQ(LaunchDevicePath(&path, {}, true), EFI_SUCCESS);
  EXPECT_THAT(Programs(), ElementsAre(u"grub"));
}

TEST_F(LaunchTest, ARefusedImageIsNeverStartedAndTheDevicesDefaultFileIsTried) {
  PutProgram(*nvme, u"\\signed.efi", u"refused", EFI_SUCCESS, EFI_SECURITY_VIOLATION);
  PutProgram(*nvme, kRemovableMediaFile, u"default");
  // In UEFI, LoadImage may return EFI_SECURITY_VIOLATION together with a valid image handle. The
  // count must therefore come back to this value, which shows that the refused image was unloaded
  // and not merely left unstarted.
  const size_t loadedBefore = firmware.images.LoadedCount();
  const DevicePath path = FileOn(*nvme, u"\\signed.efi");
  const DevicePath volume = DevicePathOf(nvme->DeviceHandle());
  // The refusal is explained and waits for its answer. A path that names a file has no default file to fall back on.
  Status refused = EFI_ABORTED;
  // The launch waits inside its message, so its result arrives only after the key. The status
  // starts as EFI_ABORTED so that the EFI_NOT_FOUND checked below must come from the launch.
  firmware.Start([&] { refused = LaunchDevicePath(&path, {}, true); });
  EXPECT_TRUE(firmware.Running());
  EXPECT_TRUE(firmware.console.Shows(u"Secure Boot Violation"));
  EXPECT_TRUE(firmware.console.Shows(u"Ok"));
  firmware.Press(Key::Enter);
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(refused, EFI_NOT_FOUND);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(firmware.images.LoadedCount(), loadedBefore);
  // The device alone has no file named: its removable-media file starts.
  EXPECT_EQ(LaunchDevicePath(&volume, {}, true), EFI_SUCCESS);
  EXPECT_THAT(Programs(), ElementsAre(u"default"));
}

TEST_F(LaunchTest, TheTimeoutIsReadInTenthsAndAnAbsentOneBecomesTen) {
  // Seconds times ten has to fit 16 bits: 6552 gives 65520. From 6553 on the result is held at
  // 0xFFFE, because 0xFFFF is the UEFI value for waiting without end and passes through unchanged.
  const struct {
    uint16_t seconds;
    uint16_t tenths;
  } cases[] = {{0, 0}, {5, 50}, {6552, 65520}, {6553, 0xFFFE}, {0xFFFF, 0xFFFF}};
  for (const auto& c : cases) {
    firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(c.seconds));
    EXPECT_EQ(GetBootTimeout(), c.tenths);
  }
  // An empty value removes the variable. The default is then both returned, as 100 tenths, and
  // written back, as 10 seconds.
  firmware.runtime.Set(kTimeout, kPersistentRuntime, {});
  EXPECT_EQ(GetBootTimeout(), 100);
  EXPECT_EQ(LoadLittleEndian(firmware.runtime.Get(kTimeout)), 10u);
}

TEST_F(LaunchTest, SizesAreThoseOfTheWholeDiskAndAMissingFileSystemIsSaid) {
  // The large disk is told in powers of ten, as 500,107,862,016 bytes would be about 465.8 in
  // binary units. The small one is told in binary units, as 512 MiB would be 536.9 in decimal
  // ones. The partition itself holds just 2 MiB, so neither text can come from it.
  const struct {
    uint64_t bytes;
    StringView text;
  } cases[] = {{500'107'862'016, u" (500.1GB)"}, {uint64_t{512} << 20, u" (512MB)"}};
  for (const auto& c : cases) {
    // The number of disks so far gives each one its own device number, 10 and then 11.
    Disk& disk = AddDisk(c.bytes, static_cast<uint8_t>(10 + disks_.size()));
    EXPECT_EQ(GetMediaSizeText(DevicePathOf(disk.volume->DeviceHandle())).ValueOr(u"?"), c.text);
  }

  // A partition without a file system.
  static BlockIoMedia media{.present = true, .logicalPartition = true, .blockSize = 512, .lastBlock = 9};
  static BlockIoProtocol partitionIo{.media = &media};
  DevicePath bare = DiskPath(30);
  // Signature 0x77 differs from the 0x11 of the disks added above, so the short form below can
  // match this partition alone.
  bare.Append(Partition(1, 0x77));
  Handle partition = firmware.handles.AddDevice(bare);
  InstallInterface(partition, BlockIoProtocol::kGuid, &partitionIo);
  DevicePath shortForm;
  shortForm.Append(Partition(1, 0x77));
  EXPECT_EQ(GetHardDriveOptionName(shortForm, u"Windows").ValueOr(u"?"), u"Windows (Drive not present)");
}

TEST_F(LaunchTest, ADiscardedDeletionOfADisabledOptionLeavesItDisabledInItsPlaceAfterTheSave) {
  // Option 3 is stored with attributes 0, so it starts out disabled; the other two are active.
  for (const uint16_t number : {1, 3, 2}) PutOption(number, FileOn(*nvme, u"\\x.efi"), number == 3 ? 0 : 1);
  PutOrder({1, 3, 2});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  // The stub answers at once, so the deletion can run without firmware.Start and a key press.
  LocateProtocol<PostInterface>()->MessageBox =
      Efi([](const char16_t*, const char16_t*, uint8_t, uint8_t*) { return EFI_SUCCESS; });
  const auto numbers = [](const BootOptionList& list) {
    std::vector<uint16_t> all;
    for (const BootOptionRecord& record : list.records) all.push_back(record.number);
    return all;
  };
  // Taken from the enumerated list and not from the order written above, because the discard has
  // to restore the list as it stood.
  const std::vector<uint16_t> before = numbers(BootOptions);

  ASSERT_EQ(DeleteBootOption(3), EFI_SUCCESS);  // Load Previous Values, then Save
  ASSERT_EQ(DiscardChanges(false), EFI_SUCCESS);
  EXPECT_EQ(numbers(BootOptions), before);
  ASSERT_TRUE(SaveChangesWithoutConfirm());
  // A load option begins with its 32-bit attributes, so the first four bytes show that the save
  // did not switch the option on.
  EXPECT_EQ(LoadLittleEndian(ByteSpan(firmware.runtime.Get(GlobalVariable(u"Boot0003"))).first(4)), 0u);
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), ToVector(BytesOf(std::array<uint16_t, 3>{1, 2, 3})));  // inactive last
  EXPECT_EQ(FindBootOption(3)->attributes & 1u, 0u);
}

TEST_F(LaunchTest, ADeletedOptionLeavesTheEditedOrderUntilTheSaveAndADiscardBringsItBack) {
  for (const uint16_t number : {1, 3, 2}) PutOption(number, FileOn(*nvme, u"\\x.efi"));
  PutOrder({1, 3, 2});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  // A cache made by hand, with the boot order as the one entry filled from storage, so that the
  // edited order can be compared with the stored one.
  VariableCache cache;
  cache.Resize(24);
  cache.Entry(kBootOrderVariable) = *Bytes::Copy(firmware.runtime.Get(kBootOrder));
  InstallCache(CacheKind::Current, std::move(cache));
  // Static, because the lambda that becomes a plain function pointer cannot capture a local.
  static String shown;
  LocateProtocol<PostInterface>()->MessageBox = Efi([](const char16_t*, const char16_t* text, uint8_t, uint8_t*) {
    shown = text;
    return EFI_SUCCESS;
  });

  EXPECT_EQ(DeleteBootOption(3), EFI_SUCCESS);
  EXPECT_EQ(shown, u"Boot Option Deleted Successfully");
  // The order is kept as little-endian 16-bit numbers: these four bytes are 1 and 2, with 3 taken
  // out.
  EXPECT_THAT(CurrentValues()->Value(kBootOrderVariable), ElementsAre(1, 0, 2, 0));
  EXPECT_EQ(LoadLittleEndian(CurrentValues()->Value(11)), 2u);
  // The record has already left the list, so a second deletion finds nothing, although the
  // variable stays in storage until the order is saved.
  EXPECT_EQ(DeleteBootOption(3), EFI_NOT_FOUND);
  EXPECT_TRUE(firmware.runtime.Find(GlobalVariable(u"Boot0003")));

  RestoreDeletedLoadOptions();
  EXPECT_NE(FindBootOption(3), nullptr);
  EXPECT_EQ(DeleteBootOption(3), EFI_SUCCESS);
  SaveLoadOrder(LoadOptionKind::Boot, CurrentValues()->Value(kBootOrderVariable));
  EXPECT_FALSE(firmware.runtime.Find(GlobalVariable(u"Boot0003")));

  // A disabled option stands in the order as the marker: deleting it drops the last marker.
  CurrentValues()->Entry(kBootOrderVariable) =
      *Bytes::Copy(BytesOf(std::array<uint16_t, 2>{1, BootOrderDisabledMarker}));
  EXPECT_EQ(DeleteBootOption(2), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kBootOrderVariable), ElementsAre(1, 0));
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

TEST_F(LaunchTest, TheBootMenuNumbersEveryOptionAndACancelBootsTheFirstOfTheOrderAsAMenuChoice) {
  PutProgram(*nvme, u"\\one.efi", u"one");
  PutProgram(*nvme, u"\\two.efi", u"two");
  PutOption(1, FileOn(*nvme, u"\\one.efi"));
  PutOption(3, FileOn(*nvme, u"\\one.efi"), LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  PutOption(2, FileOn(*nvme, u"\\two.efi"));
  PutOrder({2, 1, 3});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);
  // The hidden option counts among the entries but gets no item to show, hence three entries and
  // two items. Entry numbers and item positions are thus not interchangeable.
  EXPECT_EQ(CountPopupEntries(), 3u);
  EXPECT_EQ(GetPopupEntryName(1), nullptr);  // the hidden Boot0003 keeps its entry
  EXPECT_EQ(BootPopupItems.size(), 2u);

  SetupRequested = false;
  // The default has to be chosen before the hook runs, since the hook starts whatever entry is
  // chosen at that moment.
  ChooseDefaultBootEntry();
  RunHook(HOOK_BOOT_POPUP_SELECTED);
  EXPECT_THAT(Programs(), ElementsAre(u"two"));
  // The drive drivers learn that the device came from the menu.
  const auto* marker = firmware.runtime.Find({u"BbsPopupCalled", "B540A530-6978-4DA7-91CB-7207D764D262"_guid});
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->value, (ByteVector{0xAA, 0x55, 0xAA, 0x55}));
  // Recorded as the program started: BootCurrent names option 2, the head of the order, and not
  // the lowest number.
  EXPECT_EQ(launches[0].bootCurrent, 2);
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

TEST_F(LaunchTest, TheTextBootMenuScrollsEightRowsWrapsAroundAndShortensLongNames) {
  PutProgram(*nvme, u"\\one.efi", u"one");
  std::vector<uint16_t> order;
  for (uint16_t number = 1; number <= 12; ++number) {
    // The first name is longer than a row may be. It is cut to 25 characters and three dots, 28 in
    // all, and the other eleven stay short.
    const String name = number == 1 ? String(40, u'L') : Format(u"Disk %d", number);
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, name, FileOn(*nvme, u"\\one.efi")));
    order.push_back(number);
  }
  PutOrder(order);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);

  firmware.Start([] { RunTextBootPopup(); });
  EXPECT_TRUE(firmware.console.Shows(u"BBS MENU"));
  EXPECT_TRUE(firmware.console.Shows(String(25, u'L') + u"..."));
  EXPECT_TRUE(firmware.console.Shows(u"Disk 8"));
  // The window holds items one to eight, so the ninth is hidden and the arrow below says that more
  // follow.
  EXPECT_FALSE(firmware.console.Shows(u"Disk 9"));
  EXPECT_TRUE(firmware.console.Shows(u"\u25BC"));
  EXPECT_EQ(BootOptions.Find(1)->description, String(40, u'L'));  // the record keeps its name

  // Up from the first item goes to the twelfth, with items five to twelve in the window; Enter chooses it.
  firmware.Press(Key::Up);
  EXPECT_TRUE(firmware.console.Shows(u"Disk 12"));
  EXPECT_TRUE(firmware.console.Shows(u"Disk 5"));
  EXPECT_FALSE(firmware.console.Shows(u"Disk 4"));
  EXPECT_TRUE(firmware.console.Shows(u"\u25B2"));
  firmware.Press(Key::Enter);
  EXPECT_FALSE(firmware.Running());
  // Entries count from zero, so the twelfth item is entry 11.
  EXPECT_EQ(ChosenBootEntry, 11);

  // Esc means the normal boot: the first option of the order.
  PutOrder({3, 1});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);
  firmware.Start([] { RunTextBootPopup(); });
  // Down first moves the highlight away from the first item, so the result shows that Esc ignores
  // the highlight.
  firmware.Press(Key::Down, Key::Esc);
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(*GetPopupEntryName(ChosenBootEntry), u"Disk 3");
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

struct NetworkCard {
  PciIoProtocol io{};
  Handle handle = nullptr;
  DevicePath path;
};

TEST_F(LaunchTest, ANetworkOptionGetsItsPortAndAddressAndOnlyAUefiPrefixMakesWayForThem) {
  // The read callback has no captures, so the class it reports lives in a static that each case
  // sets.
  static uint8_t baseClass = 2;
  static NetworkCard card;
  // Offset 0x0B of PCI configuration space is the base class, and 2 stands for a network
  // controller. The value 0xFF makes the read itself fail, which is how the last case gets a
  // controller whose class is unknown.
  card.io.PciRead = Efi([](PciIoProtocol*, uint32_t, uint32_t offset, size_t, void* buffer) {
    *static_cast<uint8_t*>(buffer) = offset == 0x0B ? baseClass : 0;
    return baseClass == 0xFF ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  });
  // The card sits in the first x16 slot, whose connector the board labels.
  card.path = DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 1});
  card.handle = firmware.handles.AddDevice(card.path);
  InstallInterface(card.handle, PciIoProtocol::kGuid, &card.io);

  MacAddressNode mac{};
  const uint8_t address[] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
  std::copy(std::begin(address), std::end(address), mac.address);
  // The option's path is the card's own path with the address node behind it, so the card's handle
  // can be found from its front part.
  DevicePath network = card.path;
  network.Append(mac);

  const struct {
    uint8_t baseClass;
    StringView description, named;
  } cases[] = {
      {2, u"UEFI: PXE IPv4", u"UEFI: PCIEX16_1 52-54-00-12-34-56 PXE IPv4"},
      // A description without the prefix loses nothing.
      {2, u"PXE", u"UEFI: PCIEX16_1 52-54-00-12-34-56 PXE"},
      // A controller whose class cannot be read is left as it is.
      {0xFF, u"UEFI: PXE IPv4", u"UEFI: PXE IPv4"},
  };
  for (const auto& c : cases) {
    baseClass = c.baseClass;
    // The record goes straight into the list, without variables or enumeration. Clearing first
    // keeps a name already rewritten by the previous case from being rewritten again.
    BootOptions.records.clear();
    BootOptions.records.push_back(
        {.number = 1, .attributes = 1, .description = String(c.description), .devicePath = network});
    UpdateBootOptionNames();
    EXPECT_EQ(BootOptions.records[0].description, c.named);
  }
}

// The refusal of an image, in each language: its title, its lines and its button all stand whole in the box.
TEST_F(LaunchTest, TheRefusalOfAnImageFitsItsBoxInEveryLanguage) {
  PutProgram(*nvme, u"\\signed.efi", u"refused", EFI_SUCCESS, EFI_SECURITY_VIOLATION);
  const DevicePath path = FileOn(*nvme, u"\\signed.efi");
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    UseLanguage(firmware, language);
    // The box is on the screen only while the launch waits, so it has to be checked between Start
    // and the Enter that closes it.
    firmware.Start([&] { LaunchDevicePath(&path, {}, true); });
    ASSERT_TRUE(firmware.Running());
    checks.Check(language, {ConsoleOwnText(str::kSecureBootViolation), ConsoleOwnText(str::kSecureBootViolationText),
                            ConsoleOwnText(str::kOk)});
    firmware.Press(Key::Enter);
    ASSERT_FALSE(firmware.Running());
  }
  checks.Report();
}

// The text boot menu, with a device and with none, in every language: its caption and its lines stand whole in their
// frames.
TEST_F(LaunchTest, TheTextBootMenuFitsItsFramesInEveryLanguage) {
  PutProgram(*nvme, u"\\one.efi", u"one");
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    UseLanguage(firmware, language);
    for (const bool device : {true, false}) {
      // The option is written in both rounds and only the order differs. An empty order alone must
      // therefore bring up the line that says there is no boot option.
      firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 1)), kPersistentRuntime,
                           BuildLoadOption(LOAD_OPTION_ACTIVE, u"UEFI OS", FileOn(*nvme, u"\\one.efi")));
      PutOrder(device ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
      ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
      ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);
      firmware.Start([] { RunTextBootPopup(); });
      const std::string where = std::string(language) + (device ? " boot menu" : " boot menu without a device");
      checks.Check(where, {ConsoleOwnText(str::kBootMenuCaption)});
      // The entry's name is copied out of the popup list, so this is asked only when a device
      // exists; without one, entry 0 would have no name to give.
      checks.Check(where, {device ? String(*GetPopupEntryName(0)) : ConsoleOwnText(str::kNoBootOption)});
      firmware.Press(Key::Esc);
      ASSERT_FALSE(firmware.Running());
      // The same menu through the POST protocol's menu, with its title, its legend and the row into setup.
      if (!device) continue;
      SetPostStatus(PostStatus::POST_STATUS_HANDSHAKE);
      firmware.Start([] { ShowBootPopupThroughPostMenu(); });
      for (const StringId text : {str::kBootMenuTitle, str::kBootMenuLegend, str::kEnterSetup}) {
        checks.Check(std::string(language) + " POST menu", {ConsoleOwnText(text)});
      }
      checks.Check(std::string(language) + " POST menu", {String(*GetPopupEntryName(0))});
      firmware.Press(Key::Esc);
      ASSERT_FALSE(firmware.Running());
    }
  }
  checks.Report();
}

// The console's font has no accented letters: the refusal then reads as its readers write without accents, and in
// Russian, whose letters the font lacks too, in English.
TEST_F(LaunchTest, TheRefusalReadsWithoutAccentsInTheConsolesFont) {
  // German spells its umlauts out, so Aenderungen is a letter longer than the accented word, while
  // French and Spanish just drop the accent. The longer lines must still fit the box.
  const struct {
    const char* language;
    std::vector<String> lines;
  } cases[] = {
      {"de-DE",
       {u"Verstoss gegen Secure Boot",
        u"Das System hat unerlaubte Aenderungen an der Firmware, am Betriebssystem oder an UEFI-Treibern gefunden.",
        u"Das Geraet wurde nicht gestartet.", u"Pruefen Sie die Secure-Boot-Einstellungen im Setup."}},
      {"fr-FR",
       {u"Violation du demarrage securise",
        u"Le systeme a detecte des modifications non autorisees du micrologiciel, du systeme d'exploitation ou des "
        u"pilotes UEFI.",
        u"Le peripherique n'a pas ete demarre.", u"Verifiez les reglages du demarrage securise dans le setup."}},
      {"es-ES",
       {u"Infraccion de arranque seguro",
        u"El sistema encontro cambios no autorizados en el firmware, el sistema operativo o los controladores UEFI.",
        u"El dispositivo no se ha iniciado.", u"Revise los ajustes de arranque seguro en la configuracion."}},
      {"ru-RU",
       {u"Secure Boot Violation", u"The device was not started.", u"Check the Secure Boot settings in setup."}},
  };
  PutProgram(*nvme, u"\\signed.efi", u"refused", EFI_SUCCESS, EFI_SECURITY_VIOLATION);
  const DevicePath path = FileOn(*nvme, u"\\signed.efi");
  // The font is cut down to end at the tilde, the last printable ASCII character, which leaves out
  // accented and Cyrillic letters alike.
  firmware.console.lastGlyph = u'\x7E';
  for (const auto& [language, lines] : cases) {
    SCOPED_TRACE(language);
    UseLanguage(firmware, language);
    // The console keeps the writes of earlier languages too. Starting from this mark checks just
    // those of the present one, including text that was drawn over later.
    const size_t writesBefore = firmware.console.writes.size();
    firmware.Start([&] { LaunchDevicePath(&path, {}, true); });
    ASSERT_TRUE(firmware.Running());
    for (const std::string& misfit : ConsoleBoxMisfits(firmware.console, lines, language)) ADD_FAILURE() << misfit;
    for (size_t i = writesBefore; i < firmware.console.writes.size(); ++i) {
      const String& text = firmware.console.writes[i].text;
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [&](char16_t c) {
        // The two markers switch the width of the characters after them and are not drawn, so they
        // are let through without a glyph.
        return firmware.console.HasGlyph(c) || c == kNarrowCharMarker || c == kWideCharMarker;
      })) << Utf8(text);
    }
    firmware.Press(Key::Enter);
    ASSERT_FALSE(firmware.Running());
  }
}

}  // namespace
}  // namespace foyer::test
