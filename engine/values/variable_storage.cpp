#include "engine/values/variable_storage.h"

#include <optional>

#include "engine/values/config_routing.h"
#include "engine/values/load_orders.h"
#include "platform/services/variable.h"

namespace foyer {
namespace {

std::optional<VariableCache> snapshot;

bool IsReadOnly(const VariableRecord& variable) { return (variable.storageFlags & storage_flag::kReadOnly) != 0; }

// A UEFI variable whose record has no attributes yet is non-volatile with boot and runtime access.
void DefaultAttributes(VariableRecord& variable) {
  if (variable.attributes == 0) variable.attributes = kPersistentRuntime;
}

Bytes CopyOrEmpty(ByteSpan value) { return Bytes::Copy(value).ValueOr(Bytes()); }

// Every variable as storage holds it, by index.
VariableCache ReadAllVariables(uint32_t count) {
  VariableCache stored;
  stored.Resize(count);
  for (uint32_t index = 0; index < count; ++index) stored.Entry(index) = ReadVariableByIndex(index);
  return stored;
}

}  // namespace

VariableRecord* FindVariableRecord(uint32_t index) {
  const VariableList& list = Forms().variables;
  return list.Present() ? list.Variable(index) : nullptr;
}

uint32_t VariableCount() {
  const VariableList& list = Forms().variables;
  return list.Present() ? list.Count() : 0;
}

StorageClass StorageClassOf(uint32_t index, const VariableRecord& variable) {
  if ((variable.storageFlags & storage_flag::kNoStorage) != 0) return StorageClass::None;
  if ((variable.storageFlags & storage_flag::kEfiVariable) != 0 || IsSystemVariableIndex(index))
    return StorageClass::UefiVariable;
  return StorageClass::ConfigRouting;
}

Bytes ReadVariableByIndex(uint32_t index) {
  VariableRecord* variable = FindVariableRecord(index);
  if (variable == nullptr) return Bytes();
  switch (StorageClassOf(index, *variable)) {
    case StorageClass::None: {
      if (const VariableCache* current = CurrentValues()) return CopyOrEmpty(current->Value(index));
      return Bytes::Allocate(variable->size).ValueOr(Bytes());
    }
    case StorageClass::UefiVariable: {
      DefaultAttributes(*variable);
      const String name = variable->Name();
      uint32_t attributes = variable->attributes;
      Result<Bytes> value = ReadVariableAlloc({name.c_str(), variable->guid}, &attributes);
      if (!value) return Bytes();
      variable->attributes = attributes;
      return std::move(*value);
    }
    case StorageClass::ConfigRouting:
      if (variable->size == 0) return Bytes();
      return ExtractVarStoreData(*variable, 0, variable->size).ValueOr(Bytes());
  }
  return Bytes();
}

Status WriteVariableByIndex(uint32_t index, ByteSpan value) {
  VariableRecord* variable = FindVariableRecord(index);
  if (variable == nullptr || value.data() == nullptr) return EFI_INVALID_PARAMETER;
  if (!IsReadOnly(*variable)) {
    switch (StorageClassOf(index, *variable)) {
      case StorageClass::None: return EFI_SUCCESS;
      case StorageClass::UefiVariable: {
        DefaultAttributes(*variable);
        const String name = variable->Name();
        TRY(WriteVariable({name.c_str(), variable->guid}, variable->attributes, value));
        break;
      }
      case StorageClass::ConfigRouting: TRY(RouteVarStoreData(*variable, value, 0)); break;
    }
  }
  return RefreshVariable(index);
}

Status BuildVariableCache(const VariableCache* defaults) {
  FreeVariableCache();
  FreeVariableSnapshot();
  const uint32_t count = VariableCount();
  if (count == 0) return EFI_NOT_FOUND;  // nothing works without the setup database's variables

  VariableCache stored = ReadAllVariables(count);

  VariableCache values;
  values.Resize(count);
  Status status = EFI_SUCCESS;
  // A question without storage has nothing to read: it starts at its default, as its driver declared it.
  const VariableCache* initial = defaults != nullptr ? defaults : OptimalDefaults();
  const auto withoutStorage = [](uint32_t index) {
    const VariableRecord* variable = FindVariableRecord(index);
    return variable != nullptr && (variable->storageFlags & storage_flag::kNoStorage) != 0;
  };
  for (uint32_t index = 0; index < count; ++index) {
    values.Entry(index) = CopyOrEmpty(stored.Value(index));
    if (withoutStorage(index) && initial != nullptr && !initial->Value(index).empty()) {
      // The snapshot holds the same start, so that the change log sees no edit in it.
      stored.Entry(index) = CopyOrEmpty(initial->Value(index));
      values.Entry(index) = CopyOrEmpty(initial->Value(index));
      continue;
    }
    if (values.Entry(index).empty() && defaults != nullptr && !defaults->Value(index).empty()) {
      Result<Bytes> copy = Bytes::Copy(defaults->Value(index));
      if (copy) {
        values.Entry(index) = std::move(*copy);
      } else {
        status = EFI_OUT_OF_RESOURCES;  // the build goes on without that default
      }
    }
  }
  // Setup shows a position whose option is switched off as disabled.
  const auto order = [&values](uint32_t index) {
    Bytes& entry = values.Entry(index);
    return MutableByteSpan(entry.data(), entry.size());
  };
  if (LoadOptionsKnown()) {
    if (values.Contains(kBootOrderVariable)) MarkDisabledPositions(LoadOptionKind::Boot, order(kBootOrderVariable));
    if (values.Contains(kDriverOrderVariable))
      MarkDisabledPositions(LoadOptionKind::Driver, order(kDriverOrderVariable));
    if (values.Contains(kLegacyDevOrderVariable))
      MarkDisabledLegacyDevices(order(kLegacyDevOrderVariable), LoadOptionDisabledMarker(LoadOptionKind::Boot));
  }
  snapshot.emplace(std::move(stored));
  InstallCache(CacheKind::Current, std::move(values));
  return status;
}

void FreeVariableCache() { FreeCache(CacheKind::Current); }

void FreeVariableSnapshot() { snapshot.reset(); }

std::optional<VariableCache> TakeStoredValueSnapshot() { return std::exchange(snapshot, std::nullopt); }

void RestoreStoredValueSnapshot(std::optional<VariableCache> values) { snapshot = std::move(values); }

ByteSpan StoredValue(uint32_t index) { return snapshot ? snapshot->Value(index) : ByteSpan(); }

void RememberStoredValue(uint32_t index, ByteSpan value) {
  if (!snapshot || !snapshot->Contains(index)) return;
  if (Result<Bytes> copy = Bytes::Copy(value)) snapshot->Entry(index) = std::move(*copy);
}

Bytes CopyCachedVariable(uint32_t index, size_t size) {
  const VariableCache* current = CurrentValues();
  if (current == nullptr) return Bytes();
  const ByteSpan value = current->Value(index);
  return CopyOrEmpty(size == 0 || size >= value.size() ? value : value.first(size));
}

Bytes ReadVariableCached(uint32_t index) {
  if (index < VariableCount()) {
    Bytes cached = CopyCachedVariable(index);
    if (!cached.empty()) return cached;
  }
  return ReadVariableByIndex(index);
}

void ReloadCacheEntry(VariableCache& cache, uint32_t index) {
  if (!cache.Contains(index)) return;
  Bytes value = ReadVariableByIndex(index);
  if (!value.empty()) cache.Entry(index) = std::move(value);
}

Status RefreshVariable(uint32_t index) {
  if (CurrentValues() == nullptr) TRY(BuildVariableCache());
  ReloadCacheEntry(*CurrentValues(), index);
  return EFI_SUCCESS;
}

VariableRecord* FindSpecialVarStore(uint32_t* index) {
  for (uint32_t i = 0; i < VariableCount(); ++i) {
    VariableRecord* variable = FindVariableRecord(i);
    if (variable != nullptr && variable->storeId == kSpecialVarStoreId) {
      if (index != nullptr) *index = i;
      return variable;
    }
  }
  return nullptr;
}

}  // namespace foyer
