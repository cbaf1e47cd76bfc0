#include "postboot/boot/boot_options.h"

#include <cstdlib>

#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/load_option.h"
#include "postboot/boot/boot_flow.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kDriverOrder{u"DriverOrder", kGlobalVariableGuid};

DevicePath FilePath(StringView file) { return BuildFileDevicePath(nullptr, file); }

class BootOptionsTest : public DriverTest {
 protected:
  void PutOption(StringView name, uint32_t attributes, StringView description = u"Disk") {
    firmware.runtime.Set(GlobalVariable(String(name)), kPersistentRuntime,
                         BuildLoadOption(attributes, description, FilePath(u"\\a.efi")));
  }

  void PutOrder(const VariableName& variable, std::vector<uint16_t> order) {
    firmware.runtime.Set(variable, kPersistentRuntime, ElementBytes(order));
  }

  std::vector<uint16_t> Order(const VariableName& variable) const {
    const ByteVector bytes = firmware.runtime.Get(variable);
    std::vector<uint16_t> order(bytes.size() / 2);
    CopyBytes(MutableBytesAt(order.data(), order.size() * 2), bytes);
    return order;
  }

  void PutKey(uint16_t number, uint16_t option, uint32_t crc, std::vector<InputKey> keys, uint32_t modifiers = 0) {
    ByteWriter out;
    out.Write(KeyOptionHeader{modifiers | static_cast<uint32_t>(keys.size()) << KeyOptionHeader::kKeyCountShift, crc,
                              option});
    for (const InputKey key : keys) out.Write(key);
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Key", number)), kPersistentRuntime, out.View());
  }

  uint32_t CrcOf(StringView name) {
    const ByteVector value = firmware.runtime.Get(GlobalVariable(String(name)));
    uint32_t crc = 0;
    System().bootServices->CalculateCrc32(value.data(), value.size(), &crc);
    return crc;
  }
};

TEST_F(BootOptionsTest, TheBootOrderIsListedActiveThenInactiveWithHiddenOptionsLast) {
  const struct {
    uint32_t first, second, third;
    std::vector<uint16_t> stored, expected;
  } cases[] = {
      {LOAD_OPTION_ACTIVE, 0, LOAD_OPTION_ACTIVE, {3, 1, 2}, {3, 2, 1}},
      {LOAD_OPTION_ACTIVE, 0, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, {3, 1, 2}, {2, 1, 3}},
      // An inactive application goes behind the other inactive options, whatever the variables' order.
      {LOAD_OPTION_CATEGORY_APP, 0, LOAD_OPTION_ACTIVE, {3, 2, 1}, {3, 1, 2}},
  };
  for (const auto& c : cases) {
    PutOption(u"Boot0002", c.first);
    PutOption(u"Boot0001", c.second);
    PutOption(u"Boot0003", c.third);
    PutOrder(kBootOrder, c.stored);
    EXPECT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    EXPECT_EQ(Order(kBootOrder), c.expected);
  }
}

TEST_F(BootOptionsTest, SetupsCurrentValuesHoldTheOrderThatWasWritten) {
  PutOption(u"Boot0001", 0);
  PutOption(u"Boot0002", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {1, 2});
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kBootOrderVariable), ElementsAre(2, 0, 1, 0));
}

TEST_F(BootOptionsTest, AnOrderAlreadyInShapeIsNotWrittenAgain) {
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE);
  PutOption(u"Boot0002", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {2, 1});
  firmware.runtime.writes.clear();
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_THAT(firmware.runtime.writes, testing::Not(testing::Contains(u"BootOrder")));
}

TEST_F(BootOptionsTest, OnlyOptionsTheOrderListsAreLoadedAndMissingOnesLeaveTheOrder) {
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE);
  PutOption(u"Boot0005", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {1, 7, 1});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(BootOptions.Count(), 1u);
  EXPECT_EQ(FindBootOption(5), nullptr);
  EXPECT_THAT(Order(kBootOrder), ElementsAre(1));
}

