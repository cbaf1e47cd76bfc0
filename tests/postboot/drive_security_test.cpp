#include "postboot/security/drive_security.h"

#include <cstring>
#include <string>

#include "engine/strings/strings.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "tests/postboot/console_box.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A RAID volume with ATA security: its model comes from a "$RST" record.
struct FakeDrive {
  HddSecurityProtocol security{};
  std::string user, master;
  bool locked = true, frozen = false, statusFails = false, hasMaster = true, expired = false;
  int userTries = 0, masterTries = 0;
  uint8_t record[0x48] = {};
  uint8_t block[16] = {};
  char16_t model[41] = {};
  Handle handle = nullptr;

  FakeDrive(std::string userPassword, StringView name) : user(std::move(userPassword)), master("M4ster") {
    security = {ReadStatus, SetPassword, Unlock, Disable, Freeze, nullptr, Flags, record, HddSecurityProtocol::kRaid,
                0,          nullptr,     nullptr};
    std::memcpy(record, "$RST", 4);
    void* blockAddress = block;
    const void* text = model;
    std::memcpy(record + 0x40, &blockAddress, sizeof(blockAddress));
    std::memcpy(block + 8, &text, sizeof(text));
    std::copy(name.begin(), name.end(), model);
    for (size_t i = name.size(); i < 40; ++i) model[i] = u' ';
  }
  // Without announcing it, which would start POST's prompt.
  void Install() { ASSERT_EQ(InstallInterface(handle, HddSecurityProtocol::kGuid, &security), EFI_SUCCESS); }

