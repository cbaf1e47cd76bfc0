#include "engine/values/form_updates.h"

#include <algorithm>
#include <optional>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/lists.h"
#include "engine/forms/refresh_events.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"

namespace foyer {

uint64_t ListGeneration = 0;
bool HiiNotificationsProcessed = false;

namespace {

constexpr HiiNotifyType kWatched[] = {HiiNotifyType::NewPack, HiiNotifyType::RemovePack, HiiNotifyType::AddPack};

std::vector<HiiNotification> queue;  // in arrival order
std::vector<HiiHandle> reloadList;
std::vector<uint16_t> pageMoves;  // by page number before the latest update
Handle registrations[std::size(kWatched)] = {};
bool processing = false;
HiiHandle replacedHandle = nullptr;  // while a form set is between its remove and its add

// The form the graphical setup showed when its form set went: opened again, or its parent, once the lists settle.
struct ShownPageRemoved {
  uint64_t handle = 0;
  uint16_t formId = 0;
};
std::optional<ShownPageRemoved> shownPageRemoved;
uint16_t formToReopen = kNoPage;

bool ParseExists() { return !Forms().formSetRecords.empty(); }

uint64_t KeyOf(HiiHandle handle) { return reinterpret_cast<uint64_t>(handle); }

// A handle that some form-set record of the lists has, whether or not its pages are still there.
bool IsListed(HiiHandle handle) {
  const EngineForms& forms = Forms();
  return std::any_of(forms.formSetRecords.begin(), forms.formSetRecords.end(),
                     [handle](const FormSetRecord& record) { return record.handle == KeyOf(handle); });
}

bool IsShown(HiiHandle handle) {
  const std::vector<HiiHandle>& shown = ShownHandleList();
  return std::find(shown.begin(), shown.end(), handle) != shown.end();
}

bool SendFormShowsForms() { return !ShownHandleList().empty(); }

// The forms package that the notification hands over, or the one the database holds for the handle.
Bytes CopyFormsPackage(const HiiPackageHeader* package, HiiHandle handle, uint64_t* exportedSize) {
  if (package != nullptr && package->type == HiiPackageType::Forms && package->length > sizeof(HiiPackageHeader)) {
    const ByteSpan bytes = BytesAt(package, package->length);
    if (OpOf(OpcodeAt(bytes, sizeof(HiiPackageHeader))) == IfrOp::FormSet) return Bytes::Copy(bytes).ValueOr(Bytes());
  }
  return GetFormsPackage(handle, exportedSize);
}

Status EFIAPI OnHiiPackageNotify(HiiPackageType, const Guid*, const HiiPackageHeader* package, HiiHandle handle,
                                 HiiNotifyType type) {
  // Only queued here: the lists change when the setup loop asks.
  if (!ParseExists()) return EFI_SUCCESS;
  if (type == HiiNotifyType::NewPack && SendFormShowsForms() && !IsShown(handle)) {
    ShownHandleList().push_back(handle);
    if (Forms().shownHandleList) Forms().shownHandleList->push_back(handle);
  }
  HiiNotification node{handle, type};
  if (type != HiiNotifyType::RemovePack) node.package = CopyFormsPackage(package, handle, &node.exportedSize);
  queue.push_back(std::move(node));
  return EFI_SUCCESS;
}

// Pages are known by their form set's handle and form id.
struct PageIdentity {
  uint64_t handle;
  uint16_t formId;
  bool operator==(const PageIdentity&) const = default;
};

std::vector<PageIdentity> PageIdentities() {
  std::vector<PageIdentity> pages;
  const PageList& list = Forms().pages;
  for (uint32_t number = 0; list.Present() && number < list.Count(); ++number) {
    const PageRecord* page = list.Page(static_cast<uint16_t>(number));
    pages.push_back(page != nullptr && page->ServesForm() ? PageIdentity{page->handle, page->formId} : PageIdentity{});
  }
  return pages;
}

std::vector<uint16_t> MapPages(const std::vector<PageIdentity>& before, const std::vector<PageIdentity>& after) {
  std::vector<uint16_t> moves(before.size(), kNoPage);
  for (size_t old = 0; old < before.size(); ++old) {
    if (before[old].handle == 0) continue;
    if (old < after.size() && after[old] == before[old]) {
      moves[old] = static_cast<uint16_t>(old);
      continue;
    }
    const auto found = std::find(after.begin(), after.end(), before[old]);
    if (found != after.end()) moves[old] = static_cast<uint16_t>(found - after.begin());
  }
  return moves;
}

size_t RecordIndexOf(HiiHandle handle) {
  const auto& records = Forms().formSetRecords;
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i].handle == KeyOf(handle)) return i;
  }
  return SIZE_MAX;
}

