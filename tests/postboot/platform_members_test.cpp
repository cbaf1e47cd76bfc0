// The platform's members of the hooks: signature lists, address texts, the secure-boot state, the setup access
// request, board commands, and legacy groups against a Legacy BIOS of the test's own.

#include "postboot/hooks/platform_members.h"

#include "board/forms/main_form_set.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/core/mapping.h"
#include "guisetup/core/special_options.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "platform/base/hex.h"
#include "platform/protocols/boot_events.h"
#include "platform/protocols/drive_security.h"
#include "platform/protocols/legacy_bios.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/uefi/acpi.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/boot/legacy_names.h"
#include "postboot/boot/option_names.h"
#include "postboot/handshake/handshake.h"
#include "postboot/hooks/boot_members.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "tests/support/firmware_test.h"
#include "textui/screen/screen.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

constexpr Guid kX509 = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr Guid kSha256 = "C1C41626-504C-4092-ACA9-41F936934328"_guid;
constexpr Guid kUnknownType = "00000000-1111-2222-3333-444444444444"_guid;

// One EFI_SIGNATURE_LIST of `count` signatures of `signatureSize` bytes; the list size can be forced.
ByteVector SignatureList(const Guid& type, uint32_t signatureSize, uint32_t count, uint8_t fill = 0x5A,
                         std::optional<uint32_t> listSize = std::nullopt) {
  const uint32_t size = listSize.value_or(28 + signatureSize * count);
  ByteVector list(std::max<uint32_t>(size, 28), fill);
  std::memcpy(list.data(), &type, sizeof(type));
  std::memcpy(&list[16], &size, 4);
  const uint32_t header = 0;
  std::memcpy(&list[20], &header, 4);
  std::memcpy(&list[24], &signatureSize, 4);
  list.resize(size < 28 ? 28 : size);
  return list;
}

