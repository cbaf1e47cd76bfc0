/*
 * Drives the graphical setup's front panel and its boot-order panel inside a simulated firmware,
 * checking what is shown on screen and what ends up in the firmware variables. A test prepares
 * variables first, then starts the setup, moves to the front panel, acts by keys, tablet or direct
 * handler calls, and leaves so that the setup can be started again. Screen contents are read from
 * the current run's pages, so those reads need a run in progress. The last test needs no run: it
 * fills the global boot option list itself and asks for the row style of its records.
 */
#include "guisetup/screens/front_panel.h"

#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/confirm_dialog.h"
#include "platform/services/load_option.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "tests/support/firmware_test.h"
#include "widgets/controls/static_text.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

const VariableName kLayoutOrder{u"FPLayoutOrder", "4DB88A62-6721-47A0-9082-280B00323594"_guid};
const VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr Duration kStep = Milliseconds(40);
constexpr int kDragSteps = 8;

// Turns 16-bit numbers into the bytes of a variable, low byte first on the platform: Words({9, 5})
// gives 9, 0, 5, 0. Values of an odd size cannot be made this way and are written as a plain
// ByteVector.
ByteVector Words(std::initializer_list<uint16_t> words) {
  const std::vector<uint16_t> list(words);
  const ByteSpan bytes = ElementBytes(list);
  return ByteVector(bytes.begin(), bytes.end());
}

