#include "engine/values/config_routing.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/values_driver.h"

namespace foyer::test {
namespace {

constexpr uint32_t kStoreIndex = 60;
constexpr uint32_t kTimeoutIndex = 2;

class StorageTest : public ValuesTest {
 protected:
  StorageTest() {
    std::vector<VariableRecord> records(kStoreIndex + 2, Placeholder());
    records[kTimeoutIndex] = Record(u"Timeout", kGlobalVariableGuid, 2);
    records[kStoreIndex] = Store(kSetupStore, RegisterBoardForms());
    // A store whose form set has no driver behind it cannot be read.
    records[kStoreIndex + 1] = Record(u"Lost", kSetupStore.guid, 8, 0, 0x1234);
    UseVariables(records);
  }

  ByteVector Stored() const { return firmware.runtime.Get({kSetupStore.name.data(), kSetupStore.guid}); }
};

// Decoding allocates from the firmware's pool.
class ConfigHeaderTest : public FirmwareTest {};

TEST_F(ConfigHeaderTest, GuidNameAndPathAreLowerCaseHexInMemoryOrder) {
  const uint8_t endNode[] = {0x7F, 0xFF, 0x04, 0x00};
  const String header = FormatConfigHeader("00112233-4455-6677-8899-AABBCCDDEEFF"_guid, u"Setup", endNode);
  EXPECT_EQ(header, u"GUID=33221100554477668899aabbccddeeff&NAME=00530065007400750070&PATH=7fff0400");
  EXPECT_EQ((header.size() + 1) * sizeof(char16_t), 156u);
}

TEST_F(ConfigHeaderTest, AnswersWithoutTheirKeysAreRefused) {
  const struct {
    StringView answer;
    bool nameValue;
    Status status;
  } cases[] = {
      {u"GUID=00&NAME=00&PATH=00&OFFSET=0&WIDTH=1&VALUE=00", false, EFI_SUCCESS},
      {u"GUID=00&NAME=00&OFFSET=0&WIDTH=1&VALUE=00", false, EFI_NOT_FOUND},
      {u"GUID=00&PATH=00&NAME=00&OFFSET=0&WIDTH=1&VALUE=00", false, EFI_NOT_FOUND},
      {u"GUID=00&NAME=00&PATH=00&VALUE=00&OFFSET=0&WIDTH=1", false, EFI_NOT_FOUND},
      {u"GUID=00&NAME=00&PATH=00&Count=0005", true, EFI_SUCCESS},
  };
  for (const auto& row : cases)
    EXPECT_EQ(ValidateConfigResult(row.answer, row.nameValue), row.status) << ToAscii(row.answer);
}

TEST_F(ConfigHeaderTest, ANameValueItemIsFoundAfterThePathOnly) {
  // An item named like a header key must not be read from the header.
  const StringView answer = u"GUID=00&NAME=004e&PATH=7fff0400&NAME=0102";
  EXPECT_THAT(ToVector(*DecodeNameValueAnswer(answer, u"NAME", 2)), testing::ElementsAre(0x02, 0x01));
  EXPECT_EQ(DecodeNameValueAnswer(answer, u"Count", 2).status(), EFI_NOT_FOUND);
  EXPECT_THAT(ToVector(*DecodeNameValueAnswer(u"GUID=0&NAME=0&PATH=0&Text=00410042", u"Text", 10)),
              testing::ElementsAre('A', 0, 'B', 0, 0, 0, 0, 0, 0, 0));
}

TEST_F(StorageTest, ABufferStoreIsReadAndWrittenThroughItsDriver) {
  ByteVector stored = Stored();
  ASSERT_EQ(stored.size(), kSetupStore.size);
  EXPECT_EQ(ToVector(ReadVariableByIndex(kStoreIndex)), stored);

  const uint8_t bytes[] = {0x34, 0x12};
  ASSERT_EQ(RouteVarStoreData(*FindVariableRecord(kStoreIndex), bytes, 4), EFI_SUCCESS);
  stored[4] = 0x34;
  stored[5] = 0x12;
  EXPECT_EQ(Stored(), stored);
  EXPECT_THAT(ToVector(*ExtractVarStoreData(*FindVariableRecord(kStoreIndex), 4, 3)),
              testing::ElementsAre(0x34, 0x12, stored[6]));
  EXPECT_FALSE(ConfigCallActive);
}

// A driver that answers for its buffer store only under a name of its own, not the one its form declares.
class OwnStoreNameTest : public ValuesTest {
 protected:
  OwnStoreNameTest() {
    driver.ownStoreName = u"DriverState";
    for (size_t i = 0; i < driver.store.size(); ++i) driver.store[i] = static_cast<uint8_t>(0xA0 + i);
    std::vector<VariableRecord> records(kStoreIndex + 1, Placeholder());
    records[kStoreIndex] = Record(u"TestStore", ValuesDriver::kStoreGuid, ValuesDriver::kStoreSize, 0,
                                  reinterpret_cast<uint64_t>(driver.Forms()));
    UseVariables(records);
  }