ByteVector Joined(std::initializer_list<ByteVector> parts) {
  ByteVector all;
  for (const ByteVector& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SignatureListsTest, OnlyWholeListsOfKnownTypesWithFittingSignaturesPass) {
  const ByteVector good = SignatureList(kSha256, 48, 2);
  ByteVector cut = SignatureList(kSha256, 48, 4);
  cut.resize(60);
  struct Case {
    const char* story;
    ByteVector data;
    Status expected;
    uint32_t count;
  } cases[] = {
      {"two signatures", good, EFI_SUCCESS, 2},
      {"a list of 44 bytes", SignatureList(kSha256, 16, 1), EFI_SECURITY_VIOLATION, 0},
      {"an unknown type", SignatureList(kUnknownType, 48, 1), EFI_SECURITY_VIOLATION, 0},
      {"a signature of no data", SignatureList(kSha256, 16, 3), EFI_SECURITY_VIOLATION, 0},
      {"a signature size of 0", SignatureList(kSha256, 0, 0, 0, 60), EFI_SECURITY_VIOLATION, 0},
      {"a signature beyond its list", SignatureList(kSha256, 400, 1, 0, 100), EFI_SECURITY_VIOLATION, 0},
      {"a last list longer than the data, after a good one", Joined({good, cut}), EFI_SUCCESS, 2},
      {"only a cut list", cut, EFI_SECURITY_VIOLATION, 0},
      {"a header cut short", ByteVector(10, 0), EFI_SECURITY_VIOLATION, 0},
  };
  for (const Case& c : cases) {
    uint32_t count = 99;
    EXPECT_EQ(ValidateSignatureLists(c.data, count), c.expected) << c.story;
    EXPECT_EQ(count, c.count) << c.story;
  }
}

TEST(Ipv4TextTest, FourPartsOfAtMostThreeDigitsAndNotAllZero) {
  struct Case {
    StringView text;
    Status expected;
    std::array<uint8_t, 4> bytes;
  } cases[] = {
      {u"192.168.1.10", EFI_SUCCESS, {192, 168, 1, 10}},
      {u"10.0.0.1", EFI_SUCCESS, {10, 0, 0, 1}},
      {u"0.0.0.0", EFI_INVALID_PARAMETER, {}},
      {u"256.1.1.1", EFI_INVALID_PARAMETER, {}},
      {u"1..2.3", EFI_INVALID_PARAMETER, {}},
      {u"1.2.3.", EFI_INVALID_PARAMETER, {}},
      {u".1.2.3", EFI_INVALID_PARAMETER, {}},
      {u"1.2.3.4.5", EFI_INVALID_PARAMETER, {}},
      {u"1.2.3.x", EFI_INVALID_PARAMETER, {}},
      {u"1.2.3.1000", EFI_INVALID_PARAMETER, {}},
      {u"", EFI_INVALID_PARAMETER, {}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 4> bytes{7, 7, 7, 7};
    EXPECT_EQ(ParseIpv4Text(bytes, c.text), c.expected) << ToAscii(String(c.text));
    EXPECT_EQ(bytes, c.bytes) << ToAscii(String(c.text));
  }
}

class PlatformMembersTest : public DriverTest {
 protected:
  static constexpr Guid kSecurityDatabase = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"_guid;
  static constexpr VariableName kSecureVarPresent{u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid};
  static constexpr VariableName kAccessRequest{u"AcceVar", "00195627-6276-4692-9922-4CDA9CF27B1D"_guid};
  static constexpr VariableName kSystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};
};

TEST_F(PlatformMembersTest, SecureBootKeysAreComparedWithTheirDefaults) {
  const ByteVector list = SignatureList(kX509, 80, 1);
  firmware.runtime.Set({u"PK", kGlobalVariableGuid}, kPersistentRuntime, list);
  firmware.runtime.Set({u"PKDefault", kGlobalVariableGuid}, kVolatileBoot, list);
  firmware.runtime.Set({u"db", kSecurityDatabase}, kPersistentRuntime, Joined({list, SignatureList(kSha256, 48, 1)}));
  firmware.runtime.Set({u"dbDefault", kGlobalVariableGuid}, kVolatileBoot, list);
  firmware.runtime.Set({u"dbx", kSecurityDatabase}, kPersistentRuntime, SignatureList(kUnknownType, 48, 1));
  firmware.runtime.Set({u"dbxDefault", kGlobalVariableGuid}, kVolatileBoot, SignatureList(kUnknownType, 48, 1));
  // A damaged KEK is present, and no more.
  firmware.runtime.Set({u"KEK", kGlobalVariableGuid}, kPersistentRuntime, SignatureList(kX509, 400, 1, 0, 100));

  RunHook(HOOK_AFTER_LOAD_DEFAULTS);

  // dbx, dbt, dbr, db, KEK, PK
  EXPECT_EQ(firmware.runtime.Get(kSecureVarPresent), (ByteVector{1, 0, 0, 3, 1, 2}));
}

TEST_F(PlatformMembersTest, AnAccessRequestOfTheOperatingSystemOpensNoPasswordGate) {
  for (const uint32_t attributes : {kPersistentBoot, kPersistentRuntime}) {
    SystemAccessLevel = AccessLevel::kUndecided;
    SetupRequested = false;
    firmware.runtime.Set(kSystemAccess, kVolatileBoot, {});
    firmware.runtime.Set(kAccessRequest, attributes, BytesOf(uint32_t{0x17}));

    EXPECT_EQ(RunEngineEntryHook(), 0);

    EXPECT_TRUE(SetupRequested);
    EXPECT_EQ(firmware.runtime.Get(kAccessRequest), (ByteVector{0x11, 0, 0, 0}));
    const bool fromOs = attributes == kPersistentRuntime;
    EXPECT_EQ(SystemAccessLevel, fromOs ? AccessLevel::kUndecided : AccessLevel::kGranted);
    EXPECT_EQ(firmware.runtime.Get(kSystemAccess), fromOs ? ByteVector{} : ByteVector{0});
  }
}

struct BoardChannel {
  BoardCommandProtocol protocol{};
  std::vector<ByteVector> requests;
  uint16_t answer = 0;
};
BoardChannel* Channel = nullptr;

TEST_F(PlatformMembersTest, BoardCommandsAreBoundedAndARefusalIsReported) {
  BoardChannel channel;
  Channel = &channel;
  channel.protocol.SetSession = Efi([](BoardCommandProtocol*, uint8_t, uint32_t) { return EFI_SUCCESS; });
  channel.protocol.Transact = Efi([](const void* request, uint32_t length, uint32_t, void* response, uint32_t*) {
    Channel->requests.emplace_back(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
    std::memcpy(response, &Channel->answer, 2);
    return EFI_SUCCESS;
  });
  ASSERT_EQ(InstallProtocol(channel.protocol), EFI_SUCCESS);

  EXPECT_EQ(SendBoardCommand(0x1240000, ByteVector(1020, 1)), EFI_SUCCESS);
  EXPECT_EQ(channel.requests.back().size(), 1024u);
  EXPECT_EQ(SendBoardCommand(0x1240000, ByteVector(1021, 1)), EFI_INVALID_PARAMETER);
  EXPECT_EQ(channel.requests.size(), 1u);
  channel.answer = 1;
  EXPECT_EQ(SendBoardCommand(0x1240000, ByteVector(1, 2)), EFI_ACCESS_DENIED);
  Channel = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Legacy groups

struct FakeLegacyBios {
  LegacyBiosProtocol protocol{};
  std::vector<BbsTableEntry> table;
  ByteVector hdd;  // the IDE channel records
  std::vector<ByteVector> booted;
  bool tableReadable = true;
};
FakeLegacyBios* Bios = nullptr;

class LegacyGroupsTest : public DriverTest {
 protected:
  static constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
  static constexpr VariableName kDefaultLegacyDevOrder{u"DefaultLegacyDevOrder",
                                                       "3C4EAD08-45AE-4315-8D15-A60EAA8CAF69"_guid};

  void SetUp() override {
    DriverTest::SetUp();
    Bios = &bios;
    bios.protocol.GetBbsInfo =
        Efi([](LegacyBiosProtocol*, uint16_t* hdd, void** info, uint16_t* count, BbsTableEntry** table) -> Status {
          if (!Bios->tableReadable) return EFI_DEVICE_ERROR;
          *hdd = static_cast<uint16_t>(Bios->hdd.size() / hdd_info::kEntrySize);
          *info = Bios->hdd.empty() ? nullptr : Bios->hdd.data();
          *count = static_cast<uint16_t>(Bios->table.size());
          *table = Bios->table.data();
          return EFI_SUCCESS;
        });
    bios.protocol.LegacyBoot = Efi([](LegacyBiosProtocol*, const DevicePathProtocol* path, uint32_t, const void*) {
      const DevicePath copy = CloneDevicePath(path);
      Bios->booted.push_back(ByteVector(copy.View().begin(), copy.View().end()));
      return EFI_DEVICE_ERROR;
    });
    bios.table.resize(8);
    for (BbsTableEntry& entry : bios.table) entry = {bbs_priority::kIgnore, {}, 0, {}, 0};
    ASSERT_EQ(InstallProtocol(bios.protocol), EFI_SUCCESS);
  }
  void TearDown() override { Bios = nullptr; }

  // A device of type `type` at BBS index `index`, on a handle of its own.
  void AddDevice(uint16_t index, uint16_t type) {
    Handle handle = nullptr;
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(index)});
    paths.push_back(path);
    InstallInterface(handle, DevicePathProtocol::kGuid, paths.back().get());
    bios.table[index] = {bbs_priority::kUnprioritized, {}, type, {}, reinterpret_cast<uint64_t>(handle)};
  }

  // Two devices of type 2 at BBS indexes 4 and 7 and one of type 3 at 5, and two legacy options in the boot order,
  // Boot0001 then Boot0002, of those types.
  void PutTwoLegacyOptions(uint16_t firstType, uint16_t secondType) {
    for (uint16_t index : {4, 7}) AddDevice(index, 2);
    AddDevice(5, 3);
    PutLegacyOption(1, firstType);
    PutLegacyOption(2, secondType);
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, ByteVector{1, 0, 2, 0});
  }

  // One legacy option, the only one to boot, whose group holds devices 3, 4 and 7 of type 2; 3 is disabled and
  // stands first in the stored order.
  void PutAGroupWithADisabledDevice() {
    for (uint16_t index : {3, 4, 7}) AddDevice(index, 2);
    PutLegacyOption(1, 2);
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
    firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Group(2, {0xFF03, 4, 7}));
    firmware.runtime.Set(kDisabledDevsVariable, kPersistentBoot, paths[0].View());  // device 3
  }

  // The legacy order as setup holds it.
  static ByteVector CachedLegacyOrder() {
    const ByteSpan value = CurrentValues()->Value(kLegacyDevOrderVariable);
    return ByteVector(value.begin(), value.end());
  }

  // A device at BBS index `index` on a handle of its own with that path.
  Handle AddDeviceAt(uint16_t index, uint16_t type, const DevicePath& path) {
    Handle handle = nullptr;
    paths.push_back(path);
    InstallInterface(handle, DevicePathProtocol::kGuid, paths.back().get());
    bios.table[index] = {bbs_priority::kUnprioritized, {}, type, {}, reinterpret_cast<uint64_t>(handle)};
    return handle;
  }

  // The option ROM's description of a device, in the real-mode area.
  void Describe(uint16_t index, uint16_t segment, uint16_t offset, std::string_view text) {
    uint8_t* address = bios.table[index].reserved1;
    std::memcpy(address + 6, &offset, 2);
    std::memcpy(address + 8, &segment, 2);
    const uint64_t at = uint64_t{segment} * 16 + offset;
    for (size_t i = 0; i < text.size(); ++i) firmware.lowMemory[at + i] = static_cast<uint8_t>(text[i]);
    firmware.lowMemory[at + text.size()] = 0;
  }

  void PutLegacyOption(uint16_t number, uint16_t type) {
    DevicePath path;
    path.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{type, 0}));
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(1, u"Hard Disk", path, {}));
  }

  static ByteVector Group(uint32_t type, std::vector<uint16_t> entries) {
    ByteVector group(6);
    std::memcpy(group.data(), &type, 4);
    const uint16_t length = static_cast<uint16_t>(2 + 2 * entries.size());
    std::memcpy(&group[4], &length, 2);
    const ByteSpan bytes = ElementBytes(entries);
    group.insert(group.end(), bytes.begin(), bytes.end());
    return group;
  }

  FakeLegacyBios bios;
  std::deque<DevicePath> paths;
};

