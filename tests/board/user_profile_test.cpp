/*
 * Checks that a profile file gives back the stores it was built from, and that ParseProfileFile
 * refuses damaged bytes or a reader with another identity, each with its own answer. Both tests
 * build the file from the fixture's one identity and its two stores of 4 and 70 bytes.
 */
#include "board/profiles/profile_file.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using board::ProfileIdentity;
using board::ProfileStore;

class UserProfileFileTest : public FirmwareTest {
 protected:
  const ProfileIdentity here{"C4B1E6F2-7A39-4D85-9E20-3B6F0D8A51C7"_guid, 0x000906A0};
  const std::vector<ProfileStore> stores{{u"Setup", kSetupStore.guid, ByteVector{1, 2, 3, 4}},
                                         {u"PchSetup", kPchSetupStore.guid, ByteVector(70, 9)}};
};

TEST_F(UserProfileFileTest, AFileReadsBackAsTheStoresItWasMadeOf) {
  const ByteVector file = board::BuildProfileFile(here, stores);
  std::vector<ProfileStore> read;
  ASSERT_EQ(board::ParseProfileFile(file, here, read), kUserProfileLoaded);
  ASSERT_EQ(read.size(), 2u);
  // The second store is the telling one: it reads correctly only if the first was stepped over by
  // its exact length.
  EXPECT_EQ(read[1].name, u"PchSetup");
  EXPECT_EQ(read[1].guid, kPchSetupStore.guid);
  EXPECT_EQ(read[1].data, stores[1].data);
}

TEST_F(UserProfileFileTest, ADamagedOrForeignFileIsRefusedAndGivesNoStores) {
  const ByteVector good = board::BuildProfileFile(here, stores);
  ByteVector flipped = good;
  flipped.back() ^= 1;
  const ByteVector cut(good.begin(), good.end() - 1);
  ByteVector longer = good;
  longer.push_back(0);
  // The last two rows keep the good file and change one field of the reader's identity instead.
  const struct {
    const char* what;
    ByteVector file;
    ProfileIdentity reader;
    UserProfileAnswer answer;
  } cases[] = {
      {"a changed byte", flipped, here, kUserProfileDamaged},
      {"cut short", cut, here, kUserProfileDamaged},
      {"a byte too many", longer, here, kUserProfileDamaged},
      {"no header", ByteVector(20), here, kUserProfileDamaged},
      {"another board", good, {"0B7E9D3C-1A2F-4E65-8C90-7D4B3A2F1E0D"_guid, here.cpuFamily}, kUserProfileOtherPlatform},
      {"another processor", good, {here.platform, 0x000A0650}, kUserProfileOtherCpu},
  };
  for (const auto& c : cases) {
    // One store is in the list beforehand, so a refusal that cleared the list or added to it would
    // change the size.
    std::vector<ProfileStore> read{{u"kept", {}, {}}};
    EXPECT_EQ(board::ParseProfileFile(c.file, c.reader, read), c.answer) << c.what;
    EXPECT_EQ(read.size(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace foyer::test
