#include <algorithm>
#include <cstring>

#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/hardware/cpu_signature.h"
#include "tests/support/firmware_test.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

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

// The page is one of its own: it covers setup's header and footer whole, and its Exit button stands at its foot.
TEST_F(ProfileSaveTest, ThePageCoversTheScreen) {
  ASSERT_TRUE(PopupDialog::AnyOpen());
  const PopupDialog& page = *PopupDialog::Innermost();
  const CGuiRoot& gui = CGuiRoot::Instance();
  EXPECT_EQ(page.Panel()->ScreenY(), 0);
  EXPECT_EQ(page.Panel()->GetWidth(), gui.screenWidth);
  EXPECT_EQ(page.Panel()->GetHeight(), gui.screenHeight);
  const CView* exit = page.Button(0)->GetView();
  EXPECT_GT(exit->ScreenY(), gui.screenHeight * 3 / 4);
  EXPECT_LE(exit->ScreenY() + exit->GetHeight(), gui.screenHeight);
}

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

// A drive that refuses one of the renames of a replacement: whichever it is, one whole profile keeps the name and
// nothing else stays behind.
TEST_F(ProfileSaveTest, ARefusedRenameKeepsOneWholeProfile) {
  const ByteVector old = ToVector(ElementBytes(std::string_view("the profile saved before")));
  struct Case {
    const char* what;
    bool earlier;          // a profile of that name is on the stick
    StringView refusedTo;  // the renames to a path ending so are refused
  };
  for (const Case& c :
       {Case{"the new one takes the old one's name", true, u".CMO"}, Case{"the old one steps aside", true, u".old"},
        Case{"the new one takes a free name", false, u".CMO"}}) {
    SCOPED_TRACE(c.what);
    for (const String& file : stick->Files()) stick->Remove(file);
    if (c.earlier) stick->Put(u"\\A.CMO", old);
    bool refused = false;
    stick->refusesRename = [&](StringView, StringView to) {
      const bool refuse = !refused && to.ends_with(c.refusedTo);
      refused = refused || refuse;
      return refuse;
    };
    const size_t before = firmware.statusLog.debugLines.size();
    Save(u"A");
    EXPECT_TRUE(refused);
    const auto& lines = firmware.statusLog.debugLines;
    EXPECT_TRUE(std::any_of(lines.begin() + before, lines.end(),
                            [](const std::string& line) { return line.ends_with("A.CMO, 0 bytes"); }));
    EXPECT_EQ(stick->Get(u"\\A.CMO"), c.earlier ? std::optional(old) : std::nullopt);
    EXPECT_EQ(stick->Files(), c.earlier ? std::vector<String>{u"\\A.CMO"} : std::vector<String>{});
    firmware.Press(Key::Enter);
  }
}

// A profile names the processor it was saved on; one saved on another processor is refused on loading.
TEST_F(ProfileSaveTest, AProfileLoadsOnlyOnTheProcessorItWasSavedOn) {
  constexpr size_t kProcessorAt = 32;  // after the magic, version, sizes, count and board
  Save(u"A");
  firmware.Press(Key::Enter);
  auto saved = stick->Get(u"\\A.CMO");
  ASSERT_TRUE(saved && saved->size() > kProcessorAt + 4);
  uint32_t processor = 0;
  std::memcpy(&processor, saved->data() + kProcessorAt, sizeof(processor));
  EXPECT_EQ(processor, GetCpuSignature());

  for (const auto& [signature, answer] :
       {std::pair{GetCpuSignature(), "loaded with 0"}, std::pair{GetCpuSignature() ^ 0x10u, "loaded with -3"}}) {
    std::memcpy(saved->data() + kProcessorAt, &signature, sizeof(signature));
    stick->Put(u"\\A.CMO", *saved);
    firmware.Press(Key::Enter, Key::Enter);  // the file, then "Yes" to loading it
    EXPECT_TRUE(Logged(answer)) << answer;
    firmware.Press(Key::Enter);
  }
}

}  // namespace
}  // namespace foyer::test