TEST_F(LegacyGroupsTest, GroupsAreAttachedOrderedAndBootedWithTheirPriorities) {
  PutAGroupWithADisabledDevice();

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  // The disabled device goes behind the others and never boots.
  EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), Group(2, {4, 7, 0xFF03}));
  const BootOptionRecord* record = FindBootOption(1);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->MemberCount(), 3u);
  EXPECT_EQ(record->members[0].bbsIndex, 4);

  // The option ROMs may leave the console in another mode; after the failed boot, POST's text geometry is back.
  PostTextGeometry = {kFallbackScreenColumns, kFallbackScreenRows};
  ScreenColumns = kDefaultScreenColumns;
  ScreenRows = kDefaultScreenRows;
  BootOptionByNumber(1);
  EXPECT_EQ(ScreenColumns, kFallbackScreenColumns);
  EXPECT_EQ(ScreenRows, kFallbackScreenRows);
  const auto priority = [this](size_t index) { return uint16_t{bios.table[index].bootPriority}; };
  EXPECT_EQ(priority(4), 0);
  EXPECT_EQ(priority(7), 1);
  EXPECT_EQ(priority(3), bbs_priority::kDoNotBoot);
  // The first device failed, so each further member gets its own attempt.
  EXPECT_EQ(bios.booted.size(), 3u);

  // Once "DisabledDevs" no longer lists it, the device is enabled again.
  firmware.runtime.Set(kDisabledDevsVariable, kPersistentBoot, {});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), Group(2, {4, 7, 3}));
}

// An ATA drive that only notes its freeze, and the platform's ACPI tables as a count of installed ones.
struct FreezableDrive {
  HddSecurityProtocol security{};
  int freezes = 0;
  FreezableDrive() {
    security.FreezeLock = Efi([](HddSecurityProtocol* self) -> Status {
      ++reinterpret_cast<FreezableDrive*>(self)->freezes;
      return EFI_SUCCESS;
    });
  }
};
struct CountingAcpi {
  AcpiTableProtocol protocol{
      Efi([](AcpiTableProtocol*, const void* table, size_t, size_t* key) -> Status {
        LastStatus = static_cast<const BgrtTable*>(table)->status;
        *key = ++Installed;
        return EFI_SUCCESS;
      }),
      Efi([](AcpiTableProtocol*, size_t) -> Status {
        --Installed;
        return EFI_SUCCESS;
      }),
  };
  static inline int Installed = 0;
  static inline uint8_t LastStatus = 0xFF;  // of the last table installed
};

