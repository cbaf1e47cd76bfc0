#include "boardtools/hardware/chip.h"

#include "platform/hardware/access.h"
#include "platform/services/event.h"
#include "postboot/upcalls.h"

namespace foyer::tools {
namespace {

constexpr int kMailboxPolls = 1000;
constexpr auto kMailboxPollDelay = Microseconds(1);
constexpr auto kMailboxSettleDelay = Microseconds(10);
constexpr uint16_t kPchFamilyMask = 0xFFE0;

constexpr GpioGroup kSeries2Groups[] = {
    {0x6E, 0x20, 0x600, 25}, {0x6E, 0x30, 0x790, 26}, {0x6A, 0x20, 0x600, 24}, {0x6D, 0x20, 0x600, 24},
    {0x6A, 0x2C, 0x780, 24}, {0x6D, 0x30, 0x790, 24}, {0x6E, 0x40, 0x930, 8},  {0x6D, 0x3C, 0x910, 24},
    {0x6C, 0x20, 0x600, 16}, {0x6D, 0x48, 0xA90, 40}, {0x6E, 0x44, 0x9B0, 9},  {0x6B, 0x20, 0x600, 8},
    {0x6B, 0x24, 0x680, 11}, {0x6A, 0x38, 0x900, 9},  {0x6A, 0x40, 0x990, 6},
};
constexpr GpioGroup kOtherGroups[] = {
    {0x6E, 0x20, 0x600, 25}, {0x6E, 0x30, 0x790, 26}, {0x6D, 0x20, 0x600, 24}, {0x6D, 0x2C, 0x780, 24},
    {0x6B, 0x38, 0x900, 13}, {0x6B, 0x40, 0x9D0, 24}, {0x6D, 0x38, 0x900, 8},  {0x6B, 0x2C, 0x780, 24},
    {0x6A, 0x30, 0x740, 18}, {0x6A, 0x3C, 0x860, 12}, {0x6B, 0x20, 0x600, 24}, {0x6C, 0x20, 0x600, 16},
    {0x6D, 0x40, 0xA00, 40}, {0x6B, 0x4C, 0xB50, 9},  {0x6D, 0x3C, 0x980, 8},  {0x6A, 0x20, 0x600, 11},
    {0x6A, 0x28, 0x6B0, 9},
};

struct RootPortGroup {
  uint8_t pciDevice;
  uint8_t port;
  uint8_t firstRootPort;
};
constexpr RootPortGroup kRootPortGroups[] = {{28, 0x80, 0},  {28, 0x81, 4},  {29, 0x82, 8},
                                             {29, 0x83, 12}, {27, 0x84, 16}, {27, 0x85, 20}};
constexpr uint32_t kRootPortsPerGroup = 4;

struct SuperIoGpioGroup {
  uint8_t driveRegister;  // in logical device 0x0F
  uint8_t device;
  uint8_t activationBit;
  uint8_t directionRegister;
  uint8_t dataRegister;
};
constexpr SuperIoGpioGroup kSuperIoGroups[] = {
    {0xE9, 8, 0x02, 0xE0, 0xE1}, {0xE0, 8, 0x80, 0xF0, 0xF1}, {0xE1, 9, 0x01, 0xE0, 0xE1},
    {0xE2, 9, 0x02, 0xE4, 0xE5}, {0xE3, 9, 0x04, 0xF0, 0xF1}, {0xE4, 9, 0x08, 0xF4, 0xF5},
    {0xE5, 7, 0x01, 0xF4, 0xF5}, {0xE6, 7, 0x02, 0xE0, 0xE1}, {0xE7, 7, 0x04, 0xE4, 0xE5},
};
constexpr uint8_t kDriveDevice = 0x0F;
constexpr uint8_t kActivationRegister = 0x30;
constexpr uint8_t kEnterKey = 0x87;
constexpr uint8_t kExitKey = 0xAA;
constexpr uint8_t kDeviceSelect = 7;
constexpr uint32_t kPinsPerGroup = 10;

constexpr uint8_t kPam0Open = 0x30;
constexpr uint8_t kPamHighOpen = 0x33;
constexpr uint8_t kNotSaved = 0xFF;

uint8_t pchSeries = kPchUnknown;
uint8_t savedPam[3] = {kNotSaved, kNotSaved, kNotSaved};

uint8_t ChipsetIdOf(uint8_t series) { return series == 2 ? 4 : 3; }

const GpioGroup& GroupOf(uint32_t pad) { return GetGpioGroupTable()[(pad >> 16) & 0xFF]; }
uint16_t PadNumber(uint32_t pad) { return pad & 0xFFFF; }

// One whole configuration cycle: enter, select the device, touch the register, exit.
uint8_t SuperIoRead(uint8_t device, uint8_t reg) {
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kEnterKey);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kEnterKey);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kDeviceSelect);
  hw::WritePort<uint8_t>(kSuperIoDataPort, device);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, reg);
  const uint8_t value = hw::ReadPort<uint8_t>(kSuperIoDataPort);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kExitKey);
  return value;
}

void SuperIoWrite(uint8_t device, uint8_t reg, uint8_t value) {
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kEnterKey);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kEnterKey);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kDeviceSelect);
  hw::WritePort<uint8_t>(kSuperIoDataPort, device);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, reg);
  hw::WritePort<uint8_t>(kSuperIoDataPort, value);
  hw::WritePort<uint8_t>(kSuperIoIndexPort, kExitKey);
}

}  // namespace

