#include "engine/forms/page_access.h"

#include <algorithm>
#include <utility>

#include "engine/expressions/expression.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/values/config_routing.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/services/variable.h"

namespace foyer {
namespace {

constexpr uint16_t kNoOffset = 0xFFFF;

// Variables whose cache entries are not plain bytes of their stored value: a language position, orders with
// markers, the legacy groups. The whole-setup save and discard handle them.
bool IsWholeSetupOnly(uint32_t variable) {
  return variable == kLanguageVariable || variable == kBootOrderVariable || variable == kLegacyDevOrderVariable ||
         variable == kDriverOrderVariable;
}

struct Placement {
  uint16_t offset;
  uint16_t width;
};

Placement PlacementOf(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  uint16_t width = GetQuestionStorageWidth(opcode);
  if (OpOf(opcode) == IfrOp::OrderedList) {
    const auto type = GetOptionValueType(control);
    width = static_cast<uint16_t>((type ? type->width : 1) * OpcodeFields<IfrOrderedListOp>(opcode).maxContainers);
  }
  return {GetQuestionStorageOffset(control), width};
}

// Calls `visit` for each question of the page whose stored variable covers it, with that variable's bytes.
template <typename Visit>
Status ForEachStoredQuestion(uint16_t page, Visit visit) {
  AddPageToFormList(page);
  const uint32_t count = TRY(GetPageControlCount(page));
  Status last = EFI_SUCCESS;
  for (uint32_t i = 0; i < count; ++i) {
    const Result<ControlRecord*> control = GetPageControl(page, i);
    if (!control) break;
    if ((*control)->opcode == 0 || IsWholeSetupOnly((*control)->variable)) continue;
    Bytes stored = ReadVariableByIndex((*control)->variable);
    const Placement at = PlacementOf(**control);
    if (at.offset == kNoOffset || at.width == 0 || stored.size() < size_t{at.offset} + at.width) continue;
    last = visit(**control, stored, at);
  }
  return last;
}

// Straight to storage: the cache keeps the unsaved edits of the variable's other questions.
Status WriteStored(uint32_t index, ByteSpan value) {
  VariableRecord* variable = FindVariableRecord(index);
  if (variable == nullptr || (variable->storageFlags & storage_flag::kReadOnly) != 0) return EFI_SUCCESS;
  switch (StorageClassOf(index, *variable)) {
    case StorageClass::None: return EFI_SUCCESS;
    case StorageClass::UefiVariable: {
      const String name = variable->Name();
      return WriteVariable({name.c_str(), variable->guid}, variable->attributes, value);
    }
    case StorageClass::ConfigRouting: return RouteVarStoreData(*variable, value, 0);
  }
  return EFI_SUCCESS;
}

}  // namespace

Result<ControlRecord*> GetPageControl(uint16_t page, uint32_t index) {
  if (!Forms().pages.Present()) return EFI_NOT_READY;
  const PageRecord* record = TRY(GetPageRecord(page));
  if (!record->ServesForm()) return EFI_NOT_FOUND;
  if (index >= record->controlCount) return EFI_INVALID_PARAMETER;
  ControlRecord* control = Forms().controls.At(record->ControlOffset(index));
  if (control == nullptr) return EFI_NOT_FOUND;
  return control;
}

Result<uint32_t> GetPageControlCount(uint16_t page) {
  if (!Forms().pages.Present()) return EFI_NOT_READY;
  const PageRecord* record = TRY(GetPageRecord(page));
  return record->controlCount;
}

Status SubmitPage(uint16_t page) {
  return ForEachStoredQuestion(page, [](const ControlRecord& control, Bytes& stored, Placement at) -> Status {
    TRY(GetVariableValue(control.variable, at.offset, at.width, stored.data() + at.offset));
    return WriteStored(control.variable, ByteSpan(stored.data(), stored.size()));
  });
}

Status DiscardPage(uint16_t page) {
  return ForEachStoredQuestion(page, [](const ControlRecord& control, Bytes& stored, Placement at) -> Status {
    VariableCache* cache = CurrentValues();
    if (cache == nullptr) return EFI_NOT_READY;
    // The cached value may be shorter than the stored one; the copy grows it.
    return CopyVariableBytes(CopyDirection::IntoCache, *cache, control.variable, at.offset, at.width,
                             stored.data() + at.offset);
  });
}

Status SubmitFormSet(uint64_t handle) {
  // Each variable is written once, with every question of the form set in it: a driver that checks what it is
  // given sees the whole of the user's edit, not one question of it at a time.
  std::vector<std::pair<uint32_t, Bytes>> stores;
  Status last = EFI_SUCCESS;
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->handle != handle) continue;
    last = ForEachStoredQuestion(
        static_cast<uint16_t>(number), [&](const ControlRecord& control, Bytes& stored, Placement at) -> Status {
          auto store =
              std::find_if(stores.begin(), stores.end(), [&](auto& each) { return each.first == control.variable; });
          if (store == stores.end()) store = stores.insert(stores.end(), {control.variable, std::move(stored)});
          if (store->second.size() < size_t{at.offset} + at.width) return EFI_SUCCESS;
          return GetVariableValue(control.variable, at.offset, at.width, store->second.data() + at.offset);
        });
  }
  for (const auto& [variable, bytes] : stores) {
    if (const Status written = WriteStored(variable, ByteSpan(bytes.data(), bytes.size())); Failed(written))
      last = written;
  }
  return last;
}

Status DiscardFormSet(uint64_t handle) {
  Status last = EFI_SUCCESS;
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->handle != handle) continue;
    if (const Status discarded = DiscardPage(static_cast<uint16_t>(number)); Failed(discarded)) last = discarded;
  }
  return last;
}

std::vector<uint32_t>& FormList() {
  static std::vector<uint32_t> list;
  return list;
}

void AddPageToFormList(uint32_t page) { FormList().push_back(page); }

bool PushConditionScopes(const ControlRecord& control) {
  const uint8_t* condition = control.Condition();
  const uint8_t* opcode = control.Opcode();
  const ByteSpan package = PackageHolding(opcode);
  if (condition == nullptr || opcode == nullptr || condition >= opcode ||
      PackageHolding(condition).data() != package.data()) {
    return false;
  }
  RestoreScopeStack({});
  IfrWalker walk(package, static_cast<size_t>(condition - package.data()));
  while (walk.NextOffset() < static_cast<size_t>(opcode - package.data())) {
    const ByteSpan op = walk.Next();
    if (op.empty()) break;
    if (HasScope(op) && Failed(PushScope(static_cast<uint8_t>(OpOf(op))))) break;
    if (OpOf(op) == IfrOp::End && Failed(PopScope().status())) break;
    if (walk.Depth() == 0) break;
  }
  // The scopes still open enclose the control, innermost first.
  bool disabled = false;
  while (const Result<uint8_t> open = PopScope()) {
    if (*open == static_cast<uint8_t>(IfrOp::DisableIf)) {
      disabled = true;
      break;
    }
  }
  RestoreScopeStack({});
  return disabled;
}

}  // namespace foyer
