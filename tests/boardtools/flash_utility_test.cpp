#include <algorithm>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/protocols/board_flash.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/console.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/shared_globals.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "strings/foyer/update.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/boardtools/flash_driver.h"
#include "tests/support/firmware_test.h"
#include "tests/support/screen.h"
#include "textui/passwords/password_variable.h"
#include "widgets/controls/label.h"
#include "widgets/controls/list_item.h"
#include "widgets/controls/option_list.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/pointer_dispatcher.h"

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

 public:
  bool Logged(std::string_view text) const {
    const auto& lines = firmware.statusLog.debugLines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }

 protected:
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

bool HasView(CView* view, uint32_t id) {
  for (; view != nullptr; view = view->GetNext()) {
    if ((view->GetId() == id && view->GetVisible()) || HasView(view->GetFirstChild(), id)) return true;
  }
  return false;
}

// The board's item switches as the utility finds them: none, others than byte 9, and byte 9.
struct BoardItems {
  std::optional<size_t> setByte;
  bool pictureShown;
};

class HeaderPictureTest : public FlashUtilityTest, public testing::WithParamInterface<BoardItems> {};

TEST_P(HeaderPictureTest, TheBoardsItemByteNineTakesTheHeaderPictureOff) {
  if (const auto set = GetParam().setByte) {
    ByteVector items(kBoardItemControlSize);
    items[*set] = 2;
    ASSERT_EQ(WriteVariable(kBoardItemControl, kPersistentBoot | EFI_VARIABLE_RUNTIME_ACCESS, items), EFI_SUCCESS);
  }
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  EXPECT_EQ(HasView(PopupDialog::Innermost()->Panel(), 702466), GetParam().pictureShown);
}

INSTANTIATE_TEST_SUITE_P(Items, HeaderPictureTest,
                         testing::Values(BoardItems{std::nullopt, true}, BoardItems{8, true}, BoardItems{10, true},
                                         BoardItems{9, false}));

// A request kept by the firmware opens the utility, which clears it with the attributes it was stored with; one that
// an operating system could have written, with runtime access, opens nothing and stays.
struct StoredRequest {
  uint32_t attributes;
  bool opens;
};

class QuickUpdateRequestTest : public FlashUtilityTest, public testing::WithParamInterface<StoredRequest> {};

