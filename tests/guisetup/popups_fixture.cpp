#include "tests/guisetup/popups_fixture.h"

#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/variable_cache.h"
#include "guisetup/popups/popup_host.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/protocol.h"
#include "platform/uefi/graphics_output.h"
#include "strings/foyer.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {

PopupsTest::PopupsTest() {
  LoadAssets(firmware);
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  LanguageList = {{"en-US"}};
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
  firmware.runtime.Set({u"Settings", kBoardGuid}, kPersistentBoot, ByteVector{1, 2, 3, 4});
  EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EXPECT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);

  StartScreen(firmware);
}

PopupsTest::~PopupsTest() { StopScreen(); }

void StartScreen(Firmware& firmware) {
  const auto width = static_cast<int32_t>(firmware.display.Width());
  const auto height = static_cast<int32_t>(firmware.display.Height());
  auto* gop = LocateProtocol<GraphicsOutputProtocol>();
  EXPECT_NE(gop, nullptr);
  CGopBlitter::Instance().Attach(gop, width, height);
  CGuiRoot::Instance().Build(width, height);
  LoadUiFonts();
  gui::GuiPopupHost = {};
  CApplication::Instance().SetQuitFlag(false);
  ResetRequiredFlag = ChangesSavedFlag = false;
}

void StopScreen() {
  ReleaseUiFonts();
  gui::GuiPopupHost = {};
}

}  // namespace foyer::test
