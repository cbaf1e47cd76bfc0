#include "postboot/boot/boot_menu.h"

#include <algorithm>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

namespace foyer {

std::vector<BootPopupItem> BootPopupItems;
uint32_t BootPopupEntryCount = 0;
bool BootPopupNone = false;
uint16_t ChosenBootEntry = 0;

namespace {

constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};
constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kBootNowCount{u"BootNowCount", "052E6EB0-F240-42C5-8309-45874545C6B4"_guid};

// The popup's text geometry, and how many entries are looked at when "BootNowCount" cannot be read back.
constexpr size_t kBootPopupRows = 31;
constexpr size_t kBootPopupColumns = 100;
constexpr uint16_t kUnreadBootNowCount = 2;

size_t EntriesOf(const BootOptionRecord& record) { return record.IsLegacy() ? record.MemberCount() : 1; }

// The edited order's first (list count) entries, or nothing without a cache.
std::optional<std::vector<uint16_t>> CachedBootOrder() {
  VariableCache* cache = CurrentValues();
  if (cache == nullptr || !cache->Contains(kBootOrderVariable)) return std::nullopt;
  const ByteSpan bytes = cache->Value(kBootOrderVariable);
  std::vector<uint16_t> order(std::min(bytes.size() / sizeof(uint16_t), BootOptions.Count()));
  CopyBytes(MutableBytesAt(order.data(), order.size() * sizeof(uint16_t)), bytes);
  return order;
}

// The records in walking order. In order mode a disabled position stands for the first record the order lacks.
std::vector<const BootOptionRecord*> WalkRecords(EntryWalk walk) {
  std::vector<const BootOptionRecord*> records;
  if (walk == EntryWalk::List) {
    for (const BootOptionRecord& record : BootOptions.records) records.push_back(&record);
    return records;
  }
  auto order = CachedBootOrder();
  if (!order) return records;
  for (uint16_t& number : *order) {
    if (number != BootOrderDisabledMarker) continue;
    for (const BootOptionRecord& record : BootOptions.records) {
      if (std::find(order->begin(), order->end(), record.number) == order->end()) {
        number = record.number;
        break;
      }
    }
  }
  for (const uint16_t number : *order) {
    if (const BootOptionRecord* record = FindBootOption(number)) records.push_back(record);
  }
  return records;
}

struct EntryPlace {
  const BootOptionRecord* record = nullptr;
  size_t member = 0;
};

EntryPlace FindEntry(uint16_t entry, EntryWalk walk) {
  size_t first = 0;
  for (const BootOptionRecord* record : WalkRecords(walk)) {
    const size_t count = EntriesOf(*record);
    if (entry < first + count) return {record, entry - first};
    first += count;
  }
  return {};
}

// Gives the options their display names, once; the engine's announcement of setup does it where there is one.
void EnterSetupOnce() {
  if (&SignalSetupEntered != nullptr) {
    SignalSetupEntered();
    return;
  }
  static bool entered = false;
  if (std::exchange(entered, true)) return;
  RunHook(HOOK_SETUP_ENTERED);
}

}  // namespace

size_t CountPopupEntries() {
  size_t count = 0;
  for (const BootOptionRecord& record : BootOptions.records) count += EntriesOf(record);
  return count;
}

bool IsBootOptionExcluded(const BootOptionRecord& record, bool checkOrder) {
  if (!checkOrder) return !record.IsActive();
  const auto order = CachedBootOrder();
  return !order || std::find(order->begin(), order->end(), record.number) == order->end();
}

bool IsLegacyMemberExcluded(const BootOptionRecord& record, size_t member, bool checkOrder) {
  if (!checkOrder && !record.IsActive()) return true;
  if (checkOrder && IsBootOptionExcluded(record, true)) return true;
  VariableCache* cache = CurrentValues();
  if (cache == nullptr || !cache->Contains(kLegacyDevOrderVariable)) return true;
  const ByteSpan order = cache->Value(kLegacyDevOrderVariable);
  const auto group = LegacyGroupAt(order, record.groupOffset);
  if (!group) return true;
  if (!checkOrder) {
    return member < group->EntryCount() && LegacyGroupEntry(order, *group, member) == BootOrderDisabledMarker;
  }
  if (member >= record.MemberCount()) return true;
  // A disabled entry carries the device's index under its marker, and does not count.
  for (size_t i = 0; i < group->EntryCount(); ++i) {
    if (LegacyGroupEntry(order, *group, i) == record.members[member].bbsIndex) return false;
  }
  return true;
}

bool IsPopupEntryHidden(uint16_t entry, EntryWalk walk, bool checkOrder) {
  if (walk == EntryWalk::Order && !CachedBootOrder()) return true;
  const EntryPlace place = FindEntry(entry, walk);
  if (place.record == nullptr) return false;
  if (place.record->IsLegacy()) return IsLegacyMemberExcluded(*place.record, place.member, checkOrder);
  return IsBootOptionExcluded(*place.record, checkOrder);
}

const String* GetPopupEntryName(uint16_t entry, EntryWalk walk) {
  const EntryPlace place = FindEntry(entry, walk);
  if (place.record == nullptr || place.record->IsHidden()) return nullptr;
  if (place.record->IsLegacy()) return &place.record->members[place.member].name;
  return &place.record->description;
}

