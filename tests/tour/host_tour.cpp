// Takes setup's pages and popups on the in-memory machine at 1920 x 1080, in each language, by the keys a person
// presses, and writes one PNG a screen: host_tour FOLDER [LANGUAGE...] gives FOLDER/<language>/<number>-<screen>.png.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "guisetup/core/gui_setup.h"
#include "platform/services/variable.h"
#include "postboot/post/post_screen.h"
#include "tests/support/machine.h"

namespace foyer::test {
namespace {

const std::vector<std::string> kLanguages = {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP",
                                             "de-DE", "es-ES", "ru-RU",  "ko-KR"};
constexpr const char* kTabs[] = {"main", "tuning", "advanced", "monitor", "boot", "tools", "exit", "shortlist"};
constexpr Duration kRest = Seconds(3);
// Where the tabs are on the emulator's 1024 x 768 screen.
struct Place {
  int32_t x, y;
};
constexpr Place kMainTab{147, 91}, kToolsTab{588, 91}, kExitTab{675, 91};
constexpr int kHealthRow = 7;  // on the Advanced tab

class Tour {
 public:
  Tour(Firmware& firmware, std::filesystem::path folder) : firmware_(firmware), folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }

  void Shot(const std::string& name) {
    firmware_.RunFor(kRest);
    char number[8];
    std::snprintf(number, sizeof(number), "%02d-", ++count_);
    firmware_.display.SavePng((folder_ / (number + name + ".png")).string());
  }

  template <typename... Keys>
  void Popup(const std::string& name, Keys... keys) {
    firmware_.Press(keys...);
    Shot(name);
    firmware_.Press(Key::Esc);
    firmware_.RunFor(kRest);
  }

  // A click where the emulator's 1024 x 768 screen has it, on the same place of this larger one; then the pointer
  // goes out of the way.
  void Click(int32_t x, int32_t y) {
    x = x * static_cast<int32_t>(firmware_.display.Width()) / 1024;
    y = y * static_cast<int32_t>(firmware_.display.Height()) / 768;
    firmware_.tablet.MoveTo(x, y);
    firmware_.RunFor(Milliseconds(200));
    firmware_.tablet.Press(x, y);
    firmware_.RunFor(Milliseconds(200));
    firmware_.tablet.Release(x, y);
    firmware_.RunFor(Milliseconds(200));
    PointerAway();
  }
  void ClickPopup(const std::string& name, int32_t x, int32_t y) {
    Click(x, y);
    Shot(name);
    firmware_.Press(Key::Esc);
    firmware_.RunFor(kRest);
  }
  // The pointer rests in the bottom right corner, on no button.
  void PointerAway() {
    firmware_.tablet.MoveTo(static_cast<int32_t>(firmware_.display.Width()) - 1,
                            static_cast<int32_t>(firmware_.display.Height()) - 1);
  }

  // A board tool opened from the Tools tab's row, the steps inside it, and the question on leaving it, which Yes
  // answers.
  void BoardTool(const std::string& name, int row, const std::function<void()>& inside = {}) {
    Click(kToolsTab.x, kToolsTab.y);
    firmware_.Press(Key::Home);
    for (int i = 0; i < row; ++i) firmware_.Press(Key::Down);
    firmware_.Press(Key::Enter);
    Shot(name);
    if (inside) inside();
    firmware_.Press(Key::Esc);
    Shot(name + "-leave");
    firmware_.Press(Key::Enter);
    firmware_.RunFor(kRest);
  }

  int Count() const { return count_; }

