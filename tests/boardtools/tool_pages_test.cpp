#include <algorithm>
#include <functional>
#include <vector>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/services/device_path.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/usb.h"
#include "tests/support/firmware_test.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

// The Tools tab, reached with the keys as a person reaches it, with the focus on its first row.
class ToolPagesTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));  // for the profiles
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
    ASSERT_EQ(FocusedRow(), u"Update Firmware");
  }
  void TearDown() override {
    QuitSetup(false);
    firmware.RunUntil([this] { return !firmware.Running(); });
  }

  void Press(const std::vector<Key>& keys) {
    for (const Key key : keys) firmware.Press(key);
  }

  // The prompt of the form row that holds the keyboard focus; empty when the focus is elsewhere.
  static String FocusedRow() {
    CView* focused = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
    String prompt;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (!prompt.empty() || focused == nullptr || !HasItem(*node) || node->item->kind != item_kind::kRowGroup ||
          node->item->control == nullptr || node->View() == nullptr || !node->View()->IsAncestorOf(focused)) {
        return;
      }
      const ControlRecord& control = *node->item->control;
      prompt = HiiText(reinterpret_cast<HiiHandle>(control.handle), control.prompt);
    });
    return prompt;
  }

 public:
  bool Logged(std::string_view text) const {
    const auto& lines = firmware.statusLog.debugLines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }
};

// A tool opened from its row, or over it, and left again gives the keys back to that row: Down walks on to the next
// row and Enter opens what that row opens, rather than the keys waking up on the header or the footer.
TEST_F(ToolPagesTest, LeavingAToolGivesTheKeysBackToItsRow) {
  const auto popupOpen = [](const ToolPagesTest&) { return PopupDialog::AnyOpen(); };
  const auto eraseShown = [](const ToolPagesTest&) { return CurrentRun().shownPage == CurrentRun().secureErasePage; };
  const auto profileShown = [](const ToolPagesTest& test) { return test.Logged("profile: the page opens"); };
  const std::vector<Key> yes{Key::Esc, Key::Enter}, esc{Key::Esc};
  // The rows of the tab, from the top: Update Firmware, Secure Erase, Launch Shell from a Drive, Front Panel and
  // User Profile.
  struct Way {
    const char* tool;
    int row;  // Downs from the top
    Key open;
    std::vector<Key> leave;
    int step;  // the row walked to next: 1 Down, -1 Up
    std::function<bool(const ToolPagesTest&)> nextOpened;
    std::vector<Key> leaveNext;
  };
  const Way ways[] = {
      {"update utility", 0, Key::Enter, yes, 1, eraseShown, yes},
      {"secure erase, Esc and Yes", 1, Key::Enter, yes, 1, popupOpen, {Key::Enter}},
      // Without a drive the erase page's Exit button has the keys.
      {"secure erase, Exit and Yes", 1, Key::Enter, {Key::Enter, Key::Enter}, 1, popupOpen, {Key::Enter}},
      {"front panel", 3, Key::Enter, esc, 1, profileShown, yes},
      {"fan page over the row", 3, Key::F6, esc, 1, profileShown, yes},
      {"user profiles", 4, Key::Enter, yes, -1, popupOpen, esc},
  };
  const std::vector<String> rows{u"Update Firmware", u"Secure Erase", u"Launch Shell from a Drive", u"Front Panel",
                                 u"User Profile"};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.tool);
    firmware.Press(Key::Home);
    for (int down = 0; down < way.row; ++down) firmware.Press(Key::Down);
    ASSERT_EQ(FocusedRow(), rows[way.row]);
    firmware.Press(way.open);
    ASSERT_TRUE(PopupDialog::AnyOpen() || CurrentRun().shownPage != CurrentRun().advancedPage) << "nothing opened";
    Press(way.leave);
    ASSERT_FALSE(PopupDialog::AnyOpen());
    ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
    EXPECT_EQ(FocusedRow(), rows[way.row]);
    firmware.Press(way.step > 0 ? Key::Down : Key::Up);
    EXPECT_EQ(FocusedRow(), rows[way.row + way.step]);
    firmware.Press(Key::Enter);
    EXPECT_TRUE(way.nextOpened(*this));
    Press(way.leaveNext);
    ASSERT_FALSE(PopupDialog::AnyOpen());
    firmware.statusLog.debugLines.clear();
  }
}

}  // namespace
}  // namespace foyer::test
