#include <algorithm>

#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/protocols/board_flash.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace gui;

constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};

// Setup started with the update utility asked for, as a finished network-stack change asks for it.
class FlashUtilityTest : public DriverTest {
 protected:
  void Start(uint32_t requestAttributes) {
    ASSERT_EQ(WriteVariableAs(kQuickUpdate, requestAttributes, uint8_t{1}), EFI_SUCCESS);
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }
  void TearDown() override {
    if (PopupDialog::AnyOpen()) firmware.Press(Key::Esc, Key::Enter);  // leave the utility: Yes
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }
  bool Logged(std::string_view text) const {
    const auto& lines = firmware.statusLog.debugLines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }
  uint8_t Request() const { return ReadVariableAs<uint8_t>(kQuickUpdate).ValueOr(0xFF); }
};

TEST_F(FlashUtilityTest, TheRunningBiosIsThisBuildsWhateverTheFlashDriverLastDescribed) {
  // A driver that judged a newer image describes that one.
  auto* flash = LocateProtocol<BoardFlashProtocol>();
  ASSERT_NE(flash, nullptr);
  flash->info->versionMajor = "31";
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  EXPECT_TRUE(Logged("update: the running BIOS is 3001 of 02/19/2024 for Lumen-K90-STX"));
  EXPECT_EQ(Request(), 0);
}

TEST_F(FlashUtilityTest, WithoutAFlashDriverNoBiosIsDescribed) {
  for (const Handle handle : LocateHandles<BoardFlashProtocol>()) {
    void* flash = HandleInterface(handle, BoardFlashProtocol::kGuid).ValueOr(nullptr);
    ASSERT_EQ(UninstallInterface(handle, BoardFlashProtocol::kGuid, flash), EFI_SUCCESS);
  }
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  EXPECT_TRUE(Logged("update: no flash driver tells what runs"));
  EXPECT_FALSE(Logged("update: the running BIOS is"));
}

TEST_F(FlashUtilityTest, ARequestThatAnOperatingSystemCouldWriteOpensNothing) {
  Start(kPersistentBoot | EFI_VARIABLE_RUNTIME_ACCESS);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_FALSE(Logged("update: the utility opens"));
  EXPECT_EQ(Request(), 1);
}

}  // namespace
}  // namespace foyer::test
