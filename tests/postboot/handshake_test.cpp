#include "postboot/handshake/handshake.h"

#include <array>
#include <map>

#include "board/boot/boot_manager.h"
#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/event.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/option_names.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/post/gif_logo.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/engine.h"
#include "tests/postboot/boot_fixture.h"
#include "textui/screen/graphics.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class HandshakeTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    PutProgram(*nvme, u"\\one.efi", u"one");
    PutProgram(*nvme, u"\\two.efi", u"two", EFI_LOAD_ERROR);
    PutProgram(*sata, u"\\three.efi", u"three");
    PutOption(1, FileOn(*nvme, u"\\one.efi"), 1, u"first");
    PutOption(2, FileOn(*nvme, u"\\two.efi"));
    PutOption(3, FileOn(*sata, u"\\three.efi"));
  }

  void Handshake() {
    firmware.Start([this] { result = PostHandshake(); });
  }

  // Without the board's pointer the graphical setup cannot start, as on a machine that lacks it.
  static void WithoutGraphicalSetup() {
    for (const Handle handle : LocateHandles<PointerDeviceProtocol>()) {
      Boot().UninstallProtocolInterface(handle, &PointerDeviceProtocol::kGuid,
                                        HandleProtocol<PointerDeviceProtocol>(handle));
    }
  }

  Status result = EFI_ABORTED;
};

TEST_F(HandshakeTest, BootNextGoesFirstOnceThenEveryActiveOptionInOrder) {
  PutOption(4, FileOn(*sata, u"\\three.efi"), 0);
  PutOrder({2, 1, 4, 3});
  firmware.runtime.Set(kBootNext, kPersistentRuntime, BytesOf(uint16_t{3}));
  static int told = 0;
  told = 0;
  Result<Event> listener =
      Event::OnProtocol("C48D651C-9D0E-4CE7-AD39-EDD1AB836B30"_guid, Efi([](EventHandle, void*) { ++told; }));
  ASSERT_TRUE(listener);
  const int registered = told;
  Handshake();

  EXPECT_THAT(Programs(), ElementsAre(u"three", u"two", u"one", u"three"));
  EXPECT_EQ(told - registered, 1) << "the order's first attempt is told, after the one for BootNext too";
  EXPECT_EQ(launches[0].bootCurrent, 3);
  EXPECT_EQ(launches[2].bootCurrent, 1);
  EXPECT_EQ(launches[2].loadOptions, u"first");
  EXPECT_FALSE(firmware.runtime.Find(kBootNext));
  EXPECT_FALSE(firmware.runtime.Find(kBootCurrent));
  EXPECT_EQ(firmware.events.WatchdogSeconds(), 0u);

  // With nothing booted setup is shown; leaving it tries the order again.
  EXPECT_TRUE(firmware.Running());
  ASSERT_TRUE(firmware.RunUntil([] { return gui::InsideRun(); }));
  gui::QuitSetup(false);
  ASSERT_TRUE(firmware.RunUntil([this] { return Programs().size() == 7; }));
  EXPECT_THAT(Programs(), ElementsAre(u"three", u"two", u"one", u"three", u"two", u"one", u"three"));
}

TEST_F(HandshakeTest, AnAnimatedLogoEndsWithItsScreenBeforeTheBoot) {
  PutOrder({1});
  SaveGraphicsScreen();
  GifLogoAnimation.running = true;
  Handshake();
  ASSERT_THAT(Programs(), ElementsAre(u"one"));
  EXPECT_FALSE(launches[0].screenKept);
}