// Shared steps for the tests that run the setup. The ASSERTs inside these helpers return only from
// the helper, so a test goes on after a failed one and may then meet null pages.
class FrontPanelTest : public DriverTest {
 protected:
  // The tablet is plugged in before the base set-up, so it is already there for whatever that
  // starts.
  void SetUp() override {
    firmware.tablet.Plug();
    DriverTest::SetUp();
  }

  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    // InsideRun comes first in the condition, so CurrentRun is not asked before there is a run.
    // The wait ends once a form page exists, which the page changes in the tests build on.
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // "Ok" of the "Exit" that the Tools tab's "Front Panel" row asks leaves the setup pages for the front panel.
  void GoToFrontPanel() {
    // Calls the dialog's Ok handler directly, with no dialog opened and no key pressed.
    ASSERT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kExitPage));
    ASSERT_NE(CurrentRun().popups.frontPanel, nullptr);
    ASSERT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);
    EXPECT_EQ(CurrentRun().basePage, CurrentRun().popups.frontPanel);
    firmware.RunFor(kStep);
  }

  // Waits until the setup has really stopped, since tests that loop or start twice call Enter
  // again straight afterwards.
  void LeaveThroughExitPanel() {
    OnFrontPanelExit(nullptr, nullptr);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  // The children of the list with that object id, as the screen shows them from first to last.
  static std::vector<GuiNode*> Children(GuiNode* page, uint32_t listObject) {
    // The order comes from the container's views, not from the node list, because a drag is judged
    // by what the screen shows. For each view the node that owns it is looked up among the list's
    // children; views without such a node are skipped. A missing list or one without a widget
    // gives an empty vector.
    std::vector<GuiNode*> children;
    GuiNode* list = NodeFindByObjectId(page, listObject);
    for (CView* view = list != nullptr && list->widget != nullptr ? list->widget->GetContainerView()->GetFirstChild()
                                                                  : nullptr;
         view != nullptr; view = view->GetNext()) {
      for (GuiNode* child = list->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->View() == view) children.push_back(child);
      }
    }
    return children;
  }

  static std::vector<uint32_t> PanelElements() {
    std::vector<uint32_t> elements;
    for (GuiNode* panel : Children(CurrentRun().popups.frontPanel, kFrontPanelList))
      elements.push_back(panel->elementId);
    return elements;
  }

  // Reads the boot option number kept in each row's item, so a row stays recognisable wherever it
  // is dragged.
  static std::vector<uint16_t> RowNumbers() {
    std::vector<uint16_t> numbers;
    for (GuiNode* row : Children(CurrentRun().popups.bootOrderPanel, kBootOrderList)) {
      numbers.push_back(static_cast<uint16_t>(row->item->Payload().number));
    }
    return numbers;
  }

  // A hand's drag with the tablet, in small steps, from the middle of one view to the middle of another.
  void Drag(const CView* from, const CView* to) {
    const int32_t x1 = from->ScreenX() + from->GetWidth() / 2, y1 = from->ScreenY() + from->GetHeight() / 2;
    const int32_t x2 = to->ScreenX() + to->GetWidth() / 2, y2 = to->ScreenY() + to->GetHeight() / 2;
    // The pointer arrives before it presses, and time passes after each event so that the setup
    // can handle it before the next.
    firmware.tablet.MoveTo(x1, y1);
    firmware.RunFor(kStep);
    firmware.tablet.Press(x1, y1);
    firmware.RunFor(kStep);
    for (int step = 1; step <= kDragSteps; ++step) {
      // Multiplying before dividing makes the last step land exactly on the target: from 100 to
      // 180 the steps are 110, 120 and so on to 180, and from 100 to 103 they still end at 103.
      firmware.tablet.Press(x1 + (x2 - x1) * step / kDragSteps, y1 + (y2 - y1) * step / kDragSteps);
      firmware.RunFor(kStep);
    }
    firmware.tablet.Release(x2, y2);
    firmware.RunFor(kStep);
  }

  // Writes only the option's own variable; a test that needs it listed sets BootOrder separately.
  // The PCI node takes number + 1, so option 0 gets 1 and option 3 gets 4, which keeps the paths
  // distinct.
  void PutBootOption(uint16_t number, uint32_t attributes, const char16_t* name) {
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number + 1)});
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(attributes, name, path, {}));
  }

  static constexpr uint32_t kFrontPanelList = 258, kBootOrderList = 65542;
  // The boot-order panel's back button and the entry of its side list, by their elements.
  static constexpr uint32_t kBootOrderBack = 52, kBootOrderSideEntry = 55;

  // Gives the view of the first visited node with that element, or null if there is none. The
  // visit isn't cut short; the null check on found keeps later matches from replacing the first.
  static const CView* ElementView(GuiNode* page, uint32_t element) {
    const CView* found = nullptr;
    ForEachNode(page, [&](GuiNode* node) {
      if (found == nullptr && node->elementId == element) found = node->View();
    });
    return found;
  }
  // The elements of the five panels in default order. In the stored layout they appear as 5 to 9,
  // so a stored 9 is shown as kBbsMenu.
  static constexpr uint32_t kSetup = 45, kExit = 46, kShell = 47, kBootOrderPanel = 48, kBbsMenu = 49;
};

