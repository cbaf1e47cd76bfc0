// Takes setup's pages and popups on the in-memory machine at 1920 x 1080, in each language, by the keys a person
// presses and the clicks a person makes, and writes one PNG a screen: host_tour FOLDER [LANGUAGE...] gives
// FOLDER/<language>/<number>-<screen>.png. Every button is found by its place on the page shown, never by a fixed
// point. A step that does not reach its screen says so, and the tour then ends with status 1 and the list of them.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "boardtools/update/firmware_image.h"
#include "engine/forms/records.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/advanced_page.h"
#include "platform/protocols/board_flash.h"
#include "platform/protocols/storage_commands.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/usb.h"
#include "postboot/post/post_screen.h"
#include "strings/foyer/boardtools.h"
#include "strings/foyer/easy.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/boardtools/flash_driver.h"
#include "tests/support/drives.h"
#include "tests/support/machine.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;
using namespace gui::advanced;

const std::vector<std::string> kLanguages = {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP",
                                             "de-DE", "es-ES", "ru-RU",  "ko-KR"};
// The menu tabs from left to right, and those whose forms the walk opens one by one.
constexpr const char* kTabs[] = {"shortlist", "main", "tuning", "advanced", "monitor", "boot", "tools", "exit"};
constexpr size_t kMainTab = 1, kToolsTab = 6, kExitTab = 7;
constexpr size_t kWalkedTabs[] = {1, 2, 3, 4, 5};
constexpr Duration kRest = Seconds(3);
constexpr Duration kStep = Milliseconds(300);
// A sub-form opened from a sub-form this deep is the last the walk opens.
constexpr int kDeepest = 5;
// A list of more options than this is taken on every row that has one; shorter lists once a form.
constexpr size_t kLongList = 6;
// A change of more than this share of the screen's pixels is a new screen or popup, not a moved focus; a hint or a
// new curve changes less.
constexpr double kNewScreenShare = 0.04, kPartShare = 0.002;
// The rows of the Tools tab, from the top.
constexpr int kUpdateRow = 0, kEraseRow = 1, kShellRow = 2, kFrontPanelRow = 3, kProfilesRow = 4;
// The Exit tab's rows, the last of them the form's reset button.
constexpr int kExitRows = 10;
// The Network row of the Advanced tab.
constexpr int kNetworkRow = 6;
// A row is clicked on its prompt, near its left end.
constexpr double kRowClickAlong = 0.1;
// Where the clock's calendar button is along its width.
constexpr double kCalendarButtonAlong = 0.95;
// No form of the board has more rows than this; a walk that counts more is going round.
constexpr int kMostRows = 120;
// More characters than any field of the board's forms holds.
constexpr int kLongestField = 40;

// A flash driver, carried in the update file, that passes the image and describes it; it programs nothing.
struct DescribingFlashDriver {
  static uint64_t EFIAPI Validate(const void*, FlashProgressFunction, uint64_t, BoardFlashProtocol*) { return 0; }
  static uint64_t EFIAPI Update(const void*, FlashProgressFunction, uint64_t) { return 1; }
  static inline uint32_t control = 0, remaining = 0;
  static inline FlashImageInfo info = BoardBiosInfo("03/01/2025", &control, &remaining);
  static inline BoardFlashProtocol protocol{0, &info, Update, Validate};
};

// The secure erase's drive offers four formats: two sector sizes, each with and without metadata.
void OfferFourFormats(FakeNvme& nvme) {
  nvme.space[25] = 3;
  for (size_t i = 0; i < 4; ++i) {
    nvme.space[128 + 4 * i] = i % 2 == 0 ? 0 : 8;
    nvme.space[128 + 4 * i + 2] = i < 2 ? 9 : 12;
  }
}

CView* Focused() {
  CView* focused = nullptr;
  if (IKeyListener* listener = CApplication::Instance().KeyListener(0)) listener->Query(kFocusCurrent, &focused);
  return focused;
}

GuiNode* FindNode(GuiNode* root, const std::function<bool(GuiNode&)>& match) {
  GuiNode* found = nullptr;
  if (root != nullptr) {
    ForEachNode(root, [&](GuiNode* node) {
      if (found == nullptr && match(*node)) found = node;
    });
  }
  return found;
}

// A node whose widget shows that text.
GuiNode* NodeShowing(GuiNode* root, StringView text) {
  return FindNode(root, [&](GuiNode& node) {
    const auto* control = node.widget;
    return control != nullptr && control->value && Ucs2FromBytes(*control->value) == text;
  });
}