TEST_P(QuickUpdateRequestTest, TheUtilityOpensForAFirmwareRequestAndClearsItWithItsOwnAttributes) {
  Start(GetParam().attributes);
  EXPECT_EQ(PopupDialog::AnyOpen(), GetParam().opens);
  EXPECT_EQ(Logged("update: the utility opens"), GetParam().opens);
  uint32_t attributes = 0;
  EXPECT_EQ(ReadVariableAs<uint8_t>(kQuickUpdate, &attributes).ValueOr(0xFF), GetParam().opens ? 0 : 1);
  EXPECT_EQ(attributes, GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(Attributes, QuickUpdateRequestTest,
                         testing::Values(StoredRequest{kPersistentBoot, true}, StoredRequest{kVolatileBoot, true},
                                         StoredRequest{kPersistentBoot | EFI_VARIABLE_RUNTIME_ACCESS, false}));

// The focus on the file list comes back to the row it was on after a question over the utility, and after F12.
TEST_F(FlashUtilityTest, TheFocusComesBackToTheFileAfterAPopupOverTheUtility) {
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.capacity = size_t{64} << 20;
  stick.Put(u"\\A.CAP", ByteVector(64, 0x5A));
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  const auto focused = [] { return CPointerDispatcher::Instance().FocusManager().CurrentView(); };
  CView* row = focused();
  ASSERT_NE(row, nullptr);
  firmware.Press(Key::Enter);            // the file: "Do you want to read this file?"
  firmware.Press(Key::Tab, Key::Enter);  // No
  EXPECT_EQ(focused(), row);
  firmware.Press(Key::F12, Key::Enter, Key::Enter);  // the stick, then OK on where the picture went
  EXPECT_EQ(stick.Files().size(), 2u);
  EXPECT_EQ(focused(), row);
}

CView* FindView(CView* view, uint32_t id) {
  for (; view != nullptr; view = view->GetNext()) {
    if (view->GetId() == id) return view;
    if (CView* found = FindView(view->GetFirstChild(), id)) return found;
  }
  return nullptr;
}

// The utility is a page of its own: nothing of setup's header or footer shows around it, and the file last chosen
// stands in its File row, whatever its check said.
TEST_F(FlashUtilityTest, ThePageCoversTheScreenAndItsFileRowNamesTheChosenFile) {
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.Put(u"\\A.CAP", ByteVector(64, 0x5A));
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  PopupDialog* utility = PopupDialog::Innermost();
  const CView* panel = utility->Panel();
  const CGuiRoot& gui = CGuiRoot::Instance();
  EXPECT_EQ(panel->ScreenX(), 0);
  EXPECT_EQ(panel->ScreenY(), 0);
  EXPECT_EQ(panel->GetWidth(), gui.screenWidth);
  EXPECT_EQ(panel->GetHeight(), gui.screenHeight);
  const CView* exit = utility->Button(utility->ButtonCount() - 1)->GetView();
  EXPECT_LE(exit->ScreenY() + exit->GetHeight(), gui.screenHeight);
  EXPECT_GT(exit->ScreenY(), gui.screenHeight * 3 / 4) << "Exit stands at the foot";

  CView* chosen = FindView(utility->Panel(), 702503);
  ASSERT_NE(chosen, nullptr);
  const auto* name = static_cast<const CLabel*>(chosen->GetOwner());
  EXPECT_TRUE(name->Text().empty());
  firmware.Press(Key::Enter);            // the file: "Do you want to read this file?"
  firmware.Press(Key::Tab, Key::Enter);  // No
  EXPECT_EQ(name->Text(), u"fs0:\\A.CAP");
  const CView* heading = FindView(utility->Panel(), 702489);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(chosen->ScreenY(), heading->ScreenY());
  EXPECT_GE(chosen->ScreenX(), heading->ScreenX() + heading->GetWidth());

  // The running BIOS and the drive list have their headings.
  const auto headingText = [&](uint32_t id) {
    CView* view = FindView(utility->Panel(), id);
    return view != nullptr && view->GetVisible() ? static_cast<const CLabel*>(view->GetOwner())->Text() : String();
  };
  EXPECT_EQ(headingText(702470), u"Flash");
  EXPECT_EQ(headingText(702482), u"Storage Device(s)");
}

// The utility opens on fs0:\, the first of the drives, whatever kind it is; the USB stick after it is chosen from the
// drive list, where every volume, even one smaller than a mebibyte, reads its size.
TEST_F(FlashUtilityTest, TheUtilityOpensOnTheFirstVolumeAndAStickIsChosenFromTheDriveList) {
  FileSystem& disk = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(SataNode{}));
  disk.Put(u"\\DISK.CAP", ByteVector(64, 0x5A));
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.capacity = size_t{300} << 10;
  stick.Put(u"\\STICK.CAP", ByteVector(64, 0x5A));
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  PopupDialog* utility = PopupDialog::Innermost();
  CView* chosen = FindView(utility->Panel(), 702503);
  ASSERT_NE(chosen, nullptr);
  const auto* name = static_cast<const CLabel*>(chosen->GetOwner());
  const auto focused = [] { return CPointerDispatcher::Instance().FocusManager().CurrentView(); };

  EXPECT_TRUE(Logged("browse: fs0:\\ row 0 DISK.CAP"));
  firmware.Press(Key::Enter);            // the first file: "Do you want to read this file?"
  firmware.Press(Key::Tab, Key::Enter);  // No
  EXPECT_EQ(name->Text(), u"fs0:\\DISK.CAP");

  firmware.Press(Key::Left);
  const auto* drives = static_cast<const COptionList*>(focused()->GetOwner());
  std::vector<String> rows;
  for (int32_t i = 0; i < drives->RowCount(); ++i) rows.push_back(drives->Row(i)->Label()->Text());
  EXPECT_THAT(rows, testing::ElementsAre(u"fs0:\\ [64 MB]", u"fs1:\\ [1 MB]"));
  EXPECT_EQ(drives->CurrentIndex(), 0);
  firmware.Press(Key::Down, Key::Enter);  // the stick
  firmware.Press(Key::Enter);             // its file
  firmware.Press(Key::Tab, Key::Enter);   // No
  EXPECT_EQ(name->Text(), u"fs1:\\STICK.CAP");
}

// Esc, as the help line offers, and a click on Exit at the foot both ask before leaving; No stays in the utility and
// Yes, the default, closes it.
TEST_F(FlashUtilityTest, EscAndAClickOnExitAskAndThenLeaveTheUtility) {
  firmware.tablet.Plug();
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  PopupDialog* utility = PopupDialog::Innermost();
  firmware.Press(Key::Esc);
  ASSERT_NE(PopupDialog::Innermost(), utility) << "Esc asks first";
  firmware.Press(Key::Esc);  // No
  EXPECT_EQ(PopupDialog::Innermost(), utility);

  ClickOn(firmware, *utility->Button(utility->ButtonCount() - 1)->GetView());
  ASSERT_TRUE(PopupDialog::AnyOpen());
  ASSERT_NE(PopupDialog::Innermost(), utility) << "Exit asks first";
  firmware.Press(Key::Enter);  // Yes
  EXPECT_FALSE(PopupDialog::AnyOpen());
}

// The stick is pulled and F12 finds no drive, which leaves no volume list; put back, its file can still be chosen.
TEST_F(FlashUtilityTest, AFileChosenAfterACaptureFoundNoDriveReadsTheDrivesAgain) {
  FileSystem& stick = firmware.AddFileSystem(DevicePath().Append(PciNode{}).Append(UsbNode{1, 0}));
  stick.Put(u"\\A.CAP", ByteVector(64, 0x5A));
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  PopupDialog* utility = PopupDialog::Innermost();
  Handle handle = stick.DeviceHandle();
  void* volume = HandleInterface(handle, SimpleFileSystemProtocol::kGuid).ValueOr(nullptr);
  ASSERT_EQ(UninstallInterface(handle, SimpleFileSystemProtocol::kGuid, volume), EFI_SUCCESS);
  firmware.Press(Key::F12, Key::Enter);  // OK on "no drive"
  ASSERT_EQ(PopupDialog::Innermost(), utility);
  ASSERT_EQ(InstallInterface(handle, SimpleFileSystemProtocol::kGuid, volume), EFI_SUCCESS);

  firmware.Press(Key::Enter);  // the file
  ASSERT_NE(PopupDialog::Innermost(), utility);
  EXPECT_EQ(PopupDialog::Innermost()->Title()->Text(), OwnText(str::kQikFlashTitle));
  firmware.Press(Key::Tab, Key::Enter);  // No
  EXPECT_EQ(PopupDialog::Innermost(), utility);
}

// A flash driver that programs an image at once, and tells whether the keys were locked while it did.
struct AcceptingFlashDriver {
  static inline int updates = 0;
  static inline bool lockedWhileProgramming = false;

  static void Install() {
    updates = 0;
    lockedWhileProgramming = false;
    PassingFlashDriver::Install(Update);
  }
  static uint64_t EFIAPI Update(const void*, FlashProgressFunction, uint64_t) {
    ++updates;
    auto* console = LocateProtocol<ConsoleControlProtocol>();
    ConsoleScreenMode mode{};
    Boolean locked = 0;
    lockedWhileProgramming =
        console != nullptr && Succeeded(console->GetMode(console, &mode, nullptr, &locked)) && locked != 0;
    return 0;
  }
};

// A file from the stick is programmed: from there to the reset nothing typed reaches setup, and the reset waits its
// time even when the box that tells of the success is answered at once.
TEST_F(FlashUtilityTest, AProgrammedFileLocksTheKeysAndTheResetWaitsForItsTimer) {
  firmware.tablet.Plug();
  AcceptingFlashDriver::Install();
  PassingFlashDriver::PutUpdateStick(firmware, "next flash driver");
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  auto* console = LocateProtocol<ConsoleControlProtocol>();
  ASSERT_NE(console, nullptr);
  const auto locked = [console] {
    ConsoleScreenMode mode{};
    Boolean textLocked = 0;
    return Succeeded(console->GetMode(console, &mode, nullptr, &textLocked)) && textLocked != 0;
  };
  EXPECT_FALSE(locked());
  firmware.Press(Key::Enter, Key::Enter);  // the file, then Yes on "Do you want to read this file?"
  ASSERT_TRUE(Logged("update: the image of BIOS 3101 passed its checks"));
  firmware.Press(Key::Enter);  // Yes on the update question
  ASSERT_TRUE(firmware.RunUntil([this] { return Logged("update: programmed"); }));
  EXPECT_EQ(AcceptingFlashDriver::updates, 1);
  EXPECT_TRUE(AcceptingFlashDriver::lockedWhileProgramming);
  EXPECT_TRUE(locked());

  // Enter is taken by the lock, so the box stays; its OK button is clicked, and still no reset comes before the
  // timer's five seconds.
  PopupDialog* box = PopupDialog::Innermost();
  ASSERT_NE(box, nullptr);
  firmware.Press(Key::Enter);
  ASSERT_EQ(PopupDialog::Innermost(), box);
  const CView* ok = box->Button(0)->GetView();
  const int32_t x = ok->ScreenX() + ok->GetWidth() / 2, y = ok->ScreenY() + ok->GetHeight() / 2;
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(100));
  firmware.tablet.Release(x, y);
  firmware.RunFor(Milliseconds(100));
  EXPECT_NE(PopupDialog::Innermost(), box);
  firmware.RunFor(Seconds(4));
  EXPECT_FALSE(firmware.WasReset());
  firmware.RunFor(Seconds(2));
  EXPECT_TRUE(firmware.WasReset());
}

