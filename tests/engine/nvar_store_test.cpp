#include "engine/values/nvar_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/printers.h"

namespace foyer::test {
namespace {

constexpr Guid kSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr Guid kOtherGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;

const uint8_t kOld[] = {1, 2, 3};
const uint8_t kNewer[] = {4, 5};
const uint8_t kNewest[] = {6, 7, 8, 9};

ByteVector Data(const NvarStore& store, StringView name, const Guid& guid) {
  const auto record = store.NvarFindRecord(name, guid);
  const auto data = record ? store.NvarGetDataPointer(*record) : std::nullopt;
  return data ? ToVector(*data) : ByteVector{0xEE};
}

TEST(NvarStoreTest, AVariableReadsAsItsLastUpdate) {
  NvarImageWriter writer;
  const size_t setup = writer.Add(u"Setup", kSetupGuid, kOld);
  writer.Add(u"Other", kOtherGuid, kOld, {.asciiName = false, .inlineGuid = true});
  writer.Update(setup, kNewer);
  writer.Update(setup, kNewest);
  const ByteVector image = writer.Build();
  const auto store = NvarStore::NvarInitStore(image);

  EXPECT_THAT(Data(store, u"Setup", kSetupGuid), testing::ElementsAreArray(kNewest));
  EXPECT_THAT(Data(store, u"Other", kOtherGuid), testing::ElementsAreArray(kOld));
  EXPECT_FALSE(store.NvarFindRecord(u"Setup", kOtherGuid));
  EXPECT_FALSE(store.NvarFindRecord(u"Setu", kSetupGuid));
  EXPECT_FALSE(store.NvarFindRecord(u"Setup2", kSetupGuid));

  // GetVariable's contract.
  size_t size = 2;
  uint8_t buffer[4] = {};
  EXPECT_EQ(store.NvarGetVariable(u"Setup", &kSetupGuid, &size, buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(store.NvarGetVariable(u"Setup", &kSetupGuid, &size, buffer), EFI_SUCCESS);
  EXPECT_THAT(buffer, testing::ElementsAreArray(kNewest));
  size = 1;
  EXPECT_EQ(store.NvarGetVariable(u"Setup", &kSetupGuid, &size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(store.NvarGetVariable(u"Gone", &kSetupGuid, &size, buffer), EFI_NOT_FOUND);
}

// Where in the second record ("Setup", indexed GUID, ASCII name, three data bytes) a fault is put.
constexpr size_t kSize = 4, kNext = 6, kGuidIndex = 10, kNameEnd = 16, kExtendedSize = 22;

struct Damage {
  const char* what;
  bool checksum;  // without one, only the structural checks can refuse the record
  size_t offset;
  std::vector<uint8_t> bytes;
};

TEST(NvarStoreTest, ADamagedRecordIsNeverRead) {
  const Damage cases[] = {
      {"a wrong checksum", true, kNameEnd + 1, {0x5A}},
      {"an extended header larger than the record", true, kExtendedSize, {0xFF, 0x00}},
      {"a GUID index beyond the table", false, kGuidIndex, {9}},
      {"a next link beyond the store", false, kNext, {0xF0, 0xFF, 0x00}},
      {"a next link inside the record", false, kNext, {0x02, 0x00, 0x00}},
      {"a name that does not end", false, kNameEnd, {'X'}},
  };
  for (const Damage& row : cases) {
    NvarImageWriter writer;
    writer.Add(u"A", kOtherGuid, kNewer);
    writer.Add(u"Setup", kSetupGuid, kOld, {.checksum = row.checksum});
    writer.Add(u"Other", kOtherGuid, kNewer);
    ByteVector image = writer.Build();
    std::copy(row.bytes.begin(), row.bytes.end(), image.begin() + image[kSize] + row.offset);
    const auto store = NvarStore::NvarInitStore(image);
    EXPECT_FALSE(store.NvarFindRecord(u"Setup", kSetupGuid)) << row.what;
    EXPECT_TRUE(store.NvarFindRecord(u"Other", kOtherGuid)) << row.what;
  }
}

TEST(NvarStoreTest, TheWalkStepsOverDamageAndStopsAtAnImpossibleSize) {
  NvarImageWriter writer;
  writer.Add(u"First", kSetupGuid, kOld);
  writer.Add(u"Second", kSetupGuid, kNewer);
  writer.Add(u"Third", kSetupGuid, kNewest);
  ByteVector image = writer.Build();
  const size_t second = image[kSize];

  image[second + 17] ^= 0xFF;  // a bad checksum in the second record
  EXPECT_TRUE(NvarStore::NvarInitStore(image).NvarFindRecord(u"Third", kSetupGuid));
  EXPECT_FALSE(NvarStore::NvarInitStore(image).NvarFindRecord(u"Second", kSetupGuid));

  image[second + kSize] = 10;  // and now a size that cannot be
  image[second + kSize + 1] = 0;
  EXPECT_FALSE(NvarStore::NvarInitStore(image).NvarFindRecord(u"Third", kSetupGuid));
  EXPECT_TRUE(NvarStore::NvarInitStore(image).NvarFindRecord(u"First", kSetupGuid));
}

TEST(NvarStoreTest, AnErasedOrTinyImageIsAnEmptyStore) {
  for (const ByteVector& image : {ByteVector(64, 0xFF), ByteVector{}, ByteVector{'N', 'V', 'A', 'R', 11}}) {
    const auto store = NvarStore::NvarInitStore(image);
    EXPECT_TRUE(store.Empty());
    size_t size = 0;
    EXPECT_EQ(store.NvarGetVariable(u"Setup", &kSetupGuid, &size, nullptr), EFI_NOT_FOUND);
  }
}

}  // namespace
}  // namespace foyer::test
