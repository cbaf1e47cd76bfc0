#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/forms/main_form_set.h"
#include "engine/forms/records.h"
#include "engine/strings/string_table.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/search.h"
#include "platform/graphics/text.h"
#include "platform/protocols/board_flash.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/storage_commands.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/hii_packages.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_protocol.h"
#include "strings/board.h"
#include "strings/board/forms.h"
#include "strings/foyer.h"
#include "strings/foyer/boardtools.h"
#include "strings/foyer/erase.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/setup.h"
#include "strings/foyer/textconsole.h"
#include "strings/foyer/update.h"
#include "strings/health.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/boardtools/flash_driver.h"
#include "tests/guisetup/misfits.h"
#include "tests/support/drives.h"
#include "tests/support/firmware_test.h"
#include "tests/support/screen.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/label.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"
#include "widgets/media/text_box.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {
namespace {

using namespace gui;

class TextsTest : public DriverTest {
 protected:
  void SetUp() override {}

  void Start(const char* language, bool first, const std::function<void()>& before = {}) {
    firmware.display.SetModes({screen});
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
    if (first) {
      DriverTest::SetUp();
    } else {
      Reboot();
    }
    // Written as setup writes it, so that the board keeps it over one that a discard wrote before.
    ASSERT_EQ(WriteVariable(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language))),
              EFI_SUCCESS);
    SetCachedPlatformLang(language);
    if (before) before();
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    // Else every text would be measured in English.
    ASSERT_EQ(CachedPlatformLang(), language);
  }

  // A box that a user opens, after what must stand before setup starts for it.
  struct Box {
    const char* name;
    std::function<void()> before;
    std::function<void()> open;
  };

  // Each box in each language, in a setup of its own: opened, its popups closed with Esc, and setup left.
  void OpenEachBox(const std::vector<Box>& boxes) {
    firmware.tablet.Plug();
    for (const char* language : kLanguages) {
      SCOPED_TRACE(language);
      for (const Box& box : boxes) {
        where = std::string(language) + " " + box.name + ":";
        Start(language, language == kLanguages[0] && &box == &boxes[0], box.before);
        box.open();
        for (int i = 0; i < 4 && PopupDialog::AnyOpen(); ++i) firmware.Press(Key::Esc);
        QuitSetup(false);
        for (int i = 0; i < 4 && !firmware.RunUntil([this] { return !firmware.Running(); }); ++i)
          firmware.Press(Key::Esc);
        ASSERT_FALSE(firmware.Running()) << box.name;
      }
    }
    for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
  }

  // The screen as it stands in the box being checked; with a popup open on it.
  void Check(const std::string& what) { misfits.Check(where + " " + what); }
  void CheckPopup(const std::string& what) {
    EXPECT_TRUE(PopupDialog::AnyOpen()) << where << " " << what;
    Check(what);
  }

  void PointAt(const CView* view) {
    firmware.tablet.MoveTo(view->ScreenX() + view->GetWidth() / 2, view->ScreenY() + view->GetHeight() / 2);
    firmware.RunFor(Milliseconds(200));
  }
  void Click(const CView* view) { ClickOn(firmware, *view); }

  // Two boot options, a disk and the network, in that order.
  void PutTwoBootOptions() {
    for (const uint16_t number : {1, 2}) {
      DevicePath path;
      path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number)});
      firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                           BuildLoadOption(LOAD_OPTION_ACTIVE, number == 1 ? u"UEFI Disk" : u"UEFI Network", path, {}));
    }
    firmware.runtime.Set(VariableName{u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                         ElementBytes(std::vector<uint16_t>{1, 2}));
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  }

  // The display's one mode, which setup scales its screens to.
  Display::Resolution screen{1024, 768};
  // What each test found, and where the box being checked stands: its language and its name.
  Misfits misfits;
  std::string where;
};

// The same screens at each size of display that setup lays out for: the size it was drawn for, and a wide one.
class ScreenTextsTest : public TextsTest, public testing::WithParamInterface<Display::Resolution> {
 protected:
  ScreenTextsTest() { screen = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTextsTest,
                         testing::Values(Display::Resolution{1024, 768}, Display::Resolution{1920, 1080}),
                         [](const testing::TestParamInfo<Display::Resolution>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The drop-down of each one-of row of the form page shown, opened from the keyboard, lies on the screen with each
// option whole.
void CheckDropDowns(Firmware& firmware, Misfits& misfits, const std::string& form) {
  std::vector<CComboBox*> combos;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (node->kind != kComboBoxNode || node->widget == nullptr || !node->View()->GetVisible()) return;
    if (auto* combo = static_cast<CComboBox*>(node->widget); !combo->IsDisplayOnly()) combos.push_back(combo);
  });
  const auto focused = [] {
    CView* view = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &view);
    return view;
  };
  for (size_t i = 0; i < combos.size(); ++i) {
    const std::string list = form + " list " + std::to_string(i);
    for (int presses = 0; presses < 40 && focused() != combos[i]->GetView(); ++presses) firmware.Press(Key::Down);
    if (focused() != combos[i]->GetView()) continue;  // a row that the keys do not stop at
    firmware.Press(Key::Enter);
    EXPECT_TRUE(combos[i]->IsOpen()) << list;
    const CView* drop = combos[i]->List()->GetView();
    const CGuiRoot& gui = CGuiRoot::Instance();
    EXPECT_TRUE(drop->ScreenX() >= 0 && drop->ScreenX() + drop->GetWidth() <= gui.screenWidth && drop->ScreenY() >= 0 &&
                drop->ScreenY() + drop->GetHeight() <= gui.screenHeight)
        << list << " at (" << drop->ScreenX() << ", " << drop->ScreenY() << "), " << drop->GetWidth() << " x "
        << drop->GetHeight();
    misfits.Check(list);
    firmware.Press(Key::Esc);
  }
}