Status BootPopupEntry(uint16_t entry) {
  RunHook(HOOK_BEFORE_BOOT_OVERRIDE);
  if (BootOptions.Empty()) return EFI_NOT_FOUND;
  const EntryPlace place = FindEntry(entry, EntryWalk::List);
  if (place.record == nullptr) return EFI_OUT_OF_RESOURCES;
  // A legacy entry is one device of its group, which goes first.
  if (place.record->IsLegacy() && Failed(PrioritizeBbsEntry(*place.record, place.member))) return EFI_UNSUPPORTED;

  const uint16_t number = place.record->number;
  const DevicePath path = place.record->devicePath;
  const ByteVector data = place.record->optionalData;
  WriteVariableAs(kBootCurrent, kVolatileRuntime, number);
  const Status status = LaunchDevicePath(&path, data, true);
  WriteVariable(kBootCurrent, kVolatileRuntime, {});
  return status;
}

Status BuildBootPopupList() {
  EnterSetupOnce();
  DropSavedGraphics();
  const auto count = static_cast<uint16_t>(CountPopupEntries());
  WriteVariableAs(kBootNowCount, kVolatileBoot, count);
  TRY(BuildVariableCache(OptimalDefaults()));
  ScreenRows = kBootPopupRows;
  ScreenColumns = kBootPopupColumns;
  ListBootPopupItems(ReadVariableAs<uint16_t>(kBootNowCount).ValueOr(kUnreadBootNowCount));
  return EFI_SUCCESS;
}

void ListBootPopupItems() { ListBootPopupItems(static_cast<uint16_t>(CountPopupEntries())); }

void ListBootPopupItems(uint16_t count) {
  BootPopupItems.clear();
  BootPopupEntryCount = count;
  for (uint16_t entry = 0; entry < count; ++entry) {
    const String* name = GetPopupEntryName(entry, EntryWalk::List);
    if (name != nullptr && !IsPopupEntryHidden(entry, EntryWalk::List, false)) {
      BootPopupItems.push_back({*name, entry});
    }
  }
  BootPopupNone = BootPopupItems.empty();
  if (BootPopupNone) BootPopupEntryCount = 1;
}

void ChooseDefaultBootEntry() {
  const auto value = ReadVariableAlloc(kBootOrder);
  if (value) {
    for (size_t at = 0; at + sizeof(uint16_t) <= value->size(); at += sizeof(uint16_t)) {
      const uint16_t number = ReadAt<uint16_t>(*value, at).ValueOr(0);
      size_t first = 0;
      for (const BootOptionRecord& record : BootOptions.records) {
        if (record.number == number && record.IsActive() && !record.IsHidden() && EntriesOf(record) > 0) {
          ChosenBootEntry = static_cast<uint16_t>(first);
          return;
        }
        first += EntriesOf(record);
      }
    }
  }
  ChosenBootEntry = 0;
  SetupRequested = true;
}

void BootSelectedPopupEntry() {
  const bool nothingBootable = std::all_of(BootOptions.records.begin(), BootOptions.records.end(),
                                           [](const BootOptionRecord& record) { return record.attributes == 0; });
  if (nothingBootable) {
    SetupRequested = true;
    return;
  }
  if (SetupRequested) return;
  BootPopupEntry(ChosenBootEntry);
}

Status ShowBootPopupThroughPostMenu() {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->DisplayMenu == nullptr) return EFI_NOT_FOUND;
  ClearTextScreen(kDefaultTextAttribute);

  // Item numbers are entry numbers: an entry that is not shown keeps its place with the hidden text.
  const size_t entries = BootPopupEntryCount;
  std::vector<PostMenuItem> items(entries + 1, PostMenuItem{});
  for (PostMenuItem& item : items) item.text = PostMenuItem::kHiddenText;
  for (const BootPopupItem& item : BootPopupItems) {
    if (item.entry < entries) items[item.entry].text = NewStringAllLanguages(EngineHiiHandle, item.name);
  }
  items.back().text = str::kEnterSetup;

  uint16_t selection = 0;
  ChosenBootEntry = 0;
  const Status shown = post->DisplayMenu(EngineHiiHandle, str::kBootMenuTitle, str::kBootMenuLegend, items.data(),
                                         static_cast<uint16_t>(items.size()), &selection);
  if (shown == EFI_ABORTED) RunHook(HOOK_BEFORE_BOOT_OPTION);
  if (Failed(shown) || selection > entries) {
    ChooseDefaultBootEntry();
  } else if (selection == entries) {
    SetupRequested = true;
  } else {
    ChosenBootEntry = selection;
  }

  if (!SetupRequested) {
    ScreenColumns = PostTextGeometry.columns;
    ScreenRows = PostTextGeometry.rows;
    SelectTextMode();
    SetPrintWindow(0, 0, ScreenRows - 1, ScreenColumns);
  }
  BootFlowValue = kBootFlowNone;
  return WriteBootFlowVariable(kBootFlowNone);
}

}  // namespace foyer
