// Takes setup's pages and popups on the in-memory machine at 1920 x 1080, in each language, by the keys a person
// presses, and writes one PNG a screen: host_tour FOLDER [LANGUAGE...] gives FOLDER/<language>/<number>-<screen>.png.

#include <cstdio>
#include <filesystem>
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

  int Count() const { return count_; }

 private:
  Firmware& firmware_;
  std::filesystem::path folder_;
  int count_ = 0;
};

bool TakeTour(const std::string& language, const std::filesystem::path& out) {
  Firmware firmware;
  firmware.display.SetModes({{1920, 1080}});
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(language));
  LoadAssets(firmware);
  if (Failed(StartDrivers(firmware))) return false;
  // As the handshake opens setup: the version line filled in first.
  firmware.Start([] {
    UpdateVersionStrings();
    gui::GuiStart();
  });
  Tour tour(firmware, out / language);
  tour.Shot("main");
  for (size_t tab = 1; tab < std::size(kTabs); ++tab) {
    firmware.Press(Key::Right);
    tour.Shot(std::string("tab-") + kTabs[tab]);
  }
  firmware.Press(Key::Right, Key::Right, Key::Right);  // the Advanced tab
  firmware.Press(Key::Home, Key::Enter);
  tour.Shot("advanced-first-form");
  firmware.Press(Key::Esc);
  tour.Popup("help", Key::F1);
  tour.Popup("shortlist", Key::F3);
  tour.Popup("search", Key::F9);
  tour.Popup("save", Key::F10);
  tour.Popup("leave", Key::Esc);
  firmware.Press(Key::F7);
  tour.Shot("easy");
  std::printf("%s: %d pictures in %s\n", language.c_str(), tour.Count(), (out / language).c_str());
  return true;
}

}  // namespace
}  // namespace foyer::test

int main(int argc, char** argv) {
  using namespace foyer::test;
  if (argc < 2) {
    std::fprintf(stderr, "usage: host_tour FOLDER [LANGUAGE...]\n");
    return 2;
  }
  std::vector<std::string> languages(argv + 2, argv + argc);
  if (languages.empty()) languages = kLanguages;
  bool failed = false;
  for (const std::string& language : languages) {
    if (!TakeTour(language, argv[1])) {
      std::fprintf(stderr, "%s: the machine did not start\n", language.c_str());
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
