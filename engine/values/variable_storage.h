#pragma once

// Reading and writing variables by index, and building the current values from storage.
//
// A variable is stored in one of three ways, decided from its record: not at all (kept only in the caches), as a
// UEFI variable (GetVariable and SetVariable under the record's name, GUID and attributes), or through configuration
// strings and the form set's driver. A read-only variable is never written.

#include "engine/forms/records.h"
#include "engine/values/variable_cache.h"

namespace foyer {

enum class StorageClass : uint8_t { None, UefiVariable, ConfigRouting };

StorageClass StorageClassOf(uint32_t index, const VariableRecord& variable);

// The record of a variable index in the current list, or null.
VariableRecord* FindVariableRecord(uint32_t index);
uint32_t VariableCount();

// The stored value, or empty. Unreadable means empty: a store that refuses to be read never fails a build.
Bytes ReadVariableByIndex(uint32_t index);

// Writes to storage and then re-reads the cache entry from it. A failure leaves the cache as it was. A read-only
// variable is not written, and its cache entry returns to the stored value.
Status WriteVariableByIndex(uint32_t index, ByteSpan value);

// Reads every variable from storage into new current values. An entry with nothing stored takes the defaults'
// value when defaults are given.
Status BuildVariableCache(const VariableCache* defaults = nullptr);
void FreeVariableCache();

// Frees the values read from storage by the last build, which each save keeps up to date and "changed" is measured
// against.
void FreeVariableSnapshot();
ByteSpan StoredValue(uint32_t index);
void RememberStoredValue(uint32_t index, ByteSpan value);
std::optional<VariableCache> TakeStoredValueSnapshot();
void RestoreStoredValueSnapshot(std::optional<VariableCache> values);

// A copy of the cached value: the whole of it when `size` is 0 or larger, else its first `size` bytes.
Bytes CopyCachedVariable(uint32_t index, size_t size = 0);

// The cached value when there is one, else the stored one.
Bytes ReadVariableCached(uint32_t index);

// Reads one variable from storage into an entry; an unreadable one leaves the entry as it was.
void ReloadCacheEntry(VariableCache& cache, uint32_t index);

// Builds the current values when there are none, then re-reads the variable into them.
Status RefreshVariable(uint32_t index);

// The engine's own special store, by its varstore id.
VariableRecord* FindSpecialVarStore(uint32_t* index = nullptr);

}  // namespace foyer
