#include "postboot/boot/special_actions.h"

#include <algorithm>
#include <functional>

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/setup_database.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "engine/values/form_browser.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/health/driver_health.h"
#include "postboot/post/post_screen.h"
#include "postboot/security/drive_security.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "textui/browser/application.h"
#include "textui/browser/frame_layout.h"
#include "textui/dialogs/message_box.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr VariableName kSystemAccessName{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};
constexpr uint8_t kPostTextAttribute = 0x0F;
constexpr uint32_t kActionCodeMask = 0xFF;

void RequestRedraw() {
  if (ActiveApplication != nullptr) ActiveApplication->redraw = 1;
}

// A reset is already due: the changes are saved with it instead of booting, and setup ends.
void SaveAndLeaveForReset() {
  const bool saved = SaveChangesAndReset();
  if (ActiveApplication != nullptr) ActiveApplication->exitRequested = saved ? 1 : 0;
}

// Nothing boots while the boot flow keeps the machine in setup, nor while the user keeps unsaved changes.
bool MayBoot() {
  if (StayInSetup) return false;
  if (!UnsavedValuesFlag) return true;
  const SetupConfirmation ask{str::kSaveValuesTitle, str::kSaveValuesText};
  return SaveChangedVariables(&ask);
}

// The booted image finds the console as POST left it.
void PutConsoleBackForBoot() {
  UnsavedValuesFlag = false;
  RequestRedraw();
  ClearTextScreen(kDefaultTextAttribute);
  if (PostTextGeometry.rows != 0 && PostTextGeometry.columns != 0) {
    SetPrintWindow(0, 0, PostTextGeometry.rows - 1, PostTextGeometry.columns);
  }
  if (SimpleTextOutputProtocol* console = System().conOut) {
    console->EnableCursor(console, false);
    console->SetAttribute(console, kPostTextAttribute);
    console->ClearScreen(console);
  }
  SelectTextMode();
}

// One boot attempt, with what must hold around it.
bool Attempt(const std::function<Status()>& boot, bool keepPostOutput) {
  const SpecialQuestionBootScope booting;
  PostOutputEnabled = true;
  const bool booted = Succeeded(boot());
  if (!keepPostOutput) PostOutputEnabled = false;
  RunHook(HOOK_AFTER_BOOT_ATTEMPT);
  RefreshSystemAccessVariable();
  return booted;
}

bool BootSpecialFile(const SpecialControlRecord& entry) {
  ScreenBuffer* snapshot = SaveScreenSnapshot();
  if (ResetRequiredFlag) {
    FreeScreenSnapshot(snapshot);
    SaveAndLeaveForReset();
    return true;
  }
  if (!MayBoot()) {
    FreeScreenSnapshot(snapshot);
    return false;
  }
  PutConsoleBackForBoot();
  bool attempted = false, booted = false;
  if ((entry.flags & special_flag::kBootFile) != 0) {
    attempted = true;
    booted = Attempt([&] { return BootFirmwareVolumeFile(entry.variable); }, true);
  }
  if (!booted && (entry.flags & special_flag::kBootFilePath) != 0) {
    // The paths are copied out of the packed record, whose text may lie at an odd address.
    String paths;
    for (size_t i = 0; i < std::size(entry.filePaths) && entry.filePaths[i] != u'\0'; ++i) {
      paths.push_back(entry.filePaths[i]);
    }
    for (size_t start = 0; start <= paths.size() && !booted;) {
      const size_t end = std::min(paths.find(u'|', start), paths.size());
      if (end > start) {
        attempted = true;
        const String path = paths.substr(start, end - start);
        booted = Attempt([&] { return BootFileFromAnyVolume(path); }, false);
      }
      start = end + 1;
    }
  }
  SelectFrameLayout();
  if (attempted && !booted) {
    RestoreScreenSnapshot(snapshot);
    MessageDescriptor warning;
    warning.title = str::kWarningTitle;
    warning.text = str::kShellSecureBootWarning;
    ShowMessageBoxWait(warning, static_cast<uint8_t>(ButtonType::kOk));
  } else {
    FreeScreenSnapshot(snapshot);
    if (booted) RequestRedraw();
  }
  return true;
}

void BootEntry(uint16_t entry) {
  if (ResetRequiredFlag) {
    SaveAndLeaveForReset();
    return;
  }
  if (!MayBoot()) return;
  PutConsoleBackForBoot();
  Attempt([&] { return BootPopupEntry(entry); }, false);
  SelectFrameLayout();
}

}  // namespace

void RefreshSystemAccessVariable() {
  for (uint32_t index = 0; index < VariableCount(); ++index) {
    const VariableRecord* variable = FindVariableRecord(index);
    if (variable != nullptr && variable->guid == kSystemAccessName.guid && variable->HasName(kSystemAccessName.name)) {
      RefreshVariable(index);
    }
  }
}

bool RunSpecialControlAction(const ControlRecord& control) {
  const SpecialControlRecord* special = nullptr;
  const uint16_t n = GetConditionCompareValue(control, &special);
  if (n == kNotSpecial || special == nullptr) return false;
  const SpecialControlRecord entry = *special;  // the table may move while a device boots
  if ((entry.flags & special_flag::kHasKind) == 0) return BootSpecialFile(entry);
  switch (static_cast<SpecialAction>(entry.kind)) {
    case SpecialAction::kBootEntry: BootEntry(n); return true;
    case SpecialAction::kActionCode:
      if (gui::RunActionCodeRequest != nullptr) gui::RunActionCodeRequest(n & kActionCodeMask);
      return true;
    case SpecialAction::kFormSetCallback:
      InvokeConfigAccessCallback(reinterpret_cast<HiiHandle>(control.handle), n, n);
      return false;
    case SpecialAction::kLegacyGroup: {
      SelectLegacyGroupOption(n);
      const BootOptionRecord* group = SelectedLegacyOption();
      const auto members = static_cast<uint16_t>(group != nullptr ? group->MemberCount() : 0);
      SetVariableValue(kLegacyGroupSizeVariable, 0, sizeof(members), &members);
      return false;
    }
    case SpecialAction::kDrivePage: RefreshHddSecurityPage(n); return false;
    case SpecialAction::kDriverHealthList: SaveDriverHealthControllerCount(n); return false;
    case SpecialAction::kDriverHealthAction:
      RunDriverHealthAction(const_cast<ControlRecord*>(&control), n);
      return false;
    case SpecialAction::kDynamicPageGroup: SelectDynamicPageGroup(n); return false;
  }
  return false;
}

}  // namespace foyer
