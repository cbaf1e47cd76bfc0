#include <algorithm>

#include "engine/forms/parse_context.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "platform/base/format.h"
#include "platform/services/system.h"

namespace foyer {
namespace {

using IfrOp::OneOf, IfrOp::Checkbox, IfrOp::Numeric, IfrOp::Password, IfrOp::Date, IfrOp::OrderedList, IfrOp::VarStore,
    IfrOp::VarStoreNameValue;

constexpr uint32_t kSystemTableRevisionWithEfiStoreName = 0x2001F;

String WidenAscii(ByteSpan field) {
  String name;
  for (const uint8_t byte : field) {
    if (byte == 0 || name.size() == kVariableNameLength) break;
    name.push_back(static_cast<char16_t>(byte));
  }
  return name;
}

struct StoreInfo {
  Guid guid{};
  uint16_t id = 0;
  uint32_t kind = 0;
  uint32_t attributes = 0;
  uint16_t size = 0;
  String name;
  bool named = false;
};

StoreInfo ReadVarStore(ByteSpan opcode) {
  StoreInfo store;
  switch (OpOf(opcode)) {
    case VarStore: {
      const auto fields = OpcodeFields<IfrVarStoreOp>(opcode);
      store.guid = fields.guid;
      store.id = fields.varStoreId;
      store.size = fields.size;
      store.name = WidenAscii(opcode.size() > sizeof(fields) ? opcode.subspan(sizeof(fields)) : ByteSpan());
      store.named = true;
      break;
    }
    case VarStoreNameValue:
      store.id = OpcodeFields<IfrVarStoreNameValueOp>(opcode).varStoreId;
      store.guid = OpcodeFields<IfrVarStoreNameValueOp>(opcode).guid;
      store.kind = storage_flag::kNameValue;
      break;
    default: {
      const auto fields = OpcodeFields<IfrVarStoreEfiOp>(opcode);
      store.id = fields.varStoreId;
      store.guid = fields.guid;
      store.attributes = fields.attributes;
      store.kind = storage_flag::kEfiVariable;
      if (System().header.revision >= kSystemTableRevisionWithEfiStoreName &&
          opcode.size() > sizeof(IfrVarStoreEfiNamedOp)) {
        store.size = OpcodeFields<IfrVarStoreEfiNamedOp>(opcode).size;
        store.name = WidenAscii(opcode.subspan(sizeof(IfrVarStoreEfiNamedOp)));
        store.named = !store.name.empty();
      }
    }
  }
  return store;
}

bool Takes(const VariableRecord& record, uint32_t index, const StoreInfo& store, uint64_t handle) {
  if (!(record.guid == store.guid)) return false;
  if (store.kind == storage_flag::kNameValue) {
    // Only a name/value record of this form set: any other would lose its name and its values.
    return (record.storageFlags & storage_flag::kNameValue) != 0 && record.handle == handle;
  }
  if (!store.named) {
    return (record.storageFlags & storage_flag::kEfiVariable) != 0 && record.attributes == store.attributes;
  }
  if (!record.HasName(store.name)) return false;
  return record.handle == handle || index == kBoardSetupVariable ||
         (record.storageFlags & storage_flag::kEfiVariable) != 0 || IsSystemVariableIndex(index) ||
         (record.handle == 0 && record.size == store.size);
}

}  // namespace

Status AddVarStoreVariable(FormSetParse& formSet, ByteSpan opcode) {
  const StoreInfo store = ReadVarStore(opcode);
  uint32_t index = UINT32_MAX;
  const uint32_t count = BuildingVariableCount();
  for (uint32_t i = 0; i < count; ++i) {
    VariableRecord* record = BuildingVariable(i);
    if (record == nullptr || !Takes(*record, i, store, formSet.handle)) continue;
    record->storeId = store.id;
    record->handle = formSet.handle;
    // A taken record keeps its own flags, so a database variable stays what it was.
    record->storageFlags |= store.kind;
    if (store.named) record->size = store.size;
    if (store.kind == storage_flag::kNameValue) record->SetName(u"");
    index = i;
    break;
  }
  if (index == UINT32_MAX) {
    VariableRecord record{};
    record.guid = store.guid;
    record.SetName(store.name);
    record.attributes = store.attributes;
    record.storeId = store.id;
    record.storageFlags = store.kind;
    record.handle = formSet.handle;
    record.size = store.size;
    TRY(AppendVariableRecord(record));
    index = Forms().lastVariableIndex;
  }
  formSet.varStores.push_back({store.id, index, formSet.handle});
  return EFI_SUCCESS;
}

uint32_t AddNonStorageVariable(FormSetParse& formSet, ByteSpan question) {
  switch (OpOf(question)) {
    case OneOf:
    case Checkbox:
    case Numeric:
    case Password:
    case IfrOp::String:
    case OrderedList:
    case Date:
    case IfrOp::Time: break;
    default: return 0;
  }
  VariableRecord record{};
  record.guid = NonStorageVariableGuid;
  record.SetName(Format(u"%s %d", kNonStorageVariableName, Building().nonStorageCounter++));
  record.attributes = kNonStorageAttributes;
  record.storageFlags = storage_flag::kReadOnly | storage_flag::kNoStorage;
  record.handle = formSet.handle;
  uint16_t width = GetQuestionStorageWidth(question);
  if (OpOf(question) == OrderedList) width = OpcodeFields<IfrOrderedListOp>(question).maxContainers;
  record.size = width;
  // The database keeps the records of its own form set's questions: when that form set is parsed again, its
  // questions take them back, so their indices do not move.
  const uint32_t count = BuildingVariableCount();
  const uint32_t fromDatabase = std::min(count, Database().variables.Count());
  for (uint32_t i = 0; i < fromDatabase; ++i) {
    VariableRecord* existing = BuildingVariable(i);
    if (existing != nullptr && existing->guid == record.guid && existing->size == record.size &&
        (existing->handle == 0 || existing->handle == formSet.handle) && existing->HasName(record.Name())) {
      existing->handle = formSet.handle;
      return i;
    }
  }
  if (Failed(AppendVariableRecord(record))) return 0;
  return count;
}

uint32_t ResolveQuestionVariable(FormSetParse& formSet, uint16_t storeId, ByteSpan question) {
  if (storeId == 0) return AddNonStorageVariable(formSet, question);
  const auto entry = std::find_if(formSet.varStores.begin(), formSet.varStores.end(),
                                  [&](const auto& e) { return e.storeId == storeId && e.handle == formSet.handle; });
  // A store that the form set never declared has nowhere to keep the value.
  if (entry == formSet.varStores.end()) return AddNonStorageVariable(formSet, question);
  VariableRecord* record = BuildingVariable(entry->variable);
  if (record == nullptr || (record->storageFlags & storage_flag::kNameValue) == 0) return entry->variable;

  const StringId nameId = OpcodeFields<IfrQuestionOp>(question).question.varStoreInfo;
  if (nameId == 0xFFFF) return entry->variable;
  const Result<String> name = GetHiiString(formSet.Hii(), nameId);
  if (!name) return entry->variable;
  const uint16_t width = GetQuestionStorageWidth(question);
  if (record->Name().empty()) {
    record->SetName(*name);
    record->size = width;
    return entry->variable;
  }
  VariableRecord copy = *record;
  copy.SetName(*name);
  copy.size = width;
  if (Failed(AppendVariableRecord(copy))) return entry->variable;
  return Forms().lastVariableIndex;
}

Result<uint32_t> GetVariableIndexByStoreId(uint16_t storeId, const ControlRecord& control) {
  const VariableList& variables = Forms().variables;
  for (uint32_t i = 0; i < variables.Count(); ++i) {
    const VariableRecord* record = variables.Variable(i);
    if (record != nullptr && record->handle == control.handle && record->storeId == storeId) return i;
  }
  return EFI_NOT_FOUND;
}

}  // namespace foyer