// A stored order counts only if it holds each of the five indices exactly once; a repeat, a gap,
// an unknown index or a broken size brings back the whole default rather than a partly repaired
// order.
TEST_F(FrontPanelTest, ThePanelsStandInTheStoredOrderAndADamagedOrderGivesTheDefault) {
  const std::vector<uint32_t> defaults{kSetup, kExit, kShell, kBootOrderPanel, kBbsMenu};
  const struct {
    const char* story;
    std::optional<ByteVector> stored;
    std::vector<uint32_t> shown;
  } cases[] = {
      {"absent", std::nullopt, defaults},
      {"BBS menu first", Words({9, 5, 6, 7, 8}), {kBbsMenu, kSetup, kExit, kShell, kBootOrderPanel}},
      {"a panel twice", Words({5, 5, 6, 7, 8}), defaults},
      {"one panel short", Words({9, 5, 6, 7}), defaults},
      {"a stranger index", Words({5, 6, 7, 8, 10}), defaults},
      {"an odd size", ByteVector{9, 0, 5}, defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    if (c.stored) {
      firmware.runtime.Set(kLayoutOrder, kPersistentRuntime, *c.stored);
    } else {
      // Setting no data leaves the variable absent, as UEFI does for a size of zero. The check at
      // the end of the loop relies on Find returning null for this case.
      firmware.runtime.Set(kLayoutOrder, kPersistentRuntime, {});
    }
    Enter();
    GoToFrontPanel();
    EXPECT_EQ(PanelElements(), c.shown);
    LeaveThroughExitPanel();
    // Leaving through the Exit panel writes nothing.
    EXPECT_EQ(firmware.runtime.Find(kLayoutOrder) != nullptr, c.stored.has_value());
  }
}

// The notice under the panels reads on one line in every language, clear of the screen's bottom edge.
TEST_F(FrontPanelTest, TheNoticeStandsOnOneLineClearOfTheScreensEdgeInEveryLanguage) {
  constexpr uint32_t kNoticeObject = 259;
  constexpr int32_t kBottomRoom = 12;
  for (const char* language : {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"}) {
    SCOPED_TRACE(language);
    RebootIn(language);
    Enter();
    // Without this check a language that failed to take effect would let the loop measure the same
    // text again and still pass.
    ASSERT_EQ(CachedPlatformLang(), language);
    GoToFrontPanel();
    CLabel* notice = nullptr;
    ForEachNode(CurrentRun().popups.frontPanel, [&](GuiNode* node) {
      if (node->objectId == kNoticeObject && node->widget != nullptr)
        notice = static_cast<CStaticText*>(node->widget)->Label();
    });
    ASSERT_NE(notice, nullptr);
    const CView* view = notice->GetView();
    // The margin counts on both sides, the inset once: a view 400 wide with a margin of 10 and an
    // inset of 5 leaves 375 for the text.
    const auto room = static_cast<float>(view->GetWidth() - 2 * notice->marginX - notice->rightInset);
    EXPECT_LE(notice->MeasureWidth(), room) << ToAscii(notice->Text());
    EXPECT_LE(view->ScreenY() + view->GetHeight(), ScreenHeight() - kBottomRoom);
    LeaveThroughExitPanel();
  }
}

TEST_F(FrontPanelTest, APanelDraggedAsideIsKeptOnlyBySaving) {
  Enter();
  GoToFrontPanel();
  std::vector<GuiNode*> panels = Children(CurrentRun().popups.frontPanel, kFrontPanelList);
  ASSERT_EQ(panels.size(), 5u);
  // Dropping the first panel on the second makes the two change places; the order on screen
  // changes at once, before anything is stored.
  Drag(panels[0]->View(), panels[1]->View());
  EXPECT_EQ(PanelElements(), (std::vector<uint32_t>{kExit, kSetup, kShell, kBootOrderPanel, kBbsMenu}));
  LeaveThroughExitPanel();
  EXPECT_EQ(firmware.runtime.Find(kLayoutOrder), nullptr);

  // A save after no drag writes the default order; after a drag, the new one.
  Enter();
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSubmit));
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_EQ(firmware.runtime.Get(kLayoutOrder), (ByteVector{5, 0, 6, 0, 7, 0, 8, 0, 9, 0}));
  Enter();
  GoToFrontPanel();
  // The nodes are fetched again because this is a new run with its own pages.
  panels = Children(CurrentRun().popups.frontPanel, kFrontPanelList);
  Drag(panels[4]->View(), panels[0]->View());
  // Goes back from the front panel to the setup pages within the same run, so the save below must
  // still know the dragged order.
  OnFrontPanelSetup(nullptr, nullptr);
  EXPECT_EQ(CurrentRun().basePage, CurrentRun().advancedPage);
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSubmit));
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_EQ(firmware.runtime.Get(kLayoutOrder), (ByteVector{9, 0, 5, 0, 6, 0, 7, 0, 8, 0}));
}