TEST_F(LegacyGroupsTest, ALegacyBootStartsWithTheDrivesFrozenAndWithoutTheLogoTable) {
  FreezableDrive drive;
  Handle driveHandle = nullptr;
  ASSERT_EQ(InstallProtocol(driveHandle, drive.security), EFI_SUCCESS);
  CountingAcpi acpi;
  CountingAcpi::Installed = 0;
  ASSERT_EQ(InstallProtocol(acpi.protocol), EFI_SUCCESS);
  static const uint8_t logo[54] = {'B', 'M'};
  InstallBgrtTable(logo, 0, 0);
  ASSERT_EQ(CountingAcpi::Installed, 1);
  static int tablesAtBoot = -1, freezesAtBoot = -1;
  static FreezableDrive* watched = nullptr;
  watched = &drive;
  bios.protocol.LegacyBoot = Efi([](LegacyBiosProtocol*, const DevicePathProtocol*, uint32_t, const void*) {
    tablesAtBoot = CountingAcpi::Installed;
    freezesAtBoot = watched->freezes;
    return EFI_DEVICE_ERROR;
  });
  AddDevice(3, 2);
  PutLegacyOption(1, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  BootOptionByNumber(1);
  EXPECT_EQ(freezesAtBoot, 1);
  EXPECT_EQ(tablesAtBoot, 0);
  EXPECT_EQ(CountingAcpi::Installed, 1) << "back after the attempt";
  EXPECT_EQ(CountingAcpi::LastStatus, 0) << "and no longer marked displayed";
}

TEST_F(LegacyGroupsTest, TheHandshakePassesOverALegacyOptionWhoseFirstDeviceIsDisabled) {
  AddDevice(3, 2);
  AddDevice(4, 3);
  PutLegacyOption(1, 2);
  PutLegacyOption(2, 3);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, ElementBytes(std::vector<uint16_t>{1, 2}));
  firmware.runtime.Set(GlobalVariable(u"Timeout"), kPersistentRuntime, BytesOf(uint16_t{0}));
  ByteVector order = Group(2, {0xFF03});  // its only device was disabled in setup
  const ByteVector second = Group(3, {4});
  order.insert(order.end(), second.begin(), second.end());
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, order);
  firmware.runtime.Set(kDisabledDevsVariable, kPersistentBoot, paths[0].View());
  firmware.Start([] { PostHandshake(); });
  ASSERT_TRUE(firmware.RunUntil([] { return gui::InsideRun(); }));
  DevicePath enabled;
  enabled.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{3, 0}));
  ASSERT_FALSE(bios.booted.empty());
  for (const ByteVector& booted : bios.booted) {
    EXPECT_EQ(booted, ByteVector(enabled.View().begin(), enabled.View().end())) << "only the enabled device's option";
  }
}

TEST_F(LegacyGroupsTest, ABootHandedBackToThePlatformStartsWithTheDrivesFrozen) {
  for (const bool legacy : {false, true}) {
    Reboot();
    FreezableDrive drive;
    Handle driveHandle = nullptr;
    ASSERT_EQ(InstallProtocol(driveHandle, drive.security), EFI_SUCCESS);
    static FreezableDrive* watched = nullptr;
    static int freezesAtLaunch = -1;
    watched = &drive;
    freezesAtLaunch = -1;
    AlternativeLaunchProtocol launcher{Efi([]() -> Status {
      freezesAtLaunch = watched->freezes;
      return EFI_SUCCESS;
    })};
    Handle launcherHandle = nullptr;
    ASSERT_EQ(InstallProtocol(launcherHandle, launcher), EFI_SUCCESS);
    DevicePath path;
    if (legacy) {
      path.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{2, 0}));
    } else {
      path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 9});
    }
    BootFlowValue = kBootFlowHandBack;
    EXPECT_EQ(LaunchDevicePath(&path, {}, true), EFI_SUCCESS);
    BootFlowValue = 0;
    EXPECT_EQ(freezesAtLaunch, 1) << legacy;
  }
}

TEST_F(LegacyGroupsTest, ADamagedOrderIsNeitherReadPastNorWritten) {
  AddDevice(3, 2);
  PutLegacyOption(1, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  const ByteVector good = Group(2, {3});
  ByteVector beyond = Group(2, {3});
  beyond[4] = 40;  // its entries would run past the variable
  ByteVector odd = Group(2, {3});
  odd[4] = 3;
  ByteVector tiny = Group(2, {3});
  tiny[4] = 0;
  for (const ByteVector& damaged : {beyond, odd, tiny, Joined({ByteVector{2, 0, 0}, good})}) {
    firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, damaged);
    EnumerateBootOptions();
    EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), damaged);
    EXPECT_EQ(firmware.runtime.Get(kBootOrder), (ByteVector{1, 0}));
  }
}