// A flash driver that the image brings without its programming member: the utility tells of the failure in the
// user's language, and stays.
TEST_F(FlashUtilityTest, AFlashDriverThatCannotProgramIsToldOfInTheUsersLanguage) {
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("fr-FR")));
  AcceptingFlashDriver::Install();
  PassingFlashDriver::protocol.Update = nullptr;
  PassingFlashDriver::PutUpdateStick(firmware, "flash driver without programming");
  Start(kPersistentBoot);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  PopupDialog* utility = PopupDialog::Innermost();
  firmware.Press(Key::Enter, Key::Enter);  // the file, then Yes on "Do you want to read this file?"
  ASSERT_TRUE(Logged("update: the image of BIOS 3101 passed its checks"));
  firmware.Press(Key::Enter);  // Yes on the update question
  ASSERT_TRUE(firmware.RunUntil([this] { return Logged("update: programming failed"); }));
  PopupDialog* box = PopupDialog::Innermost();
  ASSERT_NE(box, utility);
  EXPECT_EQ(box->Title()->Text(), u"La mise à jour du BIOS a échoué !");
  EXPECT_EQ(box->Message()->Text(), u"La mise à jour a échoué !");
  firmware.Press(Key::Enter);
  EXPECT_EQ(PopupDialog::Innermost(), utility);
  EXPECT_FALSE(firmware.WasReset());
}

