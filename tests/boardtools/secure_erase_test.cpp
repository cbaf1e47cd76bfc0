#include <array>
#include <map>
#include <memory>

#include "boardtools/erase/erase_drives.h"
#include "boardtools/erase/erase_page.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/usb.h"
#include "tests/support/firmware_test.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/static_text.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;
using tools::EraseResult;
using tools::SecureEraseDevice;

// A SATA drive that answers like a drive with ATA security: SET PASSWORD enables it, an erase or DISABLE PASSWORD
// takes the password off again. Each command may be made to fail.
struct FakeAtaDrive {
  AtaDeviceRecord record{};
  std::array<uint16_t, 256> identify{};
  bool enabled = false, frozen = false;
  std::vector<uint8_t> commands;       // every command but IDENTIFY
  std::vector<ByteVector> passwords;   // the password field of each command that carries one
  std::map<uint8_t, Status> failures;  // by command
  int identifiesLeft = -1;             // fails IDENTIFY once this reaches 0

  explicit FakeAtaDrive(uint16_t rotation = 1) {
    record.kind = AtaDeviceRecord::kDrive;
    record.methods = &kMethods;
    identify[ata::word::kRotation] = rotation;
    identify[ata::word::kModel] = 'S' << 8 | 'S';
    identify[ata::word::kModel + 1] = 'D' << 8 | ' ';
    identify[ata::word::kModel + 2] = 'O' << 8 | 'n';
    identify[ata::word::kModel + 3] = 'e' << 8;
  }

  Status Run(AtaCommandBlock& block) {
    if (block.command == ata::kIdentifyDevice) {
      if (identifiesLeft == 0) return EFI_DEVICE_ERROR;
      if (identifiesLeft > 0) --identifiesLeft;
      identify[ata::word::kSecurity] =
          ata::kSecuritySupported | (enabled ? ata::kSecurityEnabled : 0) | (frozen ? ata::kSecurityFrozen : 0);
      std::memcpy(block.buffer, identify.data(), sizeof(identify));
      return EFI_SUCCESS;
    }
    commands.push_back(block.command);
    if (block.buffer != nullptr) {
      const auto* bytes = static_cast<const uint8_t*>(block.buffer);
      passwords.emplace_back(bytes + ata::kPasswordOffset, bytes + ata::kPasswordOffset + ata::kPasswordBytes);
    }
    if (const auto it = failures.find(block.command); it != failures.end()) return it->second;
    if (block.command == ata::kSecuritySetPassword) enabled = true;
    if (block.command == ata::kSecurityEraseUnit || block.command == ata::kSecurityDisablePassword) enabled = false;
    return EFI_SUCCESS;
  }

  static Status EFIAPI Data(AtaDeviceRecord* record, AtaCommandBlock* block, uint8_t) {
    return reinterpret_cast<FakeAtaDrive*>(record)->Run(*block);
  }
  static Status EFIAPI NonData(AtaDeviceRecord* record, AtaCommandBlock* block) {
    return reinterpret_cast<FakeAtaDrive*>(record)->Run(*block);
  }
  static constexpr AtaDeviceMethods kMethods{Data, NonData};
};

class SecureEraseTest : public FirmwareTest {
 protected:
  SecureEraseDevice Entry(FakeAtaDrive& drive) {
    SecureEraseDevice device;
    device.ata = &drive.record;
    EXPECT_TRUE(tools::FillAtaDeviceEntry(device));
    return device;
  }

  Handle HandleWithPath(const DevicePath& path) {
    paths_.push_back(std::make_unique<DevicePath>(path));
    Handle handle = nullptr;
    InstallInterface(handle, DevicePathProtocol::kGuid, paths_.back()->get());
    return handle;
  }

 private:
  std::vector<std::unique_ptr<DevicePath>> paths_;
};

constexpr uint8_t kSet = ata::kSecuritySetPassword, kPrepare = ata::kSecurityErasePrepare,
                  kErase = ata::kSecurityEraseUnit, kDisable = ata::kSecurityDisablePassword;

