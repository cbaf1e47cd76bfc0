#include "engine/values/form_browser.h"

#include <algorithm>
#include <memory>

#include "engine/entry/engine_main.h"
#include "engine/entry/post_status.h"
#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/lists.h"
#include "engine/forms/refresh_events.h"
#include "engine/forms/setup_database.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/defaults.h"
#include "engine/values/first_boot.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_storage.h"
#include "platform/base/format.h"
#include "platform/base/hex.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/values.h"

namespace foyer {

bool SetupActiveFlag = false;
bool SpecialQuestionBootActive = false;

namespace {

constexpr size_t kMaxOffsetDigits = 2 * sizeof(uint32_t);
constexpr size_t kMaxWidthDigits = 2 * sizeof(uint64_t);
constexpr StringView kOffsetKey = u"OFFSET=";
constexpr StringView kWidthKey = u"&WIDTH=";
constexpr StringView kValueKey = u"&VALUE=";

std::vector<HiiHandle> shownHandles;
FormBrowser2Protocol browser{};

// Everything a parse and a setup run leave in the engine's globals.
struct SetupContextRecord {
  EngineForms forms;
  ParseBuffers building;
  ExpressionData expressions;
  std::unique_ptr<LoadOptionListsSetAside> loadOptions;
  std::vector<Guid> pageGuids;
  std::optional<VariableCache> current, optimal, failSafe, snapshot;
  std::vector<HiiHandle> shown;
  std::vector<CallbackContext> contexts;
  std::vector<HiiNotification> notifications;
  Bytes savedLanguage;
  uint32_t currentFormPage;
  bool configCallActive, callbackActive, valueChanged, unsavedValues, settingsChanged, changesSaved, resetRequired,
      setupActive;
};
std::vector<std::unique_ptr<SetupContextRecord>> contextStack;

// The engine's flags and current form page: the outer setup's are kept, and the inner one starts from clear ones.
void SaveEngineState(SetupContextRecord& record) {
  record.currentFormPage = std::exchange(CurrentFormPage, kFirstFormPage);
  record.configCallActive = std::exchange(ConfigCallActive, false);
  record.callbackActive = std::exchange(CallbackActive, false);
  record.valueChanged = std::exchange(ValueChangedFlag, false);
  record.unsavedValues = std::exchange(UnsavedValuesFlag, false);
  record.settingsChanged = std::exchange(SettingsChangedFlag, false);
  record.changesSaved = std::exchange(ChangesSavedFlag, false);
  record.resetRequired = std::exchange(ResetRequiredFlag, false);
  record.setupActive = SetupActiveFlag;
}

void RestoreEngineState(const SetupContextRecord& record) {
  CurrentFormPage = record.currentFormPage;
  ConfigCallActive = record.configCallActive;
  CallbackActive = record.callbackActive;
  ValueChangedFlag = record.valueChanged;
  UnsavedValuesFlag = record.unsavedValues;
  SettingsChangedFlag = record.settingsChanged;
  ChangesSavedFlag = record.changesSaved;
  // A reset that the inner setup asked for stays pending.
  ResetRequiredFlag = ResetRequiredFlag || record.resetRequired;
  SetupActiveFlag = record.setupActive;
}

struct Block {
  uint32_t offset;
  uint64_t width;
};

// A hex field of at most `maxDigits` right after `key` at the start of the text.
std::optional<uint64_t> ParseOffsetWidthValue(StringView& text, StringView key, size_t maxDigits) {
  if (!text.starts_with(key)) return std::nullopt;
  text.remove_prefix(key.size());
  const size_t digits = CountHexDigits(text);
  if (digits == 0 || digits > maxDigits) return std::nullopt;
  const uint64_t value = LoadLittleEndian(HexTextToBytesLE(text.substr(0, digits)));
  text.remove_prefix(digits);
  return value;
}

std::optional<Block> ParseNextConfigBlock(StringView& text) {
  const auto offset = ParseOffsetWidthValue(text, kOffsetKey, kMaxOffsetDigits);
  if (!offset) return std::nullopt;
  const auto width = ParseOffsetWidthValue(text, kWidthKey, kMaxWidthDigits);
  if (!width) return std::nullopt;
  return Block{static_cast<uint32_t>(*offset), *width};
}

std::optional<uint32_t> ChooseVariable(const Guid* guid, const char16_t* name) {
  const CallbackContext* context = CurrentCallbackContext();
  const uint64_t contextHandle = context != nullptr ? reinterpret_cast<uint64_t>(context->handle) : 0;
  if (guid == nullptr) {
    if (context == nullptr) return std::nullopt;
    const auto isBufferStore = [contextHandle](const VariableRecord* variable) {
      return variable != nullptr && variable->handle == contextHandle &&
             (variable->storageFlags & (storage_flag::kNameValue | storage_flag::kNoStorage)) == 0;
    };
    if (isBufferStore(FindVariableRecord(context->variable))) return context->variable;
    // A question without storage of its form set (a goto, an action) names none: the form set's first buffer
    // store is the default one.
    for (uint32_t index = 0; index < VariableCount(); ++index) {
      if (isBufferStore(FindVariableRecord(index))) return index;
    }
    return std::nullopt;
  }
  if (name == nullptr) return std::nullopt;
  std::optional<uint32_t> last;
  for (uint32_t index = 0; index < VariableCount(); ++index) {
    const VariableRecord* variable = FindVariableRecord(index);
    if (variable == nullptr || variable->guid != *guid || !variable->HasName(name) ||
        (variable->storageFlags & storage_flag::kNameValue) != 0)
      continue;
    if (variable->handle == contextHandle) return index;
    last = index;
  }
  return last;
}

// One block of the cached copy as configuration text, without the header (and, for the first block, without the "&"
// after it). Only cached bytes are read.
Result<String> BlockToConfigText(HiiConfigRoutingProtocol& routing, StringView header, const Block& block,
                                 ByteSpan cached, bool first) {
  if (block.offset > cached.size() || block.width > cached.size() - block.offset) return EFI_INVALID_PARAMETER;
  String request(header);
  AppendOffsetWidth(request, block.offset, block.width);
  char16_t* configuration = nullptr;
  const char16_t* progress = nullptr;
  TRY(routing.BlockToConfig(&routing, request.c_str(), cached.data(), cached.size(), &configuration, &progress));
  const PoolPtr<char16_t> owner(configuration);
  StringView text = ViewOf(configuration);
  if (!text.starts_with(header)) return EFI_DEVICE_ERROR;
  text.remove_prefix(header.size());
  if (first && text.starts_with(u"&")) text.remove_prefix(1);
  return String(text);
}

// The caller's text up to its terminator, reading no further than its size.
StringView GivenText(const char16_t* results, size_t size) {
  if (results == nullptr) return {};
  const size_t room = size / sizeof(char16_t);
  size_t length = 0;
  while (length < room && results[length] != u'\0') ++length;
  return StringView(results, length);
}

Status Retrieve(const VariableRecord& variable, ByteSpan cached, StringView header, size_t* size, char16_t* results) {
  if ((variable.storageFlags & storage_flag::kNameValue) != 0) return EFI_UNSUPPORTED;
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  // A request may come in the caller's buffer; only what lies within its size is read.
  String request;
  if (*size != 0) {
    const StringView given = GivenText(results, *size);
    if (const size_t at = given.find(kOffsetKey); at != StringView::npos) request = String(given.substr(at));
  }
  String answer;
  StringView rest = request;
  for (bool first = true;; first = false) {
    Block block{0, cached.size()};
    if (!rest.empty()) {
      if (const auto parsed = ParseNextConfigBlock(rest)) block = *parsed;
    }
    answer += TRY(BlockToConfigText(*routing, header, block, cached, first));
    // The next block follows the VALUE of this one in the request.
    const size_t value = rest.find(kValueKey);
    if (value == StringView::npos) break;
    rest.remove_prefix(value);
    const size_t next = rest.find(kOffsetKey);
    if (next == StringView::npos) break;
    rest.remove_prefix(next);
  }
  const size_t needed = (answer.size() + 1) * sizeof(char16_t);
  const size_t given = *size;
  *size = needed;
  if (given < needed || results == nullptr) return EFI_BUFFER_TOO_SMALL;
  CopyTerminated(std::span<char16_t>(results, given / sizeof(char16_t)), answer);
  return EFI_SUCCESS;
}

// The legacy order is edited for the option chosen before the callback: that option is found again in the boot
// list as it is now, and the driver's bytes become the order from its start.
Status StoreLegacyOrderFromBrowser(const Block& block, ByteSpan value) {
  if (ReselectLegacyOption == nullptr || !ReselectLegacyOption()) return EFI_NOT_FOUND;
  return SetLegacyOrderBytes(value.first(static_cast<size_t>(block.width)));
}

Status Store(uint32_t index, const VariableRecord& variable, size_t cachedSize, StringView text) {
  if ((variable.storageFlags & storage_flag::kNameValue) != 0) return EFI_UNSUPPORTED;
  const size_t room = std::max<size_t>(variable.size, cachedSize);
  struct Edit {
    Block block;
    ByteVector value;
  };
  // The whole text is read before anything is stored, so that a bad block leaves the copy as it was.
  std::vector<Edit> edits;
  size_t at = text.find(kOffsetKey);
  if (at == StringView::npos) return EFI_INVALID_PARAMETER;
  while (at != StringView::npos) {
    StringView rest = text.substr(at);
    const auto block = ParseNextConfigBlock(rest);
    if (!block || !rest.starts_with(kValueKey)) return EFI_INVALID_PARAMETER;
    rest.remove_prefix(kValueKey.size());
    // Offset and width come from the driver: both are checked against the variable without adding them.
    if (block->width == 0 || block->width > room || block->offset > room - block->width) return EFI_INVALID_PARAMETER;
    const size_t digits = CountHexDigits(rest);
    if (digits == 0 || digits > 2 * block->width) return EFI_INVALID_PARAMETER;
    ByteVector value = HexTextToBytesLE(rest.substr(0, digits));
    value.resize(static_cast<size_t>(block->width));  // a short value is zero-extended
    edits.push_back({*block, std::move(value)});
    rest.remove_prefix(digits);
    const size_t next = rest.find(kOffsetKey);
    at = next == StringView::npos ? next : text.size() - rest.size() + next;
  }
  for (const Edit& edit : edits) {
    if (index == kLegacyDevOrderVariable) {
      TRY(StoreLegacyOrderFromBrowser(edit.block, edit.value));
    } else {
      TRY(SetVariableValue(index, edit.block.offset, static_cast<uint32_t>(edit.block.width), edit.value.data()));
    }
  }
  return EFI_SUCCESS;
}

// The dynamic-page and driver-health counts that other drivers read, as the restored setup has them.
void WriteDynamicPageVariables() {
  struct Mirror {
    VariableName variable;
    uint32_t index;  // the cached variable whose first bytes are written, or none
    size_t size;
  };
  const Mirror mirrors[] = {
      {{u"DynamicPageDeviceCount", "DD616C5C-7CFC-41DC-B8D9-CD24F6BB3A5D"_guid}, kDynamicPageDeviceCountVariable, 2},
      {{u"DynamicPageGroupClass", "551941E5-0011-4D7F-83ED-E462CBABCCC9"_guid}, kDynamicPageGroupClassVariable, 14},
      {{u"DriverHealthCount", "7459A7D4-6533-4480-BBA7-79E25A4443C9"_guid}, kDriverHealthCountVariable, 8},
      {{u"DriverHlthEnable", "0885F288-418C-4BE1-A6AF-8BAD61DA08FE"_guid}, kDriverHealthEnableVariable, 8},
      {{u"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid}, kDriverHealthControlCountVariable, 8},
  };
  const EngineForms& forms = Forms();
  WriteVariableAs(VariableName{u"DynamicPageCount", DynamicPageCountGuid}, kVolatileBoot, forms.dynamicPageCount);
  WriteVariableAs(VariableName{u"DynamicPageGroupCount", "537F1F99-6FC4-40B5-80B2-390B0753C4D0"_guid}, kVolatileBoot,
                  forms.dynamicPageGroupCount);
  const VariableCache* current = CurrentValues();
  for (const Mirror& mirror : mirrors) {
    ByteVector value(mirror.size);
    if (current != nullptr) CopyBytes(value, current->Value(mirror.index));
    WriteVariable(mirror.variable, kVolatileBoot, value);
  }
}

void ShowUnsupported() { ShowEngineMessageBox(OwnText(str::kSendFormTitle), OwnText(str::kSendFormText), kOkButton); }

}  // namespace

std::vector<HiiHandle>& ShownHandleList() { return shownHandles; }

size_t SetupContextDepth() { return contextStack.size(); }

Status PushSetupContext() {
  auto record = std::make_unique<SetupContextRecord>();
  // The outer events read the outer lists, which are set aside: they are made again when those come back.
  CloseRefreshEvents();
  record->forms = std::exchange(Forms(), EngineForms());
  record->building = std::exchange(Building(), ParseBuffers());
  // The outer run's private IFR copies hold its option lists and conditions; the inner run makes its own.
  record->expressions = TakeExpressionData();
  // The inner run reads the options afresh; the outer one's, with the choices made in them, come back after it.
  if (SetAsideLoadOptionLists != nullptr) record->loadOptions = SetAsideLoadOptionLists();
  record->pageGuids = std::exchange(PageGuidTable(), {});
  record->current = TakeCache(CacheKind::Current);
  record->optimal = TakeCache(CacheKind::OptimalDefaults);
  record->failSafe = TakeCache(CacheKind::FailSafeDefaults);
  record->snapshot = TakeStoredValueSnapshot();
  record->shown = std::exchange(shownHandles, {});
  record->contexts = TakeCallbackContexts();
  record->notifications = TakeHiiNotifications();
  record->savedLanguage = TakeSavedLanguageValue();
  SaveEngineState(*record);
  contextStack.push_back(std::move(record));
  return EFI_SUCCESS;
}

Status PopSetupContext() {
  if (contextStack.empty()) return EFI_NOT_FOUND;
  std::unique_ptr<SetupContextRecord> record = std::move(contextStack.back());
  contextStack.pop_back();
  Forms() = std::move(record->forms);
  Building() = std::move(record->building);
  RestoreExpressionData(std::move(record->expressions));
  record->loadOptions.reset();
  PageGuidTable() = std::move(record->pageGuids);
  RestoreCache(CacheKind::Current, std::move(record->current));
  RestoreCache(CacheKind::OptimalDefaults, std::move(record->optimal));
  RestoreCache(CacheKind::FailSafeDefaults, std::move(record->failSafe));
  RestoreStoredValueSnapshot(std::move(record->snapshot));
  shownHandles = std::move(record->shown);
  RestoreCallbackContexts(std::move(record->contexts));
  RestoreHiiNotifications(std::move(record->notifications));
  RestoreSavedLanguageValue(std::move(record->savedLanguage));
  RestoreEngineState(*record);
  RecreateRefreshEvents();
  WriteDynamicPageVariables();
  return EFI_SUCCESS;
}

Status SendForm(std::span<const HiiHandle> handles) {
  if (handles.empty()) return EFI_INVALID_PARAMETER;  // with no other effect on a running setup
  const bool nested = SetupActiveFlag;
  if (nested && Failed(PushSetupContext())) {
    ShowUnsupported();
    return EFI_UNSUPPORTED;
  }
  // The options that this run reads go when it ends. A boot attempt that an application's SendForm interrupts goes
  // on with the lists it had, as a setup under this one gets its own lists back.
  std::unique_ptr<LoadOptionListsSetAside> outerLists =
      !nested && SetAsideLoadOptionLists != nullptr ? SetAsideLoadOptionLists() : nullptr;
  const auto closing = [nested, &outerLists](Status result) {
    if (ResetRequiredFlag && !nested && contextStack.empty()) {
      RunHook(HOOK_BEFORE_RESET);
      ResetSystem(ResetType::Cold);
    }
    if (HiiNotificationsPending()) DropHiiNotifications();
    FreeVariableSnapshot();
    shownHandles.clear();
    Forms().shownHandleList.reset();
    if (FreeBootOptionLists != nullptr) FreeBootOptionLists();
    outerLists.reset();
    // The outer run's options come back with its context.
    if (nested) PopSetupContext();
    return result;
  };

  for (const HiiHandle handle : handles) {
    if (!GetFormsPackage(handle).empty()) shownHandles.push_back(handle);
  }
  if (shownHandles.empty()) return closing(EFI_NOT_FOUND);
  // The setup that runs now parses these form sets only.
  Forms().shownHandleList = shownHandles;
  // A POST screen that never ran is set up now, and only then.
  if (!nested && PostScreenInitialised != nullptr && InitPostScreen != nullptr && !PostScreenInitialised())
    InitPostScreen();
  if (CurrentValues() == nullptr) BuildVariableCache();

  const ApplicationTpl application;
  // A nested setup reads the options afresh; the outer one's are set aside with its context.
  if (EnumerateBootOptions != nullptr) EnumerateBootOptions();
  if (!nested) FillTitleVersionStrings();
  const PostStatus status = GetPostStatus();
  Status result = EFI_NOT_FOUND;
  {
    // What the caller's screen showed comes back when the setup ends, whichever way it ends.
    const std::unique_ptr<ScreenSetAside> screen =
        SetAsideScreenForSetup != nullptr ? SetAsideScreenForSetup(nested) : nullptr;
    const bool wasActive = std::exchange(SetupActiveFlag, true);
    if (GuiStart != nullptr) result = GuiStart();
    SetupActiveFlag = wasActive;
  }
  if (!nested) SetPostStatus(status);
  return closing(result);
}

Status BrowserCallback(size_t* size, char16_t* results, bool retrieve, const Guid* storeGuid,
                       const char16_t* storeName) {
  if (!CallbackActive && !ConfigCallActive) return EFI_UNSUPPORTED;
  if (size == nullptr || (*size != 0 && results == nullptr)) return EFI_INVALID_PARAMETER;
  const auto index = ChooseVariable(storeGuid, storeName);
  if (!index) return storeGuid == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
  const VariableRecord* variable = FindVariableRecord(*index);
  if (variable == nullptr) return EFI_SUCCESS;
  if (storeGuid == nullptr) {
    const CallbackContext* context = CurrentCallbackContext();
    if (variable->handle != reinterpret_cast<uint64_t>(context->handle)) return EFI_NOT_FOUND;
  }
  const Bytes cached = CopyCachedVariable(*index);
  if (cached.empty()) return EFI_SUCCESS;
  if (retrieve) {
    const String header = TRY(GetConfigHeader(*variable));
    const Status status = Retrieve(*variable, ByteSpan(cached.data(), cached.size()), header, size, results);
    DebugPrint(u"setup browser data read of %s -> %r", variable->Name(), status);
    return status;
  }
  // A store reads only the driver's blocks, so the engine's own variables, which no package list declares, take one.
  // A driver's text to store is terminated; a size, when it gives one, bounds the reading too.
  const StringView text = *size != 0 ? GivenText(results, *size) : ViewOf(results);
  const Status status = Store(*index, *variable, cached.size(), text);
  // Only where the blocks lie: a store's bytes may hold secrets.
  DebugPrint(u"setup browser data set of %s %s -> %r", variable->Name(), text.substr(0, text.find(kValueKey)), status);
  return status;
}

void SetScreenStringIds() {
  ScreenStringRecord& screen = Database().screen;
  screen.setupTitle = str::kSetupTitle;
  screen.versionLine = str::kVersionLine;
  screen.helpTitle = str::kHelpTitle;
}

void SignalSetupEntered() {
  constexpr uint32_t kEnteringType = 4, kEnteringValue = 0x0302900C;
  constexpr uint32_t kProgressType = 1, kSetupEnteredValue = 0x03050007;
  static bool entered = false;
  ReportStatusCodeSimple(kEnteringType, kEnteringValue);
  if (std::exchange(entered, true)) return;
  SignalNamedEvent(kFirstBootDefaultsWritten);
  RunHook(HOOK_SETUP_ENTERED);
  const PostStatus status = GetPostStatus();
  if ((status == PostStatus::POST_STATUS_SETUP || status == PostStatus::POST_STATUS_GRAPHICAL_SETUP) &&
      SelectGraphicsMode1024 != nullptr)
    SelectGraphicsMode1024(HandleProtocol<GraphicsOutputProtocol>(System().consoleOutHandle));
  SignalNamedEvent(kFirstBootDefaultsWritten);
  ReportStatusCodeSimple(kProgressType, kSetupEnteredValue);
}

void ShutdownSetupData() {
  // A handshake run again by an image that setup booted shows its setup over the running one's data.
  const uint64_t depth = HandshakeNestingDepth != nullptr ? HandshakeNestingDepth() : 0;
  if (shownHandles.empty() && (depth > 2 || (depth == 2 && SpecialQuestionBootActive))) return;
  if (Forms().pages.Present()) CallAllPageCallbacks(EngineAction::FormClose);
  FreeVariableCache();
  FreeVariableSnapshot();
  FreeCache(CacheKind::OptimalDefaults);
  FreeCache(CacheKind::FailSafeDefaults);
  TakeSavedLanguageValue();
  if (shownHandles.empty()) DropHiiNotifications();
  FreeParsedSetupData();
}

FormBrowser2Protocol& EngineFormBrowser() {
  browser.SendForm = Efi([](FormBrowser2Protocol*, HiiHandle* handles, size_t count, const Guid*, uint16_t,
                            const ScreenDescriptor*, BrowserActionRequest*) -> Status {
    if (handles == nullptr || count == 0) return EFI_INVALID_PARAMETER;
    return SendForm({handles, count});
  });
  browser.BrowserCallback =
      Efi([](FormBrowser2Protocol*, size_t* size, char16_t* results, Boolean retrieve, const Guid* guid,
             const char16_t* name) { return BrowserCallback(size, results, retrieve, guid, name); });
  return browser;
}

namespace {
Handle browserHandle = nullptr;
}  // namespace

void UninstallEngineFormBrowser() {
  if (browserHandle != nullptr) UninstallProtocol(std::exchange(browserHandle, nullptr), browser);
}

void RemoveOtherFormBrowser() {
  const std::vector<Handle> others = LocateHandles<FormBrowser2Protocol>();
  if (others.size() != 1) return;
  if (auto* other = HandleProtocol<FormBrowser2Protocol>(others[0])) UninstallProtocol(others[0], *other);
}

Status InstallEngineFormBrowser() {
  RemoveOtherFormBrowser();
  return InstallProtocol(browserHandle, EngineFormBrowser());
}

}  // namespace foyer
