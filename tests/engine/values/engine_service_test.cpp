#include "engine/values/engine_service.h"

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "strings/foyer.h"
#include "strings/foyer/values.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

constexpr Guid kBoardGuid = "6A2F4E81-0C3B-4D5A-9E7F-1B2C3D4E5F60"_guid;
constexpr uint32_t kFirst = 58, kTwin = 59, kTwinToo = 60;

class EngineServiceTest : public ValuesTest {
 protected:
  EngineServiceTest() {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    std::vector<VariableRecord> records(kTwinToo + 1, Placeholder());
    records[kFirst] = Record(u"First", kBoardGuid, 4, storage_flag::kEfiVariable);
    // A store that two form sets declare.
    records[kTwin] = records[kTwinToo] = Record(u"Twin", kBoardGuid, 2, storage_flag::kEfiVariable);
    UseVariables(records);
    RecordMessageBoxes();
    firmware.runtime.Set({u"First", kBoardGuid}, kPersistentBoot, ByteVector{1, 2, 3, 4});
    firmware.runtime.Set({u"Twin", kBoardGuid}, kPersistentBoot, ByteVector{5, 6});
  }

  EngineServiceProtocol& Service() {
    RunHook(HOOK_PREPARE_SETUP);
    auto* service = LocateProtocol<EngineServiceProtocol>();
    if (service == nullptr) Panic("the service protocol is not installed");
    return *service;
  }
};

TEST_F(EngineServiceTest, AValueWrittenThroughTheFoundPointerIsTheNewValue) {
  void* value = nullptr;
  size_t size = 0;
  EXPECT_EQ(Service().ServiceFindVariable(u"First", &kBoardGuid, &value, &size), EFI_NOT_FOUND);  // no values yet

  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(Service().ServiceFindVariable(u"Twin", &kBoardGuid, &value, &size), EFI_SUCCESS);
  EXPECT_EQ(value, CurrentValues()->Entry(kTwin).data());  // the lower index of the two
  ASSERT_EQ(Service().ServiceFindVariable(u"First", &kBoardGuid, &value, &size), EFI_SUCCESS);
  ASSERT_EQ(size, 4u);
  static_cast<uint8_t*>(value)[2] = 0x99;
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(kFirst, 2), 0x99);
  EXPECT_EQ(Service().ServiceFindVariable(u"Gone", &kBoardGuid, &value, &size), EFI_NOT_FOUND);
}

TEST_F(EngineServiceTest, VariablesAreReadAndWrittenByIndexInStorage) {
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EngineServiceProtocol& service = Service();
  const uint8_t bytes[] = {9, 8, 7, 6};
  ASSERT_EQ(service.WriteVariableByIndex(kFirst, bytes, sizeof(bytes)), EFI_SUCCESS);
  EXPECT_EQ(firmware.runtime.Get({u"First", kBoardGuid}), ToVector(bytes));
  size_t size = 0;
  auto* read = static_cast<uint8_t*>(service.ReadVariableByIndex(kFirst, &size));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ToVector({read, size}), ToVector(bytes));
  FreePool(read);
  EXPECT_EQ(service.ReadVariableByIndex(kTwinToo + 1, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(EngineServiceTest, AMessageBoxShowsTheDescriptorsStringsAndGivesTheAnswer) {
  struct [[gnu::packed]] {
    uint16_t reserved0 = 0;
    StringId title = str::kSaveFailedTitle;
    uint32_t reserved1 = 0;
    uint64_t handle = UINT64_MAX;  // our own strings
    StringId text = str::kSaveFailedText;
    uint8_t reserved2[6] = {};
  } descriptor;
  static_assert(sizeof(descriptor) == 24);
  answer = 1;
  EXPECT_EQ(Service().ServiceShowMessageBox(&descriptor, kYesNoButtons), 1);
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].title, OwnText(str::kSaveFailedTitle));
  EXPECT_EQ(shownBoxes[0].text, OwnText(str::kSaveFailedText));
  descriptor.text = 0x7FFF;  // no such string
  EXPECT_EQ(Service().ServiceShowMessageBox(&descriptor, kOkButton), 0xFF);
  EXPECT_EQ(Service().ServiceShowMessageBox(nullptr, kOkButton), 0xFF);
  EXPECT_EQ(shownBoxes.size(), 1u);
}

TEST_F(EngineServiceTest, AUserProfileNeedsAUsbDrive) {
  EXPECT_EQ(Service().ServiceLaunchUserProfile(nullptr), EFI_LOAD_ERROR);
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].title, OwnText(str::kProfileUnavailableTitle));
}

}  // namespace
}  // namespace foyer::test