TEST_F(SecureEraseTest, AReadyDriveGetsAPasswordThenPrepareAndEraseWithThatSamePassword) {
  FakeAtaDrive drive;
  SecureEraseDevice device = Entry(drive);
  EXPECT_EQ(device.status, tools::DriveStatus::kReady);
  EXPECT_EQ(device.model, u"SSD One" + String(33, u' '));

  EXPECT_EQ(tools::SecureEraseSelected(device), tools::kErased);
  EXPECT_THAT(drive.commands, ElementsAre(kSet, kPrepare, kErase));
  ASSERT_EQ(drive.passwords.size(), 2u);
  EXPECT_EQ(drive.passwords[0], drive.passwords[1]);
  // Seven characters, then zeros; the same on the next erase, since the machine keeps them.
  const ByteVector& password = drive.passwords[0];
  EXPECT_EQ(std::count(password.begin(), password.begin() + 7, 0), 0);
  EXPECT_TRUE(std::all_of(password.begin() + 7, password.end(), [](uint8_t b) { return b == 0; }));
  const auto kept = tools::TemporaryErasePassword();
  EXPECT_EQ(ByteVector(kept.begin(), kept.end()), password);
  EXPECT_FALSE(drive.enabled);
}

TEST_F(SecureEraseTest, NoFailureLeavesThePasswordThatTheEraseSet) {
  const struct {
    const char* what;
    uint8_t failing;
    Status status;
    int identifies;  // IDENTIFY answers before they fail
    EraseResult result;
    std::vector<uint8_t> commands;
  } cases[] = {
      {"set password refused", kSet, EFI_DEVICE_ERROR, -1, tools::kSetPasswordFailed, {kSet}},
      {"identify fails after set", 0, EFI_SUCCESS, 1, tools::kIdentifyFailed, {kSet, kDisable}},
      {"prepare refused", kPrepare, EFI_DEVICE_ERROR, -1, tools::kErasePrepareFailed, {kSet, kPrepare, kDisable}},
      {"erase aborted", kErase, EFI_DEVICE_ERROR, -1, tools::kEraseNotSupported, {kSet, kPrepare, kErase, kDisable}},
      {"erase timed out", kErase, EFI_TIMEOUT, -1, tools::kEraseUnitFailed, {kSet, kPrepare, kErase, kDisable}},
  };
  for (const auto& c : cases) {
    FakeAtaDrive drive;
    SecureEraseDevice device = Entry(drive);
    if (c.failing != 0) drive.failures[c.failing] = c.status;
    drive.identifiesLeft = c.identifies;
    EXPECT_EQ(tools::SecureEraseSelected(device), c.result) << c.what;
    EXPECT_EQ(drive.commands, c.commands) << c.what;
    EXPECT_FALSE(drive.enabled) << c.what;
  }
}

