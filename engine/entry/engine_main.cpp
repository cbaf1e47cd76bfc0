#include "engine/entry/engine_main.h"

#include "engine/forms/setup_database.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "engine/upcalls.h"
#include "engine/values/first_boot.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_storage.h"
#include "platform/base/format.h"
#include "platform/services/protocol.h"
#include "platform/uefi/console.h"
#include "strings/foyer/engine.h"

namespace foyer {
namespace {

constexpr StringView kTitleLine = u"Foyer Setup Utility - (C) %04x The Foyer authors";
constexpr StringView kVersionLine = u"Version %x.%02x.%04x. (C) %04x The Foyer authors";

// This build's version. The year's decimal digits are written as hexadecimal ones, so that "%04x" prints them.
constexpr uint32_t kBuildMajor = 1;
constexpr uint32_t kBuildMinor = 0;
constexpr uint32_t kBuildNumber = 1;
constexpr uint32_t kBuildYear = 0x2026;

Status RegisterOwnStrings(Handle image) {
  void* list = nullptr;
  TRY(Boot().OpenProtocol(image, &HiiPackageListProtocol::kGuid, &list, image, nullptr, OpenAttribute::GetProtocol));
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  return database->NewPackageList(database, &static_cast<HiiPackageListProtocol*>(list)->header, nullptr,
                                  &EngineHiiHandle);
}

}  // namespace

Status SetupEngineMain(Handle image, SystemTable* systemTable) {
  AttachToFirmware(image, systemTable);
  if (RunEngineEntryHook() == kEngineVetoed) return EFI_UNSUPPORTED;

  // The machine must boot even without its texts.
  RegisterOwnStrings(image);
  SetSetupTitleStrings();

  // Nothing of setup works without the forms known at build time.
  if (const Status loaded = LoadSetupDatabase(); Failed(loaded)) return ShutdownEngine(loaded);
  SetScreenStringIds();
  TRY(BuildVariableCache());
  // Drivers keep the Form Browser they first find, so ours must be there before they look.
  InstallEngineFormBrowser();
  // Forms that drivers change while setup runs are folded into its lists.
  RegisterFormPackageNotify();
  // Expression defaults of a first boot are evaluated when the platform says so, even if nobody enters setup.
  RegisterFirstBootDefaultsNotify();

  RunHook(HOOK_ENGINE_STARTED);
  return EFI_SUCCESS;
}

void WithdrawEngine() {
  UnregisterFormPackageNotify();
  UnregisterFirstBootDefaultsNotify();
  UninstallEngineFormBrowser();
}

Status ShutdownEngine(Status status) {
  ShutdownSetupData();
  FreeGlyphWidthCache();
  if (SimpleTextOutputProtocol* console = System().conOut) {
    console->Reset(console, false);
    console->ClearScreen(console);
    console->EnableCursor(console, false);
  }
  return status;
}

void FillTitleVersionStrings() {
  for (const LanguageRecord& language : LanguageList) {
    const Result<String> version = GetHiiStringForLanguage(EngineHiiHandle, language.code, str::kVersionLine);
    if (!version) return;
    String line = *version;
    // The board's own firmware version, when it tells one, stands in the line; else this build's.
    if (FormatFirmwareVersion == nullptr || Failed(FormatFirmwareVersion(line))) {
      line = Format(*version, kBuildMajor, kBuildMinor, kBuildNumber, kBuildYear);
    }
    SetStringForLanguage(EngineHiiHandle, str::kVersionLine, language.code, line);
    const Result<String> title = GetHiiStringForLanguage(EngineHiiHandle, language.code, str::kSetupTitle);
    if (!title) return;
    SetStringForLanguage(EngineHiiHandle, str::kSetupTitle, language.code, Format(*title, kBuildYear));
  }
}

void SetSetupTitleStrings() {
  const std::string supported = GetSupportedLanguages(EngineHiiHandle);
  for (std::string_view list = supported; !list.empty();) {
    const std::string_view language = NextLanguageCode(list);
    SetStringForLanguage(EngineHiiHandle, str::kSetupTitle, language, kTitleLine);
    SetStringForLanguage(EngineHiiHandle, str::kVersionLine, language, kVersionLine);
  }
}

}  // namespace foyer