TEST_F(HandshakeTest, TheTitleAndVersionLinesCarryTheirNumbersInEveryLanguage) {
  PutOrder({1});
  Handshake();
  ASSERT_FALSE(LanguageList.empty());
  for (const LanguageRecord& language : LanguageList) {
    const Result<String> title = GetHiiStringForLanguage(EngineHiiHandle, language.code, str::kSetupTitle);
    const Result<String> version = GetHiiStringForLanguage(EngineHiiHandle, language.code, str::kVersionLine);
    ASSERT_TRUE(title && version) << language.code;
    EXPECT_EQ(title->find(u'%'), String::npos) << language.code;
    EXPECT_NE(title->find(u"2026"), String::npos) << language.code;
    EXPECT_EQ(version->find(u'%'), String::npos) << language.code;
  }
}

TEST_F(HandshakeTest, ABootNextOfAnotherSizeStaysUnused) {
  PutOrder({1});
  firmware.runtime.Set(kBootNext, kPersistentRuntime, BytesOf(uint32_t{3}));
  Handshake();
  EXPECT_THAT(Programs(), ElementsAre(u"one"));
  EXPECT_TRUE(firmware.runtime.Find(kBootNext));
}

TEST_F(HandshakeTest, TheTimeoutWaitsForItsTimeAndASetupKeyEndsItWithoutBooting) {
  WithoutGraphicalSetup();
  PutOrder({3});
  firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{2}));
  Handshake();
  EXPECT_TRUE(launches.empty());
  firmware.RunFor(Seconds(2));
  EXPECT_THAT(Programs(), ElementsAre(u"three"));

  launches.clear();
  Reboot();
  WithoutGraphicalSetup();
  firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{0xFFFF}));
  PutOrder({3});
  Handshake();
  firmware.RunFor(Seconds(30));
  EXPECT_TRUE(launches.empty());
  firmware.Press(Key::Del);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(GetPostStatus(), PostStatus::POST_STATUS_SETUP);
  EXPECT_TRUE(firmware.console.Shows(u"Setup is not available. Press DEL or F2 to try again."));
  EXPECT_TRUE(firmware.console.Shows(u"Any other key starts the boot."));
}

TEST_F(HandshakeTest, WithNothingToBootTheMessageRepeatsUntilASetupKey) {
  PutOrder({});
  WriteBootFlowVariable(5);
  Handshake();
  EXPECT_EQ(GetPostStatus(), PostStatus::POST_STATUS_NO_BOOT_OPTION);
  firmware.Press(Key(u'x'));
  firmware.Press(Key::Del);
  EXPECT_EQ(GetPostStatus(), PostStatus::POST_STATUS_GRAPHICAL_SETUP);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, HandingTheBootBackWithASetupKeyEndsTheHandshake) {
  PutOrder({1});
  WriteBootFlowVariable(kBootFlowHandBack);
  firmware.keyboard.Queue(Key::Del);
  Handshake();
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(result, EFI_UNSUPPORTED);
  EXPECT_EQ(ReadBootFlowVariable(), 0u);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, AFirmwareUiRequestOpensSetupOnItsPageAndAStayFlowNeverBoots) {
  PutOrder({1});
  WriteBootFlowVariable(kBootFlowFirmwareUi);
  Handshake();
  EXPECT_NE(SetupStartPage, kNoStartPage);
  EXPECT_EQ(GetPostStatus(), PostStatus::POST_STATUS_GRAPHICAL_SETUP);
  EXPECT_TRUE(launches.empty());

  Reboot();
  launches.clear();
  SetupStartPage = kNoStartPage;
  PutOrder({1});
  WriteBootFlowVariable(1);
  Handshake();
  firmware.Press(Key(u'x'));
  firmware.Press(Key(u'y'));
  EXPECT_TRUE(StayInSetup);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, ANestedCallOnlyAsksForSetupAndARestrictedOneIsRefused) {
  Status nested = EFI_ABORTED;
  sata->Put(u"\\nest.efi", firmware.images.Define("nest", [&nested](Handle) {
    nested = PostHandshake();
    return EFI_SUCCESS;
  }));
  PutOption(5, FileOn(*sata, u"\\nest.efi"));
  PutOrder({5, 1});
  SystemAccessLevel = AccessLevel::kRestricted;
  Handshake();
  EXPECT_EQ(nested, EFI_UNSUPPORTED);
  // The outer handshake goes on with the next option.
  EXPECT_THAT(Programs(), ElementsAre(u"one"));
}

