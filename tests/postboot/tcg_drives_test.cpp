#include "postboot/security/tcg_drives.h"

#include <cstring>
#include <string>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "tests/postboot/console_box.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr Guid kRaidVolume = "8F91B30F-622F-4B96-82E6-BBC0CED368A0"_guid;
constexpr Guid kTcg2 = "607F766C-7455-42BE-930B-E4D76DB2720F"_guid;
constexpr Guid kSmmControl2 = "843DC720-AB1E-42CB-9357-8A0078F3561B"_guid;
constexpr VariableName kTpmServFlags{u"TpmServFlags", "7D3DCEEE-CBCE-4EA7-8709-6E552F1EDBDE"_guid};

// A self-encrypting RAID volume.
struct FakeTcgDrive {
  TcgSecurityProtocol security{};
  bool locked = true, frozen = false;
  int adminTries = 0, userTries = 0;
  uint8_t record[0x60] = {};
  uint8_t block[16] = {};
  char16_t model[41] = u"Secure Volume";
  Handle handle = nullptr;

  FakeTcgDrive() {
    security.ReadStatus = Efi([](TcgSecurityProtocol* self, uint16_t* status) -> Status {
      *status = Of(self).locked ? TcgSecurityProtocol::kLocked : 0;
      return EFI_SUCCESS;
    });
    security.Unlock = Efi([](TcgSecurityProtocol* self, uint8_t admin, const uint8_t* password) -> Status {
      ++(admin != 0 ? Of(self).adminTries : Of(self).userTries);
      if (std::string(reinterpret_cast<const char*>(password)) != (admin != 0 ? "Adm1n" : "us3r")) {
        return EFI_DEVICE_ERROR;
      }
      Of(self).locked = false;
      return EFI_SUCCESS;
    });
    security.FreezeLock = Efi([](TcgSecurityProtocol* self) -> Status {
      Of(self).frozen = true;
      return EFI_SUCCESS;
    });
    security.deviceRecord = record;
    security.busType = TcgSecurityProtocol::kRaid;
    std::memcpy(record, "$RST", 4);
    void* blockAddress = block;
    const void* text = model;
    std::memcpy(record + 0x40, &blockAddress, sizeof(blockAddress));
    std::memcpy(block + 8, &text, sizeof(text));
  }
  void Install() {
    static const uint8_t marker = 0;
    ASSERT_EQ(InstallInterface(handle, TcgSecurityProtocol::kGuid, &security), EFI_SUCCESS);
    ASSERT_EQ(InstallInterface(handle, kRaidVolume, &marker), EFI_SUCCESS);
  }
  static FakeTcgDrive& Of(TcgSecurityProtocol* self) { return *reinterpret_cast<FakeTcgDrive*>(self); }
};

class TcgDrivesTest : public DriverTest {
 protected:
  // POST's prompt for the one drive found, as the boot path brings it up; `done` once it returns.
  void StartPrompt(bool& done) {
    ASSERT_EQ(EnumerateSecuredDrives(), 1);
    done = false;
    firmware.Start([&done] {
      UnlockTcgDrivePrompt(*GetSecuredDrive(0));
      done = true;
    });
  }
};

TEST_F(TcgDrivesTest, CancellingTheAdminPromptLeavesSixUserTriesThenTheDriveStaysLocked) {
  FakeTcgDrive drive;
  drive.Install();
  bool done = false;
  StartPrompt(done);
  EXPECT_TRUE(firmware.console.Shows(u"Enter Admin password:"));
  firmware.Press(Key::Esc);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(firmware.console.Shows(u"Enter User password:")) << i;
    firmware.Type(u"nope");
    firmware.Press(Key::Enter);
    if (i < 5) firmware.Press(Key::Enter);
  }
  EXPECT_TRUE(firmware.console.Shows(u"TCG Storage device is")) << "the box wraps the message";
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_EQ(drive.adminTries, 0);
  EXPECT_EQ(drive.userTries, 6);
  EXPECT_TRUE(drive.locked);
}

// Where the console's font lacks the language's letters, the prompt, the refusal and the box's button are in English.
TEST_F(TcgDrivesTest, ThePromptsComeInEnglishWhereTheConsolesFontLacksTheLanguage) {
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("zh-chs")));
  SetCachedPlatformLang("zh-chs");
  firmware.console.lastGlyph = u'\u2FFF';
  FakeTcgDrive drive;
  drive.Install();
  bool done = false;
  StartPrompt(done);
  EXPECT_TRUE(firmware.console.Shows(u"Enter Admin password:")) << ToAscii(firmware.console.Text());
  firmware.Type(u"nope");
  firmware.Press(Key::Enter);
  EXPECT_TRUE(firmware.console.Shows(u"Invalid Password"));
  EXPECT_TRUE(firmware.console.Shows(u"Ok"));
  firmware.Press(Key::Enter);
  firmware.Type(u"Adm1n");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(done);
  EXPECT_FALSE(drive.locked);
}