bool InHandleArray(HiiHandle handle) {
  const std::vector<HiiHandle>& handles = Forms().handles;
  return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

bool HasLivePages(HiiHandle handle) {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 1; pages.Present() && number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && page->handle == KeyOf(handle)) return true;
  }
  return false;
}

// The package to parse: the one given, else what the database holds now; it must be a well-formed setup form set.
Result<Bytes> UsablePackage(HiiHandle handle, Bytes given, uint64_t* exportedSize) {
  Bytes package = given.empty() ? GetFormsPackage(handle, exportedSize) : std::move(given);
  if (package.empty()) return EFI_NOT_FOUND;
  const ByteSpan bytes(package.data(), package.size());
  TRY(ValidateFormsPackage(bytes));
  if (!IsSetupFormSetClass(OpcodeAt(bytes, sizeof(HiiPackageHeader)))) return EFI_UNSUPPORTED;
  return package;
}

}  // namespace

Status CoalesceHiiNotifications() {
  if (queue.empty()) return EFI_NOT_FOUND;
  // Each handle's nodes fold into what its last ones say, for the database holds only the latest state: a form set
  // that came and went is nothing, one that arrived is added with its latest package, a listed one that was replaced
  // is removed and added again, and one that went is removed. While SendForm shows forms, the other handles wait.
  const bool filtered = SendFormShowsForms();
  std::vector<HiiNotification> folded;
  std::vector<HiiHandle> seen;
  for (size_t i = 0; i < queue.size(); ++i) {
    const HiiHandle handle = queue[i].handle;
    if (filtered && !IsShown(handle)) {
      folded.push_back(std::move(queue[i]));
      continue;
    }
    if (std::find(seen.begin(), seen.end(), handle) != seen.end()) continue;
    seen.push_back(handle);
    std::vector<HiiNotification*> nodes;
    for (size_t j = i; j < queue.size(); ++j) {
      if (queue[j].handle == handle) nodes.push_back(&queue[j]);
    }
    const auto latest = [&](HiiNotifyType type) -> HiiNotification* {
      for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        if ((*node)->type == type) return *node;
      }
      return nullptr;
    };
    HiiNotification* last = nodes.back();
    HiiNotification* remove = latest(HiiNotifyType::RemovePack);
    HiiNotification* newPack = latest(HiiNotifyType::NewPack);
    // The latest package the handle was given, by a new or an add pack.
    HiiNotification* carrier = last->type != HiiNotifyType::RemovePack ? last : nullptr;
    if (!IsListed(handle)) {
      if (carrier == nullptr) continue;  // gone again, or never seen
      if (newPack == nullptr && !filtered) continue;
      folded.push_back({handle, newPack != nullptr ? HiiNotifyType::NewPack : HiiNotifyType::AddPack,
                        std::move(carrier->package), carrier->exportedSize});
      continue;
    }
    if (remove != nullptr) folded.push_back({handle, HiiNotifyType::RemovePack});
    if (carrier != nullptr) {
      folded.push_back({handle, HiiNotifyType::AddPack, std::move(carrier->package), carrier->exportedSize});
    }
  }
  queue = std::move(folded);
  return EFI_SUCCESS;
}