// Each screen with the most text, in each language, goes through the product's own layout and font.
TEST_P(ScreenTextsTest, EveryTextOfTheMainScreensFitsItsBoxInEveryLanguage) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    Start(language, language == kLanguages[0]);
    const std::string in = std::string(language) + " ";
    for (int tab = 0; tab < 6; ++tab) {
      misfits.Check(in + "tab " + std::to_string(tab));
      firmware.Press(Key::Right);
    }
    // Every form page, opened as a goto or the back row opens it, and the help of each of its rows in the help line.
    GuiNode* helpLine = NodeFindByObjectId(CurrentRun().advancedPage, object::kHelpLine);
    ASSERT_NE(helpLine, nullptr);
    for (uint16_t number = 0; number < Forms().pages.Count(); ++number) {
      const PageRecord* page = FindPageByIndex(number);
      if (page == nullptr || !page->ServesForm()) continue;
      GuiOpenFormPageByNumber(number);
      firmware.RunFor(Milliseconds(50));
      const std::string form = in + "form " + std::to_string(page->formId);
      misfits.Check(form);
      CheckDropDowns(firmware, misfits, form);
      ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
        if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || node->item->rowHandler == nullptr) return;
        node->item->rowHandler(node->item, nullptr);
        misfits.CheckUnder(helpLine->View(), form + " help");
      });
    }
    GuiOpenFormPageByNumber(FindPageByFormId(kRootFormId) != nullptr ? FindPageByFormId(kRootFormId)->pageNumber : 0);
    firmware.Press(Key::F1);
    misfits.Check(in + "help");
    firmware.Press(Key::Esc, Key::F10);
    misfits.Check(in + "save");
    firmware.Press(Key::Esc, Key::F5);
    misfits.Check(in + "defaults");
    firmware.Press(Key::Esc, Key::Esc);
    misfits.Check(in + "exit");
    firmware.Press(Key::Esc, Key::F3);
    misfits.Check(in + "shortlist");
    firmware.Press(Key::Esc, Key::F9);
    misfits.Check(in + "search");
    firmware.Press(Key::Esc, Key::F7);
    misfits.Check(in + "easy page");
    firmware.Press(Key::F8);
    misfits.Check(in + "boot menu");
    firmware.Press(Key::Esc);
    firmware.Press(Key::F6);
    misfits.Check(in + "fan page");
    firmware.Press(Key::Esc);
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