// A flash-update start on a machine with a setup password: the password is asked before the utility opens.
TEST_F(FlashUtilityTest, AFlashUpdateStartAsksTheSetupPasswordFirst) {
  constexpr uint16_t kHobHandoff = 0x0001, kHobEnd = 0xFFFF;
  ByteWriter hobs;
  hobs.Write(kHobHandoff).Write<uint16_t>(56).Write<uint32_t>(0).Write<uint32_t>(9).Write(kBootOnFlashUpdate).Zeros(40);
  hobs.Write(kHobEnd).Write<uint16_t>(8).Write<uint32_t>(0);
  ByteVector list = hobs.Take();
  ASSERT_EQ(Boot().InstallConfigurationTable(&kHobListGuid, list.data()), EFI_SUCCESS);
  ByteVector passwords(kPasswordVariableSize, 0);
  passwords[kSecondPasswordOffset] = 1;
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, passwords);
  static FlashUtilityTest* self = nullptr;
  static bool askedBeforeTheUtility = false;
  self = this;
  SharedGlobalsProtocol provider{};
  provider.CheckPassword = Efi([](size_t, size_t*, size_t) -> size_t {
    askedBeforeTheUtility = !self->Logged("update: the utility opens");
    return size_t{2};  // the full level
  });
  Handle providerHandle = nullptr;
  ASSERT_EQ(InstallProtocol(providerHandle, provider), EFI_SUCCESS);

  firmware.Start([] { gui::GuiStart(); });
  ASSERT_TRUE(firmware.RunUntil([this] { return Logged("update: the utility opens"); }));
  EXPECT_TRUE(askedBeforeTheUtility);
  firmware.Press(Key::Enter);  // OK on the message: no image came with the start
  (void)UninstallProtocol(providerHandle, provider);
  (void)Boot().InstallConfigurationTable(&kHobListGuid, nullptr);
}

// Started in a flash-update or recovery boot with no image handed over, the utility is left through Esc and its
// question: a flash-update start goes on to setup's first page, a recovery start resets, for no setup runs there.
TEST_F(FlashUtilityTest, LeavingTheUtilityOfAFlashUpdateStartOpensSetupAndOfARecoveryStartResets) {
  constexpr uint16_t kHobHandoff = 0x0001, kHobEnd = 0xFFFF;
  for (const uint32_t mode : {kBootOnFlashUpdate, kBootInRecoveryMode}) {
    SCOPED_TRACE(mode);
    firmware.statusLog.debugLines.clear();
    ByteWriter hobs;
    hobs.Write(kHobHandoff).Write<uint16_t>(56).Write<uint32_t>(0).Write<uint32_t>(9).Write(mode).Zeros(40);
    hobs.Write(kHobEnd).Write<uint16_t>(8).Write<uint32_t>(0);
    ByteVector list = hobs.Take();
    ASSERT_EQ(Boot().InstallConfigurationTable(&kHobListGuid, list.data()), EFI_SUCCESS);
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([this] { return Logged("update: the utility opens"); }));
    firmware.Press(Key::Enter);  // OK on the message: no image came with the start
    ASSERT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Esc, Key::Enter);  // Yes on "Do you want to leave Qik Flash 3?"
    const bool recovery = mode == kBootInRecoveryMode;
    EXPECT_EQ(firmware.WasReset(), recovery);
    if (!recovery) {
      ASSERT_TRUE(firmware.RunUntil([this] { return Logged("setup shown"); }));
      EXPECT_FALSE(PopupDialog::AnyOpen());
      EXPECT_NE(CurrentRun().basePage, nullptr);
      EXPECT_NE(CurrentRun().currentFormPage, nullptr);
      QuitSetup(false);
      ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
    }
    (void)Boot().InstallConfigurationTable(&kHobListGuid, nullptr);
  }
}

}  // namespace
}  // namespace foyer::test
