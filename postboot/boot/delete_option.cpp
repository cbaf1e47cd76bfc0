#include "postboot/boot/delete_option.h"

#include <algorithm>
#include <tuple>

#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/variable_cache.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer/boot.h"

namespace foyer {
namespace {

constexpr uint8_t kOkBox = 1;

struct OptionKind {
  BootOptionList& list;
  BootOptionList& deleted;
  std::vector<size_t>& places;  // where each deleted record stood in its list
  uint32_t orderVariable;
  uint16_t& marker;
};

std::vector<size_t> deletedBootPlaces, deletedDriverPlaces;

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

  // The deleted list empties with a save or a new enumeration, and the places go with it.
  if (kind.deleted.records.empty()) kind.places.clear();
  kind.places.push_back(static_cast<size_t>(found - kind.list.records.begin()));
  kind.deleted.records.push_back(std::move(*found));
  kind.list.records.erase(found);
  if (!kind.list.Empty()) MoveHiddenOptionsLast(kind.list, order);
  cache->Entry(kind.orderVariable) = TRY(Bytes::Copy(ElementBytes(order)));
  return EFI_SUCCESS;
}

Status TellDeleted(StringId text) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->MessageBox == nullptr) return EFI_NOT_FOUND;
  // Whoever draws the box draws the texts in its own font: setup's has every letter of every language.
  const String title = OwnText(str::kDeletedTitle);
  const String message = OwnText(text);
  return post->MessageBox(title.c_str(), message.c_str(), kOkBox, nullptr);
}

}  // namespace

Status DeleteBootOption(uint16_t number) {
  TRY(Delete({BootOptions, DeletedBootOptions, deletedBootPlaces, kBootOrderVariable, BootOrderDisabledMarker},
             number));
  SetVariableValueAs(kBootOptionCountVariable, 0, static_cast<uint16_t>(BootOptions.Count()));
  TRY(SetVariableValueAs(kBootMenuEntryCountVariable, 0, static_cast<uint16_t>(CountPopupEntries())));
  return TellDeleted(str::kBootOptionDeleted);
}

Status DeleteDriverOption(uint16_t number) {
  TRY(Delete(
      {DriverOptions, DeletedDriverOptions, deletedDriverPlaces, kDriverOrderVariable, DriverOrderDisabledMarker},
      number));
  TRY(SetVariableValueAs(kDriverOptionCountVariable, 0, static_cast<uint16_t>(DriverOptions.Count())));
  return TellDeleted(str::kDriverOptionDeleted);
}

void RestoreDeletedLoadOptions() {
  for (const auto& [deleted, list, places] : {std::tuple{&DeletedBootOptions, &BootOptions, &deletedBootPlaces},
                                              {&DeletedDriverOptions, &DriverOptions, &deletedDriverPlaces}}) {
    // The last deletion goes back first, so that every record finds the list as it was when it left.
    for (size_t i = deleted->records.size(); i-- > 0;) {
      const size_t place = i < places->size() ? std::min((*places)[i], list->records.size()) : list->records.size();
      list->records.insert(list->records.begin() + static_cast<ptrdiff_t>(place), std::move(deleted->records[i]));
    }
    deleted->records.clear();
    places->clear();
  }
}

}  // namespace foyer