// The tools' pages, the header's popups and the dialogs that a change or a password brings, in each language.
TEST_P(ScreenTextsTest, EveryTextOfTheToolsAndPopupsFitsItsBoxInEveryLanguage) {
  const auto click = [this](const CView* view, int32_t x) {
    const int32_t y = view->ScreenY() + view->GetHeight() / 2;
    firmware.tablet.MoveTo(view->ScreenX() + x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Press(view->ScreenX() + x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Release(view->ScreenX() + x, y);
    firmware.RunFor(Milliseconds(200));
  };
  const auto toolsRow = [this](int downs) {
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
    for (int i = 0; i < downs; ++i) firmware.Press(Key::Down);
    firmware.Press(Key::Enter);
    firmware.RunFor(Milliseconds(50));
  };
  // Answers whatever is open with the key, a few times at most.
  const auto closeAll = [this](Key key) {
    for (int i = 0; i < 4 && (PopupDialog::AnyOpen()); ++i) firmware.Press(key);
  };
  // Quits setup, answering what stands in the way.
  const auto leave = [&] {
    QuitSetup(false);
    for (int i = 0; i < 4 && !firmware.RunUntil([this] { return !firmware.Running(); }); ++i) firmware.Press(Key::Esc);
    ASSERT_FALSE(firmware.Running());
  };

  firmware.tablet.Plug();
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    Start(language, language == kLanguages[0]);
    const std::string in = std::string(language) + " ";
    firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
    toolsRow(4);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "the user-profile page";
    misfits.Check(in + "user profiles");
    firmware.Press(Key::Esc);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "leaving user profiles";
    misfits.Check(in + "leaving user profiles");
    firmware.Press(Key::Enter);
    leave();

    // Secure erase, over one NVMe drive: its list, its formats and the warnings before an erase.
    FakeNvme nvme;
    const DevicePath path = DevicePath().Append(PciNode{0, 4});
    Start(language, false, [&] { nvme.Install(path); });
    toolsRow(1);
    EXPECT_EQ(CurrentRun().shownPage, CurrentRun().secureErasePage);
    misfits.Check(in + "secure erase");
    firmware.Press(Key::Enter);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "the formats";
    misfits.Check(in + "secure erase formats");
    firmware.Press(Key::Enter);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "secure erase warning";
    misfits.Check(in + "secure erase warning");
    firmware.Press(Key::Left, Key::Enter);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "secure erase last warning";
    misfits.Check(in + "secure erase last warning");
    leave();

    // Each button of the frame of the advanced page and of the easy page, the header's and the bottom row's, clicked:
    // the popup, or the page, that it opens. A button that leads to another page has setup started again for the
    // next one.
    for (const bool easy : {false, true}) {
      const auto page = [easy] { return easy ? CurrentRun().easyPage : CurrentRun().advancedPage; };
      const auto shown = [&] { return easy ? EasyPageShown() : CurrentRun().shownPage == page(); };
      const auto open = [&] {
        Start(language, false);
        if (easy) firmware.Press(Key::F7);
        ASSERT_TRUE(shown()) << (easy ? "the easy page" : "the advanced page");
      };
      // In the order of the page's tree, which a new run builds again alike.
      const auto frameButtons = [&] {
        std::vector<GuiNode*> buttons;
        const int32_t height = CGuiRoot::Instance().screenHeight;
        ForEachNode(page(), [&](GuiNode* node) {
          const CView* view = node->View();
          if (node->kind == kValueButtonNode && view != nullptr && view->IsOnScreen() &&
              (view->ScreenY() + view->GetHeight() < height / 8 || view->ScreenY() > height - height / 8))
            buttons.push_back(node);
        });
        return buttons;
      };
      open();
      const size_t count = frameButtons().size();
      EXPECT_EQ(count, easy ? 7u : 8u);
      for (size_t i = 0; i < count; ++i) {
        const std::string name = in + (easy ? "easy page" : "advanced page") + " button " + std::to_string(i);
        if (!shown()) {
          leave();
          open();
        }
        const std::vector<GuiNode*> buttons = frameButtons();
        ASSERT_EQ(buttons.size(), count) << name;
        click(buttons[i]->View(), buttons[i]->View()->GetWidth() / 2);
        EXPECT_TRUE(PopupDialog::AnyOpen() || SearchShown() || !shown()) << name << " opened nothing";
        misfits.Check(name);
        closeAll(Key::Esc);
      }
      leave();
    }

    // The header's clock.
    Start(language, false);
    EXPECT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
    GuiNode* clock = nullptr;
    ForEachNode(CurrentRun().advancedPage, [&](GuiNode* node) {
      if (clock == nullptr && node->kind == kCalendarNode && node->widget != nullptr) clock = node;
    });
    ASSERT_NE(clock, nullptr);
    click(clock->View(), static_cast<int32_t>(161 * UiScaleX));
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "the date and time";
    misfits.Check(in + "date and time");
    firmware.Press(Key::Esc);
    firmware.RunFor(Milliseconds(200));

    // A password set on the Security page, then asked for again, then given wrong, then given with no new one.
    const auto message = [] {
      const PopupDialog* dialog = PopupDialog::Innermost();
      return dialog != nullptr && dialog->Message() != nullptr ? Narrow(dialog->Message()->Text()) : std::string();
    };
    const PageRecord* security = FindPageByFormId(board::form::kSecurity);
    ASSERT_NE(security, nullptr);
    GuiOpenFormPageByNumber(security->pageNumber);
    firmware.RunFor(Milliseconds(50));
    for (int i = 0; i < 4 && !PopupDialog::AnyOpen(); ++i) {
      firmware.Press(Key::Enter);
      if (!PopupDialog::AnyOpen()) firmware.Press(Key::Down);
    }
    ASSERT_TRUE(PopupDialog::AnyOpen()) << "the password popup";
    misfits.Check(in + "new password");
    firmware.Type(u"abc");
    firmware.Press(Key::Enter);
    firmware.Type(u"abd");
    firmware.Press(Key::Enter);
    EXPECT_EQ(message(), Narrow(OwnText(str::kInvalidPassword))) << "passwords that differ";
    misfits.Check(in + "passwords that differ");
    closeAll(Key::Esc);
    firmware.Press(Key::Enter);
    firmware.Type(u"abc");
    firmware.Press(Key::Enter);
    firmware.Type(u"abc");
    firmware.Press(Key::Enter);
    misfits.Check(in + "password set");
    closeAll(Key::Enter);
    firmware.Press(Key::Enter);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "current password";
    misfits.Check(in + "current password");
    firmware.Type(u"zzz");
    firmware.Press(Key::Enter, Key::Enter, Key::Enter);
    EXPECT_EQ(message(), Narrow(OwnText(str::kInvalidCurrentPassword))) << "wrong password";
    misfits.Check(in + "wrong password");
    closeAll(Key::Esc);
    // The right one, and no new one: the question whether to clear it.
    firmware.Press(Key::Enter);
    firmware.Type(u"abc");
    firmware.Press(Key::Enter, Key::Enter, Key::Enter);
    EXPECT_EQ(message(), Narrow(OwnText(str::kClearOldPassword)));
    misfits.Check(in + "clear the password?");
    closeAll(Key::Esc);

    // A change, so that the save dialog lists it: the last row of the Main tab, which setup opens in.
    leave();
    Start(language, false);
    firmware.Press(Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter, Key::Down, Key::Enter);
    firmware.Press(Key::F10);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "save with changes";
    misfits.Check(in + "save with changes");
    leave();
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

// The notices and confirmations that a key or a row brings up, each opened as a user opens it, in each language.
TEST_P(ScreenTextsTest, EveryTextOfTheNoticesAndConfirmationsFitsItsBoxInEveryLanguage) {
  struct Box {
    const char* name;
    std::function<void()> open;
    // Whether it asks before it acts: else it is what the screen shows after that is checked.
    bool asks = true;
  };
  std::vector<Box> boxes = {
      {"search that finds nothing",
       [this] { firmware.Press(Key::F9), firmware.Type(u"qxqzqx"), firmware.Press(Key::Enter); }},
      {"search query too short", [this] { firmware.Press(Key::F9), firmware.Type(u"q"), firmware.Press(Key::Enter); }},
      {"save", [this] { firmware.Press(Key::F10); }},
      {"defaults", [this] { firmware.Press(Key::F5); }},
      {"boot override without a device", [this] { firmware.Press(Key::F7, Key::F8); }},
  };
  // Each row of the Exit tab asks before it acts, but the last, which resets the page at once.
  static const std::string kExitRows[] = {"exit row 1", "exit row 2", "exit row 3", "exit row 4", "exit row 5",
                                          "exit row 6", "exit row 7", "exit row 8", "exit row 9", "exit row 10"};
  for (int row = 0; row < 10; ++row) {
    boxes.push_back({kExitRows[row].c_str(),
                     [this, row] {
                       for (int i = 0; i < 6; ++i) firmware.Press(Key::Right);
                       for (int i = 0; i < row; ++i) firmware.Press(Key::Down);
                       firmware.Press(Key::Enter);
                     },
                     row != 9});
  }
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    for (const Box& box : boxes) {
      Start(language, language == kLanguages[0] && &box == &boxes[0]);
      box.open();
      EXPECT_EQ(PopupDialog::AnyOpen(), box.asks) << box.name;
      misfits.Check(std::string(language) + " " + box.name);
      if (PopupDialog::Innermost() && PopupDialog::Innermost()->Message())
        for (int i = 0; i < 4 && PopupDialog::AnyOpen(); ++i) firmware.Press(Key::Esc);
      QuitSetup(false);
      for (int i = 0; i < 4 && !firmware.RunUntil([this] { return !firmware.Running(); }); ++i)
        firmware.Press(Key::Esc);
      ASSERT_FALSE(firmware.Running());
    }
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

// The update utility, which setup opens at once when it was asked for before the reset.
TEST_P(ScreenTextsTest, EveryTextOfTheUpdateUtilityFitsItsBoxInEveryLanguage) {
  constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    ASSERT_EQ(WriteVariableAs(kQuickUpdate, kPersistentBoot, uint8_t{1}), EFI_SUCCESS);
    Start(language, language == kLanguages[0]);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    misfits.Check(std::string(language) + " update utility");
    firmware.Press(Key::Esc);
    misfits.Check(std::string(language) + " leaving the update utility");
    firmware.Press(Key::Enter);
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

// The row of the form page shown whose prompt reads as the board's text of that id, or, without an id, starts with
// the text given: a row that setup builds for a list has a prompt of its own.
GuiNode* Row(StringId prompt, StringView starting = {}) {
  GuiNode* found = nullptr;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (found != nullptr || !HasItem(*node) || node->item->kind != item_kind::kRowGroup) return;
    const ControlRecord* control = node->item->control;
    if (control == nullptr || control->prompt == 0) return;
    const auto handle = reinterpret_cast<HiiHandle>(control->handle);
    const String text = HiiText(handle, control->prompt);
    if (prompt != 0 ? text == HiiText(handle, prompt) : text.starts_with(starting)) found = node;
  });
  return found;
}

CView* Focused() {
  CView* focused = nullptr;
  CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
  return focused;
}

// Moves the focus down to the row's value, else to its first control, as a user does with the arrow key.
void FocusByKeys(Firmware& firmware, GuiNode* row) {
  CView* target = nullptr;
  for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
    if (child->View() == nullptr || !child->View()->GetFocusable() || child->widget == nullptr) continue;
    if (target == nullptr || (HasItem(*child) && child->item->kind == item_kind::kValue)) target = child->View();
  }
  ASSERT_NE(target, nullptr) << "no row to focus";
  for (int presses = 0; presses < 40 && Focused() != target; ++presses) firmware.Press(Key::Down);
  ASSERT_EQ(Focused(), target) << "the keys never reached the row";
}

void OpenForm(uint16_t formId) {
  const PageRecord* page = FindPageByFormId(formId);
  ASSERT_NE(page, nullptr) << formId;
  GuiOpenFormPageByNumber(page->pageNumber);
}

// The boxes that a value typed, a search, the panels, the fan page, the health of the drivers, an erase, a deleted
// boot option and a wrong update file bring, each opened as a user opens it, in each language.
TEST_P(ScreenTextsTest, EveryTextOfTheOtherBoxesAndPanelsFitsItsBoxInEveryLanguage) {
  FakeNvme nvme;
  const DevicePath nvmePath = DevicePath().Append(PciNode{0, 4});
  const std::vector<Box> boxes = {
      {"range error",
       {},
       [&] {
         OpenForm(kTuningFormId);
         firmware.RunFor(Milliseconds(50));
         FocusByKeys(firmware, Row(board::str::kMemoryFrequency));
         firmware.Press(Key::Backspace, Key::Backspace, Key::Backspace, Key::Backspace);
         firmware.Type(u"99999");
         firmware.Press(Key::Enter);
         CheckPopup("range error");
       }},
      {"text too short",
       {},
       [&] {
         OpenForm(board::form::kNetwork);
         firmware.RunFor(Milliseconds(50));
         FocusByKeys(firmware, Row(board::str::kNetworkMode));
         firmware.Press(Key::Enter, Key::Home, Key::Down, Key::Enter);
         firmware.RunFor(Milliseconds(50));
         FocusByKeys(firmware, Row(board::str::kNetworkAddress));
         firmware.Type(u"1");
         firmware.Press(Key::Enter);
         CheckPopup("text too short");
       }},
      {"search results",
       {},
       [&] {
         firmware.Press(Key::F9);
         firmware.Type(u"fan");
         firmware.Press(Key::Enter);
         EXPECT_TRUE(SearchShown());
         EXPECT_FALSE(PopupDialog::AnyOpen()) << "found nothing";
         Check("search results");
       }},
      {"front panel", [this] { PutTwoBootOptions(); },
       [&] {
         // The Tools tab's "Front Panel" row, and "OK" on the question it asks.
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
         firmware.Press(Key::Down, Key::Down, Key::Down, Key::Enter);
         firmware.RunFor(Milliseconds(50));
         CheckPopup("the question before the front panel");
         firmware.Press(Key::Enter);
         ASSERT_TRUE(InsideRun());
         EXPECT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);
         Check("front panel");
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Enter);
         EXPECT_EQ(CurrentRun().shownPage, CurrentRun().popups.bootOrderPanel);
         Check("boot order panel");
       }},
      {"shell launch",
       {},
       [&] {
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
         firmware.Press(Key::Down, Key::Down, Key::Enter);
         firmware.RunFor(Milliseconds(300));
         CheckPopup("shell launch");
       }},
      {"fan page",
       {},
       [&] {
         constexpr uint32_t kFanList = 43014, kSilentButton = 43026, kApplyAll = 43034;
         firmware.Press(Key::F6);
         GuiNode* list = NodeFindByObjectId(CurrentRun().shownPage, kFanList);
         ASSERT_NE(list, nullptr);
         ASSERT_NE(list->firstChild, nullptr);
         Click(list->firstChild->nextSibling->nextSibling->View());  // a chassis fan
         Click(NodeFindByObjectId(CurrentRun().shownPage, kSilentButton)->View());
         Check("fan page, a chassis fan");
         Click(NodeFindByObjectId(CurrentRun().shownPage, kApplyAll)->View());
         CheckPopup("the profile for every chassis fan");
       }},
      {"driver health",
       {},
       [&] {
         OpenForm(kAdvancedFormId);
         firmware.RunFor(Milliseconds(50));
         FocusByKeys(firmware, Row(0, u"Foyer Health Monitor"));
         firmware.Press(Key::Enter);
         firmware.RunFor(Milliseconds(300));
         const PageRecord* health = FindPageByFormId(board::form::kDriverHealth);
         ASSERT_EQ(CurrentRun().currentFormPageNumber, health->pageNumber);
         Check("driver health");
         // Each controller, whose status asks for a repair, a reconnect, a reboot or its settings, or only tells.
         const auto controllers = [] {
           std::vector<GuiNode*> rows;
           ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
             if (HasItem(*node) && node->item->kind == item_kind::kRowGroup && node->item->control != nullptr &&
                 node->item->control->prompt != 0)
               rows.push_back(node);
           });
           return rows;
         };
         const size_t count = controllers().size();
         EXPECT_EQ(count, 6u);
         for (size_t i = 0; i < count; ++i) {
           const std::string row = "controller " + std::to_string(i);
           if (CurrentRun().currentFormPageNumber != health->pageNumber) GuiOpenFormPageByNumber(health->pageNumber);
           firmware.RunFor(Milliseconds(50));
           ASSERT_LT(i, controllers().size());
           FocusByKeys(firmware, controllers()[i]);
           firmware.Press(Key::Enter);
           firmware.RunFor(Milliseconds(300));
           Check(row);
           for (int answers = 0; answers < 4 && PopupDialog::AnyOpen(); ++answers) {
             firmware.Press(Key::Esc);
             Check(row + " after an answer");
           }
         }
       }},
      {"update utility with wrong files",
       [&] {
         constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
         ASSERT_EQ(WriteVariableAs(kQuickUpdate, kPersistentBoot, uint8_t{1}), EFI_SUCCESS);
         FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
         stick.capacity = size_t{64} << 20;
         stick.Put(u"\\A.CAP", ByteVector(64, 0x5A));
         stick.Put(u"\\B.CAP", ByteVector());
       },
       [&] {
         ASSERT_TRUE(PopupDialog::AnyOpen());
         Check("update utility with files");
         for (const char* file : {"first file", "second file"}) {
           firmware.Press(Key::Enter);
           CheckPopup(std::string(file) + ", read it?");
           firmware.Press(Key::Enter);
           CheckPopup(std::string(file) + ", refused");
           firmware.Press(Key::Enter);
           firmware.Press(Key::Down);
         }
         firmware.Press(Key::Esc, Key::Enter);  // leave the utility: Yes
       }},
      {"secure erase", [&] { nvme.Install(nvmePath); },
       [&] {
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Down, Key::Enter);
         firmware.RunFor(Milliseconds(50));
         bool erased = false;
         FakeNvme::duringErase = [&] {
           erased = true;
           CheckPopup("erase progress");
         };
         firmware.Press(Key::Enter, Key::Enter, Key::Left, Key::Enter, Key::Left, Key::Enter);
         FakeNvme::duringErase = {};
         EXPECT_TRUE(erased);
         CheckPopup("erase failed");
       }},
      {"secure erase that ends well", [&] { nvme.Install(nvmePath); },
       [&] {
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Down, Key::Enter);
         firmware.RunFor(Milliseconds(50));
         FakeNvme::eraseResult = EFI_SUCCESS;
         firmware.Press(Key::Enter, Key::Enter, Key::Left, Key::Enter, Key::Left, Key::Enter);
         FakeNvme::eraseResult = EFI_DEVICE_ERROR;
         CheckPopup("erase done");
         EXPECT_EQ(Narrow(PopupDialog::Innermost()->Message()->Text()), Narrow(OwnText(str::kEraseDone))) << where;
       }},
      {"boot option deleted", [this] { PutTwoBootOptions(); },
       [&] {
         OpenForm(kBootFormId);
         firmware.RunFor(Milliseconds(50));
         FocusByKeys(firmware, Row(board::str::kDeleteBootOption));
         firmware.Press(Key::Enter, Key::Home, Key::Down, Key::Enter);
         CheckPopup("boot option deleted");
       }},
      {"boot tab with boot options", [this] { PutTwoBootOptions(); },
       [&] {
         OpenForm(kBootFormId);
         firmware.RunFor(Milliseconds(50));
         // A row of each option in the order, named by its place.
         int options = 0;
         ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
           if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || node->item->control == nullptr ||
               node->item->control->prompt == 0)
             return;
           const auto handle = reinterpret_cast<HiiHandle>(node->item->control->handle);
           const String name = HiiText(handle, board::str::kBootOption);
           const size_t place = name.find(u'%');
           if (place != String::npos && HiiText(handle, node->item->control->prompt).starts_with(name.substr(0, place)))
             ++options;
         });
         EXPECT_EQ(options, 2) << where;
         Check("boot tab");
         CheckDropDowns(firmware, misfits, where + " boot tab");
       }},
  };
  OpenEachBox(boxes);
}