TEST_F(HandshakeTest, AHotKeyWhoseLaunchIsUnsupportedStillLeadsToTheOrder) {
  PutProgram(*sata, u"\\odd.efi", u"odd", EFI_UNSUPPORTED);
  PutOption(6, FileOn(*sata, u"\\odd.efi"));
  PutOrder({1});
  const ByteVector option = firmware.runtime.Get(GlobalVariable(u"Boot0006"));
  uint32_t crc = 0;
  Boot().CalculateCrc32(option.data(), option.size(), &crc);
  ByteWriter key;
  key.Write(KeyOptionHeader{1u << KeyOptionHeader::kKeyCountShift, crc, 6}).Write(InputKey{SCAN_F5, 0});
  firmware.runtime.Set(GlobalVariable(u"Key0001"), kPersistentRuntime, key.View());
  firmware.keyboard.Queue(Key::F5);
  Handshake();
  EXPECT_FALSE(StayInSetup);
  EXPECT_THAT(Programs(), ElementsAre(u"odd", u"one"));
}

TEST_F(HandshakeTest, F8WithoutTheGraphicalSetupOffersThePostMenuAndEscBootsTheFirstOfTheOrder) {
  WithoutGraphicalSetup();
  // Boot0002 is not in the order, so it is not loaded: the entries are Boot0001 and Boot0003.
  PutOrder({3, 1});
  firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{5}));
  Handshake();
  firmware.Press(Key::F8);
  EXPECT_TRUE(firmware.console.Shows(u"Please select boot device:"));
  EXPECT_TRUE(firmware.console.Shows(u"Enter Setup"));
  firmware.Press(Key::Esc);
  // The menu's choice, then the normal boot when it came back.
  EXPECT_THAT(Programs(), ElementsAre(u"three", u"three", u"one"));
  EXPECT_EQ(ReadBootFlowVariable(), 0u);

  Reboot();
  WithoutGraphicalSetup();
  launches.clear();
  PutOrder({3, 1});
  Handshake();
  firmware.Press(Key::F8, Key::Enter);
  EXPECT_THAT(Programs(), ElementsAre(u"one", u"three", u"one"));
}

// A 2 x 2 bottom-up BMP of 24 bits a pixel; a smaller `fileSize` in its header cuts it short.
ByteVector TinyBmp(uint32_t fileSize = 70) {
  ByteWriter out;
  out.Write('B').Write('M').Write(fileSize).Write(uint32_t{0}).Write(uint32_t{54});
  out.Write(uint32_t{40}).Write(int32_t{2}).Write(int32_t{2}).Write(uint16_t{1}).Write(uint16_t{24});
  for (int i = 0; i < 6; ++i) out.Write(uint32_t{0});
  for (int row = 0; row < 2; ++row) out.Write(uint32_t{0xFFFFFFFF}).Write(uint16_t{0xFFFF}).Write(uint16_t{0});
  return out.Take();
}

class FlowImageTest : public HandshakeTest {
 protected:
  static constexpr uint32_t kImageFlow = 0xB;
  static constexpr size_t kLeft = 10, kTop = 20;

  void SetUp() override {
    HandshakeTest::SetUp();
    image = TinyBmp();
    provider.GetImage = Efi([](FlowImageProviderProtocol*, size_t* x, size_t* y, const uint8_t** bytes) {
      *x = kLeft;
      *y = kTop;
      *bytes = image.data();
      return EFI_SUCCESS;
    });
    provider.Run = Efi([](FlowImageProviderProtocol*) {
      ++runs;
      return EFI_SUCCESS;
    });
    runs = 0;
    ASSERT_EQ(InstallProtocol(provider), EFI_SUCCESS);
    WriteBootFlowVariable(kImageFlow);
  }

