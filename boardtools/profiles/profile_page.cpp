#include "boardtools/profiles/profile_page.h"

#include <cstring>

#include "boardtools/usb/file_browser.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/popups.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/upcalls.h"
#include "platform/base/format.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/engine_service.h"
#include "platform/services/pool.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"
#include "strings/foyer/profiles.h"
#include "strings/foyer/update.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"

namespace foyer {
namespace tools {
namespace {

constexpr char16_t kProfileFilter[] = u".cmo", kOtherProfileFilter[] = u".CMO";
constexpr StringView kProfileExtension = u".CMO";
constexpr StringView kSettingsSuffix = u"_setting.txt";
constexpr StringView kUnfinishedSuffix = u".new";
constexpr StringView kAsideSuffix = u".old";  // the file being replaced, while its replacement takes its name
constexpr size_t kNameCharacters = 20;
constexpr size_t kShownNameCharacters = 99;
// The running BIOS, as the page tells it.
constexpr StringView kModelName = u"Lumen K90-STX", kVersion = u"3001", kBuildDate = u"02/19/2024";

// The page covers the screen, with its Exit button at the foot.
namespace layout {
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kFactsY = 0, kPathY = 36, kHeadsY = 72, kListsY = 96, kListsHeight = 300;
constexpr int32_t kDriveWidth = 232, kFolderX = 248;
constexpr int32_t kHelpY = 420, kFactWidth = 300, kHeadingWidth = 96;
}  // namespace layout

bool Ask(StringId text) {
  return ShowEngineMessageBox(OwnText(str::kProfileTitle), OwnText(text), kYesNoButtons) == kMessageAnswerOk;
}

void Tell(StringView title, StringView text) { ShowEngineMessageBox(title, text, kOkButton); }
void Tell(StringId text) { Tell(OwnText(str::kProfileTitle), OwnText(text)); }

class ProfilePage {
 public:
  explicit ProfilePage(UserProfileCallback callback)
      : callback_(callback), browser_(kProfileFilter, kOtherProfileFilter) {
    browser_.usbOnly = true;
  }
  void Run();

 private:
  CLabel* Text(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text = {});
  void OpenProfileBrowser();
  bool ConfirmExitProfileBrowser();
  bool OnProfileSave();
  void OnProfileFileSelect(const String& path);
  std::optional<String> AskName(StringId prompt);
  void SaveProfile();
  void SaveSettingsText();