// F12 with no USB drive, then with one that takes the picture, that cannot hold a file and that is full: the list of
// drives and the notice that follows it, in each language.
TEST_P(ScreenTextsTest, EveryNoticeOfTheScreenCaptureFitsItsBoxInEveryLanguage) {
  const struct {
    const char* name;
    bool plugged, readOnly;
    Status write;
    StringId notice;
  } captures[] = {{"capture without a drive", false, false, EFI_SUCCESS, str::kCaptureNoDrive},
                  {"capture", true, false, EFI_SUCCESS, str::kCaptureSavedIn},
                  {"capture that cannot be created", true, true, EFI_SUCCESS, str::kCaptureNtfs},
                  {"capture on a full drive", true, false, EFI_VOLUME_FULL, str::kCaptureOutOfSpace}};
  // A drive once plugged in stays for the machine's later starts.
  FileSystem* stick = nullptr;
  for (const auto& c : captures) {
    for (const char* language : kLanguages) {
      SCOPED_TRACE(language);
      where = std::string(language) + " " + c.name + ":";
      Start(language, &c == &captures[0] && language == kLanguages[0]);
      if (c.plugged && stick == nullptr)
        stick = &firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
      if (stick != nullptr) stick->readOnly = c.readOnly, stick->writeResult = c.write;
      firmware.Press(Key::F12);
      if (stick != nullptr) {
        CheckPopup("choose a drive");
        firmware.Press(Key::Enter);
      }
      CheckPopup("notice");
      const PopupDialog* notice = PopupDialog::Innermost();
      ASSERT_TRUE(notice != nullptr && notice->Message() != nullptr) << where;
      EXPECT_TRUE(notice->Message()->Text().starts_with(OwnText(c.notice)))
          << where << " " << Narrow(notice->Message()->Text());
      firmware.Press(Key::Enter);
      QuitSetup(false);
      ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); })) << where;
    }
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

