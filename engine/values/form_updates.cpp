#include "engine/values/form_updates.h"

#include <algorithm>
#include <optional>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_storage.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"

namespace foyer {

uint64_t ListGeneration = 0;

namespace {

constexpr HiiNotifyType kWatched[] = {HiiNotifyType::NewPack, HiiNotifyType::RemovePack, HiiNotifyType::AddPack};

std::vector<HiiNotification> queue;
std::vector<HiiHandle> reloadList;
std::vector<uint16_t> pageMoves;  // by page number before the latest rebuild
Handle registrations[std::size(kWatched)] = {};
bool processing = false;

bool ParseExists() { return !Forms().formSetRecords.empty(); }

// A handle whose form set setup shows.
bool IsListed(HiiHandle handle) {
  const auto key = reinterpret_cast<uint64_t>(handle);
  const EngineForms& forms = Forms();
  return std::any_of(forms.formSetRecords.begin(), forms.formSetRecords.end(),
                     [key](const FormSetRecord& record) { return record.handle == key; });
}

bool IsShown(HiiHandle handle) {
  const std::vector<HiiHandle>& shown = ShownHandleList();
  return std::find(shown.begin(), shown.end(), handle) != shown.end();
}

// Whether the handle's latest change is one that setup has to apply. A package that is gone, or never was a setup
// form set, changes nothing.
bool Concerns(const HiiNotification& latest) {
  if (IsListed(latest.handle)) return true;
  if (latest.type == HiiNotifyType::RemovePack) return false;
  const Bytes package = GetFormsPackage(latest.handle);
  if (package.empty()) return false;
  return !ShownHandleList().empty() ||
         IsSetupFormSetClass(OpcodeAt(ByteSpan(package.data(), package.size()), sizeof(HiiPackageHeader)));
}

Status EFIAPI OnHiiPackageNotify(HiiPackageType, const Guid*, const HiiPackageHeader*, HiiHandle handle,
                                 HiiNotifyType type) {
  // Only queued here: the lists change when the setup loop asks.
  if (!ParseExists()) return EFI_SUCCESS;
  if (type == HiiNotifyType::NewPack && !ShownHandleList().empty() && !IsShown(handle)) {
    ShownHandleList().push_back(handle);
    if (Forms().shownHandleList) Forms().shownHandleList->push_back(handle);
  }
  queue.push_back({handle, type});
  return EFI_SUCCESS;
}

struct Identity {
  uint64_t handle;
  uint32_t storeId;
  Guid guid;
  String name;
  bool operator==(const Identity&) const = default;
};

std::vector<Identity> Identities() {
  std::vector<Identity> identities;
  for (uint32_t index = 0; index < VariableCount(); ++index) {
    const VariableRecord* variable = FindVariableRecord(index);
    identities.push_back({variable->handle, variable->storeId, variable->guid, variable->Name()});
  }
  return identities;
}

Bytes Copy(ByteSpan value) { return Bytes::Copy(value).ValueOr(Bytes()); }

// Pages are known by their form set's handle and form id; their numbers are where the parse put them.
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
    // The same number when it still serves the same form, else wherever that form went.
    if (old < after.size() && after[old] == before[old]) {
      moves[old] = static_cast<uint16_t>(old);
      continue;
    }
    const auto found = std::find(after.begin(), after.end(), before[old]);
    if (found != after.end()) moves[old] = static_cast<uint16_t>(found - after.begin());
  }
  return moves;
}