  UserProfileCallback callback_;
  gui::PopupDialog dialog_;
  FileBrowser browser_;
  CLabel* pathLine_ = nullptr;
  bool leaving_ = false;
};

CLabel* ProfilePage::Text(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text) {
  return dialog_.AddText(x, y, width, size, colour, text);
}

void ProfilePage::OpenProfileBrowser() {
  using namespace layout;
  dialog_.OpenFullScreen(OwnText(str::kProfileTitle), OwnText(str::kProfileIntro), {OwnText(str::kProfileExit)});
  const float body = theme::kDialogText;
  Text(0, kFactsY, kFactWidth, body, theme::kText, OwnText(str::kModelLabel) + String(kModelName));
  Text(kFactWidth + 16, kFactsY, kFactWidth, body, theme::kText, OwnText(str::kVersionLabel) + String(kVersion));
  Text(2 * (kFactWidth + 16), kFactsY, kFactWidth, body, theme::kText, OwnText(str::kDateLabel) + String(kBuildDate));
  const int32_t width = kScreenWidth - 2 * gui::PopupDialog::kPadding;
  pathLine_ = Text(0, kPathY, width, body, theme::kMutedText);
  Text(0, kHeadsY, kDriveWidth, theme::kBody, theme::kAccent, OwnText(str::kProfileDriveColumn));
  Text(kFolderX, kHeadsY, width - kFolderX, theme::kBody, theme::kAccent, OwnText(str::kProfileFolderColumn));
  Text(0, kHelpY, kHeadingWidth, theme::kBody, theme::kAccent, OwnText(str::kProfileHelpHeading));
  Text(kHeadingWidth, kHelpY, width - kHeadingWidth, theme::kBody, theme::kMutedText, OwnText(str::kProfileHelp));

  browser_.onFile = [this](const String& path) { OnProfileFileSelect(path); };
  browser_.onCancel = [this] {
    if (ConfirmExitProfileBrowser()) dialog_.Answer(0);
  };
  browser_.onFolderListed = [this](const String& path) {
    if (pathLine_ != nullptr) pathLine_->SetText(OwnText(str::kProfilePath) + path);
  };
  const FileBrowser::Area drives{dialog_.ContentX(), dialog_.ContentY() + ScaledY(kListsY), ScaledX(kDriveWidth),
                                 ScaledY(kListsHeight)};
  const FileBrowser::Area folder{dialog_.ContentX() + ScaledX(kFolderX), dialog_.ContentY() + ScaledY(kListsY),
                                 ScaledX(width - kFolderX), ScaledY(kListsHeight)};
  browser_.Build(dialog_, drives, folder);
  dialog_.onAnswer = [this](int32_t) {
    if (leaving_) return true;
    return ConfirmExitProfileBrowser();
  };
  dialog_.onKey = [this](ActionCode action) { return browser_.OnKey(action) || OnProfileSave(); };
  if (browser_.HasVolumes()) browser_.FocusFiles();
}

bool ProfilePage::ConfirmExitProfileBrowser() {
  if (!leaving_) leaving_ = Ask(str::kProfileExitQuestion);
  return leaving_;
}

// F2 saves a profile, Ctrl+F2 the settings text; the key is the application's last.
bool ProfilePage::OnProfileSave() {
  const KeyRecord& key = CApplication::Instance().LastKey();
  if (key.scanCode != SCAN_F2 || key.character != 0) return false;
  const bool control = (key.shiftState & (EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED)) != 0;
  if (control) {
    SaveSettingsText();
  } else {
    SaveProfile();
  }
  browser_.ListFolder();
  browser_.FocusFiles();
  return true;
}

// A profile chosen in the file list: loaded, once the user agrees, through the callback.
void ProfilePage::OnProfileFileSelect(const String& path) {
  if (!Ask(str::kProfileLoadQuestion)) return;
  auto file = OpenUsbVolumeFile(UsbVolumes(), path, FileMode::Read);
  if (!file) return;
  Bytes contents;
  // A profile that cannot be read never reaches the callback.
  if (ReadWholeFile(*file, contents) == 0) {
    Tell(str::kProfileReadFailed);
    return;
  }
  uint64_t size = contents.size();
  void* buffer = contents.data();
  const int64_t answer = callback_(kUserProfileLoad, &size, &buffer);
  DebugPrint(u"profile: %s loaded with %d", path, answer);
  switch (answer) {
    case kUserProfileLoaded:
      gui::SyncAllPages();
      Tell(str::kProfileLoaded);
      break;
    case kUserProfileDamaged: Tell(str::kProfileDamaged); break;
    case kUserProfileOtherPlatform: Tell(str::kProfileOtherPlatform); break;
    case kUserProfileOtherCpu: Tell(str::kProfileOtherCpu); break;
    default: Tell(str::kProfileUnknownError); break;
  }
}

// The name typed; none when it is empty or the box was left.
std::optional<String> ProfilePage::AskName(StringId prompt) {
  char16_t name[kNameCharacters + 1] = {};
  // Leaving the box counts as an empty name.
  gui::ShowTextEntry(str::kProfileTitle, prompt, name, std::size(name));
  const String typed(name);
  if (typed.empty()) return std::nullopt;
  return typed;
}

void TellSaved(const String& path) {
  String shown = Format(OwnText(str::kProfileSavedAs), path);
  if (shown.size() > kShownNameCharacters) shown.resize(kShownNameCharacters);
  Tell(OwnText(str::kProfileSaved), shown);
}

// Writes the bytes as the file, replacing one of that name. The bytes go under a name of their own first; only once
// they are whole on the drive does the old file step aside, and it goes only once the new one has its name. Any
// failure leaves the old file whole under its own name and no other file behind. False when no file could be made.
bool WriteProfileFile(const String& path, ByteSpan bytes, bool& written) {
  const auto leafOf = [](const String& full) {
    const size_t leaf = full.rfind(u'\\');
    return leaf == String::npos ? StringView(full) : StringView(full).substr(leaf + 1);
  };
  const String temporary = path + String(kUnfinishedSuffix), aside = path + String(kAsideSuffix);
  if (auto stale = OpenUsbVolumeFile(UsbVolumes(), temporary, FileMode::ReadWrite)) stale->Delete();
  auto file = OpenUsbVolumeFile(UsbVolumes(), temporary, FileMode::Create);
  if (!file) return false;
  written = WriteWholeFile(*file, bytes) == bytes.size();
  if (!written) {
    file->Delete();
    return true;
  }
  auto old = OpenUsbVolumeFile(UsbVolumes(), path, FileMode::ReadWrite);
  if (old) {
    if (auto stale = OpenUsbVolumeFile(UsbVolumes(), aside, FileMode::ReadWrite)) stale->Delete();
    if (Failed(old->Rename(leafOf(aside)))) {
      written = false;
      file->Delete();
      return true;
    }
  }
  written = Succeeded(file->Rename(leafOf(path)));
  if (!written) {
    file->Delete();
    if (old && Failed(old->Rename(leafOf(path)))) DebugPrint(u"profile: the earlier %s stays as %s", path, aside);
    return true;
  }
  if (old) old->Delete();
  return true;
}

void ProfilePage::SaveProfile() {
  const std::optional<String> name = AskName(str::kProfileSaveQuestion);
  if (!name) return;
  const std::optional<String> path = browser_.Path().FileIn(*name + String(kProfileExtension));
  // The callback makes the profile before anything on the drive changes.
  uint64_t size = 0;
  void* buffer = nullptr;
  if (path) callback_(kUserProfileSave, &size, &buffer);
  const std::unique_ptr<void, PoolDeleter> owned(buffer);
  if (!path || buffer == nullptr || size == 0) {
    Tell(str::kProfileSaveFailed);
    return;
  }
  bool written = false;
  if (!WriteProfileFile(*path, ByteSpan(static_cast<const uint8_t*>(buffer), size), written)) {
    Tell(str::kProfileNtfs);
    return;
  }
  DebugPrint(u"profile: saved %s, %d bytes", *path, written ? size : 0);
  if (written) {
    TellSaved(*path);
  } else {
    Tell(str::kProfileSaveFailed);
  }
}

void ProfilePage::SaveSettingsText() {
  const std::optional<String> name = AskName(str::kProfileExportQuestion);
  if (!name) return;
  const PageRecord* root = gui::FindPageByFormIdAndGuid(kRootFormId, gui::kSetupFormSetGuid);
  const std::vector<String> lines = root != nullptr ? gui::CollectSettingLines(*root) : std::vector<String>();
  Time now{};
  Runtime().GetTime(&now, nullptr);
  const ByteVector text = ExportSettingsText(lines, now);
  if (text.empty()) return;
  const std::optional<String> path = browser_.Path().FileIn(*name + String(kSettingsSuffix));
  if (!path) {
    Tell(str::kProfileSaveFailed);
    return;
  }
  bool written = false;
  if (!WriteProfileFile(*path, text, written)) {
    Tell(str::kProfileNtfs);
    return;
  }
  DebugPrint(u"profile: settings written to %s, %d lines", *path, lines.size());
  if (written) {
    TellSaved(*path);
  } else {
    Tell(str::kProfileSaveFailed);
  }
}

void ProfilePage::Run() {
  OpenProfileBrowser();
  dialog_.RunModal();
  dialog_.Close();
}

}  // namespace

ByteVector ExportSettingsText(const std::vector<String>& lines, const Time& now) {
  if (lines.empty()) return {};
  String text(1, u'\xFEFF');
  text +=
      Format(u"[%02d/%02d/%02d %02d:%02d:%02d]\r\n", now.year, now.month, now.day, now.hour, now.minute, now.second);
  for (const String& line : lines) text += line + u"\r\n";
  ByteVector bytes(text.size() * sizeof(char16_t));
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return bytes;
}

}  // namespace tools

Status RunUserProfilePage(void* callback) {
  if (callback == nullptr) return EFI_INVALID_PARAMETER;
  DebugPrint(u"profile: the page opens");
  {
    tools::ProfilePage page(reinterpret_cast<UserProfileCallback>(callback));
    page.Run();
  }
  gui::ShowBasePageAgain();
  return EFI_SUCCESS;
}

}  // namespace foyer