TEST_F(BootOptionsTest, NamesMatchInAnyCaseButOnlyWithFourHexDigitsAndOnceANumber) {
  PutOption(u"BOOT000A", LOAD_OPTION_ACTIVE, u"upper");
  PutOption(u"boot000a", LOAD_OPTION_ACTIVE, u"lower");
  PutOption(u"Boot000G", LOAD_OPTION_ACTIVE);
  PutOption(u"Boot00011", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {0xA, 0x11});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BootOptions.Count(), 1u);
  EXPECT_EQ(BootOptions.records[0].number, 0xA);
}

TEST_F(BootOptionsTest, ADamagedOptionCostsOnlyItself) {
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE, u"good");
  ByteVector overrun = BuildLoadOption(LOAD_OPTION_ACTIVE, u"long path", FilePath(u"\\b.efi"));
  overrun.resize(overrun.size() - 3);
  firmware.runtime.Set(GlobalVariable(u"Boot0002"), kPersistentRuntime, overrun);
  ByteVector noEnd = BuildLoadOption(LOAD_OPTION_ACTIVE, u"no end", FilePath(u"\\c.efi"));
  noEnd[noEnd.size() - 4] = 0x04;  // the end node becomes a media node
  firmware.runtime.Set(GlobalVariable(u"Boot0003"), kPersistentRuntime, noEnd);
  const uint8_t shortHeader[] = {1, 0, 0};
  firmware.runtime.Set(GlobalVariable(u"Boot0004"), kPersistentRuntime, shortHeader);
  firmware.runtime.Set(GlobalVariable(u"Driver0001"), kPersistentRuntime, overrun);
  PutOrder(kBootOrder, {4, 3, 2, 1});

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BootOptions.Count(), 1u);
  EXPECT_EQ(BootOptions.records[0].description, u"good");
  EXPECT_TRUE(DriverOptions.Empty());
  EXPECT_THAT(Order(kBootOrder), ElementsAre(1));
  EXPECT_FALSE(ReadBootOptionRecord(2));
}

TEST_F(BootOptionsTest, ARepeatedDriverOrderEntryIsTakenOnce) {
  PutOption(u"Driver0001", LOAD_OPTION_ACTIVE);
  PutOption(u"Driver0002", 0);
  PutOption(u"Driver0003", LOAD_OPTION_ACTIVE);
  PutOrder(kDriverOrder, {3, 3, 3, 3, 1});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_THAT(Order(kDriverOrder), ElementsAre(3, 1, 2));
}

TEST_F(BootOptionsTest, TheMarkersAvoidEveryNumberInUse) {
  PutOption(u"BootFFFF", LOAD_OPTION_ACTIVE);
  PutOption(u"BootFFFE", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {0xFFFE, 0xFFFF});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(BootOrderDisabledMarker, 0xFFFD);
  EXPECT_EQ(DriverOrderDisabledMarker, 0xFFFF);
}

TEST_F(BootOptionsTest, HandingTheBootBackLoadsOnlyTheFirstOptionOfTheEditedOrderAndLeavesTheStoredOne) {
  PutOption(u"Boot0001", 0);
  PutOption(u"Boot0002", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {1, 2});
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  PutOrder(kBootOrder, {1, 2});
  const uint16_t edited[] = {2, 1};  // setup moved the second option up
  ASSERT_EQ(SetVariableValue(kBootOrderVariable, 0, sizeof(edited), edited), EFI_SUCCESS);
  WriteBootFlowVariable(kBootFlowHandBack);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BootOptions.Count(), 1u);
  EXPECT_EQ(BootOptions.records[0].number, 2);
  EXPECT_THAT(Order(kBootOrder), ElementsAre(1, 2));
}

TEST_F(BootOptionsTest, ARefusedOrderWriteStillCountsTheOptions) {
  constexpr VariableName kBootManager{u"BootManager", "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid};
  constexpr VariableName kBootNowCount{u"BootNowCount", "052E6EB0-F240-42C5-8309-45874545C6B4"_guid};
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE);
  PutOption(u"Boot0002", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {1, 2, 1});
  DeleteVariable(kBootManager);
  DeleteVariable(kBootNowCount);
  firmware.runtime.FailWritesTo(u"BootOrder", EFI_WRITE_PROTECTED);
  EnumerateBootOptions();
  EXPECT_THAT(Order(kBootOrder), ElementsAre(1, 2, 1)) << "the stored order stays whole";
  EXPECT_EQ(ReadVariableAs<uint16_t>(kBootManager).ValueOr(0), 2);
  EXPECT_EQ(ReadVariableAs<uint16_t>(kBootNowCount).ValueOr(0), 2);
}