  static inline ByteVector image;
  static inline int runs = 0;
  FlowImageProviderProtocol provider{};
};

TEST_F(FlowImageTest, ThePictureGoesUpWithItsBarUnderItAndTheWorkRuns) {
  EXPECT_EQ(RunBootFlowEntry(), EFI_SUCCESS);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(firmware.display.PixelAt(kLeft, kTop), 0xFFFFFFu);
  EXPECT_EQ(firmware.display.PixelAt(kLeft + 2, kTop), 0u);
  EXPECT_EQ(PostProgressBar.x, firmware.display.Width() / 5);
  EXPECT_EQ(PostProgressBar.y, kTop + 2 + 1);
}

TEST_F(FlowImageTest, TheBarStartsEmptyAndItsHundredthStepFillsItOverTheLogoButNotOverTextPost) {
  // The work advances the bar once a step and looks at its first and last step after the first, the 99th and the
  // 100th, drawn 6 pixels a step in a bar of 600 at (204, 23).
  static std::vector<std::array<uint32_t, 2>> seen;
  provider.Run = Efi([](FlowImageProviderProtocol*) {
    const auto look = [] {
      const Display& display = Firmware::Current().display;
      seen.push_back({display.PixelAt(204 + 3, 23 + 5), display.PixelAt(204 + 595, 23 + 5)});
    };
    look();
    for (int step = 1; step <= 100; ++step) {
      LocateProtocol<PostInterface>()->AdvanceProgressBar();
      if (step == 1 || step == 99 || step == 100) look();
    }
    return EFI_SUCCESS;
  });
  constexpr uint32_t kGrey = 0xC0C0C0;
  using Seen = std::vector<std::array<uint32_t, 2>>;
  for (const auto& [quiet, expected] : {std::pair{uint8_t{1}, Seen{{0, 0}, {kGrey, 0}, {kGrey, 0}, {kGrey, kGrey}}},
                                        std::pair{uint8_t{0}, Seen{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}}) {
    QuietBoot = quiet;
    ClearGraphicsScreen();
    seen.clear();
    ASSERT_EQ(RunBootFlowEntry(), EFI_SUCCESS);
    EXPECT_EQ(seen, expected) << "quiet boot " << int{quiet};
    PostProgressBar = {};
  }
}

TEST_F(FlowImageTest, APictureWithoutMemoryToShowItSaysSoAndRunsNoWork) {
  firmware.memory.FailAllocationsFrom(2 * 2 * sizeof(BltPixel));
  EXPECT_EQ(RunBootFlowEntry(), EFI_OUT_OF_RESOURCES);
  firmware.memory.StopFailing();
  EXPECT_EQ(runs, 0);
}

TEST_F(FlowImageTest, APictureThatCannotBeShownNeitherRunsTheWorkNorKeepsTheMachineInSetup) {
  image = TinyBmp(30);
  EXPECT_EQ(RunBootFlowEntry(), EFI_LOAD_ERROR);
  EXPECT_EQ(runs, 0);

  // Without a screen the bar sits at the top rather than past the end of the screen.
  image = TinyBmp();
  for (const Handle handle : LocateHandles<GraphicsOutputProtocol>()) {
    Boot().UninstallProtocolInterface(handle, &GraphicsOutputProtocol::kGuid,
                                      HandleProtocol<GraphicsOutputProtocol>(handle));
  }
  EXPECT_EQ(RunBootFlowEntry(), EFI_SUCCESS);
  EXPECT_EQ(PostProgressBar.y, 0u);

  PutOrder({1});
  image = TinyBmp(30);
  Handshake();
  EXPECT_FALSE(StayInSetup);
  EXPECT_THAT(Programs(), ElementsAre(u"one"));
}

TEST_F(HandshakeTest, AFlowMessageStaysForItsTimeOrUntilAKey) {
  BootFlowEntry* entry = FindBootFlowEntry(5);
  ASSERT_NE(entry, nullptr);
  entry->message = str::kNoBootOption;
  entry->messageSeconds = 3;
  WriteBootFlowVariable(5);
  const size_t timers = firmware.events.ArmedTimers();
  Status status = EFI_ABORTED;
  firmware.Start([&status] { status = RunBootFlowEntry(); });
  EXPECT_TRUE(firmware.console.Shows(u"No option to boot to."));
  firmware.RunFor(Seconds(2));
  EXPECT_TRUE(firmware.Running());
  firmware.RunFor(Seconds(2));
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(status, EFI_NOT_STARTED);
  EXPECT_EQ(firmware.events.ArmedTimers(), timers);

  firmware.Start([&status] { status = RunBootFlowEntry(); });
  firmware.Press(Key::Esc);
  EXPECT_FALSE(firmware.Running());
  entry->message = entry->messageSeconds = 0;
}

}  // namespace
}  // namespace foyer::test