  static FakeDrive& Of(HddSecurityProtocol* self) { return *reinterpret_cast<FakeDrive*>(self); }
  static Status EFIAPI ReadStatus(HddSecurityProtocol* self, uint16_t* status) {
    FakeDrive& drive = Of(self);
    if (drive.statusFails) return EFI_DEVICE_ERROR;
    *status = HddSecurityProtocol::kSupported | HddSecurityProtocol::kEnabled;
    if (drive.locked) *status |= HddSecurityProtocol::kLocked;
    if (drive.frozen) *status |= HddSecurityProtocol::kFrozen;
    if (drive.expired) *status |= HddSecurityProtocol::kCountExpired;
    return EFI_SUCCESS;
  }
  static Status EFIAPI SetPassword(HddSecurityProtocol* self, uint8_t, const uint8_t*, uint16_t) {
    return Of(self).frozen ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  }
  static Status EFIAPI Unlock(HddSecurityProtocol* self, uint8_t master, const uint8_t* password) {
    FakeDrive& drive = Of(self);
    ++(master != 0 ? drive.masterTries : drive.userTries);
    if (password[32] != 0) return EFI_INVALID_PARAMETER;  // must arrive terminated
    const std::string typed(reinterpret_cast<const char*>(password));
    if (typed != (master != 0 ? drive.master : drive.user)) return EFI_DEVICE_ERROR;
    drive.locked = false;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Disable(HddSecurityProtocol*, uint8_t, const uint8_t*) { return EFI_SUCCESS; }
  static Status EFIAPI Freeze(HddSecurityProtocol* self) {
    Of(self).frozen = true;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Flags(HddSecurityProtocol* self, uint32_t* flags) {
    *flags = Of(self).hasMaster ? HddSecurityProtocol::kMasterUnlocks : 0;
    return EFI_SUCCESS;
  }
};

class DriveSecurityTest : public DriverTest {
 protected:
  // POST's prompt for the one drive found, as the boot path brings it up; `done` once it returns.
  void StartPrompt(bool& done) {
    ASSERT_EQ(EnumerateHddSecurityDevices(), 1);
    done = false;
    firmware.Start([&done] {
      UnlockHddPrompt(*GetHddSecurityDevice(0));
      done = true;
    });
  }
  // A drive's arrival told as its driver tells it, which brings up POST's prompt; `done` once that returns.
  void AnnounceArrival(bool& done) {
    done = false;
    firmware.Start([&done] {
      Handle arrival = nullptr;
      InstallInterface(arrival, kHddSecurityArrival, nullptr);
      done = true;
    });
  }
};

TEST_F(DriveSecurityTest, RecordsArePackedAndKeptAcrossRebuildsAndEveryDriverSeesTheNewTable) {
  FakeDrive first("one", u"Volume A"), broken("two", u"Volume B"), third("three", u"Volume C");
  broken.statusFails = true;
  first.Install();
  broken.Install();
  third.Install();
  ASSERT_EQ(EnumerateHddSecurityDevices(), 2);
  String name;
  ASSERT_TRUE(GetHddModelName(third.handle, name));
  EXPECT_EQ(name, u"Volume C");
  EXPECT_EQ(GetHddSecurityDevice(1)->drive, third.handle);  // the skipped drive leaves no hole
  EXPECT_EQ(GetHddSecurityDevice(2), nullptr);

  HddSecurityDevice* record = GetHddSecurityDevice(0);
  EXPECT_EQ(SendHddPassword(u"wrong", *record, true), EFI_ACCESS_DENIED);
  EXPECT_EQ(record->locked, 1);
  // A password longer than the drive takes is cut to 32 characters and still terminated.
  EXPECT_EQ(SendHddPassword(String(40, u'x'), *record, true), EFI_ACCESS_DENIED);
  ASSERT_EQ(SendHddPassword(u"one", *record, true), EFI_SUCCESS);
  EXPECT_EQ(record->locked, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(record->password), "one");
  record->prompted = 1;

  FakeDrive fourth("four", u"Volume D");
  fourth.Install();
  ASSERT_EQ(EnumerateHddSecurityDevices(), 3);
  const HddSecurityDevice* table = GetHddSecurityDevice(0);
  EXPECT_EQ(table->prompted, 1);
  EXPECT_EQ(table->locked, 0);
  for (const FakeDrive* drive : {&first, &third, &fourth}) {
    EXPECT_EQ(drive->security.deviceTable, table);
    EXPECT_EQ(*drive->security.deviceCount, 3);
  }

  // The freeze goes out once, and no password copy outlives it.
  FreezeHddSecurityDevices();
  EXPECT_TRUE(first.frozen && third.frozen && fourth.frozen);
  EXPECT_EQ(table->password[0], 0);
  first.frozen = false;
  FreezeHddSecurityDevices();
  EXPECT_FALSE(first.frozen);
}

TEST_F(DriveSecurityTest, APagePasswordIsKeptOnlyWhenTheDriveTookIt) {
  FakeDrive drive("one", u"Volume A");
  drive.locked = false;
  drive.Install();
  ASSERT_EQ(EnumerateHddSecurityDevices(), 1);
  std::vector<uint8_t> page(146, 0xEE), tooShort(17, 0xEE);
  ReadHddSecurityStatus(MutableByteSpan(tooShort.data(), tooShort.size()), 0);
  EXPECT_EQ(tooShort, std::vector<uint8_t>(17, 0xEE));
  ReadHddSecurityStatus(MutableByteSpan(page.data(), page.size()), 0);
  EXPECT_EQ(std::vector<uint8_t>(page.begin() + 2, page.begin() + 16),
            std::vector<uint8_t>(
                {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));  // supported, enabled, master unlocks; not shown
  EXPECT_EQ(page[18], 0xEE);                                   // the password questions are the page's own
  EXPECT_EQ(HddPasswordValueCallback(5, 18, u"new"), EFI_UNSUPPORTED);
  EXPECT_EQ(HddPasswordValueCallback(6, 18, u"new"), EFI_SUCCESS);
  drive.frozen = true;
  EXPECT_EQ(HddPasswordValueCallback(6, 18, u"new"), EFI_ACCESS_DENIED);
  drive.locked = true;
  EXPECT_EQ(HddPasswordValueCallback(6, 82, u"new"), EFI_ACCESS_DENIED);
}

TEST_F(DriveSecurityTest, EscAtTheUserPromptGivesFiveMasterTriesThenTheDriveStaysLocked) {
  FakeDrive drive("one", u"Volume A");
  drive.Install();
  bool done = false;
  StartPrompt(done);
  EXPECT_TRUE(firmware.console.Shows(u"Enter User password:"));
  EXPECT_TRUE(firmware.console.Shows(u"Press ESC To Enter Master Password"));
  firmware.Press(Key::Esc);
  EXPECT_TRUE(firmware.console.Shows(u"Enter Master password:"));
  for (int i = 0; i < 5; ++i) {
    firmware.Type(u"bad");
    firmware.Press(Key::Enter);
    if (i < 4) firmware.Press(Key::Enter);
  }
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password. HDD is Locked"));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(drive.userTries, 0);
  EXPECT_EQ(drive.masterTries, 5);
  EXPECT_TRUE(drive.locked);
}

TEST_F(DriveSecurityTest, TheRightUserPasswordOpensTheDriveOnTheSecondTry) {
  FakeDrive drive("one", u"Volume A");
  drive.hasMaster = false;
  drive.Install();
  bool done = false;
  StartPrompt(done);
  EXPECT_FALSE(firmware.console.Shows(u"Press ESC To Enter Master Password"));
  firmware.Type(u"two");
  firmware.Press(Key::Enter);
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password"));
  firmware.Press(Key::Enter);
  firmware.Type(u"one");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_FALSE(drive.locked);
  EXPECT_EQ(drive.userTries, 2);
}

TEST_F(DriveSecurityTest, AVolumeUnlockedAtItsArrivalHasItsRaidControllerConnected) {
  FakeDrive drive("one", u"Volume A");
  drive.hasMaster = false;
  // The volume's record, long enough to name its controller.
  uint8_t record[0x60] = {};
  std::memcpy(record, drive.record, sizeof(drive.record));
  Handle controller = firmware.handles.AddDevice(DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}));
  std::memcpy(record + 80, &controller, sizeof(controller));
  drive.security.deviceRecord = record;
  drive.Install();
  firmware.handles.connected.clear();
  bool done = false;
  AnnounceArrival(done);
  ASSERT_TRUE(firmware.console.Shows(u"Enter User password:"));
  firmware.Type(u"one");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_FALSE(drive.locked);
  EXPECT_THAT(firmware.handles.connected, testing::Contains(controller));
  EXPECT_THAT(firmware.handles.connected, testing::Not(testing::Contains(drive.handle)));
}

TEST_F(DriveSecurityTest, SettingAPasswordWithoutADriveSaysItCannot) {
  bool done = false;
  Status result = EFI_SUCCESS;
  firmware.Start([&] {
    result = HddPasswordValueCallback(6, 18, u"new");
    done = true;
  });
  EXPECT_TRUE(firmware.console.Shows(u" WARNING "));
  EXPECT_TRUE(firmware.console.Shows(u"Setting password is not supported")) << "the box wraps the rest";
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, EFI_ACCESS_DENIED);
}