TEST_F(BootOptionsTest, AWalkThatBreaksOffKeepsBothOrders) {
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE);
  PutOption(u"Boot0002", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {2, 1, 9});
  auto* runtime = System().runtimeServices;
  static decltype(runtime->GetNextVariableName) original;
  original = runtime->GetNextVariableName;
  runtime->GetNextVariableName = Efi([](size_t* size, char16_t* name, Guid* guid) -> Status {
    static int calls = 0;
    return ++calls > 3 ? EFI_DEVICE_ERROR : original(size, name, guid);
  });
  EXPECT_EQ(EnumerateBootOptions(), EFI_DEVICE_ERROR);
  runtime->GetNextVariableName = original;
  EXPECT_THAT(Order(kBootOrder), ElementsAre(2, 1, 9));
}

TEST_F(BootOptionsTest, AKeyOptionCountsOnlyWithTheCrcOfItsBootOption) {
  PutOption(u"Boot0001", LOAD_OPTION_ACTIVE);
  PutOrder(kBootOrder, {1});
  const uint32_t crc = CrcOf(u"Boot0001");
  PutKey(0, 1, crc, {{SCAN_F1, 0}, {SCAN_F2, 0}}, KeyOptionHeader::kControl);
  PutKey(1, 1, crc + 1, {{SCAN_F3, 0}});
  PutKey(2, 7, crc, {{SCAN_F4, 0}});
  PutKey(3, 1, 0, {{SCAN_F5, 0}});
  PutKey(5, 1, crc, {});
  ByteWriter overrun;
  overrun.Write(KeyOptionHeader{3u << KeyOptionHeader::kKeyCountShift, crc, 1}).Write(InputKey{SCAN_F6, 0});
  firmware.runtime.Set(GlobalVariable(u"Key0004"), kPersistentRuntime, overrun.View());

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(PostHotkeys.size(), 1u);
  EXPECT_EQ(PostHotkeys[0].scanCode, 0x0F);
  EXPECT_EQ(PostHotkeys[0].bootOption, 1);
  EXPECT_EQ(PostHotkeys[0].shiftState, EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED);
}

TEST_F(BootOptionsTest, TheLanguageListFollowsThePlatformAndSkipsEmptyCodes) {
  WriteVariable(kPlatformLangCodesVariable, kVolatileRuntime, ElementBytes(std::string("en-US;;fr-FR;")));
  BuildLanguageList();
  ASSERT_EQ(LanguageList.size(), 2u);
  EXPECT_EQ(LanguageList[0].displayName, u"English");
  EXPECT_EQ(LanguageList[1].code, "fr-FR");
  EXPECT_EQ(LanguageList[1].displayName, u"Français");

  WriteVariable(kPlatformLangCodesVariable, kVolatileRuntime, {});
  firmware.runtime.Set(kPlatformLangVariable, kVolatileRuntime, {});
  BuildLanguageList();
  ASSERT_EQ(LanguageList.size(), 1u);
  EXPECT_EQ(LanguageList[0].code, "en-US");
}

TEST_F(BootOptionsTest, TheBoardOffersEveryLanguageOfOurStrings) {
  BuildLanguageList();
  ASSERT_EQ(LanguageList.size(), 9u);
  EXPECT_EQ(LanguageList[8].displayName, u"한국어");
}

// A test that runs the boot code without a machine may leave the list empty but holding memory. A machine started
// after it begins with a list of its own, whichever test ran first; the test runs as the first of a program of its
// own.
TEST(BootOptionsDeathTest, AListLeftHoldingMemoryBeforeAnyMachineIsFreshAtThePowerOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        BootOptions.records.emplace_back();
        BootOptions.records.clear();
        const Firmware firmware;
        std::_Exit(BootOptions.records.capacity() == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace foyer::test