TEST_F(LegacyGroupsTest, DefaultOrdersAreMatchedGroupByGroupAndImagesFollowTheBootOrder) {
  PutTwoLegacyOptions(2, 3);
  const ByteVector stored = Joined({Group(2, {4, 7}), Group(3, {5})});
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, stored);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(firmware.runtime.Get(kLegacyDevOrderName), stored);

  // Each stored group takes the default group of its type that stands for it, in the stored order.
  const ByteVector defaults = Joined({Group(3, {5}), Group(2, {7, 4})});
  EXPECT_EQ(BuildDefaultLegacyDevOrder(defaults), Joined({Group(2, {7, 4}), Group(3, {5})}));
  EXPECT_EQ(BuildDefaultLegacyDevOrder(Group(2, {7, 4})), std::nullopt);  // another size
  ByteVector damaged = defaults;
  damaged[4] = 0;
  EXPECT_EQ(BuildDefaultLegacyDevOrder(damaged), std::nullopt);
  // A default without a group for a stored one gives the stored order back.
  EXPECT_EQ(BuildDefaultLegacyDevOrder(Joined({Group(6, {5}), Group(2, {7, 4})})), stored);

  ByteVector order;
  ASSERT_EQ(ReorderLegacyDevOrder(order, Joined({Group(3, {5}), Group(2, {7, 4})})), EFI_SUCCESS);
  EXPECT_EQ(order, Joined({Group(2, {7, 4}), Group(3, {5})}));
  EXPECT_EQ(FindBootOption(2)->groupOffset, Group(2, {7, 4}).size());
  EXPECT_EQ(ReorderLegacyDevOrder(order, damaged), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(order, Joined({Group(2, {7, 4}), Group(3, {5})}));
}

TEST_F(LegacyGroupsTest, ADriverStoresTheLegacyOrderThroughTheBrowserForTheOptionChosenBefore) {
  PutTwoLegacyOptions(3, 2);
  const ByteVector stored = Joined({Group(3, {5}), Group(2, {4, 7})});
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, stored);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  SelectLegacyGroupOption(1);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);  // the lists are rebuilt before the driver is called

  // The driver's bytes as configuration text: VALUE is the little-endian number of the whole order.
  const ByteVector edited = Joined({Group(3, {5}), Group(2, {7, 4})});
  String text = u"OFFSET=0&WIDTH=" + BytesToHexText(BytesOf(static_cast<uint8_t>(edited.size()))) + u"&VALUE=" +
                BytesToHexText(edited);
  const auto store = [&] {
    FormBrowser2Protocol& browser = EngineFormBrowser();
    size_t size = (text.size() + 1) * sizeof(char16_t);
    const bool was = std::exchange(CallbackActive, true);  // as while a driver's callback runs
    const Status status = browser.BrowserCallback(&browser, &size, text.data(), false, &kLegacyDevOrderName.guid,
                                                  kLegacyDevOrderName.name);
    CallbackActive = was;
    return status;
  };
  ASSERT_EQ(store(), EFI_SUCCESS);
  EXPECT_EQ(CachedLegacyOrder(), edited);
  EXPECT_EQ(SelectedLegacyOption(), FindBootOption(2));

  // Once the chosen option has left the boot list, nothing is stored.
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, ByteVector{1, 0});
  firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 2)), kPersistentRuntime, {});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(FindBootOption(2), nullptr);
  const ByteVector before = CachedLegacyOrder();
  text = u"OFFSET=0&WIDTH=2&VALUE=0003";
  EXPECT_EQ(store(), EFI_NOT_FOUND);
  EXPECT_EQ(CachedLegacyOrder(), before);
}

TEST_F(LegacyGroupsTest, TheBoardsDefaultOrderIsTheOptimalOneAndADiscardKeepsTheChosenOption) {
  PutTwoLegacyOptions(3, 2);
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Joined({Group(3, {5}), Group(2, {4, 7})}));
  firmware.runtime.Set(kDefaultLegacyDevOrder, kPersistentBoot, Joined({Group(2, {7, 4}), Group(3, {5})}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  const ByteSpan optimal = OptimalDefaults()->Value(kLegacyDevOrderVariable);
  EXPECT_EQ(ByteVector(optimal.begin(), optimal.end()), Joined({Group(3, {5}), Group(2, {7, 4})}));

  SelectLegacyGroupOption(1);
  SetVariableValueAs(kLegacyGroupSizeVariable, 0, uint16_t{0});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(DiscardChanges(false), EFI_SUCCESS);
  EXPECT_EQ(SelectedLegacyOption(), FindBootOption(2));
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(kLegacyGroupSizeVariable, 0), 2);
}