// The emulator's console font has no glyphs for Chinese, Japanese or Korean: in those languages the prompts that the
// console draws come in English, in a box made for the English text.
class DriveSecurityConsoleFontTest : public DriveSecurityTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DriveSecurityTest::SetUp();
    const std::string language = GetParam();
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(language));
    SetCachedPlatformLang(language);
    firmware.console.lastGlyph = u'\u2FFF';
  }

  // The row that shows `text`, which must lie between the box's two side frames.
  void ExpectInsideTheBox(StringView text) {
    for (size_t row = 0; row < firmware.console.Rows(); ++row) {
      const String line = firmware.console.Row(row);
      const size_t at = line.find(text);
      if (at == String::npos) continue;
      const size_t left = line.rfind(u'\u2502', at), right = line.find(u'\u2502', at + text.size());
      EXPECT_TRUE(left != String::npos && right != String::npos) << ToAscii(line);
      return;
    }
    ADD_FAILURE() << "not shown: " << ToAscii(String(text)) << "\n" << ToAscii(firmware.console.Text());
  }
};

TEST_P(DriveSecurityConsoleFontTest, ALockedDriveAtPostIsAskedForInEnglishInsideItsBox) {
  FakeDrive drive("one", u"Volume A");
  drive.Install();
  bool done = false;
  AnnounceArrival(done);
  ExpectInsideTheBox(u"Enter User password:");
  ExpectInsideTheBox(u"Press ESC To Enter Master Password");
  firmware.Type(u"one");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_FALSE(drive.locked);
}