 private:
  Firmware& firmware_;
  std::filesystem::path folder_;
  int count_ = 0;
};

bool TakeTour(const std::string& language, const std::filesystem::path& out) {
  Firmware firmware;
  firmware.display.SetModes({{1920, 1080}});
  firmware.tablet.Plug();
  // A USB stick with a file that is no BIOS, for the update utility and the profiles.
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.label = u"TOUR";
  const std::string junk(4096, 'j');
  stick.Put(u"\\JUNK.CAP", ByteSpan(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(language));
  LoadAssets(firmware);
  if (Failed(StartDrivers(firmware))) return false;
  // As the handshake opens setup: the version line filled in first.
  firmware.Start([] {
    UpdateVersionStrings();
    gui::GuiStart();
  });
  Tour tour(firmware, out / language);
  tour.PointerAway();
  tour.Shot("main");
  for (size_t tab = 1; tab < std::size(kTabs); ++tab) {
    firmware.Press(Key::Right);
    tour.Shot(std::string("tab-") + kTabs[tab]);
  }
  firmware.Press(Key::Right, Key::Right, Key::Right);  // the Advanced tab
  firmware.Press(Key::Home, Key::Enter);
  tour.Shot("advanced-first-form");
  firmware.Press(Key::Esc);
  // The controllers that a driver reports the health of, the last of the tab's forms, and a row after its repair.
  firmware.Press(Key::Home);
  for (int i = 0; i < kHealthRow; ++i) firmware.Press(Key::Down);
  firmware.Press(Key::Enter);
  tour.Shot("driver-health");
  firmware.Press(Key::Enter);
  tour.Shot("driver-health-repaired");
  firmware.Press(Key::Esc);
  // The tab's last row, whose list has no room below it.
  firmware.Press(Key::End);
  tour.Popup("legacy-support-list", Key::Enter);
  tour.Popup("help", Key::F1);
  tour.Popup("shortlist", Key::F3);
  tour.Popup("search", Key::F9);
  tour.Popup("save", Key::F10);
  tour.Popup("load-defaults", Key::F5);
  tour.Popup("previous-values", Key::F2);
  tour.Popup("leave", Key::Esc);
  tour.ClickPopup("date-time", 441, 31);
  tour.ClickPopup("hot-keys", 643, 725);
  tour.ClickPopup("last-modified", 800, 725);
  tour.Popup("fan-page", Key::F6);

  // The security page and its password questions, from the Main tab.
  tour.Click(kMainTab.x, kMainTab.y);
  firmware.Press(Key::Home, Key::Down, Key::Enter);
  tour.Shot("security");
  tour.Popup("administrator-password", Key::Home, Key::Enter);
  tour.Popup("user-password", Key::Home, Key::Down, Key::Enter);
  firmware.Press(Key::Esc);
  // The board tools of the Tools tab.
  tour.BoardTool("update", 0, [&] {
    firmware.Press(Key::Enter);  // the file
    tour.Shot("update-read");
    firmware.Press(Key::Enter);  // Yes
    tour.Shot("update-refused");
    firmware.Press(Key::Enter);
  });
  tour.BoardTool("erase", 1);
  tour.BoardTool("profiles", 4, [&] {
    firmware.Press(Key::F2);
    tour.Shot("profiles-name");
    firmware.Type(u"TOUR");
    firmware.Press(Key::Enter);
    tour.Shot("profiles-saved");
    firmware.Press(Key::Enter);
  });
  // The Exit tab's questions.
  for (int row = 0; row < 6; ++row) {
    tour.Click(kExitTab.x, kExitTab.y);
    firmware.Press(Key::Home);
    for (int i = 0; i < row; ++i) firmware.Press(Key::Down);
    tour.Popup("exit-row-" + std::to_string(row), Key::Enter);
  }

  firmware.Press(Key::F7);
  tour.Shot("easy");
  tour.Popup("boot-popup", Key::F8);
  tour.ClickPopup("easy-fan-page", 584, 455);  // its "Airo Control" button
  std::printf("%s: %d pictures in %s\n", language.c_str(), tour.Count(), (out / language).c_str());
  return true;
}

}  // namespace
}  // namespace foyer::test

int main(int argc, char** argv) {
  using namespace foyer::test;
  const std::string first = argc >= 2 ? argv[1] : "";
  if (argc < 2 || first.starts_with('-')) {
    std::fprintf(stderr,
                 "usage: host_tour FOLDER [LANGUAGE...]\n"
                 "Takes every page and popup of setup and the board tools at 1920 x 1080 into FOLDER/LANGUAGE/.\n");
    return first == "-h" || first == "--help" ? 0 : 2;
  }
  std::vector<std::string> languages(argv + 2, argv + argc);
  if (languages.empty()) languages = kLanguages;
  for (const std::string& language : languages) {
    if (std::find(kLanguages.begin(), kLanguages.end(), language) == kLanguages.end()) {
      std::fprintf(stderr, "host_tour: no language %s\n", language.c_str());
      return 2;
    }
  }
  bool failed = false;
  for (const std::string& language : languages) {
    if (!TakeTour(language, argv[1])) {
      std::fprintf(stderr, "%s: the machine did not start\n", language.c_str());
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