// The same through setup's keys: the user opens the second legacy option's devices from the Boot page and changes
// its first device. "Load Previous Values" (F2) takes the change back and keeps the option chosen with its group's
// size; "Load Optimized Defaults" (F5) brings the board's default order, its groups put in the order of the boot
// options, and F10 stores it.
TEST_F(LegacyGroupsTest, SetupsKeysTakeBackAndLoadTheDefaultLegacyOrderForTheChosenOption) {
  PutTwoLegacyOptions(3, 2);
  const ByteVector stored = Joined({Group(3, {5}), Group(2, {4, 7})});
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, stored);
  firmware.runtime.Set(kDefaultLegacyDevOrder, kPersistentBoot, Joined({Group(2, {7, 4}), Group(3, {5})}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  firmware.Start([] { gui::GuiStart(); });
  ASSERT_TRUE(firmware.RunUntil([] { return gui::InsideRun() && gui::CurrentRun().currentFormPage != nullptr; }));
  const PageRecord* boot = gui::FindPageByFormId(kBootFormId);
  ASSERT_NE(boot, nullptr);
  gui::OpenFormByIndex(boot->pageNumber);
  ASSERT_TRUE(firmware.RunUntil([&] { return gui::CurrentRun().currentFormPageNumber == boot->pageNumber; }));
  // The Boot page's rows that lead to the devices of each legacy option: the second is Boot0002's.
  const PageRecord* devices = gui::FindPageByFormId(board::form::kLegacyGroup);
  ASSERT_NE(devices, nullptr);
  std::vector<gui::GuiNode*> entries;
  gui::ForEachNode(gui::CurrentRun().currentFormPage, [&](gui::GuiNode* node) {
    if (gui::HasItem(*node) && node->item->kind == gui::item_kind::kRowGroup && node->item->control != nullptr &&
        node->item->control->destinationPage == devices->pageNumber)
      entries.push_back(node);
  });
  ASSERT_EQ(entries.size(), 2u);
  gui::GuiNode* entry = entries[1];
  const auto press = [&](gui::GuiNode* row, auto... keys) {
    for (gui::GuiNode* child = row->firstChild; child != nullptr; child = child->nextSibling) {
      if (child->View() != nullptr && child->View()->GetFocusable() && child->widget != nullptr) {
        CApplication::Instance().SetFocusView(child->View());
        break;
      }
    }
    (firmware.Press(keys), ...);
  };
  press(entry, Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([&] { return gui::CurrentRun().currentFormPageNumber == devices->pageNumber; }));
  ASSERT_EQ(SelectedLegacyOption(), FindBootOption(2));
  const auto groupSize = [] { return GetVariableValueAs<uint16_t>(kLegacyGroupSizeVariable, 0).ValueOr(0); };
  EXPECT_EQ(groupSize(), 2);
  const auto hotKey = [&](Key key) {
    firmware.Press(key);
    ASSERT_TRUE(firmware.RunUntil([] { return gui::PopupDialog::AnyOpen(); }));
    firmware.Press(Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([] { return !gui::PopupDialog::AnyOpen(); }));
  };

  // The group's first place takes its second device from the list: the devices swap.
  gui::GuiNode* firstPlace = nullptr;
  gui::ForEachNode(gui::CurrentRun().currentFormPage, [&](gui::GuiNode* node) {
    if (firstPlace == nullptr && gui::HasItem(*node) && node->item->kind == gui::item_kind::kRowGroup &&
        node->item->control != nullptr && node->item->control->variable == kLegacyDevOrderVariable)
      firstPlace = node;
  });
  ASSERT_NE(firstPlace, nullptr);
  press(firstPlace, Key::Enter, Key::Home, Key::Down, Key::Enter);
  ASSERT_EQ(CachedLegacyOrder(), Joined({Group(3, {5}), Group(2, {7, 4})}));
  hotKey(Key::F2);
  EXPECT_EQ(CachedLegacyOrder(), stored);
  EXPECT_EQ(SelectedLegacyOption(), FindBootOption(2));
  EXPECT_EQ(groupSize(), 2);

  hotKey(Key::F5);
  EXPECT_EQ(CachedLegacyOrder(), Joined({Group(3, {5}), Group(2, {7, 4})}));
  EXPECT_EQ(SelectedLegacyOption(), FindBootOption(2));
  EXPECT_EQ(groupSize(), 2);

  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return gui::PopupDialog::AnyOpen(); }));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), Joined({Group(3, {5}), Group(2, {7, 4})}));
}

TEST_F(LegacyGroupsTest, SetupEditsAGroupAndSavesItInTheNewBootOrderWithTheDisabledDevices) {
  for (uint16_t index : {3, 4, 7}) AddDevice(index, 2);
  AddDevice(5, 3);
  PutLegacyOption(1, 3);
  PutLegacyOption(2, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, ByteVector{2, 0, 1, 0});
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Joined({Group(2, {4, 7, 3}), Group(3, {5})}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  SelectLegacyGroupOption(1);  // Boot0002, the second legacy option of the list
  ASSERT_EQ(SelectedLegacyOption(), FindBootOption(2));
  const uint32_t first = FindBootOption(2)->groupOffset + LegacyDevOrderEntry::kHeaderSize;

  // Disabling the first device moves the others up; a position past the group changes nothing.
  const uint16_t marker = BootOrderDisabledMarker;
  ASSERT_EQ(SetVariableValueAs(kLegacyDevOrderVariable, first, marker), EFI_SUCCESS);
  const ByteVector edited = Joined({Group(2, {7, 3, marker}), Group(3, {5})});
  EXPECT_EQ(CachedLegacyOrder(), edited);
  EXPECT_EQ(SetVariableValueAs(kLegacyDevOrderVariable, first + 6, uint16_t{7}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(CachedLegacyOrder(), edited);

  // Boot0001 goes first: the save writes the groups in that order.
  ASSERT_EQ(SetVariableValueAs(kBootOrderVariable, 0, uint16_t{1}), EFI_SUCCESS);
  ASSERT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), (ByteVector{1, 0, 2, 0}));
  EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), Joined({Group(3, {5}), Group(2, {7, 3, 0xFF04})}));
  EXPECT_EQ(firmware.runtime.Get(kDisabledDevsVariable), ByteVector(paths[1].View().begin(), paths[1].View().end()));
  EXPECT_EQ(CachedLegacyOrder(), Joined({Group(3, {5}), Group(2, {7, 3, marker})}));
  EXPECT_EQ(FindBootOption(1)->groupOffset, 0);
  EXPECT_EQ(FindBootOption(2)->groupOffset, Group(3, {5}).size());
}