Status ResizeVariableCaches(HiiHandle handle, uint32_t previousCount) {
  const uint32_t count = VariableCount();
  if (count > previousCount) {
    for (const CacheKind kind : {CacheKind::Current, CacheKind::OptimalDefaults, CacheKind::FailSafeDefaults}) {
      if (VariableCache* cache = FindCache(kind)) cache->Resize(count);
    }
    if (std::optional<VariableCache> snapshot = TakeStoredValueSnapshot()) {
      snapshot->Resize(count);
      RestoreStoredValueSnapshot(std::move(snapshot));
    }
    // A new variable starts from what is stored, and its defaults from that too, under its questions' defaults.
    std::vector<uint32_t> added;
    for (uint32_t index = previousCount; index < count; ++index) {
      added.push_back(index);
      Bytes value = ReadVariableByIndex(index);
      const ByteSpan bytes(value.data(), value.size());
      RememberStoredValue(index, bytes);
      for (VariableCache* cache : {OptimalDefaults(), FailSafeDefaults()}) {
        if (cache != nullptr && cache->Contains(index)) cache->Entry(index) = Bytes::Copy(bytes).ValueOr(Bytes());
      }
      if (VariableCache* values = CurrentValues(); values != nullptr && values->Contains(index))
        values->Entry(index) = std::move(value);
    }
    ApplyAddedVariableDefaults(added);
  }
  {
    // The parse knows nothing of the values: the form set's DISABLE_IFs are weighed again over them.
    const ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
    RefreshPageConditionsOfHandle(handle);
  }
  EngineForms& forms = Forms();
  for (uint32_t number = 1; forms.pages.Present() && number < forms.pages.Count(); ++number) {
    PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || page->handle != KeyOf(handle)) continue;
    if ((page->flags & page_flag::kDynamicTopLevel) != 0 && page->parentPage == kRootPage)
      page->parentPage = forms.dynamicPageParent;
  }
  if (shownPageRemoved) {
    // The form the user was on, where it came back; else the page that lists the drivers' form sets.
    formToReopen = forms.dynamicPageParent;
    for (uint32_t number = 1; forms.pages.Present() && number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      if (page != nullptr && page->handle == shownPageRemoved->handle && page->formId == shownPageRemoved->formId) {
        formToReopen = static_cast<uint16_t>(number);
        break;
      }
    }
    shownPageRemoved.reset();
  }
  return EFI_SUCCESS;
}

void QueueFormSetReload(HiiHandle handle) {
  if (std::find(reloadList.begin(), reloadList.end(), handle) == reloadList.end()) reloadList.push_back(handle);
}

Status ReparseFormSet(size_t record) {
  EngineForms& forms = Forms();
  // Refresh events run at TPL_CALLBACK; they must never see half-built lists.
  const RaisedTpl quiet(TPL_CALLBACK);
  // The present blocks stay while the new ones are built from copies of them.
  Bytes pages = std::move(forms.pageBlock);
  Bytes variables = std::move(forms.variableBlock);
  Bytes formSets = std::move(forms.formSetBlock);
  const auto restoreUnbuilt = [&] {
    if (forms.pageBlock.empty()) forms.pageBlock = std::move(pages);
    if (forms.variableBlock.empty()) forms.variableBlock = std::move(variables);
    if (forms.formSetBlock.empty()) forms.formSetBlock = std::move(formSets);
    Building().Clear();
  };
  if (const Status prepared = PrepareReparseBuffers(); Failed(prepared)) {
    restoreUnbuilt();
    return prepared;
  }
  const Status parsed = ParseFormSet(record);
  if (parsed == EFI_SUCCESS) IncrementDynamicPageCount();
  Status built = BuildFormSetGuidList();
  if (Succeeded(built)) built = BuildVariableList();
  if (Succeeded(built)) built = BuildPageList();
  if (Failed(built)) {
    restoreUnbuilt();
    return built;
  }
  HideReservedForms();
  return parsed;
}

Status AddFormSetAtRuntime(HiiHandle handle, Bytes package) {
  EngineForms& forms = Forms();
  if (forms.formSetRecords.empty()) return EFI_NOT_FOUND;
  if (InHandleArray(handle)) return UpdateFormSetAtRuntime(handle, std::move(package));
  uint64_t exportedSize = 0;
  Bytes usable = TRY(UsablePackage(handle, std::move(package), &exportedSize));
  forms.handles.push_back(handle);
  FormSetRecord added;
  added.package = std::move(usable);
  added.handle = KeyOf(handle);
  added.exportedSize = exportedSize;
  ReadFormSetClass(added);
  // The root's record stays last, for its index means "no form set" to the lookups.
  forms.formSetRecords.insert(forms.formSetRecords.end() - 1, std::move(added));
  const uint32_t before = VariableCount();
  const Status parsed = ReparseFormSet(forms.formSetRecords.size() - 2);
  if (parsed == EFI_OUT_OF_RESOURCES) return parsed;
  ResizeVariableCaches(handle, before);
  QueueFormSetReload(handle);
  return EFI_SUCCESS;
}