// The easy page with drives and boot options, each of its tuning modes, its memory-profile list and its boot list
// spread over the page; the hint of each header button under the pointer, on both pages; the shortlist with
// questions added; and the list of the changes that earlier saves logged: in each language.
TEST_P(ScreenTextsTest, EveryTextOfTheEasyPageTheHintsTheShortlistAndTheChangeLogFitsInEveryLanguage) {
  // Object ids of the easy page's tuning-mode button and its switch between the short and the whole boot list, of
  // the advanced header's "Last Modified" and of the tree map's list of tabs.
  constexpr uint32_t kTuningModeButton = 47143, kSwitchAllButton = 47145, kLastModified = 30772, kTreeMapTabs = 38919;
  // Each button of the page's header, the pointer on it, and its hint shown.
  const auto hints = [&](GuiNode* page) {
    std::vector<const CView*> buttons;
    ForEachNode(page, [&](GuiNode* node) {
      const CView* view = node->View();
      if (node->kind == kValueButtonNode && view != nullptr && view->IsOnScreen() &&
          view->ScreenY() + view->GetHeight() < CGuiRoot::Instance().screenHeight / 8)
        buttons.push_back(view);
    });
    EXPECT_GE(buttons.size(), 3u) << where;
    const CView* hint = CGuiRoot::Instance().tooltipWidget->GetView();
    for (size_t i = 0; i < buttons.size(); ++i) {
      PointAt(buttons[i]);
      if (!hint->GetVisible()) continue;  // a button without a hint
      Check("hint " + std::to_string(i));
      EXPECT_TRUE(hint->GetX() >= 0 && hint->GetX() + hint->GetWidth() <= CGuiRoot::Instance().screenWidth &&
                  hint->GetY() + hint->GetHeight() <= CGuiRoot::Instance().screenHeight)
          << where << " hint " << i;
    }
    firmware.tablet.MoveTo(CGuiRoot::Instance().screenWidth / 3, CGuiRoot::Instance().screenHeight / 2);
    firmware.RunFor(Milliseconds(200));
  };
  FakeDrives drives;
  const std::vector<Box> boxes = {
      {"easy page",
       [&] {
         drives.Install(firmware);
         PutBootOptions(firmware, {u"UEFI OS (SATA6G_1: HD2000-2TB SATA Hard Drive 7200 RPM-0123456789AB)",
                                   u"UEFI: NV4000 2TB NVMe PCIe 4.0 Solid State Drive-00112233, Partition 1",
                                   u"UEFI: PXE IPv4 Network Controller 00:11:22:33:44:55", u"UEFI Shell",
                                   u"UEFI: USB Flash Drive 1.00, Partition 2", u"Windows Boot Manager",
                                   u"UEFI: PXE IPv6 Network Controller 00:11:22:33:44:55"});
       },
       [&] {
         firmware.Press(Key::F7);
         ASSERT_TRUE(EasyPageShown());
         Check("easy page");
         hints(CurrentRun().easyPage);
         // The RAID switch's hint, under the pointer.
         GuiNode* raid = nullptr;
         ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
           if (raid == nullptr && node->kind == kSwitchNode && node->View() != nullptr) raid = node;
         });
         ASSERT_NE(raid, nullptr);
         PointAt(raid->View());
         const CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
         EXPECT_TRUE(tip->GetView()->GetVisible()) << where;
         EXPECT_EQ(Narrow(tip->Label()->Text()), Narrow(OwnText(str::kRstTip))) << where;
         Check("RAID switch hint");
         firmware.tablet.MoveTo(CGuiRoot::Instance().screenWidth / 3, CGuiRoot::Instance().screenHeight / 2);
         firmware.RunFor(Milliseconds(200));
         GuiNode* mode = NodeFindByObjectId(CurrentRun().easyPage, kTuningModeButton);
         ASSERT_NE(mode, nullptr);
         for (int step = 1; step < 4; ++step) {
           Click(mode->View());
           Check("tuning mode " + std::to_string(step));
         }
         GuiNode* profiles = nullptr;
         ForEachNode(CurrentRun().easyPage, [&](GuiNode* node) {
           if (profiles == nullptr && node->kind == kComboBoxNode && node->View() != nullptr) profiles = node;
         });
         ASSERT_NE(profiles, nullptr);
         Click(profiles->View());
         EXPECT_TRUE(static_cast<CComboBox*>(profiles->widget)->IsOpen()) << where;
         Check("memory profiles");
         firmware.Press(Key::Esc);
         GuiNode* all = NodeFindByObjectId(CurrentRun().easyPage, kSwitchAllButton);
         ASSERT_NE(all, nullptr);
         Click(all->View());
         Check("whole boot list");
       }},
      {"change log",
       {},
       [&] {
         hints(CurrentRun().advancedPage);
         // Two saves' entries, as the log keeps them: a time stamp, then a line for each setting changed, here
         // those of the Tuning tab's lists, each line cut at the log's length.
         OpenForm(kTuningFormId);
         firmware.RunFor(Milliseconds(50));
         String log;
         int lines = 0;
         ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* row) {
           if (!HasItem(*row) || row->item->kind != item_kind::kRowGroup || row->item->control == nullptr) return;
           const ControlRecord& control = *row->item->control;
           ForEachNode(row, [&](GuiNode* node) {
             if (node->kind != kComboBoxNode || node->widget == nullptr || lines == 4) return;
             if (lines++ % 2 == 0) log += String(u"[2026/12/30 21:05:17]") + u'\0';
             const String value = static_cast<CComboBox*>(node->widget)->ValueLabel()->Text();
             String line = HiiText(reinterpret_cast<HiiHandle>(control.handle), control.prompt) + u" [" + value +
                           u"]->[" + value + u"]";
             line.resize(std::min(line.size(), kChangeLineLength));
             log += line + u'\0';
           });
         });
         EXPECT_EQ(lines, 4) << where;
         ASSERT_EQ(WriteVariable(kBiosEventLogVariable, kPersistentRuntime,
                                 ByteSpan(reinterpret_cast<const uint8_t*>(log.data()), log.size() * sizeof(char16_t))),
                   EFI_SUCCESS);
         GuiNode* button = NodeFindByObjectId(CurrentRun().advancedPage, kLastModified);
         ASSERT_NE(button, nullptr);
         Click(button->View());
         EXPECT_TRUE(PopupDialog::AnyOpen()) << where;
         Check("last modified");
       }},
      {"shortlist",
       {},
       [&] {
         firmware.Press(Key::F3);
         ASSERT_TRUE(FavoritesPageShown());
         // On each of the tree map's tabs, the question of the longest prompt joins the list.
         GuiNode* tabs = NodeFindByObjectId(CurrentRun().shownPage, kTreeMapTabs);
         ASSERT_NE(tabs, nullptr);
         std::vector<const CView*> tabViews;
         for (GuiNode* tab = tabs->firstChild; tab != nullptr; tab = tab->nextSibling)
           if (tab->View() != nullptr && tab->View()->GetVisible()) tabViews.push_back(tab->View());
         EXPECT_GE(tabViews.size(), 5u) << where;
         for (const CView* tab : tabViews) {
           Click(tab);
           std::vector<std::pair<size_t, CView*>> questions;
           ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
             if (node->kind != kTreeNode || !HasItem(*node) || node->item->payload == nullptr ||
                 node->View() == nullptr || !node->View()->IsOnScreen())
               return;
             if (const auto* control = static_cast<const ControlRecord*>(node->item->payload->record))
               questions.emplace_back(HiiText(reinterpret_cast<HiiHandle>(control->handle), control->prompt).size(),
                                      node->View());
           });
           std::stable_sort(questions.begin(), questions.end(),
                            [](const auto& a, const auto& b) { return a.first > b.first; });
           // The longest that takes the focus: a question the form shows greyed out does not.
           for (const auto& [length, view] : questions) {
             CApplication::Instance().SetFocusView(view);
             CView* focused = nullptr;
             CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
             if (focused != view) continue;
             firmware.Press(Key::Enter);
             break;
           }
         }
         Check("tree map with questions added");
         firmware.Press(Key::Esc);
         GuiNode* shortlist = FindFormPageNodeByFormId(kShortlistFormId);
         for (int tab = 0; tab < 8 && CurrentRun().currentFormPage != shortlist; ++tab) firmware.Press(Key::Left);
         ASSERT_EQ(CurrentRun().currentFormPage, shortlist);
         firmware.RunFor(Milliseconds(1000));  // the tab's page slides into place
         Check("shortlist tab");
       }},
  };
  OpenEachBox(boxes);
}