TEST_F(LegacyGroupsTest, WithoutALegacyBiosTheStoredOrderIsNotRewritten) {
  const ByteVector stored = Group(2, {4, 7});
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, stored);
  for (const Handle handle : LocateHandles<LegacyBiosProtocol>()) UninstallProtocol(handle, bios.protocol);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_EQ(firmware.runtime.Get(kLegacyDevOrderName), stored);
  EXPECT_FALSE(firmware.runtime.Find(kDisabledDevsVariable));
}

TEST_F(LegacyGroupsTest, ALegacyLaunchWithoutALegacyBiosFailsWithTheLookUpsOwnStatus) {
  for (const Handle handle : LocateHandles<LegacyBiosProtocol>()) UninstallProtocol(handle, bios.protocol);
  static decltype(BootServices::LocateProtocol) original;
  original = Boot().LocateProtocol;
  Boot().LocateProtocol = Efi([](const Guid* guid, void* registration, void** found) -> Status {
    if (*guid != LegacyBiosProtocol::kGuid) return original(guid, registration, found);
    *found = nullptr;
    return EFI_ACCESS_DENIED;
  });
  DevicePath path;
  path.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{2, 0}));
  const Status launched = LaunchDevicePath(&path, {}, true);
  Boot().LocateProtocol = original;
  EXPECT_EQ(launched, EFI_ACCESS_DENIED);
}

TEST_F(LegacyGroupsTest, AGroupIsNamedAfterTheDeviceItBootsFirst) {
  for (uint16_t index : {4, 7}) AddDevice(index, 2);
  PutLegacyOption(1, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Group(2, {7, 4}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const BootOptionRecord* record = FindBootOption(1);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->MemberCount(), 2u);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_TRUE(GetLegacyGroupEntryName(*record));
  EXPECT_EQ(*GetLegacyGroupEntryName(*record), record->members[0].name);
  // Setup's boot order offers the option under that name, not under its description.
  EXPECT_EQ(GetHiiString(EngineHiiHandle, gui::GetBootOptionNameStringId(EngineHiiHandle, 0)).ValueOr(u""),
            record->members[0].name);
}

TEST_F(LegacyGroupsTest, TheBootMenuOffersEachEnabledDeviceAndBootsTheChosenOneFirst) {
  PutAGroupWithADisabledDevice();
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const BootOptionRecord* record = FindBootOption(1);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->MemberCount(), 3u);

  ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);
  EXPECT_EQ(ScreenRows, 31u);
  EXPECT_EQ(ScreenColumns, 100u);
  std::vector<uint16_t> offered;
  for (const BootPopupItem& item : BootPopupItems) offered.push_back(item.entry);
  EXPECT_EQ(offered, (std::vector<uint16_t>{0, 1})) << "the disabled device is not offered";

  // The priorities as the first attempt finds them; a returned attempt tries the group's other devices.
  static std::vector<uint16_t> atFirstBoot;
  atFirstBoot.clear();
  bios.protocol.LegacyBoot = Efi([](LegacyBiosProtocol*, const DevicePathProtocol*, uint32_t, const void*) {
    if (atFirstBoot.empty()) {
      for (const BbsTableEntry& entry : Bios->table) atFirstBoot.push_back(uint16_t{entry.bootPriority});
    }
    return EFI_DEVICE_ERROR;
  });
  BootPopupEntry(1);
  ASSERT_FALSE(atFirstBoot.empty());
  const auto priority = [](size_t index) { return atFirstBoot[index]; };
  EXPECT_EQ(priority(7), 0) << "the chosen device first";
  EXPECT_EQ(priority(4), 1);
  EXPECT_EQ(priority(3), bbs_priority::kDoNotBoot);
}

TEST_F(LegacyGroupsTest, BootNextPutsOnlyItsFirstDeviceFirstAndAHandedBackBootLeavesThePriorities) {
  for (uint16_t index : {4, 7}) AddDevice(index, 2);
  PutLegacyOption(1, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Group(2, {7, 4}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const auto priority = [this](size_t index) { return uint16_t{bios.table[index].bootPriority}; };

  BootNextOption(1);
  EXPECT_EQ(priority(7), 0);
  EXPECT_EQ(priority(4), bbs_priority::kUnprioritized) << "the rest is not numbered";

  for (const uint16_t index : {4, 7}) bios.table[index].bootPriority = 5;
  BootFlowValue = kBootFlowHandBack;
  BootOptionByNumber(1);
  BootNextOption(1);
  BootFlowValue = kBootFlowNone;
  EXPECT_EQ(priority(7), 5);
  EXPECT_EQ(priority(4), 5);
}

TEST_F(LegacyGroupsTest, AnInactiveOptionWithAttributesStillGivesItsDevicesTheirPlaces) {
  for (uint16_t index : {4, 7}) AddDevice(index, 2);
  DevicePath path;
  path.Append(kBbsNode, ElementBytes(std::vector<uint16_t>{2, 0}));
  const struct {
    uint32_t attributes;
    uint16_t first;
  } cases[] = {
      {LOAD_OPTION_HIDDEN, 0},        // not active, but not switched off either
      {0, bbs_priority::kDoNotBoot},  // no attributes at all: its devices never boot
  };
  for (const auto& c : cases) {
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", 1)), kPersistentRuntime,
                         BuildLoadOption(c.attributes, u"Hard Disk", path, {}));
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
    firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Group(2, {7, 4}));
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    BootOptionByNumber(1);
    EXPECT_EQ(uint16_t{bios.table[7].bootPriority}, c.first) << c.attributes;
  }
}

DevicePath PciDevice(uint8_t device) {
  return DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, device});
}

