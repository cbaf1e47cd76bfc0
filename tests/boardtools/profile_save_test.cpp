#include <algorithm>

#include "guisetup/core/gui_setup.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace gui;

// The profile page reached as a person reaches it: the Tools tab, its User Profile row, with one USB stick.
class ProfileSaveTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    stick = &firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
    firmware.Press(Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter);
    ASSERT_TRUE(Logged("profile: the page opens"));
  }
  void TearDown() override {
    QuitSetup(false);
    firmware.RunUntil([this] { return !firmware.Running(); });
  }
  bool Logged(std::string_view text) const {
    const auto& lines = firmware.statusLog.debugLines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }
  void Save(StringView name) {
    firmware.Press(Key::F2);
    firmware.Type(name);
    firmware.Press(Key::Enter);
  }

  FileSystem* stick = nullptr;
};

TEST_F(ProfileSaveTest, ASaveThatDoesNotFitKeepsTheOldProfileWhole) {
  const ByteVector old = ToVector(ElementBytes(std::string_view("the profile saved before")));
  stick->Put(u"\\A.CMO", old);
  stick->capacity = 512;  // far less than a profile
  Save(u"A");
  EXPECT_TRUE(Logged("profile: saved"));
  EXPECT_EQ(stick->Get(u"\\A.CMO"), old);
  EXPECT_EQ(stick->Files(), std::vector<String>{u"\\A.CMO"});  // nothing half-written stays
  firmware.Press(Key::Enter);

  // With room, the new profile takes the old one's place.
  stick->capacity = size_t{64} << 20;
  Save(u"A");
  const auto saved = stick->Get(u"\\A.CMO");
  ASSERT_TRUE(saved);
  EXPECT_NE(*saved, old);
  EXPECT_EQ(stick->Files(), std::vector<String>{u"\\A.CMO"});
  firmware.Press(Key::Enter);
}

}  // namespace
}  // namespace foyer::test