// The password the machine keeps for erases is used only when the firmware stored it: one with runtime access, which
// an operating system could have written to choose the drive's password, gives way to a new one.
TEST_F(SecureEraseTest, AKeptErasePasswordWithRuntimeAccessIsReplacedByANewOne) {
  constexpr VariableName kKept{u"SecureErasePassword", "3F0B6E2A-91C4-4D57-A8E3-6C15B29D07F4"_guid};
  const std::array<uint8_t, 7> planted = {'P', 'L', 'A', 'N', 'T', 'E', 'D'};
  const ByteVector plantedField = [&] {
    ByteVector field(planted.begin(), planted.end());
    field.resize(ata::kPasswordBytes, 0);
    return field;
  }();
  const struct {
    uint32_t attributes;
    bool kept;
  } cases[] = {{kPersistentBoot, true}, {kPersistentBoot | EFI_VARIABLE_RUNTIME_ACCESS, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(WriteVariableAs(kKept, c.attributes, planted), EFI_SUCCESS);
    FakeAtaDrive drive;
    SecureEraseDevice device = Entry(drive);
    EXPECT_EQ(tools::SecureEraseSelected(device), tools::kErased);
    ASSERT_EQ(drive.passwords.size(), 2u);
    EXPECT_EQ(drive.passwords[0] == plantedField, c.kept) << c.attributes;
    EXPECT_EQ(drive.passwords[1], drive.passwords[0]);
    // The password used is the one kept now, and the firmware's own.
    uint32_t attributes = 0;
    const auto stored = ReadVariableAs<std::array<uint8_t, 7>>(kKept, &attributes);
    ASSERT_TRUE(stored);
    EXPECT_EQ(ByteVector(drive.passwords[0].begin(), drive.passwords[0].begin() + planted.size()),
              ByteVector(stored->begin(), stored->end()));
    EXPECT_EQ(attributes, kPersistentBoot);
    ASSERT_EQ(DeleteVariable(kKept), EFI_SUCCESS);
  }
}

TEST_F(SecureEraseTest, AFrozenDriveIsNotTouchedAndADriveWithItsOwnPasswordKeepsIt) {
  FakeAtaDrive frozen;
  SecureEraseDevice device = Entry(frozen);
  frozen.frozen = true;
  EXPECT_EQ(tools::SecureEraseSelected(device), tools::kDriveFrozen);
  EXPECT_TRUE(frozen.commands.empty());
  EXPECT_EQ(Entry(frozen).status, tools::DriveStatus::kFrozen);

  // Security that the user set: no new password, and a refused erase does not take the user's away.
  FakeAtaDrive owned;
  owned.enabled = true;
  SecureEraseDevice other = Entry(owned);
  owned.failures[kErase] = EFI_TIMEOUT;
  EXPECT_EQ(tools::SecureEraseSelected(other), tools::kEraseUnitFailed);
  EXPECT_THAT(owned.commands, ElementsAre(kPrepare, kErase));
  EXPECT_TRUE(owned.enabled);
}

TEST_F(SecureEraseTest, TheDriveEntryReadsCapacityAndLeavesOutSpinningDisks) {
  FakeAtaDrive disk(7200);
  SecureEraseDevice spinning;
  spinning.ata = &disk.record;
  EXPECT_FALSE(tools::FillAtaDeviceEntry(spinning));

  FakeAtaDrive lba48;
  lba48.identify[ata::word::kCommandSet2] = 1u << 10;
  const uint64_t sectors = 1'000'215'216;  // a 512 GB drive
  std::memcpy(&lba48.identify[ata::word::kSectors48], &sectors, sizeof(sectors));
  lba48.identify[ata::word::kEraseTime] = 3;
  SecureEraseDevice big = Entry(lba48);
  EXPECT_EQ(big.CapacityText(), u"512.1GB");
  EXPECT_EQ(tools::EstimatedEraseSeconds(big), 360u);

  FakeAtaDrive lba28;
  lba28.identify[ata::word::kSectors28] = 0x0000;
  lba28.identify[ata::word::kSectors28 + 1] = 0x0100;  // 2^24 sectors
  SecureEraseDevice small = Entry(lba28);
  EXPECT_EQ(small.CapacityText(), u"8.5GB");
  EXPECT_EQ(tools::EstimatedEraseSeconds(small), 480u);  // no erase time given
}

// An NVMe controller with one namespace behind it, and a second namespace id that holds none.
struct FakeNvme {
  NvmePassThruProtocol protocol{nullptr, PassThru, NextNamespace, nullptr, nullptr};
  std::vector<NvmeCommand> commands;
  ByteVector controller = ByteVector(4096), space = ByteVector(4096);
  Status formatStatus = EFI_SUCCESS;

  FakeNvme() {
    std::memcpy(controller.data() + 24, "NVMe Drive", 10);
    controller[256] = 1u << 1;  // Format NVM
    space[8] = 0x00;
    space[9] = 0x10;  // 4096 blocks
    space[0] = 1;
    space[25] = 1;  // two formats
    space[26] = 1;  // the second in use
    space[128 + 2] = 9;
    space[132 + 2] = 12;
  }

  static FakeNvme& Of(NvmePassThruProtocol* self) { return *reinterpret_cast<FakeNvme*>(self); }
  static Status EFIAPI PassThru(NvmePassThruProtocol* self, uint32_t id, NvmeCommandPacket* packet, EventHandle) {
    FakeNvme& nvme = Of(self);
    nvme.commands.push_back(*packet->command);
    if ((packet->command->cdw0 & 0xFF) == 0x80) return nvme.formatStatus;
    const bool controllerData = packet->command->cdw10 == 1;
    ByteVector data = controllerData ? nvme.controller : id == 1 ? nvme.space : ByteVector(4096);
    std::memcpy(packet->transferBuffer, data.data(), packet->transferLength);
    return EFI_SUCCESS;
  }
  static Status EFIAPI NextNamespace(NvmePassThruProtocol*, uint32_t* id) {
    if (*id == NvmePassThruProtocol::kFirstNamespace) {
      *id = 1;
    } else if (*id < 2) {
      ++*id;
    } else {
      return EFI_NOT_FOUND;
    }
    return EFI_SUCCESS;
  }
};

TEST_F(SecureEraseTest, TheListHoldsTheLiveNamespacesAndTheSsdsInPortOrder) {
  FakeNvme nvme;
  Handle controller = HandleWithPath(DevicePath().Append(PciNode{0, 4}));
  InstallInterface(controller, NvmePassThruProtocol::kGuid, &nvme.protocol);
  InstallInterface(controller, NvmeControllerProtocol::kGuid, nullptr);

  FakeAtaDrive onPort5, onPort2, spinning(5400);
  onPort5.record.handle = HandleWithPath(DevicePath().Append(PciNode{2, 31}).Append(SataNode{5, 0xFFFF, 0}));
  onPort2.record.handle = HandleWithPath(DevicePath().Append(PciNode{2, 31}).Append(SataNode{2, 0xFFFF, 0}));
  spinning.record.handle = HandleWithPath(DevicePath().Append(PciNode{2, 31}).Append(SataNode{1, 0xFFFF, 0}));
  onPort5.record.next = &spinning.record;
  spinning.record.next = &onPort2.record;
  AtaBusProtocol bus{{}, &onPort5.record};
  InstallProtocol(bus);

  const tools::SecureEraseList drives = tools::BuildSecureEraseList();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].portLabel, u"SATA3");
  EXPECT_EQ(drives[1].portLabel, u"NVMe1");
  EXPECT_EQ(drives[2].portLabel, u"SATA6");
  const SecureEraseDevice& namespaceOne = drives[1];
  EXPECT_EQ(namespaceOne.formatCount, 2);
  EXPECT_EQ(namespaceOne.CapacityText(), u"16MB");  // 4096 blocks of 4 KiB
  // Without PCI I/O there is nothing to tell that the controller may format.
  EXPECT_EQ(namespaceOne.status, tools::DriveStatus::kNotSupported);
  EXPECT_EQ(nvme.commands[0].cdw0, 6u);
  EXPECT_EQ(nvme.commands[0].cdw10, 1u);
  EXPECT_EQ(nvme.commands[0].flags, NvmeCommand::kCdw10Valid);
}