TEST_F(FrontPanelTest, TheBootOrderPanelMovesOnlyTheShownOptionsAndWritesOnOk) {
  PutBootOption(0, LOAD_OPTION_ACTIVE, u"Zero Disk");
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"One Disk");
  PutBootOption(3, LOAD_OPTION_ACTIVE, u"Three Disk");
  PutBootOption(4, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, u"Hidden Tool");
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, Words({3, 4, 1, 0}));
  // The options are enumerated while BootOrder still lacks 0007; the variable is changed only
  // after the setup has started.
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  Enter();
  // 0007 names no option: it gets no row and keeps its place, as the hidden 0004 does. The panel reads the order
  // when it is first shown.
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, Words({3, 4, 1, 7, 0}));
  GoToFrontPanel();
  // The fourth panel, by the keys.
  firmware.Press(Key::Right, Key::Right, Key::Right, Key::Enter);
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().popups.bootOrderPanel);
  // Rows follow BootOrder, not the option numbers: of 3, 4, 1, 7, 0 the hidden 4 and the unknown 7
  // drop out.
  ASSERT_EQ(RowNumbers(), (std::vector<uint16_t>{3, 1, 0}));

  std::vector<GuiNode*> rows = Children(CurrentRun().popups.bootOrderPanel, kBootOrderList);
  Drag(rows[2]->View(), rows[0]->View());
  ASSERT_EQ(RowNumbers(), (std::vector<uint16_t>{0, 3, 1}));
  // Esc asks "Save & Exit Setup"; Cancel writes nothing and shows the rows as they were dragged.
  firmware.Press(Key::Esc);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  // Right moves from Ok to Cancel, and Enter picks it.
  firmware.Press(Key::Right, Key::Enter);
  EXPECT_EQ(CurrentRun().shownPage, CurrentRun().popups.bootOrderPanel);
  EXPECT_EQ(RowNumbers(), (std::vector<uint16_t>{0, 3, 1}));
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), Words({3, 4, 1, 7, 0}));

  firmware.Press(Key::Esc, Key::Enter);
  // Only the places of shown options are refilled. In 3, 4, 1, 7, 0 these are the first, third and
  // fifth; the rows 0, 3, 1 go into them in turn, while 4 and 7 stay second and fourth, giving 0,
  // 4, 3, 7, 1.
  EXPECT_EQ(firmware.runtime.Get(kBootOrder), Words({0, 4, 3, 7, 1}));
  EXPECT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);
  LeaveThroughExitPanel();
  EXPECT_FALSE(firmware.WasReset());
}

// The side list's one entry is a bar that keeps the page's margin, where the back button above it stands, whether
// the panel lists devices or none.
TEST_F(FrontPanelTest, TheBootOrderPanelsSideEntryKeepsThePagesMargin) {
  // The pass without devices must come first, because the option written in the second pass stays
  // in the variables.
  for (const bool devices : {false, true}) {
    SCOPED_TRACE(devices ? "with devices" : "without devices");
    if (devices) {
      PutBootOption(0, LOAD_OPTION_ACTIVE, u"Zero Disk");
      firmware.runtime.Set(kBootOrder, kPersistentRuntime, Words({0}));
      ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    }
    Enter();
    GoToFrontPanel();
    firmware.Press(Key::Right, Key::Right, Key::Right, Key::Enter);
    GuiNode* panel = CurrentRun().popups.bootOrderPanel;
    ASSERT_EQ(CurrentRun().shownPage, panel);
    EXPECT_EQ(Children(panel, kBootOrderList).size(), devices ? 1u : 0u);
    // Gives the panel time to be drawn, as the checks below read pixels from the display.
    firmware.RunFor(kStep);
    const CView *entry = ElementView(panel, kBootOrderSideEntry), *back = ElementView(panel, kBootOrderBack);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(back, nullptr);
    const auto middle = static_cast<size_t>(entry->ScreenY() + entry->GetHeight() / 2);
    // The background colour is sampled at the screen's left edge, two pixels above the entry, so
    // it is taken outside the bar.
    const uint32_t ground = firmware.display.PixelAt(0, static_cast<size_t>(entry->ScreenY() - 2));
    const auto margin = static_cast<size_t>(back->ScreenX());
    // The last pixel before the margin is left out: with a margin of 40, columns 0 to 38 are
    // compared.
    for (size_t x = 0; x + 1 < margin; ++x) ASSERT_EQ(firmware.display.PixelAt(x, middle), ground) << x;
    EXPECT_NE(firmware.display.PixelAt(margin + 20, middle), ground);
    // Esc asks whether to save and Enter accepts, which returns to the front panel that the exit
    // below starts from.
    firmware.Press(Key::Esc, Key::Enter);
    LeaveThroughExitPanel();
  }
}

