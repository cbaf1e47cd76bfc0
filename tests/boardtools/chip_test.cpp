/*
 * Drives the board tools' hardware helpers, from Super I/O pins and PCH pads to the legacy region,
 * sensor texts and the mailbox, and checks the registers and values that result. ChipTest starts
 * the board first, and its tests plant register values with plain MMIO writes and read effects
 * back through the tools or the board's own functions. The PCH series and the opened legacy region
 * are remembered between calls, so the order of steps matters. The mailbox test runs on the bare
 * FirmwareTest and installs its own hardware model.
 */
#include "boardtools/hardware/chip.h"

#include "board/board.h"
#include "board/chipset/fan_chip.h"
#include "boardtools/hardware/monitor.h"
#include "platform/hardware/access.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

class ChipTest : public FirmwareTest {
 protected:
  void SetUp() override { ASSERT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS); }
};

TEST_F(ChipTest, ASuperIoPinIsMadeAnOutputAndDriven) {
  // The tens digit of a pin number is its group and the ones digit its bit: 71 is bit 1 of group
  // 7, mask 0x02, and 35 is bit 5 of group 3, mask 0x20.
  tools::WriteSuperIoGpioPin(71, true);
  EXPECT_EQ(board::SuperIoRegister(0x0F, 0xE6) & 0x02, 0);
  EXPECT_EQ(board::SuperIoRegister(7, 0x30) & 0x02, 0x02);
  EXPECT_EQ(board::SuperIoRegister(7, 0xE0) & 0x02, 0);
  EXPECT_EQ(board::SuperIoRegister(7, 0xE1), 0x02);
  EXPECT_TRUE(board::SuperIoPinLevel(71));

  tools::WriteSuperIoGpioPin(35, true);
  EXPECT_EQ(board::SuperIoRegister(9, 0x30), 0x02);
  EXPECT_EQ(board::SuperIoRegister(9, 0xE5), 0x20);
  tools::WriteSuperIoGpioPin(35, false);
  EXPECT_EQ(board::SuperIoRegister(9, 0xE5), 0);
  // Driving the second pin low must not disturb the first one.
  EXPECT_TRUE(board::SuperIoPinLevel(71));

  tools::WriteSuperIoGpioPin(95, true);  // a group the chip lacks
  EXPECT_EQ(board::SuperIoRegister(9, 0xE5), 0);
}

TEST_F(ChipTest, ThePchSeriesComesFromItsDeviceIdAndAnUnknownOneIsAskedAgain) {
  const struct {
    uint16_t deviceId;
    uint8_t series;
  } cases[] = {{0x1234, tools::kPchUnknown}, {0x9D84, 2}, {0xA305, 2}};  // a known series stays
  // The rows run in order against one remembered value: the unknown id is not kept, so the second
  // row is looked up afresh, and by the third the answer is settled.
  for (const auto& c : cases) {
    hw::WriteMmio<uint16_t>(tools::kPchDeviceIdAddress, c.deviceId);
    EXPECT_EQ(tools::GetPchSeries(), c.series) << c.deviceId;
  }
  // Fifteen groups mean indexes 0 to 14, so 15 is out of range, and pad 5 is the last in group 14.
  // Pads made with 3 as first argument belong to series 1 and are refused under series 2.
  EXPECT_EQ(tools::GetGpioGroupTable().size(), 15u);
  EXPECT_FALSE(tools::IsGpioPadValid(tools::GpioPad(4, 15, 0)));
  EXPECT_TRUE(tools::IsGpioPadValid(tools::GpioPad(4, 14, 5)));
  EXPECT_FALSE(tools::IsGpioPadValid(tools::GpioPad(4, 14, 6)));
  EXPECT_FALSE(tools::IsGpioPadValid(tools::GpioPad(3, 0, 0)));
}

TEST_F(ChipTest, APadOwnedByAnotherAgentIsNotRead) {
  const uint32_t pad = tools::GpioPad(3, 2, 9);  // series 1: port 0x6D, ownership 0x20, configuration 0x600
  ASSERT_EQ(tools::GetPchSeries(), 1);
  // Each pad has 16 bytes of configuration, so pad 9 is at 0x600 + 144 = 0x690. Bit 1 there is the
  // input level.
  hw::WriteMmio<uint32_t>(tools::SidebandAddress(0x6D, 0x600 + 9 * 16), 0x2);
  uint32_t level = 0;
  EXPECT_EQ(tools::GetGpioPadInputState(pad, &level), EFI_SUCCESS);
  EXPECT_EQ(level, 1u);
  // Ownership takes four bits a pad, eight pads to a 32-bit word: pad 9 is in the second word, at
  // +4, from bit 4 up. A value other than 0 there makes the read unsupported.
  hw::WriteMmio<uint32_t>(tools::SidebandAddress(0x6D, 0x20 + 4), 1u << 4);
  EXPECT_EQ(tools::GetGpioPadInputState(pad, &level), EFI_UNSUPPORTED);
  EXPECT_EQ(tools::GetGpioPadInputState(tools::GpioPad(3, 2, 24), &level), EFI_INVALID_PARAMETER);

  uint32_t device = 0, field = 0;
  hw::WriteMmio<uint32_t>(tools::SidebandAddress(0x83, 0), 0x5u << 8);
  EXPECT_EQ(tools::ReadRootPortConfig(14, &device, &field), EFI_SUCCESS);
  EXPECT_EQ(device, 29u);
  EXPECT_EQ(field, 5u);
  EXPECT_EQ(tools::ReadRootPortConfig(24, &device, &field), EFI_INVALID_PARAMETER);
}

