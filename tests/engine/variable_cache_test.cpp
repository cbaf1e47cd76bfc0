#include "engine/values/variable_cache.h"

#include "driver/driver.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// An index past the fixed ones, as a driver's store gets.
constexpr uint32_t kDriverVariable = 60;

int valueChangedRuns = 0;
void CountValueChanged() { ++valueChangedRuns; }

class VariableCacheTest : public FirmwareTest {
 protected:
  static constexpr size_t kVariables = 64;

  VariableCacheTest() {
    LanguageList = {{"en-US"}, {"fr-FR"}};
    VariableCache cache;
    cache.Resize(kVariables);
    InstallCache(CacheKind::Current, std::move(cache));
    valueChangedRuns = 0;
    HOOK_VALUE_CHANGED = Row<DoNothing, CountValueChanged>(HOOK_VALUE_CHANGED.id);
  }
};

TEST_F(VariableCacheTest, AReadZeroFillsWhatTheEntryDoesNotHold) {
  const uint8_t value[] = {1, 2, 3, 4, 5, 6, 7, 8};
  CurrentValues()->Entry(kDriverVariable) = *Bytes::Copy(value);
  uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(GetVariableValue(kDriverVariable, 6, 4, out), EFI_SUCCESS);
  EXPECT_THAT(out, testing::ElementsAre(7, 8, 0, 0));
  ASSERT_EQ(GetVariableValue(kDriverVariable, 9, 4, out), EFI_SUCCESS);
  EXPECT_THAT(out, testing::ElementsAre(0, 0, 0, 0));
}

TEST_F(VariableCacheTest, AWriteGrowsTheEntryAndKeepsItsBytes) {
  const uint8_t value[] = {1, 2};
  CurrentValues()->Entry(kDriverVariable) = *Bytes::Copy(value);
  const uint16_t wide = 0x0A0B;
  ASSERT_EQ(SetVariableValueAs(kDriverVariable, 5, wide), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kDriverVariable), testing::ElementsAre(1, 2, 0, 0, 0, 0x0B, 0x0A));
}

TEST_F(VariableCacheTest, BadArgumentsAreRefusedAndChangeNothing) {
  uint8_t byte = 0;
  EXPECT_EQ(GetVariableValue(kVariables, 0, 1, &byte), EFI_INVALID_PARAMETER);
  EXPECT_EQ(GetVariableValue(kDriverVariable, 0, 0, &byte), EFI_INVALID_PARAMETER);
  EXPECT_EQ(GetVariableValue(kDriverVariable, 0, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(SetVariableValue(kVariables, 0, 1, &byte), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(UnsavedValuesFlag);
  EXPECT_EQ(valueChangedRuns, 0);
}

TEST_F(VariableCacheTest, OnlyTrackedIndicesRaiseTheChangeFlags) {
  const struct {
    uint32_t index;
    bool tracked;
  } cases[] = {{0, true}, {4, false}, {6, true}, {9, false}, {16, true}, {20, false}, {57, false}, {60, true}};
  for (const auto& row : cases) {
    ValueChangedFlag = UnsavedValuesFlag = false;
    valueChangedRuns = 0;
    const uint8_t byte = 1;
    ASSERT_EQ(SetVariableValue(row.index, 0, 1, &byte), EFI_SUCCESS) << row.index;
    EXPECT_EQ(ValueChangedFlag, row.tracked) << row.index;
    EXPECT_EQ(UnsavedValuesFlag, row.tracked) << row.index;
    EXPECT_EQ(valueChangedRuns, row.tracked ? 1 : 0) << row.index;
  }
}

TEST_F(VariableCacheTest, TheLanguageIsEditedAsAPositionAndStoredAsItsCode) {
  CurrentValues()->Entry(kLanguageVariable) = *Bytes::Copy(TerminatedBytes(std::string("fr-FR")));
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(kLanguageVariable, 0), 1);

  ASSERT_EQ(SetVariableValueAs<uint16_t>(kLanguageVariable, 0, 0), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kLanguageVariable), testing::ElementsAreArray("en-US"));
  EXPECT_EQ(firmware.runtime.Get(kPlatformLangVariable), ToVector(TerminatedBytes(std::string("en-US"))));

  // A position beyond the list stores nothing, and a shorter code leaves no tail of the longer one.
  EXPECT_EQ(SetVariableValueAs<uint8_t>(kLanguageVariable, 0, 2), EFI_INVALID_PARAMETER);
  LanguageList.push_back({"ja"});
  ASSERT_EQ(SetVariableValueAs<uint16_t>(kLanguageVariable, 0, 2), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kLanguageVariable), testing::ElementsAreArray("ja"));
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(kLanguageVariable, 0), 2);
}

}  // namespace
}  // namespace foyer::test