Status RemoveFormSetAtRuntime(HiiHandle handle) {
  EngineForms& forms = Forms();
  if (forms.formSetRecords.empty() || !forms.pages.Present()) return EFI_NOT_FOUND;
  const RaisedTpl quiet(TPL_CALLBACK);
  std::optional<Guid> guid;
  bool removed = false, dynamic = false;
  for (uint32_t number = 1; number < forms.pages.Count(); ++number) {
    PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || page->handle != KeyOf(handle)) continue;
    if (!guid) {
      if (const FormSetGuidEntry* entry = forms.formSets.Entry(page->formSetIndex)) guid = entry->guid;
    }
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      ControlRecord* control = forms.controls.At(page->ControlOffset(i));
      if (control == nullptr) continue;
      if ((control->flags & control_flag::kRefreshEvent) != 0) CloseControlRefreshEvents(*control);
      // A free slot for the controls that come back; it points into no package, which goes below.
      control->handle = 0;
      control->opcode = 0;
      control->condition = 0;
      control->flags = 0;
    }
    if ((page->flags & page_flag::kRefreshGroup) != 0) ClosePageRefreshEvent(*page);
    if (number == CurrentFormPage && ReopenFormPage != nullptr) shownPageRemoved = {page->handle, page->formId};
    dynamic = dynamic || (page->flags & page_flag::kDynamicTopLevel) != 0;
    page->handle = kRemovedPageHandle;
    removed = true;
  }
  const size_t index = RecordIndexOf(handle);
  if (index != SIZE_MAX) {
    FormSetRecord& record = forms.formSetRecords[index];
    record.classCode = 0;
    record.subclass = 0;
    record.exportedSize = 0;
    record.parsed = false;
    record.package = Bytes();
  }
  const std::vector<Guid>& known = PageGuidTable();
  if (guid && !(*guid == DriverHealthClassGuid) && dynamic &&
      std::find(known.begin(), known.end(), *guid) == known.end())
    DecrementDynamicPageCount();
  return removed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

Status UpdateFormSetAtRuntime(HiiHandle handle, Bytes package) {
  EngineForms& forms = Forms();
  if (forms.formSetRecords.empty()) return EFI_NOT_FOUND;
  if (!InHandleArray(handle)) return AddFormSetAtRuntime(handle, std::move(package));
  uint64_t exportedSize = 0;
  Bytes usable = TRY(UsablePackage(handle, std::move(package), &exportedSize));
  // Forms replaced without a remove first: the old pages give up their slots now.
  if (HasLivePages(handle)) {
    RemoveFormSetAtRuntime(handle);
    forms.dynamicUpdateActive = true;
    replacedHandle = handle;
  }
  size_t index = RecordIndexOf(handle);
  if (index == SIZE_MAX) {
    // Listed at the parse, but its form set was left out then.
    const auto& handles = forms.handles;
    index = static_cast<size_t>(std::find(handles.begin(), handles.end(), handle) - handles.begin());
    if (index + 1 >= forms.formSetRecords.size()) return EFI_NOT_FOUND;
  }
  FormSetRecord& record = forms.formSetRecords[index];
  record.package = std::move(usable);
  record.handle = KeyOf(handle);
  if (exportedSize != 0) record.exportedSize = exportedSize;
  record.parsed = false;
  ReadFormSetClass(record);
  const uint32_t before = VariableCount();
  const Status parsed = ReparseFormSet(index);
  if (parsed == EFI_OUT_OF_RESOURCES) return parsed;
  ResizeVariableCaches(handle, before);
  return EFI_SUCCESS;
}

Status FinishDynamicUpdate() {
  EngineForms& forms = Forms();
  const HiiHandle replaced = std::exchange(replacedHandle, nullptr);
  const bool active = std::exchange(forms.dynamicUpdateActive, false);
  if (!forms.pages.Present() || forms.formSetRecords.empty()) return EFI_UNSUPPORTED;
  if (active && replaced != nullptr) ResizeVariableCaches(replaced, VariableCount());
  // What was not put back is gone for good.
  for (uint32_t number = 1; number < forms.pages.Count(); ++number) {
    PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && page->handle == kRemovedPageHandle) page->handle = kEmptyPageHandle;
  }
  return EFI_SUCCESS;
}