// Every character of every text of the three string packages, in every language, and of the texts that the code
// writes, has a glyph in the fonts.
TEST_F(TextsTest, EveryCharacterOfEveryTextHasAGlyph) {
  LoadAssets(firmware);
  ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
  gfx::Paint paint;
  paint.typeface = gfx::RefPtr<gfx::Typeface>(FindUiFont(nullptr));
  paint.textSize = CLabel::kDefaultTextSize;
  ASSERT_NE(paint.typeface.get(), nullptr);
  // A character of no font is seen as missing.
  ASSERT_EQ(gfx::GetGlyphAdvance(U'\uE000', paint).typefaceId, 0u);
  const ByteSpan packages[] = {str::PackageList(), board::str::PackageList(), board::health_str::PackageList()};
  std::vector<std::string> missing;
  for (const ByteSpan list : packages) {
    const auto handle = AddHiiPackageList(list);
    ASSERT_TRUE(handle);
    for (const char* language : kLanguages) {
      const auto table = ReadStringTable(*handle, language);
      ASSERT_TRUE(table) << language;
      ASSERT_GT(table->size(), 1u) << language;
      for (const String& text : *table) {
        for (const char16_t c : text) {
          if (c >= u' ' && gfx::GetGlyphAdvance(c, paint).typefaceId == 0) {
            missing.push_back(std::string(language) + ": U+" + std::to_string(c) + " in \"" + Narrow(text) + "\"");
          }
        }
      }
    }
  }
  // And the characters that the code writes itself: the ellipsis that ends a cut text, and the unit of every
  // temperature shown.
  for (const StringView text : {StringView(u"\u2026"), StringView(u"\u00B0C")}) {
    for (const char16_t c : text) {
      if (gfx::GetGlyphAdvance(c, paint).typefaceId == 0)
        missing.push_back("written by the code: \"" + Narrow(text) + "\"");
    }
  }
  ReleaseUiFonts();
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

// The BBS menu and its question, the boot menus of setup and of POST, another driver's edit box and progress box, the
// fan page's profiles, the user-profile page's name boxes, notices and load question, and the question on leaving the
// secure erase, in each language.
TEST_F(TextsTest, EveryTextOfTheBoardToolsBoxesAndTheBootMenusFitsItsBoxInEveryLanguage) {
  const auto toolsRow = [this](int downs) {
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Right);
    for (int i = 0; i < downs; ++i) firmware.Press(Key::Down);
    firmware.Press(Key::Enter);
    firmware.RunFor(Milliseconds(50));
  };
  FakeNvme nvme;
  const DevicePath nvmePath = DevicePath().Append(PciNode{0, 4});
  const std::vector<Box> boxes = {
      {"BBS menu", [this] { PutTwoBootOptions(); },
       [&] {
         // The Tools tab's "Front Panel" row, and its last panel.
         toolsRow(3);
         if (PopupDialog::AnyOpen()) firmware.Press(Key::Enter);
         ASSERT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);
         firmware.Press(Key::Right, Key::Right, Key::Right, Key::Right, Key::Enter);
         ASSERT_EQ(CurrentRun().shownPage, CurrentRun().popups.bbsMenu);
         Check("BBS menu");
         firmware.Press(Key::Esc);
         CheckPopup("leaving the BBS menu");
       }},
      {"boot menu", [this] { PutTwoBootOptions(); },
       [&] {
         firmware.Press(Key::F7, Key::F8);
         CheckPopup("boot menu");
       }},
      {"boot menu at POST", [this] { PutTwoBootOptions(); },
       [&] {
         // F8 at POST asks for the menu through the POST protocol, which the graphical setup's list answers.
         ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);
         FromAnotherDriver(firmware, [] { ShowBootPopupThroughPostMenu(); });
         CheckPopup("boot menu at POST");
         firmware.Press(Key::Esc);
       }},
      {"another driver's edit box",
       {},
       [&] {
         auto* service = LocateProtocol<EngineServiceProtocol>();
         ASSERT_NE(service, nullptr);
         char16_t typed[21] = {};
         FromAnotherDriver(firmware, [&] { service->ServiceShowEditBox(nullptr, 0, 0, typed, std::size(typed)); });
         CheckPopup("edit box");
         firmware.Press(Key::Esc);
       }},
      {"another driver's menu with nothing to choose",
       {},
       [&] {
         auto* post = LocateProtocol<PostInterface>();
         ASSERT_NE(post, nullptr);
         static PostMenuItem items[2] = {};
         static uint16_t selection = 0;
         for (PostMenuItem& item : items) item = {}, item.text = PostMenuItem::kHiddenText;
         FromAnotherDriver(firmware,
                           [post] { post->DisplayMenu(nullptr, str::kWarningTitle, 0, items, 2, &selection); });
         EXPECT_TRUE(PopupDialog::Innermost() != nullptr && PopupDialog::Innermost()->Message() != nullptr &&
                     PopupDialog::Innermost()->Message()->Text() == OwnText(str::kNoValidFileText))
             << where;
         CheckPopup("no valid file");
         firmware.Press(Key::Enter);
       }},
      {"another driver's progress box",
       {},
       [&] {
         auto* post = LocateProtocol<PostInterface>();
         ASSERT_NE(post, nullptr);
         static void* box = nullptr;
         // The texts that the download gives its box.
         static String title, text;
         title = OwnText(str::kNetworkTitle), text = OwnText(str::kDownloadingFromInternet);
         FromAnotherDriver(firmware, [post] {
           post->DisplayProgress(ProgressOperation::kOpen, title.c_str(), text.c_str(), nullptr, 0, &box, nullptr);
           post->DisplayProgress(ProgressOperation::kUpdate, title.c_str(), text.c_str(), nullptr, 42, &box, nullptr);
         });
         CheckPopup("progress box");
         FromAnotherDriver(firmware, [post] {
           post->DisplayProgress(ProgressOperation::kClose, title.c_str(), text.c_str(), nullptr, 100, &box, nullptr);
         });
         EXPECT_FALSE(PopupDialog::AnyOpen());
       }},
      {"fan page",
       {},
       [&] {
         constexpr uint32_t kFanList = 43014, kFanOffBox = 43030;
         constexpr uint32_t kProfiles[] = {43025, 43026, 43027, 43028, 43029};
         firmware.Press(Key::F6);
         GuiNode* list = NodeFindByObjectId(CurrentRun().shownPage, kFanList);
         ASSERT_NE(list, nullptr);
         int fan = 0;
         for (GuiNode* row = list->firstChild; row != nullptr; row = row->nextSibling, ++fan) {
           if (row->View() == nullptr || !row->View()->GetVisible()) continue;
           Click(row->View());
           for (const uint32_t profile : kProfiles) {
             Click(NodeFindByObjectId(CurrentRun().shownPage, profile)->View());
             Check("fan " + std::to_string(fan) + ", profile " + std::to_string(profile));
           }
           Click(NodeFindByObjectId(CurrentRun().shownPage, kFanOffBox)->View());
           Check("fan " + std::to_string(fan) + ", off when cool");
         }
       }},
      {"user profiles",
       [this] {
         FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
         stick.capacity = size_t{64} << 20;
         stick.Put(u"\\OLD.CMO", ByteVector(64, 0x5A));
       },
       [&] {
         toolsRow(4);
         ASSERT_TRUE(PopupDialog::AnyOpen()) << "the user-profile page";
         firmware.Press(Key::F2);
         CheckPopup("name of the profile");
         firmware.Type(u"NEW");
         firmware.Press(Key::Enter);
         CheckPopup("profile saved");
         firmware.Press(Key::Enter);
         firmware.Press(Key::F2.With(EFI_LEFT_CONTROL_PRESSED));
         CheckPopup("name of the settings text");
         firmware.Press(Key::Esc);
         // A profile in the list: the question before it loads, and what the load found.
         for (int i = 0; i < 4; ++i) {
           firmware.Press(Key::Enter);
           if (PopupDialog::Innermost() != nullptr && PopupDialog::Innermost()->Message() != nullptr) break;
           firmware.Press(Key::Down);
         }
         CheckPopup("load the profile?");
         firmware.Press(Key::Enter);
         CheckPopup("profile loaded");
         firmware.Press(Key::Enter, Key::Esc, Key::Enter);  // and leave the page: Yes
       }},
      {"secure erase", [&] { nvme.Install(nvmePath); },
       [&] {
         toolsRow(1);
         ASSERT_EQ(CurrentRun().shownPage, CurrentRun().secureErasePage);
         firmware.Press(Key::Esc);
         CheckPopup("leaving the secure erase");
       }},
  };
  OpenEachBox(boxes);
}

