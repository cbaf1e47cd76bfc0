#include "boardtools/fan/fan_page.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/upcalls.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace gui;

// F12 in setup with a USB drive plugged in: the capture's drive list, then its message, each answered with Enter.
class ScreenCaptureHotkeyTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    stick = &firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
    stick->capacity = size_t{64} << 20;
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  void TearDown() override {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  // F12, the drive, and OK on the message that says where the picture went.
  void Capture() {
    const size_t before = stick->Files().size();
    firmware.Press(Key::F12);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Enter, Key::Enter);
    EXPECT_EQ(stick->Files().size(), before + 1);
  }

  FileSystem* stick = nullptr;
};

TEST_F(ScreenCaptureHotkeyTest, F12OverAPopupPicturesItAndLeavesItOpen) {
  firmware.Press(Key::F1);  // the help
  ASSERT_TRUE(PopupDialog::AnyOpen());
  Capture();
  // The help is still there, and still takes its keys.
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_TRUE(firmware.Running());
}

TEST_F(ScreenCaptureHotkeyTest, AfterACaptureThePageThatWasOnTheScreenIsShownAgain) {
  OpenAiroPage(nullptr, nullptr);
  GuiNode* fans = tools::FanPageRoot();
  ASSERT_NE(fans, nullptr);
  ASSERT_EQ(CurrentRun().shownPage, fans);
  Capture();
  EXPECT_EQ(CurrentRun().shownPage, fans);
}

}  // namespace
}  // namespace foyer::test
