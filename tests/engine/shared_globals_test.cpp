#include "engine/entry/shared_globals.h"

#include <vector>

#include "engine/strings/strings.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A provider that answers every id, writes a marker into the variables it is given and fails the last one.
struct Provider {
  static inline std::vector<size_t> asked;
  static inline bool initialized = false;

  static Status EFIAPI Exchange(size_t id, uint8_t direction, void* first, void* second) {
    EXPECT_EQ(direction, SharedGlobalsProtocol::kProviderToEngine);
    EXPECT_FALSE(initialized) << "values come before initialisation";
    asked.push_back(id);
    if (second != nullptr) *static_cast<uint32_t*>(second) = 0x5A;
    if (first != nullptr && id == 0) *static_cast<HiiHandle*>(first) = reinterpret_cast<HiiHandle>(0x1234);
    return id == static_cast<size_t>(SharedValueId::BootLogoTableKey) ? EFI_NOT_READY : EFI_SUCCESS;
  }
  static void EFIAPI Initialize(Handle, SystemTable*) { initialized = true; }

  SharedGlobalsProtocol protocol{.Initialize = Initialize, .ExchangeValue = Exchange};
};

TEST_F(FirmwareTest, WithoutAProviderTheCallerDrawsItsOwnDialog) {
  EXPECT_EQ(FetchSharedSetupGlobals(), EFI_NOT_FOUND);
  EXPECT_EQ(SharedGlobalsProvider(), nullptr);
}

TEST_F(FirmwareTest, AProviderFillsTheBoundValuesInOrderAndThenStarts) {
  Provider provider;
  Provider::asked.clear();
  uint32_t postStatus = 0;
  BindSharedValue({SharedValueId::PostStatus, nullptr, &postStatus});
  ASSERT_EQ(InstallProtocol(provider.protocol), EFI_SUCCESS);

  EXPECT_EQ(FetchSharedSetupGlobals(), EFI_NOT_READY);  // the status of the last value asked
  EXPECT_EQ(Provider::asked, (std::vector<size_t>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13}));
  EXPECT_TRUE(Provider::initialized);
  EXPECT_EQ(postStatus, 0x5Au);
  EXPECT_EQ(EngineHiiHandle, reinterpret_cast<HiiHandle>(0x1234));
  EXPECT_EQ(SharedGlobalsProvider(), &provider.protocol);
}

}  // namespace
}  // namespace foyer::test