GuiNode* NodeOfKind(GuiNode* root, uint32_t kind) {
  return FindNode(root, [&](GuiNode& node) { return HasItem(node) && node.item->kind == kind; });
}

// The row group of the form page shown that holds the view.
GuiNode* RowHolding(const CView* view) {
  if (view == nullptr || !InsideRun()) return nullptr;
  return FindNode(CurrentRun().currentFormPage, [&](GuiNode& node) {
    return HasItem(node) && node.item->kind == item_kind::kRowGroup && node.View() != nullptr &&
           (node.View() == view || node.View()->IsAncestorOf(view));
  });
}

bool RowHasObject(GuiNode* row, uint32_t object) {
  return FindNode(row, [&](GuiNode& node) { return node.objectId == object; }) != nullptr;
}

class Tour {
 public:
  Tour(Firmware& firmware, std::string language, std::filesystem::path folder)
      : firmware_(firmware), language_(std::move(language)), folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }

  void Shot(const std::string& name) {
    firmware_.RunFor(kRest);
    char number[8];
    std::snprintf(number, sizeof(number), "%03d-", ++count_);
    firmware_.display.SavePng((folder_ / (number + name + ".png")).string());
  }

  void Miss(const std::string& step, const std::string& why) {
    std::fprintf(stderr, "host_tour: %s: %s: %s\n", language_.c_str(), step.c_str(), why.c_str());
    misses_.push_back(step);
  }

  // What the screen is now, to tell whether a step brought a new screen.
  struct Mark {
    GuiNode* shown = nullptr;
    GuiNode* form = nullptr;
    const PopupDialog* popup = nullptr;
    std::vector<uint32_t> pixels;
  };
  Mark Now() const {
    Mark mark;
    if (InsideRun()) {
      mark.shown = CurrentRun().shownPage;
      mark.form = CurrentRun().currentFormPage;
    }
    mark.popup = PopupDialog::Innermost();
    mark.pixels = firmware_.display.Pixels();
    return mark;
  }
  bool ChangedSince(const Mark& before, double share = kNewScreenShare) const {
    const Mark now = Now();
    if (now.shown != before.shown || now.form != before.form || now.popup != before.popup) return true;
    size_t differing = 0;
    for (size_t i = 0; i < now.pixels.size() && i < before.pixels.size(); ++i)
      differing += now.pixels[i] != before.pixels[i];
    return static_cast<double>(differing) > share * static_cast<double>(now.pixels.size());
  }

  // The step, then a shot when it brought a new screen; false, said, when it did not.
  // A step that changes only part of the screen, such as a hint or a redrawn curve, passes a smaller share.
  bool Take(const std::string& name, const std::function<void()>& step, double share = kNewScreenShare) {
    firmware_.RunFor(kStep);
    const Mark before = Now();
    step();
    firmware_.RunFor(kStep);
    if (!ChangedSince(before, share)) {
      Miss(name, "the screen did not change");
      return false;
    }
    Shot(name);
    return true;
  }
  // A popup opened by the keys, taken and closed with Esc.
  template <typename... Keys>
  bool Popup(const std::string& name, Keys... keys) {
    const bool taken = Take(name, [&] { firmware_.Press(keys...); });
    if (taken) Close();
    return taken;
  }
  void Close() {
    firmware_.Press(Key::Esc);
    firmware_.RunFor(kStep);
  }

  // The pointer in the middle of the node's view, and a click there; then it goes out of the way.
  // `along` is where along the view's width, 0 to 1.
  bool Point(GuiNode* node, const std::string& step, double along = 0.5) {
    const CView* view = node != nullptr ? node->View() : nullptr;
    if (view == nullptr || !view->GetVisible() || view->GetWidth() <= 0) {
      Miss(step, "its button is not on the page");
      return false;
    }
    pointX_ = view->ScreenX() + static_cast<int32_t>(view->GetWidth() * along);
    pointY_ = view->ScreenY() + view->GetHeight() / 2;
    firmware_.tablet.MoveTo(pointX_, pointY_);
    firmware_.RunFor(Milliseconds(200));
    return true;
  }
  bool Click(GuiNode* node, const std::string& step, double along = 0.5) {
    if (!Point(node, step, along)) return false;
    firmware_.tablet.Press(pointX_, pointY_);
    firmware_.RunFor(Milliseconds(200));
    firmware_.tablet.Release(pointX_, pointY_);
    firmware_.RunFor(Milliseconds(200));
    PointerAway();
    return true;
  }
  bool ClickPopup(const std::string& name, GuiNode* node, double along = 0.5, double share = kNewScreenShare) {
    const bool taken = Take(
        name,
        [&] {
          if (!Click(node, name, along)) misses_.pop_back();  // Take says it
        },
        share);
    if (taken) Close();
    return taken;
  }
  // The pointer rests in the bottom right corner, on no button.
  void PointerAway() {
    firmware_.tablet.MoveTo(static_cast<int32_t>(firmware_.display.Width()) - 1,
                            static_cast<int32_t>(firmware_.display.Height()) - 1);
    firmware_.RunFor(Milliseconds(200));
  }

  GuiNode* Page() const { return InsideRun() ? CurrentRun().shownPage : nullptr; }
  GuiNode* Advanced() const { return InsideRun() ? CurrentRun().advancedPage : nullptr; }
  GuiNode* FrameObject(uint32_t object) const { return NodeFindByObjectId(Advanced(), object); }

  // A menu tab, clicked; false, said, when it is not there.
  bool Tab(size_t index) {
    BackToSetup();
    GuiNode* bar = FrameObject(object::kTabBar);
    GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr;
    for (size_t i = 0; tab != nullptr && i < index; ++i) tab = tab->nextSibling;
    if (!Click(tab, std::string("tab ") + kTabs[index])) return false;
    firmware_.RunFor(kStep);
    return true;
  }
  // The row of the form shown, counted from its first row that takes the focus, by the keys.
  GuiNode* GoToRow(int index) {
    firmware_.Press(Key::Home);
    if (RowHolding(Focused()) == nullptr) firmware_.Press(Key::Down, Key::Home);  // from the tab into its rows
    for (int i = 0; i < index; ++i) firmware_.Press(Key::Down);
    return RowHolding(Focused());
  }
  // A row of a tab that opens something, with Enter.
  bool OpenRow(size_t tab, int row, const std::string& name) {
    if (!Tab(tab)) return false;
    // The row by the keys; a row that the keys pass over is clicked, as a person would then: the row drawn next
    // below the one before it.
    GuiNode* before = row > 0 ? GoToRow(row - 1) : nullptr;
    GuiNode* focused = GoToRow(row);
    if (focused == nullptr) {
      Miss(name, "the row is not there");
      return false;
    }
    if (before != nullptr && focused == before) {
      const int32_t above = before->View()->ScreenY();
      GuiNode* below = nullptr;
      ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
        const CView* view = node->View();
        if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || view == nullptr || !view->GetVisible() ||
            view->ScreenY() <= above) {
          return;
        }
        if (below == nullptr || view->ScreenY() < below->View()->ScreenY()) below = node;
      });
      if (below == nullptr) {
        Miss(name, "the row is not there");
        return false;
      }
      std::fprintf(stderr, "host_tour: %s: %s: the keys pass over the row; it is clicked\n", language_.c_str(),
                   name.c_str());
      return Take(name, [&] { Click(below, name, kRowClickAlong); });
    }
    return Take(name, [&] { firmware_.Press(Key::Enter); });
  }

  // Every row of the form shown, by the keys from its first: each sub-form opened and walked in turn, the lists of
  // its one-of rows opened, and the form's lower screenfuls taken as the focus reaches them.
  void Walk(const std::string& name, int depth) {
    GuiRun& run = CurrentRun();
    GuiNode* page = run.currentFormPage;
    if (page == nullptr || !visitedForms_.insert(run.currentFormPageNumber).second) return;
    firmware_.Press(Key::Home);
    Shot(name);
    const CView* list = FrameObject(object::kFormArea) != nullptr ? FrameObject(object::kFormArea)->View() : nullptr;
    bool listTaken = false;
    int screenful = 1;
    // Rows are known by their question and prompt: a page that is built again has new nodes and copies for them.
    std::vector<std::pair<uint16_t, String>> rows;
    int32_t shownTop = 0;
    for (int index = 0;; ++index) {
      Settle();
      GuiNode* row = RowHolding(Focused());
      if (row == nullptr || index >= kMostRows) break;
      const ControlRecord* shown = row->item->control;
      const std::pair<uint16_t, String> key{
          shown != nullptr ? shown->questionId : 0,
          shown != nullptr ? HiiText(reinterpret_cast<HiiHandle>(shown->handle), shown->prompt) : String()};
      if (std::find(rows.begin(), rows.end(), key) != rows.end()) break;
      rows.push_back(key);
      char suffix[16];
      std::snprintf(suffix, sizeof(suffix), "-r%02d", index);
      // When the focus has scrolled the rows by most of the area's height, the rows shown are a screenful more.
      GuiNode* first = FindNode(run.currentFormPage, [](GuiNode& node) {
        return HasItem(node) && node.item->kind == item_kind::kRowGroup && node.View() != nullptr;
      });
      if (list != nullptr && first != nullptr) {
        if (index == 0) shownTop = first->View()->ScreenY();
        if (shownTop - first->View()->ScreenY() > list->GetHeight() * 3 / 4) {
          shownTop = first->View()->ScreenY();
          Shot(name + "-screenful-" + std::to_string(++screenful));
        }
      }
      const ControlRecord* control = row->item->control;
      const ControlType type = control != nullptr ? control->Type() : ControlType::Locked;
      const bool greyed = row->item->conditionState != 0;
      if (type == ControlType::Submenu && !greyed && depth < kDeepest) {
        const Mark before = Now();
        firmware_.Press(Key::Enter);
        firmware_.RunFor(kStep);
        if (run.currentFormPage != page && run.currentFormPage != nullptr) {
          Walk(name + suffix, depth + 1);
          firmware_.Press(Key::Esc);
          firmware_.RunFor(kStep);
        } else if (ChangedSince(before)) {
          Shot(name + suffix);
          Close();
        }
        if (run.currentFormPage != page) {
          Miss(name + suffix, "Esc did not come back to the form");
          return;
        }
        if (RowHolding(Focused()) != row) GoToRow(index);
      } else if (RowHasObject(row, object::kOneOfValue) && !greyed) {
        GuiNode* value = NodeFindByObjectId(row, object::kOneOfValue);
        const size_t options =
            HasItem(*value) && value->item->options != nullptr ? value->item->options->options.size() : 0;
        if (!listTaken || options > kLongList) {
          listTaken = true;
          const Mark before = Now();
          firmware_.Press(Key::Enter);
          firmware_.RunFor(kStep);
          if (ChangedSince(before)) {
            Shot(name + suffix + "-list");
            Close();
          } else {
            Miss(name + suffix + "-list", "Enter opened no list");
          }
          if (RowHolding(Focused()) != row) GoToRow(index);
        }
      } else if (type == ControlType::Numeric && !greyed && !rangeTaken_ && RowHasObject(row, object::kEditValue)) {
        // A number far out of its range, typed over the value.
        rangeTaken_ = TypeOver(u"99999999", "range-notice");
        if (run.currentFormPage != page) return;
        if (RowHolding(Focused()) != row) GoToRow(index);
      } else if (type == ControlType::String && !greyed && !shortTaken_) {
        // Every character taken away: a text that must have some says it is too short.
        shortTaken_ = TypeOver(u"", "too-short-notice");
        if (run.currentFormPage != page) return;
        if (RowHolding(Focused()) != row) GoToRow(index);
      }
      firmware_.Press(Key::Down);
    }
    // The last rows, when the focus reached them by less than a screenful past the last one taken.
    if (list != nullptr && run.currentFormPage == page) {
      firmware_.Press(Key::End);
      firmware_.RunFor(kStep);
      const GuiNode* first = FindNode(run.currentFormPage, [](GuiNode& node) {
        return HasItem(node) && node.item->kind == item_kind::kRowGroup && node.View() != nullptr;
      });
      if (first != nullptr && first->View()->ScreenY() != shownTop) {
        Shot(name + "-screenful-" + std::to_string(++screenful));
      }
    }
  }
  // The focused field's text taken away and the text typed in its place, then Enter; the notice that comes is taken
  // and answered.
  bool TypeOver(StringView text, const std::string& name) {
    const Mark before = Now();
    for (int i = 0; i < kLongestField; ++i) firmware_.Press(Key::Backspace);
    firmware_.Type(text);
    firmware_.Press(Key::Enter);
    firmware_.RunFor(kStep);
    const bool taken = PopupDialog::AnyOpen() && ChangedSince(before);
    if (taken) Shot(name);
    Settle();
    return taken;
  }
  // Any popup still open is answered with Esc, as a person clears the screen; a notice that Esc leaves, with Enter.
  void Settle() {
    for (int i = 0; i < 4 && PopupDialog::AnyOpen(); ++i) {
      const PopupDialog* open = PopupDialog::Innermost();
      Close();
      if (PopupDialog::Innermost() == open) {
        firmware_.Press(Key::Enter);
        firmware_.RunFor(kStep);
      }
    }
  }

  // Esc until the advanced page is shown again, with no popup over it.
  void BackToSetup() {
    Settle();
    for (int i = 0; i < 4 && InsideRun() && Page() != Advanced(); ++i) {
      Close();
      Settle();
    }
  }

  void WalkTab(size_t tab) {
    if (!Tab(tab)) return;
    Walk(std::string("tab-") + kTabs[tab], 0);
  }

  void Require(bool reached, const std::string& step, const std::string& why) {
    if (!reached) Miss(step, why);
  }
  // The row's control type, or Locked when there is no row.
  static ControlType TypeOfRow(GuiNode* row) {
    return row != nullptr && row->item->control != nullptr ? row->item->control->Type() : ControlType::Locked;
  }
  // A text of the form shown that must have some characters, emptied: the notice that it is too short.
  void TakeTooShort(int row) {
    if (shortTaken_) return;
    if (TypeOfRow(GoToRow(row)) != ControlType::String) {
      Miss("too-short-notice", "the row is no text field");
      return;
    }
    shortTaken_ = TypeOver(u"", "too-short-notice");
  }
  bool RangeTaken() const { return rangeTaken_; }
  bool ShortTaken() const { return shortTaken_; }

  int Count() const { return count_; }
  const std::vector<std::string>& Misses() const { return misses_; }

 private:
  Firmware& firmware_;
  std::string language_;
  std::filesystem::path folder_;
  int count_ = 0;
  int32_t pointX_ = 0, pointY_ = 0;
  std::vector<std::string> misses_;
  std::set<uint16_t> visitedForms_;
  bool rangeTaken_ = false, shortTaken_ = false;
};