TEST_P(DriveSecurityConsoleFontTest, TheWarningThatNoDriveTakesAPasswordIsInEnglishWithItsButton) {
  bool done = false;
  firmware.Start([&] {
    HddPasswordValueCallback(6, 18, u"new");
    done = true;
  });
  EXPECT_TRUE(firmware.console.Shows(u" WARNING ")) << ToAscii(firmware.console.Text());
  EXPECT_TRUE(firmware.console.Shows(u"Setting password is not supported"));
  // The button: the language's own "OK" where the font draws it, else the English "Ok".
  EXPECT_TRUE(firmware.console.Shows(u"Ok") || firmware.console.Shows(u"OK")) << ToAscii(firmware.console.Text());
  firmware.Press(Key::Enter);
  EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Languages, DriveSecurityConsoleFontTest,
                         testing::Values("ja-JP", "zh-chs", "zh-cht", "ko-KR"));

// Each box that a locked drive brings at POST, and the warning that no drive takes a password, in every language:
// its texts stand whole inside its frame, and the frame inside the console.
TEST_F(DriveSecurityTest, EveryPromptOfALockedDriveFitsItsBoxInEveryLanguage) {
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    if (language != kLanguages[0]) Reboot();
    UseLanguage(firmware, language);
    const std::string in = std::string(language) + " ";
    firmware.Start([] { HddPasswordValueCallback(6, 18, u"new"); });
    checks.Check(
        in + "no drive takes a password",
        {ConsoleOwnText(str::kWarningTitle), ConsoleOwnText(str::kDrivePasswordUnsupported), ConsoleOwnText(str::kOk)});
    firmware.Press(Key::Enter);
    ASSERT_FALSE(firmware.Running());

    FakeDrive drive("one", u"Volume A");
    drive.Install();
    bool done = false;
    AnnounceArrival(done);
    // Under the drive's name, the prompts, a wrong user and a wrong master password, and the word that it stays locked.
    checks.Check(in + "user password", {ConsoleOwnText(str::kEnterUserDrivePassword),
                                        ConsoleOwnText(str::kPressEscForMasterPassword), u"Volume A"});
    firmware.Type(u"bad");
    firmware.Press(Key::Enter);
    checks.Check(in + "wrong password", {ConsoleOwnText(str::kInvalidPassword)});
    firmware.Press(Key::Enter, Key::Esc);
    checks.Check(in + "master password", {ConsoleOwnText(str::kEnterMasterDrivePassword), u"Volume A"});
    firmware.Type(u"bad");
    firmware.Press(Key::Enter);
    checks.Check(in + "wrong master password", {ConsoleOwnText(str::kInvalidPassword)});
    firmware.Press(Key::Enter, Key::Esc);
    checks.Check(in + "drive locked", {ConsoleOwnText(str::kHddLocked)});
    firmware.Press(Key::Enter);
    ASSERT_TRUE(done);

    // A drive that has run out of tries, asked for at the next start: only the word to power the machine off.
    Reboot();
    UseLanguage(firmware, language);
    FakeDrive spent("one", u"Volume B");
    spent.expired = true;
    spent.Install();
    AnnounceArrival(done);
    checks.Check(in + "tries run out", {ConsoleOwnText(str::kPowerCycleToUnlock)});
    firmware.Press(Key::Enter);
    ASSERT_TRUE(done);
    EXPECT_EQ(spent.userTries + spent.masterTries, 0);
  }
  checks.Report();
}

}  // namespace
}  // namespace foyer::test