Status RegisterFormPackageNotify() {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  for (size_t i = 0; i < std::size(kWatched); ++i) {
    if (registrations[i] != nullptr) continue;
    TRY(database->RegisterPackageNotify(database, HiiPackageType::Forms, nullptr, OnHiiPackageNotify, kWatched[i],
                                        &registrations[i]));
  }
  return EFI_SUCCESS;
}

void UnregisterFormPackageNotify() {
  auto* database = LocateProtocol<HiiDatabaseProtocol>();
  for (Handle& registration : registrations) {
    if (database != nullptr && registration != nullptr) database->UnregisterPackageNotify(database, registration);
    registration = nullptr;
  }
}

bool HiiNotificationsPending() { return !queue.empty(); }

bool HiiNotificationPassActive() { return processing; }

Status ProcessHiiNotifications() {
  if (processing) return EFI_NOT_READY;
  if (!ParseExists()) {
    queue.clear();
    return EFI_NOT_FOUND;
  }
  processing = true;
  CoalesceHiiNotifications();
  const std::vector<PageIdentity> pagesBefore = PageIdentities();
  // While SendForm shows forms, only its form sets' changes are taken; the others wait for the outer setup.
  const bool filtered = SendFormShowsForms();
  std::vector<HiiNotification> taken, kept;
  for (HiiNotification& node : queue) (!filtered || IsShown(node.handle) ? taken : kept).push_back(std::move(node));
  queue = std::move(kept);
  EngineForms& forms = Forms();
  bool changed = false;
  for (HiiNotification& node : taken) {
    switch (node.type) {
      case HiiNotifyType::NewPack:
        if (forms.dynamicUpdateActive && replacedHandle != nullptr) FinishDynamicUpdate();
        changed = Succeeded(AddFormSetAtRuntime(node.handle, std::move(node.package))) || changed;
        break;
      case HiiNotifyType::RemovePack:
        if (forms.dynamicUpdateActive && replacedHandle != nullptr) FinishDynamicUpdate();
        if (Succeeded(RemoveFormSetAtRuntime(node.handle))) {
          changed = true;
          forms.dynamicUpdateActive = true;
          replacedHandle = node.handle;
        }
        break;
      case HiiNotifyType::AddPack:
        changed = Succeeded(UpdateFormSetAtRuntime(node.handle, std::move(node.package))) || changed;
        forms.dynamicUpdateActive = false;
        FinishDynamicUpdate();
        break;
      default: break;
    }
  }
  // A form set that went and did not come back.
  if (forms.dynamicUpdateActive) FinishDynamicUpdate();
  if (changed) {
    ++ListGeneration;
    pageMoves = MapPages(pagesBefore, PageIdentities());
    // Form-level requests go on acting on the form shown, wherever it is now.
    if (const uint16_t moved = PageNumberAfterRebuild(static_cast<uint16_t>(CurrentFormPage)); moved != kNoPage)
      CurrentFormPage = moved;
    if (RebindPagesToQuestions != nullptr) RebindPagesToQuestions();
  }
  // Asked for only once the graphical setup's pages are bound to the new lists; a form put back under its own
  // number is shown on as it is.
  if (const uint16_t reopen = std::exchange(formToReopen, kNoPage);
      reopen != kNoPage && reopen != CurrentFormPage && ReopenFormPage != nullptr)
    ReopenFormPage(reopen);
  HiiNotificationsProcessed = true;
  processing = false;
  return changed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

void DropHiiNotifications() {
  if (ShownHandleList().empty()) {
    queue.clear();
    return;
  }
  std::erase_if(queue, [](const HiiNotification& node) { return IsShown(node.handle); });
}

uint16_t PageNumberAfterRebuild(uint16_t before) { return before < pageMoves.size() ? pageMoves[before] : kNoPage; }

std::vector<HiiHandle> TakeReloadList() { return std::exchange(reloadList, {}); }

std::vector<HiiNotification> TakeHiiNotifications() { return std::exchange(queue, {}); }

void RestoreHiiNotifications(std::vector<HiiNotification> saved) { queue = std::move(saved); }

}  // namespace foyer