// The lists again from the database; each variable keeps its entries in all caches by what it is, not where it was.
// The variables that appeared are listed in `added`, with empty entries. Refresh events never see half-built lists.
Status RebuildLists(std::vector<uint32_t>& added) {
  const RaisedTpl quiet(TPL_CALLBACK);
  const std::vector<Identity> before = Identities();
  std::vector<uint64_t> listed;
  for (const FormSetRecord& record : Forms().formSetRecords) listed.push_back(record.handle);
  std::optional<VariableCache> current = TakeCache(CacheKind::Current);
  std::optional<VariableCache> optimal = TakeCache(CacheKind::OptimalDefaults);
  std::optional<VariableCache> failSafe = TakeCache(CacheKind::FailSafeDefaults);
  std::optional<VariableCache> stored = TakeStoredValueSnapshot();
  const std::vector<PageIdentity> pagesBefore = PageIdentities();

  const Status parsed = ParseAllFormSets();
  ++ListGeneration;
  pageMoves = MapPages(pagesBefore, PageIdentities());
  if (Failed(parsed)) return parsed;
  for (const FormSetRecord& record : Forms().formSetRecords) {
    if (record.handle != 0 && std::find(listed.begin(), listed.end(), record.handle) == listed.end())
      reloadList.push_back(reinterpret_cast<HiiHandle>(record.handle));
  }

  const std::vector<Identity> after = Identities();
  std::vector<bool> taken(before.size());
  VariableCache newCurrent, newOptimal, newFailSafe, newStored;
  for (VariableCache* cache : {&newCurrent, &newOptimal, &newFailSafe, &newStored}) cache->Resize(after.size());
  const auto move = [](std::optional<VariableCache>& from, VariableCache& to, uint32_t old, uint32_t index) {
    if (from && from->Contains(old)) to.Entry(index) = std::move(from->Entry(old));
  };
  for (uint32_t index = 0; index < after.size(); ++index) {
    std::optional<uint32_t> old;
    for (uint32_t i = 0; i < before.size() && !old; ++i) {
      if (!taken[i] && before[i] == after[index]) old = i;
    }
    if (old) {
      taken[*old] = true;
      move(current, newCurrent, *old, index);
      move(optimal, newOptimal, *old, index);
      move(failSafe, newFailSafe, *old, index);
      move(stored, newStored, *old, index);
      continue;
    }
    added.push_back(index);
  }
  if (stored) RestoreStoredValueSnapshot(std::move(newStored));
  if (current) InstallCache(CacheKind::Current, std::move(newCurrent));
  if (optimal) InstallCache(CacheKind::OptimalDefaults, std::move(newOptimal));
  if (failSafe) InstallCache(CacheKind::FailSafeDefaults, std::move(newFailSafe));
  return EFI_SUCCESS;
}

Status Reparse() {
  std::vector<uint32_t> added;
  TRY(RebuildLists(added));
  // A new variable starts from what is stored, and its defaults from that too, under its questions' defaults.
  for (const uint32_t index : added) {
    Bytes value = ReadVariableByIndex(index);
    RememberStoredValue(index, ByteSpan(value.data(), value.size()));
    for (VariableCache* cache : {OptimalDefaults(), FailSafeDefaults()}) {
      if (cache != nullptr) cache->Entry(index) = Copy(ByteSpan(value.data(), value.size()));
    }
    if (VariableCache* values = CurrentValues()) values->Entry(index) = std::move(value);
  }
  ApplyAddedVariableDefaults(added);
  if (CurrentValues() != nullptr) ReloadCacheEntry(*CurrentValues(), kDynamicPageCountVariable);
  {
    // The parse knows nothing of the values: the DISABLE_IFs are weighed again over them.
    const ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
    RefreshAllPageConditions();
  }
  // Form-level requests go on acting on the form shown, wherever the parse put it.
  if (const uint16_t moved = PageNumberAfterRebuild(static_cast<uint16_t>(CurrentFormPage)); moved != kNoPage)
    CurrentFormPage = moved;
  if (RebindPagesToQuestions != nullptr) RebindPagesToQuestions();
  return EFI_SUCCESS;
}

}  // namespace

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

Status ProcessHiiNotifications() {
  if (processing) return EFI_NOT_READY;
  processing = true;
  // While SendForm shows forms, only its form sets' changes are taken; the others wait for the outer setup.
  const bool filtered = !ShownHandleList().empty();
  std::vector<HiiNotification> taken, kept;
  for (const HiiNotification& node : queue) (!filtered || IsShown(node.handle) ? taken : kept).push_back(node);
  queue = std::move(kept);
  // A handle's latest change is what the database holds now; the earlier ones of the same handle are folded in.
  bool concerns = false;
  for (auto node = taken.rbegin(); node != taken.rend() && !concerns; ++node) {
    const bool latest =
        std::none_of(taken.rbegin(), node, [&](const HiiNotification& later) { return later.handle == node->handle; });
    concerns = latest && Concerns(*node);
  }
  const Status status = concerns ? Reparse() : EFI_NOT_FOUND;
  processing = false;
  return status;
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