TEST_F(ChipTest, TheLegacyRegionOpensAndClosesBackToWhatItWas) {
  hw::WriteMmio<uint8_t>(tools::kPam0Address, 0x01);
  tools::SetLegacyRegionAccess(false);  // never opened: nothing changes
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam0Address), 0x01);
  tools::SetLegacyRegionAccess(true);
  // Opening adds 0x30 and keeps the 0x01 that was there; closing has to bring back exactly that
  // value, not 0.
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam0Address), 0x31);
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam5Address), 0x33);
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam6Address), 0x33);
  tools::SetLegacyRegionAccess(false);
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam0Address), 0x01);
  EXPECT_EQ(hw::ReadMmio<uint8_t>(tools::kPam6Address), 0x00);
}

TEST_F(ChipTest, TheMonitorFormatsEachKindOfReading) {
  const struct {
    uint16_t key;
    uint8_t kind;
    StringView text;
  } cases[] = {
      {10081, tools::kSensorSecond, u"   48"}, {10117, tools::kSensorSecond, u" 2400"},  // CPU FAN at full speed
      {8692, tools::kRailVoltage, u"12.045V"}, {8764, tools::kRailVoltage, u"0.950V"},
      {5966, tools::kMailboxField, u"8"},      {5968, tools::kMailboxField, u"4"},
      {5970, tools::kMailboxRatio, u"100"},    {5972, tools::kMailboxRatio, u"75"},
      {10295, tools::kSensorValue, u" 16"},
  };
  for (const auto& c : cases) {
    uint8_t kind = 0;
    ASSERT_TRUE(tools::ClassifySensorKey(c.key, &kind)) << c.key;
    EXPECT_EQ(kind, c.kind) << c.key;
    EXPECT_EQ(tools::FormatSensorText(c.key, kind), c.text) << c.key;
  }
  uint8_t kind = 0;
  EXPECT_FALSE(tools::ClassifySensorKey(1, &kind));
  // A key without a reading still gives text in the rail's format, with zero as its value.
  EXPECT_EQ(tools::FormatSensorText(8693, tools::kRailVoltage), u"0.000V");
}

// A processor whose mailbox never finishes.
uint64_t mailboxReads = 0;
uint64_t mailboxWrites = 0;
// Says busy for every address and width. The counters are globals because the function gets no
// pointer to a test's state.
uint64_t EFIAPI ReadBusy(AddressSpace, uint64_t, size_t) {
  ++mailboxReads;
  return tools::kOcMailboxBusy;
}
void EFIAPI CountWrite(AddressSpace, uint64_t, size_t, uint64_t) { ++mailboxWrites; }
const void* EFIAPI NoPcd(size_t, size_t* size) {
  *size = 0;
  return nullptr;
}
constexpr HardwareModelProtocol kBusyMailbox{ReadBusy, CountWrite, NoPcd};

TEST_F(FirmwareTest, ABusyMailboxTimesOutWithoutTakingTheCommand) {
  // The globals outlive a test, so they are cleared before the model is used.
  mailboxReads = mailboxWrites = 0;
  ASSERT_EQ(InstallProtocol(kBusyMailbox), EFI_SUCCESS);
  uint32_t data = 0;
  uint8_t completion = 0;
  EXPECT_EQ(tools::OcMailboxRead(0x1A, &data, &completion), EFI_TIMEOUT);
  // The wait gives up after 1000 reads. No write may happen before that, since the mailbox still
  // belongs to an earlier command.
  EXPECT_EQ(mailboxReads, 1000u);
  EXPECT_EQ(mailboxWrites, 0u);
  // A timeout reads as 0 here. This comes last because it may read the mailbox again and change
  // the counts checked above.
  EXPECT_EQ(tools::ReadMailboxSensor(5966, tools::kMailboxField), 0);
}

}  // namespace
}  // namespace foyer::test