namespace foyer::test {
namespace {

// A disk as its driver makes it: a whole-disk child of its controller, which the driver names, and a partition that
// holds the removable-media file.
struct BusDisk {
  BlockIoMedia diskMedia{.present = true, .blockSize = 512, .lastBlock = (uint64_t{64} << 11) - 1};
  BlockIoMedia partitionMedia{.present = true, .logicalPartition = true, .blockSize = 512, .lastBlock = 4095};
  BlockIoProtocol diskIo{.media = &diskMedia}, partitionIo{.media = &partitionMedia};
  DevicePath path;
  String name;
  Handle controller = nullptr, disk = nullptr;
  FileSystem* volume = nullptr;
};

struct NamingDriver {
  ComponentName2Protocol naming{};
  std::map<Handle, String> names;
};

NamingDriver& Namer() {
  static NamingDriver driver;
  return driver;
}

class BootOptionNamesTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    Namer() = {};
    Namer().naming.GetControllerName =
        Efi([](ComponentName2Protocol*, Handle, Handle child, const char*, char16_t** name) {
          const auto found = Namer().names.find(child);
          if (found == Namer().names.end()) return EFI_UNSUPPORTED;
          *name = found->second.data();
          return EFI_SUCCESS;
        });
    InstallNamer();
  }

  void InstallNamer() {
    agent_ = firmware.handles.AddDevice(DiskPath(40));
    InstallInterface(agent_, ComponentName2Protocol::kGuid, &Namer().naming);
  }

  // `bus` is the node that puts the disk on NVMe or SATA; the partition's signature says which disk it is.
  template <typename Bus>
  BusDisk& AddDisk(uint8_t slot, Bus bus, uint8_t signature, String driverName) {
    BusDisk& d = *disks_.emplace_back(std::make_unique<BusDisk>());
    d.path = DiskPath(slot);
    d.path.Append(bus);
    d.name = std::move(driverName);
    DevicePath partition = d.path;
    partition.Append(HardDriveNode{1, 2048, 4096, {signature}, 2, 2});
    d.volume = &firmware.AddFileSystem(partition);
    PutProgram(*d.volume, u"\\EFI\\BOOT\\BOOTX64.EFI", Format(u"slot %d", slot));
    Connect(d);
    return d;
  }

  // What the disk's driver does at each start: a whole-disk child of the controller, named by the driver.
  void Connect(BusDisk& d) {
    d.controller = firmware.handles.AddDevice(WithoutLast(d.path));
    d.disk = firmware.handles.AddDevice(d.path);
    InstallInterface(d.disk, BlockIoProtocol::kGuid, &d.diskIo);
    void* unused = nullptr;
    EXPECT_EQ(Boot().OpenProtocol(d.controller, &DevicePathProtocol::kGuid, &unused, agent_, d.disk,
                                  OpenAttribute::ByChildController),
              EFI_SUCCESS);
    Namer().names[d.disk] = d.name;
    Handle volume = d.volume->DeviceHandle();
    InstallInterface(volume, BlockIoProtocol::kGuid, &d.partitionIo);
  }

