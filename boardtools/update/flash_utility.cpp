#include "boardtools/update/flash_utility.h"

#include "boardtools/update/choice_buttons.h"
#include "boardtools/update/internet_update.h"
#include "boardtools/update/update_sequence.h"
#include "boardtools/usb/file_browser.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/upcalls.h"
#include "platform/base/format.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/board_flash.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "postboot/hooks/platform_members.h"
#include "strings/foyer/update.h"
#include "update_settings.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/image_box.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"

namespace foyer {
namespace {

constexpr VariableName kQuickUpdateVariable{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr VariableName kPlatformSetup{u"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid};
constexpr size_t kSetupSize = 2676, kEncryptionInUse = 1710, kEncryptionSuspended = 1715;
constexpr uint32_t kFileChosenCode = 0x03029009, kUtilityLeftCode = 0x0302900C;
constexpr uint32_t kDebugCodeType = 4;
// The running BIOS, as this build knows it.
constexpr char kBuildVersionMajor[] = "30", kBuildVersionMinor[] = "01", kBuildDate[] = "02/19/2024";
constexpr char16_t kImageFilter[] = u".cap", kOtherImageFilter[] = u".CAP";

// The page's layout, in the 1024 x 768 grid, from the top left of the content room: the page covers the screen, and
// its Exit button stands at the foot.
namespace layout {
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kFactsY = 0, kPathY = 36, kStorageY = 72, kHeadsY = 98, kListsY = 122, kListsHeight = 294;
constexpr int32_t kDriveWidth = 232, kFolderX = 248;
constexpr int32_t kFileInfoY = 432, kFileFactsY = 458, kHelpY = 498, kStatusY = 546, kBarY = 576, kBarHeight = 16;
constexpr int32_t kFactWidth = 300, kHeadingWidth = 96, kFactStep = kFactWidth - 24;
constexpr int32_t kHeaderPictureSize = 40, kHeaderPictureY = 14;
}  // namespace layout

// The header picture, and the view ids that the page's parts are found by.
constexpr uint16_t kHeaderPicture = 2633;
constexpr uint32_t kHeaderPictureObject = 702466;
constexpr uint32_t kFlashHeadingObject = 702470, kStorageHeadingObject = 702482;
constexpr uint32_t kFileHeadingObject = 702489, kFirstFileFactObject = 702490, kChosenFileObject = 702503;

// The board takes the header picture off with byte 9 of its item switches, read each time the utility opens; an
// unreadable variable keeps the picture.
bool HeaderPictureHidden() {
  const auto items = ReadVariableAlloc(kBoardItemControl);
  return items && items->size() > kBoardItemNoHeaderPicture && (*items)[kBoardItemNoHeaderPicture] != 0;
}

class FlashUtility final : public UpdatePage {
 public:
  FlashUtility() : browser_(kImageFilter, kOtherImageFilter) {}
  Status Run();

  // The programming sequence's view of the page.
  void ShowImageFileInfo(const FlashImageFacts& facts) override;
  void ShowChosenName(StringView name) override { pathLine_->SetText(name); }
  void EnterProcessingState(bool recovery) override;
  void ShowStage(FlashStageText text) override;
  void ShowProgress(uint64_t done, uint64_t total) override;
  void RunGuiLoopOnce() override;

 private:
  CLabel* Text(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text = {});
  void Build();
  void ShowCurrentBiosInfo();
  bool LeaveFlashUtility();
  void OnFlashFileSelected(const String& path);
  void ShowMethodPage();
  void FocusBrowser();
  void ShowNetworkState();
  bool BitlockerNoticeCancelled();
  void SetFlashBusyIndicator(bool shown);

  gui::PopupDialog dialog_;
  tools::FileBrowser browser_;
  CLabel* pathLine_ = nullptr;
  CLabel* status_ = nullptr;
  CLabel* helpHeading_ = nullptr;
  CLabel* help_ = nullptr;
  CLabel* chosenFile_ = nullptr;
  CLabel* fileFacts_[3] = {};
  CNumericBar* bar_ = nullptr;
  bool leaving_ = false;
  InternetUpdate internet_;
};

CLabel* FlashUtility::Text(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text) {
  return dialog_.AddText(x, y, width, size, colour, text);
}

// The running BIOS as this build knows it: the model from the flash driver, the version and date of this build. A
// driver started from an image describes that image, not what runs, so only its model is taken. Without a flash
// driver nothing is shown.
void FlashUtility::ShowCurrentBiosInfo() {
  auto* protocol = LocateProtocol<BoardFlashProtocol>();
  if (protocol == nullptr) {
    DebugPrint(u"update: no flash driver tells what runs");
    return;
  }
  FlashImageFacts facts{{}, kBuildVersionMajor, kBuildVersionMinor, kBuildDate};
  facts.model = ReadFlashImageFacts(*protocol).model;
  DebugPrint(u"update: the running BIOS is %a%a of %a for %a", facts.versionMajor, facts.versionMinor, facts.date,
             facts.model);
  using namespace layout;
  if (!facts.model.empty()) {
    Text(kHeadingWidth, kFactsY, kFactWidth - 40, theme::kDialogText, theme::kText,
         OwnText(str::kModelLabel) + ToUcs2(facts.model));
  }
  Text(kHeadingWidth + kFactStep, kFactsY, kFactWidth - 40, theme::kDialogText, theme::kText,
       OwnText(str::kVersionLabel) + ToUcs2(facts.versionMajor + facts.versionMinor));
  Text(kHeadingWidth + 2 * kFactStep, kFactsY, kFactWidth - 40, theme::kDialogText, theme::kText,
       OwnText(str::kDateLabel) + ToUcs2(facts.date));
}

void FlashUtility::Build() {
  using namespace layout;
  // With the update over the Internet, its button stands before Exit.
  std::vector<String> buttons;
  if (settings::kInternetUpdateEnabled) buttons.push_back(OwnText(str::kInternetOffline));
  buttons.push_back(OwnText(str::kFlashExit));
  const bool headerHidden = HeaderPictureHidden();
  dialog_.OpenFullScreen(OwnText(str::kFlashUtilityTitle), String(), buttons, 0);
  if (!headerHidden) {
    // At the right end of the title line.
    static GuiPropertyListBuilder picture;
    static const bool described = (picture.Number(kPropStateImageId1, kHeaderPicture), true);
    (void)described;
    auto* header = Adopt(new CImageBox(dialog_.Panel()));
    CView* view = header->GetView();
    view->SetId(kHeaderPictureObject);
    view->SetX(ScaledX(kScreenWidth - gui::PopupDialog::kPadding - kHeaderPictureSize));
    view->SetY(ScaledY(kHeaderPictureY));
    view->SetWidth(ScaledX(kHeaderPictureSize));
    view->SetHeight(ScaledY(kHeaderPictureSize));
    header->SetProperties(&picture.List());
    header->SetFocusable(false);
    header->SetState(kStateNormal);
  }
  // The BIOS that runs, beside its heading as the chosen file stands beside its own.
  Text(0, kFactsY, kHeadingWidth, theme::kBody, theme::kAccent, OwnText(str::kFlashHeading))
      ->GetView()
      ->SetId(kFlashHeadingObject);
  ShowCurrentBiosInfo();
  const int32_t width = kScreenWidth - 2 * gui::PopupDialog::kPadding;
  pathLine_ = Text(0, kPathY, width, theme::kDialogText, theme::kMutedText);
  // The drives and the folder of the one chosen, headed whether or not a drive is in.
  Text(0, kStorageY, width, theme::kBody, theme::kAccent, OwnText(str::kStorageDevices))
      ->GetView()
      ->SetId(kStorageHeadingObject);
  Text(0, kHeadsY, kDriveWidth, theme::kBody, theme::kAccent, OwnText(str::kDriveColumn));
  Text(kFolderX, kHeadsY, width - kFolderX, theme::kBody, theme::kAccent, OwnText(str::kFolderColumn));

  browser_.onEntryChosen = [] {
    ReportStatusCodeSimple(kDebugCodeType, kFileChosenCode);
    // The list may have been emptied since the page was built: a screenshot taken with no drive in leaves none.
    if (tools::UsbVolumes().VolumeCount() == 0) (void)tools::BuildUsbVolumeList(tools::UsbVolumes());
  };
  browser_.onFile = [this](const String& path) { OnFlashFileSelected(path); };
  browser_.onCancel = [this] {
    if (LeaveFlashUtility()) dialog_.Answer(0);
  };
  browser_.onFolderListed = [this](const String& path) {
    if (pathLine_ != nullptr) pathLine_->SetText(OwnText(str::kFilePathLabel) + path);
  };
  const tools::FileBrowser::Area drives{dialog_.ContentX(), dialog_.ContentY() + ScaledY(kListsY), ScaledX(kDriveWidth),
                                        ScaledY(kListsHeight)};
  const tools::FileBrowser::Area folder{dialog_.ContentX() + ScaledX(kFolderX), dialog_.ContentY() + ScaledY(kListsY),
                                        ScaledX(width - kFolderX), ScaledY(kListsHeight)};
  if (!browser_.Build(dialog_, drives, folder)) {
    pathLine_->SetText(OwnText(str::kFilePathLabel) + u"fs0:\\");
    Text(0, kListsY, width, theme::kDialogText, theme::kMutedText, OwnText(str::kNoStorageDevice));
  }

  // The file chosen last, and what its image says of itself once it passed the checks.
  Text(0, kFileInfoY, kHeadingWidth, theme::kBody, theme::kAccent, OwnText(str::kFileInfoHeading))
      ->GetView()
      ->SetId(kFileHeadingObject);
  chosenFile_ = Text(kHeadingWidth, kFileInfoY, width - kHeadingWidth, theme::kBody, theme::kText);
  chosenFile_->GetView()->SetId(kChosenFileObject);
  for (int32_t i = 0; i < 3; ++i) {
    fileFacts_[i] = Text(kHeadingWidth + i * kFactStep, kFileFactsY, kFactWidth - 40, theme::kBody, theme::kMutedText);
    fileFacts_[i]->GetView()->SetId(kFirstFileFactObject + static_cast<uint32_t>(i));
  }
  helpHeading_ = Text(0, kHelpY, kHeadingWidth, theme::kBody, theme::kAccent, OwnText(str::kHelpHeading));
  help_ = Text(kHeadingWidth, kHelpY, width - kHeadingWidth, theme::kBody, theme::kMutedText, OwnText(str::kFlashHelp));
  status_ = Text(0, kStatusY, width, theme::kDialogText, theme::kText);
  bar_ = Adopt(new CNumericBar(dialog_.Panel()));
  CView* bar = bar_->GetView();
  bar->SetX(dialog_.ContentX());
  bar->SetY(dialog_.ContentY() + ScaledY(kBarY));
  bar->SetWidth(ScaledX(width));
  bar->SetHeight(ScaledY(kBarHeight));
  bar_->SetState(kStateNormal);
  SetFlashBusyIndicator(false);

  dialog_.onAnswer = [this](int32_t answer) {
    if (settings::kInternetUpdateEnabled && answer == 0 && !leaving_) {
      internet_.OpenInternetUpdate(*this);
      ShowNetworkState();
      return false;
    }
    // Exit and Esc ask first; a confirmed leave has already been asked.
    if (leaving_) return true;
    leaving_ = LeaveFlashUtility();
    return leaving_;
  };
  dialog_.onKey = [this](ActionCode action) { return browser_.OnKey(action); };
  FocusBrowser();
}

void FlashUtility::FocusBrowser() {
  if (browser_.HasVolumes()) browser_.FocusFiles();
}

void FlashUtility::ShowNetworkState() {
  if (CValueButton* button = dialog_.Button(0))
    button->SetText(OwnText(internet_.Online() ? str::kInternetOnline : str::kInternetOffline));
}

// In front of the file browser: the update from a drive or over the Internet. A choice acts on its second press, or
// on "Next"; Esc goes to the drives.
void FlashUtility::ShowMethodPage() {
  constexpr int32_t kMethodPanelWidth = 640;
  constexpr int32_t kStorageChoice = 0, kInternetChoice = 1, kChoiceAnswer = 10, kNextButton = 0;
  gui::PopupDialog method;
  tools::ChoiceButtons choices;
  method.Open(OwnText(str::kInternetUpdateTitle), OwnText(str::kUpdateMethodQuestion), {OwnText(str::kNetworkNext)}, 0,
              ScaledY(tools::ChoiceButtons::kHeight), kMethodPanelWidth);
  choices.Build(method, 0, {OwnText(str::kViaStorage), OwnText(str::kViaInternet)});
  choices.onAct = [&method](int32_t choice) { method.Answer(kChoiceAnswer + choice); };
  method.onAnswer = [&choices](int32_t answer) {
    return answer != kNextButton || choices.Chosen() != tools::ChoiceButtons::kNone;
  };
  CApplication::Instance().SetFocusView(choices.Button(kStorageChoice)->GetView());
  for (;;) {
    const int32_t answer = method.RunModal();
    const int32_t choice = answer == kNextButton ? choices.Chosen() : answer - kChoiceAnswer;
    if (choice != kInternetChoice) break;
    // Declined, the page stays for another choice.
    if (!EnsureNetworkStackEnabled()) continue;
    choices.Choose(tools::ChoiceButtons::kNone);
    method.Close();
    internet_.OpenInternetUpdate(*this);
    ShowNetworkState();
    break;
  }
  method.Close();
  // The storage way starts at the drives.
  if (browser_.HasVolumes()) browser_.FocusDrives();
}

bool FlashUtility::LeaveFlashUtility() {
  if (leaving_) return true;
  leaving_ = ShowEngineMessageBox(OwnText(str::kQikFlashTitle), OwnText(str::kLeaveQuestion), kYesNoButtons) ==
             kMessageAnswerOk;
  return leaving_;
}

bool FlashUtility::BitlockerNoticeCancelled() {
  auto stored = ReadVariableAlloc(kPlatformSetup);
  const ByteSpan cached = CachedSetupVariable();
  if (!stored || stored->size() < kSetupSize || cached.size() < kSetupSize) return false;
  if ((*stored)[kEncryptionInUse] != 1 || cached[kEncryptionSuspended] != 0) return false;
  return ShowEngineMessageBox(OwnText(str::kBitlockerTitle), OwnText(str::kBitlockerText), kYesNoButtons) !=
         kMessageAnswerOk;
}

void FlashUtility::OnFlashFileSelected(const String& path) {
  chosenFile_->SetText(path);
  for (CLabel* fact : fileFacts_) fact->SetText({});
  if (BitlockerNoticeCancelled()) return;
  if (ShowEngineMessageBox(OwnText(str::kQikFlashTitle), OwnText(str::kReadFileQuestion), kYesNoButtons) !=
      kMessageAnswerOk) {
    return;
  }
  auto file = tools::OpenUsbVolumeFile(tools::UsbVolumes(), path, FileMode::Read);
  if (!file) return;
  Bytes image;
  if (tools::ReadWholeFile(*file, image) == 0) {
    ShowEngineMessageBox(OwnText(str::kQikFlashTitle), OwnText(str::kReadingFailed), kOkButton);
    return;
  }
  DebugPrint(u"update: read %s, %d bytes", path, image.size());
  UpdateRequest request;
  request.image = ByteSpan(image.data(), image.size());
  request.folder = browser_.Path().Text();
  (void)RunUpdateSequence(request, *this);
}

void FlashUtility::ShowImageFileInfo(const FlashImageFacts& facts) {
  fileFacts_[0]->SetText(OwnText(str::kModelLabel) + ToUcs2(facts.model));
  fileFacts_[1]->SetText(OwnText(str::kVersionLabel) + ToUcs2(facts.versionMajor + facts.versionMinor));
  fileFacts_[2]->SetText(OwnText(str::kDateLabel) + ToUcs2(facts.date));
}

void FlashUtility::EnterProcessingState(bool recovery) {
  status_->SetText(OwnText(recovery ? str::kFlashRepairing : str::kFlashProcessing));
  helpHeading_->GetView()->SetVisible(false);
  help_->GetView()->SetVisible(false);
  SetFlashBusyIndicator(true);
  bar_->SetValue(BoundInteger(0, sizeof(uint32_t)), 100);
}

// The progress bar, in front while the flash is written and out of the way otherwise.
void FlashUtility::SetFlashBusyIndicator(bool shown) {
  CView* bar = bar_->GetView();
  bar->SetVisible(shown);
  if (shown) {
    bar->BringToFront();
  } else {
    bar->SendToBack();
  }
}

void FlashUtility::ShowStage(FlashStageText text) {
  static constexpr StringId kTexts[] = {str::kFlashProcessing,   str::kFlashArea1, str::kFlashArea2,
                                        str::kFlashArea3,        str::kFlashArea4, str::kFlashArea5,
                                        str::kFlashClearDatabase};
  status_->SetText(OwnText(kTexts[static_cast<size_t>(text)]));
}

void FlashUtility::ShowProgress(uint64_t done, uint64_t total) {
  if (total == 0) return;
  bar_->SetValue(BoundInteger(done * 100 / total, sizeof(uint32_t)), 100);
  DebugPrint(u"update: %d of %d written", done, total);
}

void FlashUtility::RunGuiLoopOnce() {
  // Drawn only: a key pressed now is dropped, so that nothing can leave or start while the flash is written.
  if (SimpleTextInputProtocol* input = System().conIn) {
    InputKey key{};
    while (Succeeded(input->ReadKeyStroke(input, &key))) {
    }
  }
  CCompositor::Instance().Flush();
}

Status FlashUtility::Run() {
  Build();
  // Opening is what the request asked for: the next start goes to setup again, whatever happens here.
  // A request kept with other attributes is cleared with its own, else the write would fail and leave it.
  uint32_t attributes = kPersistentBoot;
  if (Failed(ReadVariableAs<uint8_t>(kQuickUpdateVariable, &attributes).status())) attributes = kPersistentBoot;
  const Status cleared = WriteVariableAs(kQuickUpdateVariable, attributes, uint8_t{0});
  FlashFromBootModeImage(*this);
  const uint32_t mode = CurrentBootMode();
  if (settings::kInternetUpdateEnabled && mode != kBootOnFlashUpdate && mode != kBootInRecoveryMode) ShowMethodPage();
  dialog_.RunModal();
  dialog_.Close();
  ReportStatusCodeSimple(kDebugCodeType, kUtilityLeftCode);
  // Recovery has no setup to go back to; a flash-update start goes on into setup.
  if (mode == kBootInRecoveryMode) ResetSystem(ResetType::Cold);
  return cleared;
}

}  // namespace

Status StartFlashUtility() { return tools::RunFlashUtility(); }

Status tools::RunFlashUtility() {
  DebugPrint(u"update: the utility opens");
  Status cleared = EFI_SUCCESS;
  {
    FlashUtility utility;
    cleared = utility.Run();
  }
  gui::ShowBasePageAgain();
  return cleared;
}

}  // namespace foyer