struct FakePci {
  PciIoProtocol protocol{};
  std::array<uint16_t, 32> words{};
  static Status EFIAPI Read(PciIoProtocol* self, uint32_t, uint32_t offset, size_t, void* buffer) {
    *static_cast<uint16_t*>(buffer) = reinterpret_cast<FakePci*>(self)->words[offset / 2];
    return EFI_SUCCESS;
  }
  FakePci(uint16_t vendor, uint16_t device, uint16_t subsystem) {
    protocol.PciRead = Read;
    words[0] = vendor;
    words[1] = device;
    words[22] = vendor;
    words[23] = subsystem;
  }
};

TEST_F(SecureEraseTest, TheEraseKindFollowsTheControllerAndTheFormatAsksForIt) {
  const struct {
    uint16_t vendor, device, subsystem;
    uint8_t formatAttributes;
    tools::EraseKind kind;
  } cases[] = {
      {0x144D, 0xA808, 0x0001, 1u << 2, tools::EraseKind::kCryptographic},
      {0x144D, 0xA808, 0x0001, 0, tools::EraseKind::kUserData},
      {0x8086, 0x2522, 0x3806, 1u << 2, tools::EraseKind::kUserData},
      {0x8086, 0x2522, 0x3808, 1u << 2, tools::EraseKind::kCryptographic},
  };
  for (const auto& c : cases) {
    FakeNvme nvme;
    nvme.controller[524] = c.formatAttributes;
    FakePci pci(c.vendor, c.device, c.subsystem);
    Handle handle = HandleWithPath(DevicePath().Append(PciNode{0, 4}));
    InstallInterface(handle, PciIoProtocol::kGuid, &pci.protocol);
    SecureEraseDevice device;
    device.namespaceId = 1;
    device.passThru = &nvme.protocol;
    ASSERT_TRUE(tools::FillNvmeDeviceEntry(device, nvme.controller, nvme.space, handle));
    EXPECT_EQ(device.kind, c.kind) << std::hex << c.device << " " << c.subsystem;
    EXPECT_EQ(device.status, tools::DriveStatus::kReady);

    device.chosenFormat = 1;
    EXPECT_EQ(tools::SecureEraseSelected(device), tools::kErased);
    ASSERT_EQ(nvme.commands.size(), 1u);
    EXPECT_EQ(nvme.commands[0].cdw0, 0x80u);
    EXPECT_EQ(nvme.commands[0].cdw10, static_cast<uint32_t>(c.kind) << 9 | 1u);
    nvme.formatStatus = EFI_DEVICE_ERROR;
    EXPECT_EQ(tools::SecureEraseSelected(device), tools::kEraseNotSupported);
  }
}