Status OcMailboxWaitReady() {
  for (int poll = 0; poll < kMailboxPolls; ++poll) {
    const uint64_t value = hw::ReadMsr(kOcMailboxMsr);
    Stall(kMailboxPollDelay);
    if ((value & kOcMailboxBusy) == 0) return EFI_SUCCESS;
  }
  return EFI_TIMEOUT;
}

Status OcMailboxRead(uint32_t command, uint32_t* data, uint8_t* completion) {
  TRY(OcMailboxWaitReady());
  hw::WriteMsr(kOcMailboxMsr, (uint64_t{command} << 32) | kOcMailboxBusy);
  TRY(OcMailboxWaitReady());
  const uint64_t first = hw::ReadMsr(kOcMailboxMsr);
  Stall(kMailboxSettleDelay);
  const uint64_t second = hw::ReadMsr(kOcMailboxMsr);
  if ((first >> 32) != (second >> 32) && static_cast<uint32_t>(first) != static_cast<uint32_t>(second)) {
    return EFI_INVALID_PARAMETER;
  }
  *completion = static_cast<uint8_t>(first >> 32);
  *data = static_cast<uint32_t>(first);
  return EFI_SUCCESS;
}

uint8_t GetPchSeries() {
  if (pchSeries != kPchUnknown) return pchSeries;
  switch (hw::ReadMmio<uint16_t>(kPchDeviceIdAddress) & kPchFamilyMask) {
    case 0x0280:
    case 0x9D80: pchSeries = 2; break;
    case 0x0680:
    case 0xA300: pchSeries = 1; break;
    default: pchSeries = kPchUnknown;
  }
  return pchSeries;
}

std::span<const GpioGroup> GetGpioGroupTable() {
  if (GetPchSeries() == 2) return kSeries2Groups;
  return kOtherGroups;
}

bool IsGpioPadValid(uint32_t pad) {
  if ((pad >> 24) != ChipsetIdOf(GetPchSeries())) return false;
  const auto groups = GetGpioGroupTable();
  const size_t group = (pad >> 16) & 0xFF;
  return group < groups.size() && PadNumber(pad) < groups[group].padCount;
}

uint32_t ReadGpioPadDw0(uint32_t pad) {
  const GpioGroup& group = GroupOf(pad);
  return hw::ReadMmio<uint32_t>(SidebandAddress(group.port, PadNumber(pad) * 16 + group.configurationOffset));
}

Status GetGpioPadOwnership(uint32_t pad, uint32_t* owner) {
  if (!IsGpioPadValid(pad)) return EFI_INVALID_PARAMETER;
  const GpioGroup& group = GroupOf(pad);
  const uint32_t word =
      hw::ReadMmio<uint32_t>(SidebandAddress(group.port, PadNumber(pad) / 8 * 4 + group.ownershipOffset));
  *owner = (word >> (PadNumber(pad) % 8 * 4)) & 0x3;
  return EFI_SUCCESS;
}

Status GetGpioPadInputState(uint32_t pad, uint32_t* level) {
  uint32_t owner = 0;
  TRY(GetGpioPadOwnership(pad, &owner));
  if (owner != 0) return EFI_UNSUPPORTED;
  *level = (ReadGpioPadDw0(pad) >> 1) & 1;
  return EFI_SUCCESS;
}

Status ReadRootPortConfig(uint32_t rootPort, uint32_t* pciDevice, uint32_t* field) {
  const uint32_t count = GetPchSeries() == 2 ? 16 : 24;
  if (rootPort >= count) return EFI_INVALID_PARAMETER;
  const RootPortGroup& group = kRootPortGroups[rootPort / kRootPortsPerGroup];
  *pciDevice = group.pciDevice;
  const uint32_t word = hw::ReadMmio<uint32_t>(SidebandAddress(group.port, 0));
  *field = (word >> ((rootPort - group.firstRootPort) * 4)) & 0x7;
  return EFI_SUCCESS;
}

void WriteSuperIoGpioPin(uint32_t pin, bool high) {
  const uint32_t groupIndex = pin / kPinsPerGroup;
  if (groupIndex >= std::size(kSuperIoGroups)) return;
  const SuperIoGpioGroup& group = kSuperIoGroups[groupIndex];
  const uint8_t bit = static_cast<uint8_t>(1u << (pin % kPinsPerGroup));
  SuperIoWrite(kDriveDevice, group.driveRegister, SuperIoRead(kDriveDevice, group.driveRegister) & ~bit);
  SuperIoWrite(group.device, kActivationRegister, SuperIoRead(group.device, kActivationRegister) | group.activationBit);
  SuperIoWrite(group.device, group.directionRegister, SuperIoRead(group.device, group.directionRegister) & ~bit);
  const uint8_t data = SuperIoRead(group.device, group.dataRegister) & ~bit;
  SuperIoWrite(group.device, group.dataRegister, data | (high ? bit : 0));
}

void SetLegacyRegionAccess(bool open) {
  constexpr uint64_t kPams[] = {kPam0Address, kPam5Address, kPam6Address};
  if (open) {
    for (size_t i = 0; i < std::size(kPams); ++i) {
      savedPam[i] = hw::ReadMmio<uint8_t>(kPams[i]);
      hw::WriteMmio<uint8_t>(kPams[i], savedPam[i] | (i == 0 ? kPam0Open : kPamHighOpen));
    }
    return;
  }
  if (savedPam[0] == kNotSaved) return;
  for (size_t i = 0; i < std::size(kPams); ++i) hw::WriteMmio<uint8_t>(kPams[i], savedPam[i]);
}

}  // namespace foyer::tools

namespace foyer {

// The POST code clears its copy in the legacy region through this before a legacy boot.
void SetLegacyRegionAccess(bool writable) { tools::SetLegacyRegionAccess(writable); }

}  // namespace foyer
