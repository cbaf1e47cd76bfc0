/*
 * Builds the machine on which the popup tests run, in an order where each step feeds the next.
 * Strings and language come first, then the variable list and the stored values that match it,
 * then the cache and default buffers made from both, and the screen last.
 */
#include "tests/guisetup/popups_fixture.h"

#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/variable_cache.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/protocol.h"
#include "strings/foyer.h"

namespace foyer::test {

PopupsTest::PopupsTest() {
  LoadAssets(firmware);
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  LanguageList = {{"en-US"}};
  // Questions name a variable by its index here, so kSettings has to stay the highest index in
  // use; the gaps hold placeholders.
  std::vector<VariableRecord> records(kSettings + 1, Placeholder());
  records[kLanguageVariable] = Record(u"PlatformLang", kGlobalVariableGuid, 0);
  records[kPasswordVariable] =
      Record(kPasswordVariableName.name, kPasswordVariableName.guid, 81, storage_flag::kEfiVariable);
  records[kPlainPassword] = Record(u"Secret", kBoardGuid, kPasswordSize, storage_flag::kEfiVariable);
  records[kSettings] = Record(u"Settings", kBoardGuid, 4, storage_flag::kEfiVariable);
  UseVariables(records);
  RecordMessageBoxes();
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("en-US")));
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, ByteVector(81));
  firmware.runtime.Set({u"Secret", kBoardGuid}, kPersistentBoot, ByteVector(kPasswordSize));
  // First byte 1 is what tests compare with after a refused save.
  firmware.runtime.Set({u"Settings", kBoardGuid}, kPersistentBoot, ByteVector{1, 2, 3, 4});
  EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EXPECT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);

  StartScreen(firmware);
}

PopupsTest::~PopupsTest() { StopScreen(); }

}  // namespace foyer::test