TEST_F(SecureEraseTest, ANamespaceOffersItsCountPlusOneFormatsAndNeverMoreThanSixteen) {
  FakeNvme nvme;
  Handle handle = HandleWithPath(DevicePath().Append(PciNode{0, 4}));
  for (const auto& [countByte, offered] : {std::pair{0, 1}, {1, 2}, {15, 16}, {63, 16}, {255, 16}}) {
    nvme.space[25] = static_cast<uint8_t>(countByte);
    SecureEraseDevice device;
    ASSERT_TRUE(tools::FillNvmeDeviceEntry(device, nvme.controller, nvme.space, handle));
    EXPECT_EQ(device.formatCount, offered) << countByte;
  }
}

TEST_F(SecureEraseTest, FormatSizesAndProgressRead) {
  const StringView four = u"%d KB (RAID mode can not be supported)";
  EXPECT_EQ(tools::LbaFormatText(9, four), u"512 B");
  EXPECT_EQ(tools::LbaFormatText(12, four), u"4 KB (RAID mode can not be supported)");
  EXPECT_EQ(tools::LbaFormatText(13, four), u"8 KB");
  EXPECT_EQ(tools::LbaFormatText(30, four), u"1 GB");
  // The percentage is not capped: an erase that outlasts its estimate passes 100.
  EXPECT_EQ(tools::ErasePercent(480, 480), 0u);
  EXPECT_EQ(tools::ErasePercent(480, 240), 50u);
  EXPECT_EQ(tools::ErasePercent(480, -48), 110u);
}

// Setup over one NVMe drive of 64 MiB whose namespace offers four formats: 512-byte and 4 KiB sectors, each bare and
// with 8 bytes of metadata.
class SecureErasePageTest : public DriverTest {
 protected:
  // The language setup starts in; empty leaves the firmware's own.
  virtual std::string Language() const { return {}; }

  void SetUp() override {
    DriverTest::SetUp();
    if (!Language().empty()) {
      firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(Language()));
    }
    nvme.space[25] = 3;  // four formats
    nvme.space[26] = 0;
    for (size_t i = 0; i < 4; ++i) {
      nvme.space[128 + 4 * i] = i % 2 == 0 ? 0 : 8;
      nvme.space[128 + 4 * i + 2] = i < 2 ? 9 : 12;
    }
    nvme.space[8] = 0x00;
    nvme.space[9] = 0x00;
    nvme.space[10] = 0x02;  // 2^17 blocks of 512 bytes
    nvme.controller[524] = 1u << 2;
    path = DevicePath().Append(PciNode{0, 4});
    InstallInterface(controller, DevicePathProtocol::kGuid, path.get());
    InstallInterface(controller, PciIoProtocol::kGuid, &pci.protocol);
    InstallInterface(controller, NvmePassThruProtocol::kGuid, &nvme.protocol);
    InstallInterface(controller, NvmeControllerProtocol::kGuid, nullptr);
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return gui::InsideRun() && gui::CurrentRun().currentFormPage != nullptr; }));
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
    firmware.Press(Key::Down, Key::Enter);
    ASSERT_EQ(gui::CurrentRun().shownPage, gui::CurrentRun().secureErasePage);
  }
  void TearDown() override {
    gui::QuitSetup(false);
    firmware.RunUntil([this] { return !firmware.Running(); });
  }

  FakeNvme nvme;
  FakePci pci{0x144D, 0xA808, 0x0001};
  DevicePath path;
  Handle controller = nullptr;
};

TEST_F(SecureErasePageTest, ARowTellsASmallDriveInMegabytesWithItsTextInTheMiddleOfTheRow) {
  constexpr uint32_t kFirstCapacityCell = 65540;  // the object id of a row's capacity cell
  gui::GuiNode* capacity = gui::NodeFindByObjectId(gui::CurrentRun().secureErasePage, kFirstCapacityCell);
  ASSERT_NE(capacity, nullptr);
  auto* cell = static_cast<CStaticText*>(capacity->widget);
  EXPECT_EQ(cell->Label()->Text(), u"64MB");
  const CView* row = capacity->parent->View();
  const CView* text = cell->Label()->GetView();
  EXPECT_NEAR(text->ScreenY() + text->GetHeight() / 2.0, row->ScreenY() + row->GetHeight() / 2.0, 1.0);
}