  static DevicePath WithoutLast(const DevicePath& path) {
    auto nodes = path.Nodes();
    nodes.pop_back();
    DevicePath shorter;
    for (const DevicePathNode& node : nodes) shorter = AppendDevicePathNodeCopy(std::move(shorter), node);
    return shorter;
  }

  // The board makes its options and hands over to the handshake, which boots them in order.
  void BootOnce(size_t expectedLaunches) {
    launches.clear();
    firmware.Start([] { LocateProtocol<board::BootManagerProtocol>()->Run(); });
    ASSERT_TRUE(firmware.RunUntil([&] { return launches.size() >= expectedLaunches; }));
  }

  std::map<uint16_t, String> StoredDescriptions() {
    std::map<uint16_t, String> found;
    for (uint16_t number = 0; number < 16; ++number) {
      const String text = LoadOptionName(u"Boot", number);
      const VariableName name = GlobalVariable(text);
      if (!firmware.runtime.Find(name)) continue;
      if (auto option = ParseLoadOption(firmware.runtime.Get(name))) found[number] = option->description;
    }
    return found;
  }

  Handle agent_ = nullptr;
  std::vector<std::unique_ptr<BusDisk>> disks_;
};

TEST_F(BootOptionNamesTest, TwoNvmeDisksAreToldApartAndADiskMovedToSataIsNamedByItsNewBus) {
  // NVMe namespaces are named serial number, model and namespace, with the model padded as the drive gives it.
  BusDisk& first = AddDisk(20, NvmeNamespaceNode{1, 0}, 0x21, u"SN0001-Fast NVMe Ctrl      -1");
  BusDisk& second = AddDisk(21, NvmeNamespaceNode{1, 0}, 0x22, u"SN0002-Fast NVMe Ctrl      -1");
  BootOnce(2);
  EXPECT_THAT(Programs(), ElementsAre(u"slot 20", u"slot 21"));
  EXPECT_THAT(StoredDescriptions(), ElementsAre(Pair(0, u"UEFI: NVMe disk SN0001-Fast NVMe Ctrl-1"),
                                                Pair(1, u"UEFI: NVMe disk SN0002-Fast NVMe Ctrl-1")));

  // Setup's names add the size, not the driver's name a second time.
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  UpdateBootOptionNames();
  EXPECT_EQ(FindBootOption(0)->description, u"UEFI: NVMe disk SN0001-Fast NVMe Ctrl-1 (64MB)");

  // The first disk goes onto a SATA port; the user renamed the second disk's option, which stays as it is.
  const String secondName = LoadOptionName(u"Boot", 1);
  const VariableName renamed = GlobalVariable(secondName);
  auto option = ParseLoadOption(firmware.runtime.Get(renamed));
  ASSERT_TRUE(option);
  firmware.runtime.Set(renamed, kPersistentRuntime, BuildLoadOption(option->attributes, u"My disk", option->path));
  Reboot();
  InstallNamer();
  firmware.handles.RemoveHandle(first.volume->DeviceHandle());
  Connect(second);
  AddDisk(22, SataNode{0, 0xFFFF, 0}, 0x21, u"QEMU HARDDISK");
  BootOnce(2);
  EXPECT_THAT(Programs(), ElementsAre(u"slot 22", u"slot 21"));
  EXPECT_THAT(StoredDescriptions(), ElementsAre(Pair(0, u"UEFI: SATA disk QEMU HARDDISK"), Pair(1, u"My disk")));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  UpdateBootOptionNames();
  EXPECT_EQ(FindBootOption(0)->description, u"UEFI: SATA disk QEMU HARDDISK (64MB)");
}

}  // namespace
}  // namespace foyer::test