// The firmware's SMM handler that answers the freeze request.
uint32_t Request[8] = {};
uint32_t Veto = 0;
struct {
  Status(EFIAPI* Trigger)(void*, uint8_t*, uint8_t*, bool, size_t);
} Smm{Efi([](void*, uint8_t* command, uint8_t*, bool, size_t) -> Status {
  if (*command == 0x35 && Request[0] == 0x60 && Request[3] == 8) Request[6] = Veto;
  return EFI_SUCCESS;
})};

TEST_F(TcgDrivesTest, OnlyARecordTheOperatingSystemCannotWriteMayKeepTheDrivesUnfrozen) {
  FakeTcgDrive drive;
  drive.locked = false;
  drive.Install();
  static const uint8_t tpm = 0;
  Handle tpmHandle = nullptr, smmHandle = nullptr;
  ASSERT_EQ(InstallInterface(tpmHandle, kTcg2, &tpm), EFI_SUCCESS);
  ASSERT_EQ(InstallInterface(smmHandle, kSmmControl2, &Smm), EFI_SUCCESS);
  const uint64_t address = reinterpret_cast<uintptr_t>(Request);
  const struct {
    uint32_t attributes;
    uint32_t veto;
    size_t size;
    bool frozen;
  } cases[] = {
      {kVolatileBoot, 1, 8, false},    // the firmware's veto holds
      {kVolatileBoot, 0, 8, true},     // no veto
      {kVolatileRuntime, 1, 8, true},  // one the operating system could have made is ignored
      {kVolatileBoot, 1, 16, true},    // an address with more behind it is not one
  };
  for (const auto& c : cases) {
    drive.frozen = false;
    Veto = c.veto;
    std::memset(Request, 0xAA, sizeof(Request));
    Runtime().SetVariable(kTpmServFlags.name, &kTpmServFlags.guid, 0, 0, nullptr);
    uint8_t value[16] = {};
    std::memcpy(value, &address, sizeof(address));
    ASSERT_EQ(WriteVariable(kTpmServFlags, c.attributes, ByteSpan(value, c.size)), EFI_SUCCESS);
    OnReadyToBootFreezeTcgDrives(nullptr, nullptr);
    EXPECT_EQ(drive.frozen, c.frozen) << c.attributes << " " << c.veto << " " << c.size;
  }
}

TEST_F(TcgDrivesTest, EveryReloadOfTheValuesTellsTheGroupWithCallbacksAllowed) {
  static constexpr VariableName kSecureState{u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid};
  static int heard = 0;
  static bool allowed = false;
  static bool stateBeforeTold = true;
  heard = 0;
  firmware.runtime.Set(kSecureState, kVolatileBoot, {});
  Result<Event> listener = Event::InGroup("7FFBE5B9-0311-422E-AA3C-A7A70E614CA5"_guid, Efi([](EventHandle, void*) {
                                            if (heard++ == 0) stateBeforeTold = VariableExists(kSecureState);
                                            allowed = CallbackActive;
                                          }));
  ASSERT_TRUE(listener);
  RunHook(HOOK_AFTER_DISCARD);
  RunHook(HOOK_AFTER_LOAD_USER_DEFAULTS);
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(allowed);
  EXPECT_FALSE(CallbackActive);
  // After a discard the listeners are told first, and the secure-boot state is published after them.
  EXPECT_FALSE(stateBeforeTold);
  EXPECT_TRUE(VariableExists(kSecureState));
}

// Each box of a locked self-encrypting drive at POST, in every language: its texts stand whole inside its frame, and
// the frame inside the console.
TEST_F(TcgDrivesTest, EveryPromptOfALockedDriveFitsItsBoxInEveryLanguage) {
  ConsoleBoxChecks checks(firmware.console);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    if (language != kLanguages[0]) Reboot();
    UseLanguage(firmware, language);
    FakeTcgDrive drive;
    drive.Install();
    bool done = false;
    // The drive announced as its driver announces it, which brings POST's prompt.
    firmware.Start([&] {
      Handle arrival = nullptr;
      InstallInterface(arrival, kHddSecurityArrival, nullptr);
      done = true;
    });
    const std::string in = std::string(language) + " ";
    checks.Check(in + "admin password", {ConsoleOwnText(str::kEnterAdminDrivePassword), u"Secure Volume"});
    firmware.Type(u"nope");
    firmware.Press(Key::Enter);
    checks.Check(in + "wrong password", {ConsoleOwnText(str::kInvalidPassword), ConsoleOwnText(str::kOk)});
    firmware.Press(Key::Enter, Key::Esc);
    checks.Check(in + "user password", {ConsoleOwnText(str::kEnterUserDrivePassword), u"Secure Volume"});
    firmware.Press(Key::Esc);
    checks.Check(in + "drive locked", {ConsoleOwnText(str::kTcgDriveLocked), ConsoleOwnText(str::kOk)});
    for (int i = 0; i < 4 && !done; ++i) firmware.Press(Key::Enter);
    ASSERT_TRUE(done);
  }
  checks.Report();
}

}  // namespace
}  // namespace foyer::test