DevicePath WithMessaging(DevicePath path, uint8_t subtype, ByteVector payload) {
  return path.Append(NodeKind{NodeType::Messaging, subtype}, payload);
}

TEST_F(LegacyGroupsTest, DevicesWithoutADescriptionAreNamedByTheirPathAndKind) {
  // Two IDE channels: the first master reports serial speeds, the second slave is a parallel drive.
  bios.hdd.assign(2 * hdd_info::kEntrySize, 0);
  const uint16_t serial = 0x0004, parallel = 0xFFFF;
  std::memcpy(&bios.hdd[hdd_info::kMasterIdentify + 152], &serial, 2);
  std::memcpy(&bios.hdd[hdd_info::kEntrySize + hdd_info::kSlaveIdentify + 152], &parallel, 2);

  const DevicePath pci = PciDevice(2);
  const ByteVector mac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
  const struct {
    uint16_t index, type;
    std::optional<DevicePath> path;
    StringView name;
  } cases[] = {
      {1, 2, WithMessaging(pci, 1, {0, 0, 0, 0}), u"SATA 0 HDD"},
      {4, 2, WithMessaging(pci, 1, {1, 1, 0, 0}), u"Secondary Slave HDD"},
      // The last node that names a device gives the name.
      {5, 5, WithMessaging(WithMessaging(pci, 5, {3, 0}), 15, {0, 0, 0, 0, 8, 6, 0x50}),
       u"USB 8h - Mass Storage Device USB"},
      {6, 3, WithMessaging(pci, 2, {2, 0, 1, 0}), u"SCSI 2 LUN 1 CD/DVD ROM"},
      {7, 6, WithMessaging(pci, 11, mac), u"Mac: 52-54-00-12-34-56 Embedded Network"},
      {2, 4, WithMessaging(pci, 18, {2, 0, 0xFF, 0xFF, 0, 0}), u"USB SATA Device 2 Unknown"},
      {3, 0x80, pci, u"Unknown BEV"},
      // A node too short for its fields names nothing; a device without a handle has no path.
      {3, 1, WithMessaging(pci, 5, {}), u"Unknown FDD"},
      {3, 2, std::nullopt, u"Unknown HDD"},
  };
  for (const auto& c : cases) {
    if (c.path) {
      AddDeviceAt(c.index, c.type, *c.path);
    } else {
      bios.table[c.index] = {bbs_priority::kUnprioritized, {}, c.type, {}, 0};
    }
    EXPECT_EQ(GetBbsDeviceName(bios.table[c.index], c.index, bios.hdd), c.name) << ToAscii(c.name);
  }
}

TEST_F(LegacyGroupsTest, MembersTakeTheirDescriptionsAndAtSetupTheirSizesAndPortLabels) {
  // A SATA disk in the labelled x16 slot, whose option ROM calls it "P1: ST1000DM003", and a USB stick.
  static BlockIoMedia diskMedia{.present = true, .blockSize = 512, .lastBlock = 976'773'167};
  static BlockIoMedia stickMedia{.present = true, .blockSize = 512, .lastBlock = (uint64_t{512} << 11) - 1};
  static BlockIoProtocol diskIo{.media = &diskMedia}, stickIo{.media = &stickMedia};
  Handle disk = AddDeviceAt(3, 2, WithMessaging(PciDevice(1), 18, {0, 0, 0xFF, 0xFF, 0, 0}));
  InstallInterface(disk, BlockIoProtocol::kGuid, &diskIo);
  Describe(3, 0xF000, 0x0100, "P1: ST1000DM003   ");
  Handle stick = AddDeviceAt(4, 2, WithMessaging(PciDevice(1), 5, {2, 0}));
  InstallInterface(stick, BlockIoProtocol::kGuid, &stickIo);
  AddDeviceAt(5, 2, WithMessaging(PciDevice(9), 5, {1, 0}));
  Describe(5, 0xC800, 0x0010, std::string(100, 'A'));

  PutLegacyOption(1, 2);
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, BytesOf(uint16_t{1}));
  firmware.runtime.Set(kLegacyDevOrderName, kPersistentBoot, Group(2, {3, 4, 5}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const auto names = [] {
    std::vector<String> list;
    for (const LegacyGroupMember& member : FindBootOption(1)->members) list.push_back(member.name);
    return list;
  };
  const String cut(70, u'A');
  ASSERT_EQ(names(), (std::vector<String>{u"P1: ST1000DM003   ", u"USB 2 HDD", cut}));

  // Without the Legacy BIOS's table the names stay as they were built.
  bios.tableReadable = false;
  EXPECT_FALSE(GetLegacyDeviceName(disk));
  UpdateBootOptionNames();
  EXPECT_EQ(names(), (std::vector<String>{u"P1: ST1000DM003   ", u"USB 2 HDD", cut}));

  // With it, the size goes behind and the label in front, but never on a USB device; the field stays 70 long.
  bios.tableReadable = true;
  UpdateBootOptionNames();
  EXPECT_EQ(names(), (std::vector<String>{u"PCIEX16_1: ST1000DM003 (500.1GB)", u"USB 2 HDD (512MB)", cut}));

  // Another handle of the same device finds its description; one that the table lacks gets an empty name.
  const Handle twin = firmware.handles.AddDevice(paths[0]);
  EXPECT_EQ(GetLegacyDeviceName(twin).ValueOr(u"?"), u"P1: ST1000DM003   ");
  EXPECT_EQ(GetLegacyDeviceName(firmware.handles.AddDevice(PciDevice(30))).ValueOr(u"?"), u"");
}

}  // namespace
}  // namespace foyer::test
