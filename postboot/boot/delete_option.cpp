#include "postboot/boot/delete_option.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer/boot.h"

namespace foyer {
namespace {

// Setup's counts of what the lists hold.
constexpr uint32_t kBootOptionCountVariable = 11;
constexpr uint32_t kBootMenuEntryCountVariable = 12;
constexpr uint32_t kDriverOptionCountVariable = 22;
constexpr uint8_t kOkBox = 1;

struct OptionKind {
  BootOptionList& list;
  BootOptionList& deleted;
  uint32_t orderVariable;
  uint16_t& marker;
};

std::vector<uint16_t> CachedOrder(const VariableCache& cache, uint32_t index) {
  const ByteSpan bytes = cache.Value(index);
  std::vector<uint16_t> order(bytes.size() / sizeof(uint16_t));
  CopyBytes(MutableBytesAt(order.data(), order.size() * sizeof(uint16_t)), bytes);
  return order;
}

Status Delete(OptionKind kind, uint16_t number) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr) return EFI_NOT_FOUND;
  const auto found = std::find_if(kind.list.records.begin(), kind.list.records.end(),
                                  [number](const BootOptionRecord& record) { return record.number == number; });
  if (found == kind.list.records.end()) return EFI_NOT_FOUND;
  // A legacy option stands for a group of devices, which cannot be deleted one by one.
  if (found->IsLegacy()) return EFI_UNSUPPORTED;
  VariableCache* cache = CurrentValues();
  if (cache == nullptr || !cache->Contains(kind.orderVariable)) return EFI_NOT_FOUND;

  std::vector<uint16_t> order = CachedOrder(*cache, kind.orderVariable);
  if (const auto at = std::find(order.begin(), order.end(), number); at != order.end()) {
    order.erase(at);
  } else if (const auto marker = std::find(order.rbegin(), order.rend(), kind.marker); marker != order.rend()) {
    // A disabled option stands in the order as the marker, not as its number.
    order.erase(std::next(marker).base());
  }

  kind.deleted.records.push_back(std::move(*found));
  kind.list.records.erase(found);
  if (!kind.list.Empty()) MoveHiddenOptionsLast(kind.list, order);
  cache->Entry(kind.orderVariable) = TRY(Bytes::Copy(ElementBytes(order)));
  return EFI_SUCCESS;
}

Status TellDeleted(StringId text) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->MessageBox == nullptr) return EFI_NOT_FOUND;
  const String title = OwnText(str::kDeletedTitle);
  const String message = OwnText(text);
  return post->MessageBox(title.c_str(), message.c_str(), kOkBox, nullptr);
}

}  // namespace

Status DeleteBootOption(uint16_t number) {
  TRY(Delete({BootOptions, DeletedBootOptions, kBootOrderVariable, BootOrderDisabledMarker}, number));
  SetVariableValueAs(kBootOptionCountVariable, 0, static_cast<uint16_t>(BootOptions.Count()));
  TRY(SetVariableValueAs(kBootMenuEntryCountVariable, 0, static_cast<uint16_t>(CountPopupEntries())));
  return TellDeleted(str::kBootOptionDeleted);
}

Status DeleteDriverOption(uint16_t number) {
  TRY(Delete({DriverOptions, DeletedDriverOptions, kDriverOrderVariable, DriverOrderDisabledMarker}, number));
  TRY(SetVariableValueAs(kDriverOptionCountVariable, 0, static_cast<uint16_t>(DriverOptions.Count())));
  return TellDeleted(str::kDriverOptionDeleted);
}

void CommitDeletedOptions() {
  for (const auto& [deleted, prefix] : {std::pair{&DeletedBootOptions, u"Boot"}, {&DeletedDriverOptions, u"Driver"}}) {
    for (const BootOptionRecord& record : deleted->records) {
      const String name = LoadOptionName(prefix, record.number);
      DeleteVariable(GlobalVariable(name));
    }
    deleted->records.clear();
  }
}

void RestoreDeletedOptions() {
  for (const auto& [deleted, list] :
       {std::pair{&DeletedBootOptions, &BootOptions}, {&DeletedDriverOptions, &DriverOptions}}) {
    for (BootOptionRecord& record : deleted->records) list->records.push_back(std::move(record));
    deleted->records.clear();
  }
}

}  // namespace foyer