  ValuesDriver driver;
};

TEST_F(OwnStoreNameTest, TheStoreIsReadAndWrittenUnderTheNameTheDriverGivesIt) {
  EXPECT_EQ(ToVector(ReadVariableByIndex(kStoreIndex)), driver.store);
  EXPECT_THAT(ToVector(*ExtractVarStoreData(*FindVariableRecord(kStoreIndex), 2, 3)),
              testing::ElementsAre(0xA2, 0xA3, 0xA4));

  ByteVector edited = driver.store;
  edited[1] = 0x11;
  edited[15] = 0x22;
  ASSERT_EQ(WriteVariableByIndex(kStoreIndex, edited), EFI_SUCCESS);
  EXPECT_EQ(driver.store, edited);
  EXPECT_FALSE(ConfigCallActive);
}

TEST_F(OwnStoreNameTest, AStoreOfAnotherWidthInTheDriversConfigurationIsNotTakenForIt) {
  driver.store.resize(ValuesDriver::kStoreSize - 4);
  const ByteVector before = driver.store;
  EXPECT_TRUE(ReadVariableByIndex(kStoreIndex).empty());
  EXPECT_EQ(WriteVariableByIndex(kStoreIndex, ByteVector(ValuesDriver::kStoreSize, 0x55)), EFI_NOT_FOUND);
  EXPECT_EQ(driver.store, before);
}

TEST_F(StorageTest, AnUnreadableStoreLeavesItsEntryEmptyAndDefaultsFillIt) {
  VariableCache defaults;
  defaults.Resize(VariableCount());
  const uint8_t fallback[] = {9, 9};
  defaults.Entry(kStoreIndex + 1) = *Bytes::Copy(fallback);

  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EXPECT_TRUE(CurrentValues()->Value(kStoreIndex + 1).empty());
  EXPECT_EQ(CurrentValues()->Value(kStoreIndex).size(), kSetupStore.size);
  ASSERT_EQ(BuildVariableCache(&defaults), EFI_SUCCESS);
  EXPECT_THAT(CurrentValues()->Value(kStoreIndex + 1), testing::ElementsAre(9, 9));
}

TEST_F(StorageTest, AFailedWriteLeavesTheCacheAndTheStoreAsTheyWere) {
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  const ByteVector before = Stored();
  ASSERT_EQ(SetVariableValueAs<uint32_t>(kStoreIndex, 100, 0xA1B2C3D4), EFI_SUCCESS);
  const ByteVector edited = ToVector(CurrentValues()->Value(kStoreIndex));

  firmware.FailWritesTo(kSetupStore.name, EFI_DEVICE_ERROR);
  EXPECT_EQ(WriteVariableByIndex(kStoreIndex, edited), EFI_DEVICE_ERROR);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(ToVector(CurrentValues()->Value(kStoreIndex)), edited);

  firmware.FailWritesTo(kSetupStore.name, EFI_SUCCESS);
  ASSERT_EQ(WriteVariableByIndex(kStoreIndex, edited), EFI_SUCCESS);
  EXPECT_EQ(Stored(), edited);
}

TEST_F(StorageTest, AUefiVariableTakesDefaultAttributesAndKeepsThoseItReadsBack) {
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  const uint16_t timeout = 5;
  ASSERT_EQ(WriteVariableByIndex(kTimeoutIndex, BytesOf(timeout)), EFI_SUCCESS);
  EXPECT_EQ(firmware.runtime.Find({u"Timeout", kGlobalVariableGuid})->attributes, kPersistentRuntime);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(kTimeoutIndex, 0), 5);

  FindVariableRecord(kStoreIndex)->storageFlags |= storage_flag::kReadOnly;
  ASSERT_EQ(SetVariableValueAs<uint8_t>(kStoreIndex, 0, 0x77), EFI_SUCCESS);
  EXPECT_EQ(WriteVariableByIndex(kStoreIndex, CurrentValues()->Value(kStoreIndex)), EFI_SUCCESS);
  EXPECT_EQ(CurrentValues()->Value(kStoreIndex)[0], Stored()[0]);
}

}  // namespace
}  // namespace foyer::test
