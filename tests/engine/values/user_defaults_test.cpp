#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "strings/foyer.h"
#include "strings/foyer/values.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

constexpr Guid kBoardGuid = "6A2F4E81-0C3B-4D5A-9E7F-1B2C3D4E5F60"_guid;
constexpr uint32_t kFirst = 58, kSecond = 59, kTwin = 60, kTwinToo = 61;

class UserDefaultsTest : public ValuesTest {
 protected:
  explicit UserDefaultsTest(uint16_t firstSize = 16) {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    std::vector<VariableRecord> records(kTwinToo + 1, Placeholder());
    records[kUserDefaultsVariable] = Record(u"UserDefaults", kBoardGuid, 0);
    records[kPasswordVariable] = Record(u"Passwords", kBoardGuid, 81);
    records[kFirst] = Record(u"First", kBoardGuid, firstSize, storage_flag::kEfiVariable);
    records[kSecond] = Record(u"Second", kBoardGuid, 4, storage_flag::kEfiVariable);
    records[kTwin] = records[kTwinToo] = Record(u"Twin", kBoardGuid, 2, storage_flag::kEfiVariable);
    UseVariables(records);
    RecordMessageBoxes();
    firmware.runtime.Set({u"First", kBoardGuid}, kPersistentBoot, ByteVector(firstSize, 0x11));
    firmware.runtime.Set({u"Second", kBoardGuid}, kPersistentBoot, ByteVector{1, 2, 3, 4});
    firmware.runtime.Set({u"Passwords", kBoardGuid}, kPersistentBoot, ByteVector(81, 0x5A));
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
  }

  static ByteVector Cached(uint32_t index) { return ToVector(CurrentValues()->Value(index)); }
  ByteVector Stored(StringView name) const { return firmware.runtime.Get({String(name).c_str(), kBoardGuid}); }
};

TEST_F(UserDefaultsTest, SavedDefaultsComeBackButNeverThePasswords) {
  ASSERT_TRUE(SaveUserDefaults());
  const ByteVector image = Stored(u"UserDefaults");
  const auto entries = *ParseUserDefaultsImage(image);
  ASSERT_EQ(entries.size(), 3u);  // the passwords, First and Second; the twins and the fixed indices stay out
  EXPECT_EQ(entries[0].header.index, kPasswordVariable);
  EXPECT_TRUE(std::all_of(entries[0].value.begin(), entries[0].value.begin() + 80, [](uint8_t b) { return b == 0; }));

  SetVariableValueAs<uint8_t>(kFirst, 0, 0x99);
  SetVariableValueAs<uint8_t>(kSecond, 3, 0x99);
  SetVariableValueAs<uint8_t>(kPasswordVariable, 0, 0x77);
  ResetRequiredFlag = false;
  ASSERT_EQ(LoadUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Cached(kFirst), ByteVector(16, 0x11));
  EXPECT_EQ(Cached(kSecond), (ByteVector{1, 2, 3, 4}));
  EXPECT_EQ(Cached(kPasswordVariable)[0], 0x77);
  EXPECT_TRUE(ResetRequiredFlag);
}

TEST_F(UserDefaultsTest, ADamagedImageAppliesNothing) {
  ASSERT_TRUE(SaveUserDefaults());
  const ByteVector good = Stored(u"UserDefaults");
  const struct {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a count beyond the entries", 0, {4, 0, 0, 0}},
      {"a value running past the image", 4 + 102 + 81 + 4, {0xFF, 0x00}},
  };
  for (const auto& row : cases) {
    ByteVector damaged = good;
    std::copy(row.bytes.begin(), row.bytes.end(), damaged.begin() + row.offset);
    CurrentValues()->Entry(kUserDefaultsVariable) = *Bytes::Copy(damaged);
    SetVariableValueAs<uint8_t>(kFirst, 0, 0x99);
    EXPECT_EQ(LoadUserDefaults(), EFI_VOLUME_CORRUPTED) << row.what;
    EXPECT_EQ(Cached(kFirst)[0], 0x99) << row.what;
  }
}

