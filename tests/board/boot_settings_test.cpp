#include "board/boot/variables.h"
#include "platform/services/event.h"
#include "platform/services/load_option.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;

constexpr VariableName kTimeout{u"Timeout", kGlobalVariableGuid};
constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr Guid kMenuFile = "462CAA21-7614-4503-836E-8AB6F4662331"_guid;

class BoardBootSettingsTest : public FirmwareTest {
 protected:
  // What the stock firmware does at every power-on, before the board starts.
  void StockPowerOn() {
    firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{0}));
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("en-US")));
    DevicePath menu;
    menu.Append(FirmwareFileNode{kMenuFile});
    firmware.runtime.Set(GlobalVariable(u"Boot0000"), kPersistentRuntime, BuildLoadOption(0x109, u"Menu", menu));
    std::vector<uint16_t> order{3, 0};
    firmware.runtime.Set(kBootOrder, kPersistentRuntime, ElementBytes(order));
    ByteWriter key;
    key.Write(KeyOptionHeader{1u << KeyOptionHeader::kKeyCountShift, 0x9F97D751, 0}).Write(InputKey{SCAN_F2, 0});
    firmware.runtime.Set(GlobalVariable(u"Key0000"), kPersistentRuntime, key.View());
    ByteWriter other;
    other.Write(KeyOptionHeader{1u << KeyOptionHeader::kKeyCountShift, 1, 3}).Write(InputKey{SCAN_F5, 0});
    firmware.runtime.Set(GlobalVariable(u"Key0002"), kPersistentRuntime, other.View());
  }
};

TEST_F(BoardBootSettingsTest, TheUsersTimeoutAndLanguageSurviveThePowerOnAndTheStockMenuGoes) {
  StockPowerOn();
  StartDrivers(firmware);
  EXPECT_EQ(LoadLittleEndian(firmware.runtime.Get(kTimeout)), board::kFreshTimeoutSeconds);
  EXPECT_FALSE(firmware.runtime.Find(GlobalVariable(u"Boot0000")));
  EXPECT_FALSE(firmware.runtime.Find(GlobalVariable(u"Key0000")));
  EXPECT_TRUE(firmware.runtime.Find(GlobalVariable(u"Key0002")));
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), ToVector(BytesOf(uint16_t{3})));

  // The user's choices, written as setup writes them.
  WriteVariableAs(kTimeout, kPersistentRuntime, uint16_t{7});
  WriteVariable(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("de-DE")));
  firmware.Reboot();
  StockPowerOn();
  StartDrivers(firmware);
  EXPECT_EQ(LoadLittleEndian(firmware.runtime.Get(kTimeout)), 7u);
  EXPECT_EQ(AsciiFromBytes(firmware.runtime.Get(kPlatformLangVariable)), "de-DE");
}

TEST_F(BoardBootSettingsTest, TheWriteProtectedVariablesAreAnsweredUntilExitBootServices) {
  StartDrivers(firmware);
  const auto codes = ReadVariableAlloc(kPlatformLangCodesVariable);
  ASSERT_TRUE(codes);
  EXPECT_EQ(AsciiFromBytes(*codes), board::kPlatformLanguages);
  constexpr VariableName kSupported{u"OsIndicationsSupported", kGlobalVariableGuid};
  EXPECT_EQ(WriteVariableAs(kSupported, kVolatileRuntime, uint64_t{0x41}), EFI_SUCCESS);
  EXPECT_EQ(ReadVariableAs<uint64_t>(kSupported).ValueOr(0), 0x41u);

  SignalEventGroup(kExitBootServicesEventGroup);
  EXPECT_EQ(WriteVariableAs(kSupported, kVolatileRuntime, uint64_t{1}), EFI_WRITE_PROTECTED);
  EXPECT_EQ(AsciiFromBytes(*ReadVariableAlloc(kPlatformLangCodesVariable)), "en;fr;en-US;fr-FR");
}

}  // namespace
}  // namespace foyer::test