// A flash driver that, while it programs an image, passes each stage the utility names.
struct StagedFlashDriver {
  // Called at each stage, with its text on the screen.
  static inline std::function<void(uint8_t)> atStage;

  static uint64_t EFIAPI Update(const void*, FlashProgressFunction progress, uint64_t) {
    uint32_t& remaining = PassingFlashDriver::remaining;
    for (const uint8_t stage : {0xE1, 0xF1, 0xF2, 0xF3, 0xF7, 0xF8, 0xFD}) {
      remaining = remaining > 0 ? remaining - 1 : 0;
      FlashProgressRecord record{};
      record.stage = stage;
      progress(&record);
      if (atStage) atStage(stage);
    }
    return 0;
  }
};

// The update utility's questions before it reads and programs a file, then while it programs: each stage's text and
// the bar, and the box that tells of the success, in each language.
TEST_P(ScreenTextsTest, EveryTextOfTheUpdateUtilityWhileItProgramsFitsItsBoxInEveryLanguage) {
  static constexpr VariableName kQuickUpdate{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
  std::vector<uint8_t> stagesSeen;
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const std::string in = std::string(language) + " programming";
    Start(language, language == kLanguages[0], [this] {
      ASSERT_EQ(WriteVariableAs(kQuickUpdate, kPersistentBoot, uint8_t{1}), EFI_SUCCESS);
      PassingFlashDriver::Install(StagedFlashDriver::Update, 8);
      PassingFlashDriver::PutUpdateStick(firmware, "staged flash driver");
    });
    ASSERT_TRUE(PopupDialog::AnyOpen());
    stagesSeen.clear();
    StagedFlashDriver::atStage = [&](uint8_t stage) {
      stagesSeen.push_back(stage);
      misfits.Check(in + " stage " + std::to_string(stage));
    };
    // The file, Yes to read it, Yes to the update: each question laid out as it is asked.
    const auto title = [] {
      const PopupDialog* dialog = PopupDialog::Innermost();
      return dialog != nullptr && dialog->Title() != nullptr ? dialog->Title()->Text() : String();
    };
    firmware.Press(Key::Enter);
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "read the file?";
    misfits.Check(in + " read the file?");
    firmware.Press(Key::Enter);
    EXPECT_EQ(Narrow(title()), Narrow(OwnText(str::kUpdateQuestion)));
    misfits.Check(in + " update the BIOS?");
    firmware.Press(Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([&] { return stagesSeen.size() == 7; }, Seconds(10)));
    StagedFlashDriver::atStage = {};
    firmware.RunFor(Milliseconds(200));
    EXPECT_TRUE(PopupDialog::AnyOpen()) << "the success";
    misfits.Check(in + " done");
    ASSERT_TRUE(firmware.RunUntil([this] { return firmware.WasReset(); }, Seconds(10)));
  }
  for (const std::string& misfit : misfits.Found()) ADD_FAILURE() << misfit;
}

}  // namespace
}  // namespace foyer::test