TEST_F(FrontPanelTest, TheShellPanelRunsAShellFromAnyDriveAndSaysSoWhenNoDriveHasOne) {
  Enter();
  GoToFrontPanel();
  // Without a shell the panel tells so, rather than seeming to do nothing.
  firmware.Press(Key::Right, Key::Right, Key::Enter);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  // The Shell panel keeps the selection after the message closes, so the later run needs Enter
  // alone and no arrow keys.
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);

  // A shell.efi on a drive that came since is run, and the panel is back after it.
  DevicePath stick;
  stick.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 20});
  int runs = 0;
  // The image counts its starts through a reference to runs and returns at once, which hands
  // control back to the panel.
  firmware.AddFileSystem(stick).Put(u"\\shell.efi", firmware.images.Define("shell", [&runs](Handle) {
    ++runs;
    return EFI_SUCCESS;
  }));
  firmware.Press(Key::Enter);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(CurrentRun().shownPage, CurrentRun().popups.frontPanel);
  LeaveThroughExitPanel();
}

TEST(BootDeviceIconTest, ADeviceTakesItsRowStyleFromTheFirstNodeOfItsPath) {
  // Builds a BBS path whose payload is a 16-bit device type, two zero status bytes and the
  // description "D" with its terminator. Only the type's low byte is written, which is enough for
  // values up to 0xFF such as 0x80.
  const auto bbs = [](uint16_t type) {
    ByteVector payload(4, 0);
    payload[0] = static_cast<uint8_t>(type);
    payload.push_back('D');
    payload.push_back(0);
    return DevicePath().Append(kBbsNode, payload);
  };
  DevicePath cd;
  cd.Append(NodeKind{NodeType::Media, 2}, ByteVector(20, 0));
  DevicePath disk;
  disk.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 1});
  // The USB node comes second, so it doesn't count: the PCI node in front makes this a hard disk
  // row, unlike the BBS path of type 5.
  DevicePath usbOnPci;
  usbOnPci.Append(PciNode{0, 20}).Append(UsbNode{1, 0});
  const struct {
    DevicePath path;
    uint16_t type;
  } cases[] = {
      {bbs(1), kFloppyDevice},   {bbs(2), kHardDiskDevice}, {bbs(3), kCdDevice},
      {bbs(4), kHardDiskDevice}, {bbs(5), kUsbDevice},      {bbs(0x80), kHardDiskDevice},
      {cd, kCdDevice},           {disk, kHardDiskDevice},   {usbOnPci, kHardDiskDevice},
  };
  // BootOptions is global, so it is copied here and put back at the end. The checks between are
  // EXPECTs, which let the test reach the restoring line even when one fails.
  const BootOptionList saved = BootOptions;
  BootOptions.records.clear();
  for (uint16_t i = 0; i < std::size(cases); ++i) {
    BootOptionRecord record;
    // The number equals the index into cases, so the lookup below and the index printed on failure
    // both point to the same entry.
    record.number = i;
    record.devicePath = cases[i].path;
    BootOptions.records.push_back(record);
  }
  for (uint16_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(GetBootDeviceIconType(i), cases[i].type) << i;
  EXPECT_EQ(GetBootDeviceIconType(99), kHardDiskDevice);  // no such option
  BootOptions = saved;
}

}  // namespace
}  // namespace foyer::test