bool TakeTour(const std::string& language, const std::filesystem::path& out, std::vector<std::string>& missed) {
  Firmware firmware;
  firmware.display.SetModes({{1920, 1080}});
  firmware.tablet.Plug();
  // A USB stick with a file that is no BIOS, and one that passes the checks, for the update utility and the
  // profiles.
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.label = u"TOUR";
  const std::string junk(4096, 'j');
  stick.Put(u"\\JUNK.CAP", ByteSpan(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
  const ByteVector program = firmware.images.Define("tour flash driver", [](Handle) {
    Handle handle = nullptr;
    return InstallProtocol(handle, DescribingFlashDriver::protocol);
  });
  stick.Put(u"\\K90.CAP",
            bios::Capsule(bios::VolumeOf({bios::File(kFlashDriverFileGuid, FirmwareFileType::Driver,
                                                     bios::Sections({bios::Section(SectionType::Pe32, program)}))})));
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(language));
  FakeNvme nvme;
  OfferFourFormats(nvme);
  const DevicePath nvmePath = DevicePath().Append(PciNode{0, 4});
  FakeDrives drives;
  LoadAssets(firmware);
  if (Failed(StartDrivers(firmware))) return false;
  nvme.Install(nvmePath);
  // Drives on the chipset's ports, and boot options on them, for the boot lists and the Boot tab's options.
  drives.Install(firmware);
  PutBootOptions(firmware, {u"UEFI OS (SATA6G_1: HD2000-2TB SATA Hard Drive 7200 RPM-0123456789AB)",
                            u"UEFI: NV4000 2TB NVMe PCIe 4.0 Solid State Drive-00112233, Partition 1",
                            u"UEFI: PXE IPv4 Network Controller 00:11:22:33:44:55", u"UEFI Shell",
                            u"UEFI: USB Flash Drive 1.00, Partition 2"});
  // The board's own flash driver steps aside: the update file's describes the image.
  for (const Handle handle : LocateHandles<BoardFlashProtocol>()) {
    (void)UninstallInterface(handle, BoardFlashProtocol::kGuid,
                             HandleInterface(handle, BoardFlashProtocol::kGuid).ValueOr(nullptr));
  }
  // As the handshake opens setup: the version line filled in first.
  firmware.Start([] {
    UpdateVersionStrings();
    gui::GuiStart();
  });
  Tour tour(firmware, language, out / language);
  tour.PointerAway();
  tour.Shot("first");

  // Every tab, and every form under the tabs of settings, row by row.
  for (size_t tab = 0; tab < std::size(kTabs); ++tab) {
    if (std::find(std::begin(kWalkedTabs), std::end(kWalkedTabs), tab) != std::end(kWalkedTabs)) {
      tour.WalkTab(tab);
    } else if (tour.Tab(tab)) {
      tour.Shot(std::string("tab-") + kTabs[tab]);
    }
  }
  // The network's addresses, shown once the firmware's address is a fixed one, must have some characters: the
  // address given up, as a person empties it; then the address is no fixed one again.
  if (!tour.ShortTaken() && tour.Tab(3)) {
    GuiNode* advanced = CurrentRun().currentFormPage;
    if (tour.OpenRow(3, kNetworkRow, "network") && Tour::TypeOfRow(tour.GoToRow(0)) == ControlType::OneOf) {
      firmware.Press(Key::Enter, Key::Home, Key::Down, Key::Enter);
      firmware.RunFor(kStep);
      tour.TakeTooShort(1);
      if (Tour::TypeOfRow(tour.GoToRow(0)) == ControlType::OneOf) firmware.Press(Key::Enter, Key::Home, Key::Enter);
    }
    tour.BackToSetup();
    for (int i = 0; i < 3 && CurrentRun().currentFormPage != advanced; ++i) tour.Close();
  }
  tour.Require(tour.RangeTaken(), "range-notice", "no number field said its range");
  tour.Require(tour.ShortTaken(), "too-short-notice", "no text field asks for a least length");

  // The hot keys' popups, over the Advanced tab.
  if (tour.Tab(3)) {
    tour.Popup("help", Key::F1);
    tour.Popup("shortlist", Key::F3);
    tour.Popup("save", Key::F10);
    tour.Popup("load-defaults", Key::F5);
    tour.Popup("previous-values", Key::F2);
    tour.Popup("leave", Key::Esc);
    // The search: a query of one letter, one that finds nothing, and one that finds rows.
    const auto search = [&](const std::string& name, StringView query) {
      tour.Take(
          name,
          [&] {
            if (tour.Page() == tour.Advanced()) firmware.Press(Key::F9);
            for (int i = 0; i < kLongestField; ++i) firmware.Press(Key::Backspace);
            firmware.Type(query);
            firmware.Press(Key::Enter);
          },
          kPartShare);
      tour.Settle();
    };
    if (tour.Take("search", [&] { firmware.Press(Key::F9); })) {
      search("search-too-short", u"b");
      search("search-not-found", u"zqxv");
      search("search-results", u"boot");
    }
    tour.BackToSetup();
  }

  // The header's buttons: each one's hint under the pointer, then what each opens.
  {
    GuiNode* header = tour.FrameObject(kHeaderObject);
    int hint = 0;
    ForEachNode(header, [&](GuiNode* node) {
      if (!HasItem(*node) || node->item->kind != item_kind::kHeaderButton || node->View() == nullptr) return;
      const std::string name = "hint-" + std::to_string(hint + 1);
      if (tour.Take(
              name, [&] { tour.Point(node, name); }, kPartShare))
        ++hint;
    });
    if (hint == 0) tour.Miss("header hints", "no header button with a hint");
    tour.PointerAway();
    tour.ClickPopup("language-list", tour.FrameObject(kLanguageObject));
    tour.ClickPopup("resize-bar", tour.FrameObject(kResizeBarObject));
    tour.ClickPopup("airo-control", tour.FrameObject(kAiroObject));
    tour.ClickPopup("search-button", tour.FrameObject(kSearchObject));
    tour.ClickPopup("shortlist-button", tour.FrameObject(kShortlistObject));
    // The clock's calendar button, at its right end.
    tour.ClickPopup("date-time", tour.FrameObject(kClockObject), kCalendarButtonAlong);
    tour.ClickPopup("hot-keys", tour.FrameObject(kHotKeysObject));
    tour.ClickPopup("last-modified", tour.FrameObject(kLastModifiedObject));
  }

  // The fan page and its profiles.
  if (tour.Take("fan-page", [&] { firmware.Press(Key::F6); })) {
    GuiNode* page = tour.Page();
    const StringId profiles[] = {str::kFanSilent, str::kFanTurbo, str::kFanFullSpeed, str::kFanManual};
    for (size_t i = 0; i < std::size(profiles); ++i) {
      GuiNode* button = NodeShowing(page, OwnText(profiles[i]));
      const std::string name = "fan-profile-" + std::to_string(i + 2);
      tour.Take(
          name, [&] { tour.Click(button, name); }, kPartShare);
    }
    tour.Close();
    if (PopupDialog::AnyOpen()) tour.Shot("fan-leave"), firmware.Press(Key::Enter);
  }

  // The security page and its password prompts, from the Main tab.
  if (tour.OpenRow(kMainTab, 1, "security")) {
    tour.Popup("administrator-password", Key::Home, Key::Enter);
    tour.Popup("user-password", Key::Home, Key::Down, Key::Enter);
    // An administrator password set; then its popup asks for the current one.
    const StringView password = u"Tour2025";
    firmware.Press(Key::Home, Key::Enter);
    firmware.Type(password);
    firmware.Press(Key::Enter);
    firmware.Type(password);
    firmware.Press(Key::Enter);
    tour.Settle();
    tour.Shot("security-password-set");
    tour.Popup("administrator-password-set", Key::Home, Key::Enter);
    // A wrong current password, a confirmation that differs, and an empty new password, which asks to clear the old
    // one; Yes clears it.
    const auto answer = [&](const std::string& name, StringView current, StringView fresh, StringView confirmation) {
      firmware.Press(Key::Home, Key::Enter);
      firmware.RunFor(kStep);
      firmware.Type(current);
      firmware.Press(Key::Enter);
      firmware.Type(fresh);
      firmware.Press(Key::Enter);
      return tour.Take(name, [&] {
        firmware.Type(confirmation);
        firmware.Press(Key::Enter);
      });
    };
    if (answer("password-wrong-current", u"Wrong2025", u"Other2025", u"Other2025")) tour.Settle();
    if (answer("password-confirmation-differs", password, u"Other2025", u"Else2025")) tour.Settle();
    if (answer("password-clear-question", password, u"", u"")) {
      firmware.Press(Key::Enter);
      firmware.RunFor(kStep);
    }
    tour.Settle();
    firmware.Press(Key::Esc);
  }

  // The board tools of the Tools tab.
  if (tour.OpenRow(kToolsTab, kUpdateRow, "update")) {
    // The file that is no BIOS, the first, refused; the one that passes, checked, and its question answered No.
    if (tour.Take("update-read", [&] { firmware.Press(Key::Enter); })) {
      if (tour.Take("update-refused", [&] { firmware.Press(Key::Enter); })) firmware.Press(Key::Enter);
    }
    tour.Settle();
    if (tour.Take("update-checked", [&] { firmware.Press(Key::Down, Key::Enter); })) {
      if (tour.Take("update-question", [&] { firmware.Press(Key::Enter); })) firmware.Press(Key::Esc);
      firmware.RunFor(kRest);
      if (PopupDialog::AnyOpen()) tour.Shot("update-answered");
      tour.Settle();
    }
    if (tour.Take("update-leave", [&] { firmware.Press(Key::Esc); })) firmware.Press(Key::Enter);
  }
  if (tour.OpenRow(kToolsTab, kEraseRow, "erase")) {
    if (tour.Take("erase-formats", [&] { firmware.Press(Key::Enter); })) {
      if (tour.Take("erase-warning", [&] { firmware.Press(Key::Enter); })) {
        if (tour.Take("erase-last-warning", [&] { firmware.Press(Key::Left, Key::Enter); })) tour.Close();
      }
      if (PopupDialog::AnyOpen()) tour.Close();
    }
    if (tour.Take("erase-leave", [&] { firmware.Press(Key::Esc); })) firmware.Press(Key::Enter);
  }
  if (tour.OpenRow(kToolsTab, kShellRow, "shell-warning")) tour.Close();
  if (tour.OpenRow(kToolsTab, kProfilesRow, "profiles")) {
    // The page is itself a popup: the boxes it opens come over it.
    const PopupDialog* page = PopupDialog::Innermost();
    const auto boxOpen = [&] { return PopupDialog::Innermost() != page; };
    if (tour.Take("profiles-name", [&] { firmware.Press(Key::F2); })) {
      firmware.Type(u"TOUR");
      if (tour.Take("profiles-saved", [&] { firmware.Press(Key::Enter); })) firmware.Press(Key::Enter);
    }
    // The file just saved, chosen in the folder's list: the question, answered Yes, and what it tells; that box
    // stands where the question stood, so less of the screen changes.
    if (tour.Take("profiles-load", [&] { firmware.Press(Key::Enter); })) {
      if (tour.Take(
              "profiles-loaded", [&] { firmware.Press(Key::Enter); }, kPartShare))
        firmware.Press(Key::Enter);
    }
    for (int i = 0; i < 3 && boxOpen(); ++i) tour.Close();
    // Esc from the folder's list asks to leave; Yes leaves.
    if (tour.Take("profiles-leave", [&] { firmware.Press(Key::Esc); })) firmware.Press(Key::Enter);
    firmware.RunFor(kStep);
    tour.Require(!PopupDialog::AnyOpen() && tour.Page() == tour.Advanced(), "profiles-left",
                 "the page did not give way to setup");
  }

  // The Exit tab's questions, each answered No; the last row, the page's reset, asks none and is taken focused.
  for (int row = 0; row < kExitRows - 1; ++row) {
    if (tour.OpenRow(kExitTab, row, "exit-row-" + std::to_string(row))) tour.Close();
  }
  if (tour.Tab(kExitTab)) {
    GuiNode* before = tour.GoToRow(kExitRows - 2);
    GuiNode* reset = tour.GoToRow(kExitRows - 1);
    if (reset != nullptr && reset != before) {
      tour.Shot("exit-row-" + std::to_string(kExitRows - 1));
    } else {
      tour.Miss("exit-row-" + std::to_string(kExitRows - 1), "the keys do not reach the page's reset");
    }
  }

  // The easy page: its tuning modes, its lists, and its fan page.
  if (tour.Take("easy", [&] { firmware.Press(Key::F7); })) {
    GuiNode* easy = tour.Page();
    tour.Popup("boot-popup", Key::F8);
    // The mode button steps from Normal to Power Saving and back; only the dial and the mode's name change.
    const std::pair<const char*, StringId> modes[] = {{"power-saving", str::kEasyNormal},
                                                      {"normal", str::kEasyPowerSaving}};
    for (const auto& [mode, shown] : modes) {
      const std::string name = std::string("easy-tuning-") + mode;
      GuiNode* button = NodeShowing(easy, OwnText(shown));
      tour.Take(
          name, [&] { tour.Click(button, name); }, kPartShare);
    }
    GuiNode* profile = FindNode(easy, [](GuiNode& node) { return node.kind == kComboBoxNode; });
    tour.ClickPopup("easy-memory-profiles", profile, 0.5, kPartShare);
    // The RAID switch's hint, under the pointer.
    tour.Take(
        "easy-raid-hint",
        [&] { tour.Point(FindNode(easy, [](GuiNode& node) { return node.kind == kSwitchNode; }), "easy-raid-hint"); },
        kPartShare);
    tour.PointerAway();
    // Switch all gives the boot list the whole column, over the tuning panel of the same ground, and gives it back.
    for (const char* step : {"easy-switch-all", "easy-switch-back"}) {
      GuiNode* button = NodeShowing(easy, OwnText(str::kEasySwitchAll));
      tour.Take(
          step, [&] { tour.Click(button, step); }, kPartShare);
    }
    tour.ClickPopup("easy-fan-page", NodeShowing(easy, OwnText(str::kEasyAiroControl)));
    tour.ClickPopup("easy-date-time", FindNode(easy, [](GuiNode& node) { return node.kind == kCalendarNode; }),
                    kCalendarButtonAlong);
  }

  // Last, as it leaves the setup pages: the front panel, and the panels it opens.
  if (tour.Page() != tour.Advanced()) firmware.Press(Key::F7);
  if (tour.OpenRow(kToolsTab, kFrontPanelRow, "front-panel-question")) {
    if (tour.Take("front-panel", [&] { firmware.Press(Key::Enter); })) {
      GuiNode* panel = tour.Page();
      if (tour.Take("boot-order-panel",
                    [&] { tour.Click(NodeOfKind(panel, item_kind::kFirstFrontPanel + 3), "boot-order-panel"); })) {
        // Esc asks to save the order and leave; Ok goes back to the front panel.
        if (tour.Take("boot-order-leave", [&] { firmware.Press(Key::Esc); })) firmware.Press(Key::Enter);
        firmware.RunFor(kStep);
        tour.Require(tour.Page() == panel, "boot-order-leave", "did not come back to the front panel");
      }
      if (tour.Take("bbs-menu", [&] { tour.Click(NodeOfKind(panel, item_kind::kFirstFrontPanel + 4), "bbs-menu"); })) {
        // Esc asks the same question; Ok goes back to the front panel.
        if (tour.Take("bbs-menu-leave", [&] { firmware.Press(Key::Esc); })) firmware.Press(Key::Enter);
        firmware.RunFor(kStep);
        tour.Require(tour.Page() == panel, "bbs-menu-leave", "did not come back to the front panel");
      }
      tour.Require(tour.Click(NodeOfKind(panel, item_kind::kFirstFrontPanel), "front panel's setup") && InsideRun() &&
                       CurrentRun().basePage == CurrentRun().advancedPage,
                   "front panel's setup", "did not come back to setup");
    }
  }
  std::printf("%s: %d pictures in %s\n", language.c_str(), tour.Count(), (out / language).c_str());
  for (const std::string& step : tour.Misses()) missed.push_back(language + ": " + step);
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
  std::vector<std::string> missed;
  for (const std::string& language : languages) {
    if (!TakeTour(language, argv[1], missed)) {
      std::fprintf(stderr, "%s: the machine did not start\n", language.c_str());
      failed = true;
    }
  }
  if (!missed.empty()) {
    std::fprintf(stderr, "host_tour: %zu steps did not reach their screen:\n", missed.size());
    for (const std::string& step : missed) std::fprintf(stderr, "  %s\n", step.c_str());
  }
  return failed || !missed.empty() ? 1 : 0;
}