// The formats of one sector size differ in their metadata, and say so; the warnings before an erase answer Enter
// alone with Cancel.
TEST_F(SecureErasePageTest, TheFormatsAreToldApartAndEnterAloneEndsTheWarnings) {
  const auto focused = [] { return CPointerDispatcher::Instance().FocusManager().CurrentView(); };
  firmware.Press(Key::Enter);  // the drive
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  const auto* formats = static_cast<const COptionList*>(focused()->GetOwner());
  std::vector<String> rows;
  for (int32_t i = 0; i < formats->RowCount(); ++i) rows.push_back(formats->Row(i)->Label()->Text());
  EXPECT_THAT(rows, ElementsAre(u"512 B", u"512 B, 8 B metadata", u"4 KB (RAID mode can not be supported)",
                                u"4 KB (RAID mode can not be supported), 8 B metadata"));

  firmware.Press(Key::Down, Key::Down, Key::Enter);  // 4 KB
  const gui::PopupDialog* warning = gui::PopupDialog::Innermost();
  ASSERT_NE(warning, nullptr);
  ASSERT_EQ(warning->ButtonCount(), 2u);
  EXPECT_EQ(focused(), warning->Button(1)->GetView());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());

  // Past the first warning by its OK, the last one waits on Cancel too.
  firmware.Press(Key::Enter, Key::Enter, Key::Left, Key::Enter);
  warning = gui::PopupDialog::Innermost();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(focused(), warning->Button(1)->GetView());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  EXPECT_TRUE(std::none_of(nvme.commands.begin(), nvme.commands.end(),
                           [](const NvmeCommand& command) { return (command.cdw0 & 0xFF) == 0x80; }));
}

// The format list in each language: a size reads in the one unit style of the list, whichever row says more.
class SecureEraseLanguageTest : public SecureErasePageTest, public testing::WithParamInterface<const char*> {
 protected:
  std::string Language() const override { return GetParam(); }
};

TEST_P(SecureEraseLanguageTest, TheFormatSizesReadInOneUnitStyle) {
  firmware.Press(Key::Enter);  // the drive
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  const auto* formats =
      static_cast<const COptionList*>(CPointerDispatcher::Instance().FocusManager().CurrentView()->GetOwner());
  ASSERT_EQ(formats->RowCount(), 4);
  for (int32_t i = 0; i < formats->RowCount(); ++i) {
    const String row = formats->Row(i)->Label()->Text();
    EXPECT_TRUE(row.starts_with(i < 2 ? u"512 B" : u"4 KB")) << "row " << i << " in " << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SecureEraseLanguageTest,
                         testing::Values("en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU",
                                         "ko-KR"));

// Esc answers the topmost popup as Cancel: the format list, each warning, then the leave question; from the list of
// drives it asks whether to leave the page.
TEST_F(SecureErasePageTest, EscCancelsTheTopmostPopupAndLeavesThePage) {
  gui::GuiRun& run = gui::CurrentRun();
  firmware.Press(Key::Enter);  // the drive: its formats
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  EXPECT_EQ(run.shownPage, run.secureErasePage);

  firmware.Press(Key::Enter, Key::Enter);  // a format, then the first warning
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Enter, Key::Enter, Key::Left, Key::Enter);  // on to the last warning
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  // Enter after Esc picks the drive again rather than confirming a warning.
  firmware.Press(Key::Enter);
  EXPECT_TRUE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_TRUE(std::none_of(nvme.commands.begin(), nvme.commands.end(),
                           [](const NvmeCommand& command) { return (command.cdw0 & 0xFF) == 0x80; }));

  firmware.Press(Key::Esc);  // the page: do you want to leave?
  ASSERT_TRUE(gui::PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);  // No
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  EXPECT_EQ(run.shownPage, run.secureErasePage);
  firmware.Press(Key::Esc, Key::Enter);  // Yes is the default
  EXPECT_FALSE(gui::PopupDialog::AnyOpen());
  EXPECT_NE(run.shownPage, run.secureErasePage);
}

}  // namespace
}  // namespace foyer::test