class LargeUserDefaultsTest : public UserDefaultsTest {
 protected:
  // One entry of 102 bytes for the passwords and one for Second come first; First fills the image to 64512 bytes.
  static constexpr uint16_t kFirstSize = 64512 - 4 - (102 + 81) - (102 + 4) - 102;
  LargeUserDefaultsTest() : UserDefaultsTest(kFirstSize) {}
  void SetUp() override { firmware.runtime.largestVariable = 70'000; }
};

TEST_F(LargeUserDefaultsTest, ALargeImageIsStoredInChunksAndRestored) {
  ASSERT_TRUE(SaveUserDefaults());
  const ByteVector header = Stored(u"UserDefaults");
  ASSERT_EQ(header.size(), sizeof(UserDefaultsChunkHeader));
  const auto chunks = *ReadAt<UserDefaultsChunkHeader>(header, 0);
  const uint32_t zero = chunks.zero, total = chunks.totalSize;
  const uint16_t count = chunks.chunks;
  EXPECT_EQ(zero, 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(total, 64512u);
  EXPECT_EQ(firmware.runtime.Get({u"UserDefaults0001", kUserDefaultsChunkGuid}).size(), 64511u);
  EXPECT_EQ(firmware.runtime.Get({u"UserDefaults0002", kUserDefaultsChunkGuid}).size(), 1u);

  SetVariableValueAs<uint8_t>(kFirst, kFirstSize - 1, 0x99);
  ASSERT_EQ(LoadUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Cached(kFirst).back(), 0x11);

  // Chunks that do not add up to the total are refused.
  firmware.runtime.Set({u"UserDefaults0002", kUserDefaultsChunkGuid}, kPersistentBoot, ByteVector{0, 0});
  SetVariableValueAs<uint8_t>(kFirst, kFirstSize - 1, 0x99);
  EXPECT_EQ(LoadUserDefaults(), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(Cached(kFirst).back(), 0x99);
}

// An image that the format would write whole, on a platform whose variables are smaller, goes in smaller chunks.
class PlatformSizedUserDefaultsTest : public UserDefaultsTest {
 protected:
  static constexpr uint16_t kFirstSize = 40'000;
  PlatformSizedUserDefaultsTest() : UserDefaultsTest(kFirstSize) {}
};

TEST_F(PlatformSizedUserDefaultsTest, AnImageLargerThanThePlatformsVariablesIsStoredInChunksItTakes) {
  // Bytes that differ along the value, so that chunks read back out of order or short would show.
  ByteVector saved(kFirstSize);
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<uint8_t>(i * 7 + i / 251);
  ASSERT_EQ(SetVariableValue(kFirst, 0, kFirstSize, saved.data()), EFI_SUCCESS);
  ASSERT_TRUE(SaveUserDefaults());
  const auto chunks = *ReadAt<UserDefaultsChunkHeader>(Stored(u"UserDefaults"), 0);
  const uint16_t count = chunks.chunks;
  ASSERT_EQ(count, 2);
  EXPECT_EQ(firmware.runtime.Get({u"UserDefaults0001", kUserDefaultsChunkGuid}).size(),
            firmware.runtime.largestVariable);
  ByteVector other(kFirstSize, 0x99);
  ASSERT_EQ(SetVariableValue(kFirst, 0, kFirstSize, other.data()), EFI_SUCCESS);
  ASSERT_EQ(LoadUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Cached(kFirst), saved);
}

TEST_F(LargeUserDefaultsTest, AFailedChunkLeavesNoHeaderAndTellsTheUser) {
  firmware.runtime.FailWriteAfter(1);  // the first chunk lands, the second does not
  EXPECT_FALSE(SaveUserDefaults());
  EXPECT_TRUE(Stored(u"UserDefaults").empty());
  EXPECT_TRUE(CurrentValues()->Value(kUserDefaultsVariable).empty());
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].text, OwnText(str::kUserDefaultsFailedText));
}

// The board's own forms and setup database, as at a first boot whose password variable is still short.
class PasswordVariableTest : public ValuesTest {
 protected:
  PasswordVariableTest() { RegisterFixedIndexStandIns(); }
};

TEST_F(PasswordVariableTest, AShortPasswordVariableIsWrittenAtItsFullSizeKeepingItsBytes) {
  const VariableRecord* record = FindVariableRecord(kPasswordVariable);
  ASSERT_NE(record, nullptr);
  const String name = record->Name();
  firmware.runtime.Set({name.c_str(), record->guid}, kPersistentBoot, ByteVector(40, 0x5A));
  ASSERT_EQ(CreatePasswordVariableFromDefaults(), EFI_SUCCESS);
  const ByteVector stored = firmware.runtime.Get({name.c_str(), record->guid});
  ASSERT_EQ(stored.size(), 81u);
  EXPECT_EQ(ByteVector(stored.begin(), stored.begin() + 40), ByteVector(40, 0x5A));
}

}  // namespace
}  // namespace foyer::test
