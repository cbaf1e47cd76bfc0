#include "postboot/boot/legacy_groups.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/variable_cache.h"
#include "platform/base/byte_reader.h"
#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_names.h"
#include "strings/foyer/browser.h"

namespace foyer {

namespace {

constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kLegacyDevCount{u"LegacyDev", kLegacyDevOrderName.guid};
constexpr VariableName kLegacyGroup{u"LegacyGroup", kLegacyDevOrderName.guid};

LegacyBiosProtocol* RememberedBios = nullptr;
const BootOptionRecord* SelectedOption = nullptr;
uint16_t SelectedOptionNumber = 0;

bool IsDisabledEntry(uint16_t entry) { return (entry & kLegacyEntryDisabled) == kLegacyEntryDisabled; }

std::vector<uint16_t> ReadOrder(const VariableName& name) {
  std::vector<uint16_t> order;
  const auto bytes = ReadVariableAlloc(name);
  if (!bytes) return order;
  for (size_t i = 0; i + 2 <= bytes->size(); i += 2) order.push_back(ReadAt<uint16_t>(*bytes, i).ValueOr(0));
  return order;
}

void StoreEntry(MutableByteSpan order, const LegacyDevOrderEntry& group, size_t index, uint16_t entry) {
  WriteAt(order, group.EntryOffset(index), entry);
}

// Whether the option stands for the group whose first device has the handle.
bool IsBootOptionOfLegacyGroup(const BootOptionRecord& record, const LegacyDevOrderEntry& group, uint64_t handle) {
  const auto option = ReadVariableAlloc({LoadOptionName(u"Boot", record.number).c_str(), kGlobalVariableGuid});
  if (!option) return true;
  const auto pathLength = ReadAt<uint16_t>(*option, 4);
  const size_t firstSize = record.devicePath.View().size();
  if (!pathLength || *pathLength == firstSize) return true;
  // The option's second path, behind its BBS path, names the device.
  const size_t descriptionEnd = 6 + (Ucs2FromBytes(ByteSpan(*option).subspan(6)).size() + 1) * 2;
  const auto second = Slice(*option, descriptionEnd + firstSize, *pathLength > firstSize ? *pathLength - firstSize : 0);
  const DevicePathProtocol* handlePath = GetHandleDevicePath(reinterpret_cast<Handle>(handle));
  if (handlePath == nullptr) return true;
  const DevicePath device = CloneDevicePath(handlePath);
  if (second && SameBytes(*second, device.View())) return true;
  const uint8_t nodeType = device.View().empty() ? 0 : device.View()[0];
  return !(group.type != nodeType && BbsDeviceType(record) != nodeType);
}

}  // namespace

Result<BbsTable> GetBbsTable() {
  LegacyBiosProtocol* bios = nullptr;
  TRY(LocateLegacyBios(bios));
  uint16_t hddCount = 0, count = 0;
  void* hddInfo = nullptr;
  BbsTableEntry* entries = nullptr;
  TRY(bios->GetBbsInfo(bios, &hddCount, &hddInfo, &count, &entries));
  BbsTable table;
  if (entries != nullptr) table.entries = {entries, count};
  if (hddInfo != nullptr) table.hddInfo = {static_cast<const uint8_t*>(hddInfo), hddCount * hdd_info::kEntrySize};
  return table;
}

uint16_t BbsDeviceType(const BootOptionRecord& record) {
  const auto nodes = record.devicePath.Nodes();
  if (nodes.empty() || nodes[0].kind != kBbsNode) return 0;
  return ReadAt<uint16_t>(nodes[0].Payload(), 0).ValueOr(0);
}

std::optional<LegacyDevOrderEntry> LegacyGroupAt(ByteSpan order, size_t offset) {
  const auto type = ReadAt<uint32_t>(order, offset);
  const auto length = ReadAt<uint16_t>(order, offset + 4);
  if (!type || !length || *length < 2 || *length % 2 != 0) return std::nullopt;
  LegacyDevOrderEntry group{*type, offset, *length};
  if (group.End() > order.size()) return std::nullopt;
  return group;
}

uint16_t LegacyGroupEntry(ByteSpan order, const LegacyDevOrderEntry& group, size_t index) {
  return ReadAt<uint16_t>(order, group.EntryOffset(index)).ValueOr(0);
}

Status LocateLegacyBios(LegacyBiosProtocol*& bios) {
  if (RememberedBios == nullptr) {
    void* found = nullptr;
    const Status located = Boot().LocateProtocol(&LegacyBiosProtocol::kGuid, nullptr, &found);
    if (Failed(located)) {
      bios = nullptr;
      return located;
    }
    RememberedBios = static_cast<LegacyBiosProtocol*>(found);
  }
  bios = RememberedBios;
  return bios != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool IsLegacyDeviceDisabled(const BbsTableEntry& entry) {
  if (entry.deviceHandle == 0) return true;
  const DevicePathProtocol* path = GetHandleDevicePath(reinterpret_cast<Handle>(entry.deviceHandle));
  if (path == nullptr) return true;
  const DevicePath device = CloneDevicePath(path);
  const auto disabled = ReadVariableAlloc(kDisabledDevsVariable);
  if (!disabled) return false;
  for (size_t offset = 0; offset < disabled->size();) {
    const auto listed = DevicePath::Parse(ByteSpan(*disabled).subspan(offset));
    if (!listed) return false;
    if (SameBytes(listed->View(), device.View())) return true;
    offset += listed->View().size();
  }
  return false;
}

namespace {

// The group of the order that a legacy option stands for: of its device type, led by one of its devices. A damaged
// order is an error.
Result<std::optional<LegacyDevOrderEntry>> MatchLegacyGroup(const BbsTable& table, ByteSpan source,
                                                            const BootOptionRecord& record) {
  for (size_t offset = 0; offset < source.size();) {
    const auto group = LegacyGroupAt(source, offset);
    if (!group) return EFI_VOLUME_CORRUPTED;
    offset = group->End();
    if (group->EntryCount() == 0 || group->type != BbsDeviceType(record)) continue;
    const BbsTableEntry* first = table.At(LegacyGroupEntry(source, *group, 0) & 0xFF);
    if (IsBootOptionOfLegacyGroup(record, *group, first != nullptr ? first->deviceHandle : 0)) {
      return std::optional<LegacyDevOrderEntry>(group);
    }
  }
  return std::optional<LegacyDevOrderEntry>();
}

void FillGroupMembers(BootOptionRecord& record, const BbsTable& table, ByteSpan order,
                      const LegacyDevOrderEntry& group) {
  record.members.clear();
  for (size_t i = 0; i < group.EntryCount(); ++i) {
    LegacyGroupMember member;
    member.bbsIndex = LegacyGroupEntry(order, group, i) & 0xFF;
    const BbsTableEntry* device = table.At(member.bbsIndex);
    member.name = device != nullptr ? GetBbsDeviceName(*device, member.bbsIndex, table.hddInfo)
                                    : record.description.substr(0, LegacyGroupMember::kNameLength);
    record.members.push_back(std::move(member));
  }
}

}  // namespace

Status BuildLegacyBootGroups() {
  const BbsTable table = TRY(GetBbsTable());
  uint32_t attributes = kPersistentRuntime;
  const auto stored = ReadVariableAlloc(kLegacyDevOrderName, &attributes);
  const std::vector<uint16_t> bootOrder = ReadOrder(kBootOrder);
  uint16_t legacyCount = 0;
  if (stored && !bootOrder.empty()) {
    ByteVector source(stored->begin(), stored->end());
    ByteVector groups;
    std::vector<uint16_t> newOrder;
    for (const uint16_t number : bootOrder) {
      BootOptionRecord* record = FindBootOption(number);
      if (record == nullptr) continue;
      if (!record->IsLegacy()) {
        newOrder.push_back(number);
        continue;
      }
      const Result<std::optional<LegacyDevOrderEntry>> found = MatchLegacyGroup(table, source, *record);
      if (!found) return found.status();  // nothing is written from a damaged order
      const std::optional<LegacyDevOrderEntry> match = *found;
      if (!match) continue;
      newOrder.push_back(number);
      ++legacyCount;
      const size_t at = groups.size();
      groups.insert(groups.end(), source.begin() + match->offset, source.begin() + match->End());
      LegacyDevOrderEntry copy = *match;
      copy.offset = at;
      record->groupOffset = static_cast<uint16_t>(at);
      const size_t count = copy.EntryCount();
      // A device that "DisabledDevs" no longer lists is enabled again; the disabled ones go behind the others.
      for (size_t i = 0; i < count; ++i) {
        const uint16_t entry = LegacyGroupEntry(groups, copy, i);
        const BbsTableEntry* device = table.At(entry & 0xFF);
        if (IsDisabledEntry(entry) && device != nullptr && !IsLegacyDeviceDisabled(*device)) {
          StoreEntry(groups, copy, i, entry & 0xFF);
        }
      }
      for (size_t i = 0; i < count; ++i) {
        if (!IsDisabledEntry(LegacyGroupEntry(groups, copy, i))) continue;
        size_t j = i + 1;
        while (j < count && IsDisabledEntry(LegacyGroupEntry(groups, copy, j))) ++j;
        if (j == count) break;
        const uint16_t disabled = LegacyGroupEntry(groups, copy, i);
        StoreEntry(groups, copy, i, LegacyGroupEntry(groups, copy, j));
        StoreEntry(groups, copy, j, disabled);
      }
      FillGroupMembers(*record, table, groups, copy);
      WriteAt(MutableByteSpan(source), match->offset, kUsedGroupType);
    }
    WriteVariable(kLegacyDevOrderName, attributes, groups);
    WriteVariable(kBootOrder, kPersistentRuntime, ElementBytes(newOrder));
  }
  WriteVariableAs(kLegacyDevCount, kVolatileBoot, legacyCount);
  BuildLegacyRecoveryGroups();
  return WriteVariableAs(kLegacyGroup, kVolatileBoot, uint16_t{0});
}

void BuildLegacyRecoveryGroups() {
  const Result<BbsTable> table = GetBbsTable();
  const auto stored = ReadVariableAlloc(kLegacyDevOrderName);
  if (!table || !stored) return;
  for (const uint16_t number : ReadOrder(kPlatformRecoveryOrder)) {
    BootOptionRecord* record = FindRecoveryOption(number, RecoveryKind::PlatformRecovery);
    if (record == nullptr || !record->IsLegacy()) continue;
    const Result<std::optional<LegacyDevOrderEntry>> match = MatchLegacyGroup(*table, *stored, *record);
    if (!match) return;
    if (!*match) continue;
    record->groupOffset = static_cast<uint16_t>((*match)->offset);
    FillGroupMembers(*record, *table, *stored, **match);
  }
}

namespace {

void ResetPriorities(const BbsTable& table) {
  for (BbsTableEntry& entry : table.entries) {
    const uint16_t priority = entry.bootPriority;
    if (priority != bbs_priority::kDoNotBoot && priority != bbs_priority::kLowest &&
        priority != bbs_priority::kIgnore) {
      entry.bootPriority = bbs_priority::kUnprioritized;
    }
  }
}

void SetPriority(const BbsTable& table, uint16_t index, uint16_t priority) {
  if (BbsTableEntry* entry = table.At(index)) entry->bootPriority = priority;
}

void AssignGroupBbsPriorities(const BbsTable& table, ByteSpan order, uint16_t& counter,
                              const BootOptionRecord& record) {
  const auto group = LegacyGroupAt(order, record.groupOffset);
  if (!group) return;
  const size_t count = std::min(group->EntryCount(), record.MemberCount());
  for (size_t i = 0; i < group->EntryCount(); ++i) {
    const uint16_t entry = LegacyGroupEntry(order, *group, i);
    if (record.attributes == 0 || IsDisabledEntry(entry)) SetPriority(table, entry & 0xFF, bbs_priority::kDoNotBoot);
  }
  for (size_t i = 0; i < count; ++i) {
    const uint16_t entry = LegacyGroupEntry(order, *group, i);
    if ((entry & kLegacyEntryDisabled) != 0) continue;
    const BbsTableEntry* device = table.At(entry);
    if (device == nullptr || device->bootPriority == bbs_priority::kDoNotBoot || device->bootPriority == 0) continue;
    SetPriority(table, entry, counter++);
  }
}

void NumberBbsPriorities(const BbsTable& table, uint16_t first) {
  const auto order = ReadVariableAlloc(kLegacyDevOrderName);
  if (!order) return;
  for (const uint16_t number : ReadOrder(kBootOrder)) {
    const BootOptionRecord* record = FindBootOption(number);
    if (record == nullptr || !record->IsLegacy()) continue;
    const auto group = LegacyGroupAt(*order, record->groupOffset);
    if (!group) return;
    for (size_t i = 0; i < group->EntryCount(); ++i) {
      const uint16_t entry = LegacyGroupEntry(*order, *group, i);
      if (record->attributes == 0 || IsDisabledEntry(entry)) SetPriority(table, entry & 0xFF, bbs_priority::kDoNotBoot);
    }
    for (size_t i = 0; i < group->EntryCount(); ++i) {
      const uint16_t entry = LegacyGroupEntry(*order, *group, i);
      const BbsTableEntry* device = table.At(entry);
      if ((entry & kLegacyEntryDisabled) == 0 && device != nullptr &&
          device->bootPriority == bbs_priority::kUnprioritized) {
        SetPriority(table, entry, first++);
      }
    }
  }
}

}  // namespace

Status SetBbsPrioritiesForBoot(const BootOptionRecord& record, std::span<const uint16_t> preferred) {
  const BbsTable table = TRY(GetBbsTable());
  const std::vector<uint16_t> bootOrder = ReadOrder(kBootOrder);
  const auto order = ReadVariableAlloc(kLegacyDevOrderName);
  ResetPriorities(table);
  if (!order) return EFI_NOT_FOUND;
  uint16_t counter = 0;
  const auto assign = [&](uint16_t number) {
    const BootOptionRecord* option = FindBootOption(number);
    if (option != nullptr && option->IsLegacy()) AssignGroupBbsPriorities(table, *order, counter, *option);
  };
  if (!preferred.empty()) {
    for (const uint16_t number : preferred) assign(number);
    const size_t before = bootOrder.size() > preferred.size() ? bootOrder.size() - preferred.size() : 0;
    for (size_t i = 0; i < before; ++i) assign(bootOrder[i]);
  } else if (record.IsLegacy()) {
    AssignGroupBbsPriorities(table, *order, counter, record);
  }
  return EFI_SUCCESS;
}

Status PrioritizeBbsEntry(const BootOptionRecord& record, size_t member, bool renumber) {
  const BbsTable table = TRY(GetBbsTable());
  if (member >= record.MemberCount()) return EFI_INVALID_PARAMETER;
  ResetPriorities(table);
  SetPriority(table, record.members[member].bbsIndex, 0);
  if (renumber) NumberBbsPriorities(table, 1);
  return EFI_SUCCESS;
}

// ---------------------------------------------------------------------------------------------------------------
// Setup's legacy-order question

const BootOptionRecord* NthLegacyOption(uint16_t n) {
  uint16_t seen = 0;
  for (const BootOptionRecord& record : BootOptions.records) {
    if (record.IsLegacy() && !record.IsHidden() && seen++ == n) return &record;
  }
  return nullptr;
}

void SelectLegacyGroupOption(uint16_t n) {
  SelectedOption = NthLegacyOption(n);
  if (SelectedOption != nullptr) SelectedOptionNumber = SelectedOption->number;
}

const BootOptionRecord* SelectedLegacyOption() {
  // The lists may have been rebuilt since the choice: find the option again by its number.
  if (SelectedOption == nullptr) return nullptr;
  SelectedOption = FindBootOption(SelectedOptionNumber);
  return SelectedOption;
}

bool ReselectLegacyOption() { return SelectedLegacyOption() != nullptr; }

std::optional<uint16_t> RememberLegacySelection() {
  const BootOptionRecord* record = SelectedLegacyOption();
  if (record == nullptr) return std::nullopt;
  return record->number;
}

std::optional<uint16_t> SelectLegacyOptionByNumber(uint16_t number) {
  const BootOptionRecord* record = FindBootOption(number);
  if (record == nullptr || !record->IsLegacy()) return std::nullopt;
  SelectedOption = record;
  SelectedOptionNumber = number;
  return static_cast<uint16_t>(record->MemberCount());
}

namespace {

// The selected group in the cached order, and the position that the offset names in it.
struct OrderPosition {
  ByteVector order;
  LegacyDevOrderEntry group;
  size_t position = 0;
};

Result<OrderPosition> FindOrderPosition(uint32_t offset) {
  const BootOptionRecord* record = SelectedLegacyOption();
  VariableCache* cache = CurrentValues();
  if (record == nullptr || cache == nullptr) return EFI_NOT_FOUND;
  const ByteSpan cached = cache->Value(kLegacyDevOrderVariable);
  const auto group = LegacyGroupAt(cached, record->groupOffset);
  if (!group || offset < group->EntryOffset(0) || (offset - group->EntryOffset(0)) % 2 != 0) {
    return EFI_INVALID_PARAMETER;
  }
  OrderPosition place{ByteVector(cached.begin(), cached.end()), *group, (offset - group->EntryOffset(0)) / 2};
  if (place.position >= group->EntryCount()) return EFI_INVALID_PARAMETER;
  return place;
}

}  // namespace

Status SetLegacyOrderEntry(uint16_t entry, uint32_t& offset, uint32_t& size, ByteVector& buffer) {
  auto place = TRY(FindOrderPosition(offset));
  MutableByteSpan order(place.order);
  const LegacyDevOrderEntry& group = place.group;
  const size_t count = group.EntryCount();
  const uint16_t marker = BootOrderDisabledMarker;
  const uint16_t old = LegacyGroupEntry(order, group, place.position);
  const auto get = [&](size_t i) { return LegacyGroupEntry(order, group, i); };
  const auto set = [&](size_t i, uint16_t value) { StoreEntry(order, group, i, value); };
  const auto find = [&](uint16_t value) {
    for (size_t i = 0; i < count; ++i) {
      if (get(i) == value) return i;
    }
    return count;
  };
  if (entry == old) {
    // Nothing changes.
  } else if (entry == marker) {
    for (size_t i = place.position; i + 1 < count; ++i) set(i, get(i + 1));
    set(count - 1, marker);
  } else if (old == marker) {
    size_t at = find(entry);
    if (at < count) {
      // Close the gap it leaves, up to the first disabled position, and put it in front of that.
      while (at + 1 < count && get(at + 1) != marker) {
        set(at, get(at + 1));
        ++at;
      }
      set(at, entry);
    } else {
      set(find(marker), entry);
    }
  } else {
    const size_t at = find(entry);
    set(place.position, entry);
    if (at < count) set(at, old);
  }
  offset = 0;
  size = static_cast<uint32_t>(place.order.size());
  buffer = std::move(place.order);
  return EFI_SUCCESS;
}

Status GetAdjacentLegacyOrderEntry(uint32_t offset, bool up, uint16_t& entry) {
  const auto place = TRY(FindOrderPosition(offset));
  const uint16_t marker = BootOrderDisabledMarker;
  const uint16_t current = LegacyGroupEntry(place.order, place.group, place.position);
  if (current == marker) return EFI_NOT_FOUND;
  if (up) {
    entry = LegacyGroupEntry(place.order, place.group, place.position > 0 ? place.position - 1 : 0);
    return EFI_SUCCESS;
  }
  if (place.position + 1 >= place.group.EntryCount()) return EFI_NOT_FOUND;
  const uint16_t next = LegacyGroupEntry(place.order, place.group, place.position + 1);
  if (next == marker) return EFI_NOT_FOUND;
  entry = next;
  return EFI_SUCCESS;
}

}  // namespace foyer

namespace foyer {
namespace {

constexpr Guid kLegacyOrderChangedGroup = "1B6BC809-C986-4937-934F-1EA58622FE50"_guid;

bool IsUsbPath(const DevicePath& path) {
  for (const DevicePathNode& node : path.Nodes()) {
    if (node.kind.type == NodeType::Messaging &&
        (node.kind.subtype == 5 || node.kind.subtype == 15 || node.kind.subtype == 16)) {
      return true;
    }
  }
  return false;
}

bool IsUsbEntry(const BbsTable& table, uint16_t entry) {
  const BbsTableEntry* device = table.At(static_cast<uint16_t>(entry & 0xFF));
  if (device == nullptr || device->deviceHandle == 0) return false;
  return IsUsbDeviceHandle(reinterpret_cast<Handle>(device->deviceHandle));
}

// Whether a group of the default order stands for a group of the current one.
bool DefaultGroupMatches(ByteSpan current, const LegacyDevOrderEntry& group, ByteSpan defaults,
                         const LegacyDevOrderEntry& candidate, const BbsTable& table) {
  if (candidate.type != group.type) return false;
  const auto first = [](ByteSpan order, const LegacyDevOrderEntry& g) {
    return g.EntryCount() != 0 ? LegacyGroupEntry(order, g, 0) : uint16_t{0};
  };
  if (candidate.length != group.length) return first(defaults, candidate) == first(current, group);
  if (group.type == 2) {
    return IsUsbEntry(table, first(defaults, candidate)) == IsUsbEntry(table, first(current, group));
  }
  for (size_t i = 0; i < candidate.EntryCount(); ++i) {
    const uint8_t low = static_cast<uint8_t>(LegacyGroupEntry(defaults, candidate, i));
    bool found = false;
    for (size_t j = 0; j < group.EntryCount() && !found; ++j) {
      found = static_cast<uint8_t>(LegacyGroupEntry(current, group, j)) == low;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

bool IsUsbDeviceHandle(Handle handle) { return handle != nullptr && IsUsbPath(DevicePathOf(handle)); }

std::optional<ByteVector> BuildDefaultLegacyDevOrder(ByteSpan defaults) {
  const Result<BbsTable> table = GetBbsTable();
  if (!table) return std::nullopt;
  const auto stored = ReadVariableAlloc(kLegacyDevOrderName);
  if (!stored || stored->size() != defaults.size()) return std::nullopt;
  const ByteSpan current = *stored;
  ByteVector result;
  for (size_t offset = 0; offset < current.size();) {
    const auto group = LegacyGroupAt(current, offset);
    if (!group) break;
    for (size_t at = 0; at < defaults.size();) {
      const auto candidate = LegacyGroupAt(defaults, at);
      if (!candidate) return std::nullopt;
      if (DefaultGroupMatches(current, *group, defaults, *candidate, *table)) {
        result.insert(result.end(), defaults.begin() + candidate->offset, defaults.begin() + candidate->End());
        break;
      }
      at = candidate->End();
    }
    offset = group->End();
  }
  if (result.size() != defaults.size()) return ByteVector(current.begin(), current.end());
  return result;
}

Status ReorderLegacyDevOrder(ByteVector& order, ByteSpan image) {
  const Result<BbsTable> table = GetBbsTable();
  if (!table) return table.status();
  const std::vector<uint16_t> bootOrder = ReadOrder({u"BootOrder", kGlobalVariableGuid});
  if (bootOrder.empty()) return EFI_NOT_FOUND;
  ByteVector rebuilt;
  rebuilt.reserve(image.size());
  for (const uint16_t number : bootOrder) {
    BootOptionRecord* record = FindBootOption(number);
    if (record == nullptr) break;
    if (!record->IsLegacy() || record->members.empty()) continue;
    const uint16_t wanted = record->members[0].bbsIndex;
    for (size_t at = 0; at < image.size();) {
      const auto group = LegacyGroupAt(image, at);
      if (!group) return EFI_VOLUME_CORRUPTED;
      bool holds = false;
      for (size_t i = 0; i < group->EntryCount() && !holds; ++i) {
        holds = static_cast<uint8_t>(LegacyGroupEntry(image, *group, i)) == wanted;
      }
      if (group->type == BbsDeviceType(*record) && holds) {
        if (rebuilt.size() + (group->End() - group->offset) > image.size()) return EFI_BUFFER_TOO_SMALL;
        record->groupOffset = static_cast<uint16_t>(rebuilt.size());
        rebuilt.insert(rebuilt.end(), image.begin() + group->offset, image.begin() + group->End());
        break;
      }
      at = group->End();
    }
  }
  rebuilt.resize(image.size(), 0);
  order = std::move(rebuilt);
  const auto stored = ReadVariableAlloc(kLegacyDevOrderName);
  if (!stored || ByteSpan(*stored).size() != order.size() || !std::equal(order.begin(), order.end(), stored->begin())) {
    SignalNamedEvent(kLegacyOrderChangedGroup);
  }
  return EFI_SUCCESS;
}

bool SaveBootOrderVariables(MutableByteSpan cached) {
  const std::vector<uint16_t> bootOrder = ReadOrder(kBootOrder);
  if (bootOrder.empty() || cached.empty()) return true;
  // As when the groups are built: without a Legacy BIOS the stored order is nobody's to rewrite.
  const Result<BbsTable> table = GetBbsTable();
  if (!table) return true;
  ByteVector saved(cached.size(), 0), plain(cached.size(), 0);
  ByteVector disabled;
  size_t place = 0;
  for (const uint16_t number : bootOrder) {
    BootOptionRecord* record = FindBootOption(number);
    if (record == nullptr) break;
    if (!record->IsLegacy()) continue;
    const auto group = LegacyGroupAt(cached, record->groupOffset);
    if (!group) break;
    const size_t size = group->End() - group->offset;
    if (place + size > cached.size()) break;
    const ByteSpan bytes = ByteSpan(cached).subspan(group->offset, size);
    CopyBytes(MutableByteSpan(saved).subspan(place), bytes);
    CopyBytes(MutableByteSpan(plain).subspan(place), bytes);
    const LegacyDevOrderEntry copied{group->type, place, group->length};
    for (const LegacyGroupMember& member : record->members) {
      bool listed = false;
      for (size_t i = 0; i < copied.EntryCount() && !listed; ++i)
        listed = LegacyGroupEntry(saved, copied, i) == member.bbsIndex;
      if (listed) continue;
      for (size_t i = 0; i < copied.EntryCount(); ++i) {
        if (LegacyGroupEntry(saved, copied, i) != BootOrderDisabledMarker) continue;
        StoreEntry(saved, copied, i,
                   static_cast<uint16_t>(kLegacyEntryDisabled | static_cast<uint8_t>(member.bbsIndex)));
        const BbsTableEntry* device = table->At(member.bbsIndex);
        const DevicePathProtocol* path =
            device != nullptr ? GetHandleDevicePath(reinterpret_cast<Handle>(device->deviceHandle)) : nullptr;
        if (path != nullptr) {
          const DevicePath copy = CloneDevicePath(path);
          disabled.insert(disabled.end(), copy.View().begin(), copy.View().end());
        }
        break;
      }
    }
    record->groupOffset = static_cast<uint16_t>(place);
    place += size;
  }
  CopyBytes(cached, plain);
  uint32_t attributes = kPersistentRuntime;
  const auto stored = ReadVariableAlloc(kLegacyDevOrderName, &attributes);
  if (stored && !SameBytes(*stored, saved)) SignalNamedEvent(kLegacyOrderChangedGroup);
  const bool written = Succeeded(WriteVariable(kLegacyDevOrderName, attributes, saved));
  WriteVariable(kDisabledDevsVariable, kPersistentBoot, disabled);
  return written;
}

Result<String> GetLegacyGroupEntryName(const BootOptionRecord& record) {
  VariableCache* cache = CurrentValues();
  if (cache == nullptr) return EFI_NOT_FOUND;
  const ByteSpan cached = cache->Value(kLegacyDevOrderVariable);
  const auto group = LegacyGroupAt(cached, record.groupOffset);
  if (!group || group->EntryCount() == 0) return EFI_NOT_FOUND;
  const uint16_t entry = LegacyGroupEntry(cached, *group, 0);
  if (entry == BootOrderDisabledMarker) return HiiText(EngineHiiHandle, str::kDisabledInBbsOrder);
  for (const LegacyGroupMember& member : record.members) {
    if (member.bbsIndex == entry) return member.name;
  }
  return record.description;
}

}  // namespace foyer
