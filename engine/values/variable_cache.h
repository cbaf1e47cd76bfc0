#pragma once

// The engine's copies of every variable's value, addressed as (variable index, byte offset, width). Whoever reads or
// writes a question's value comes through here; nothing else touches the caches' buffers.

#include <optional>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/services/pool.h"

namespace foyer {

// Indices with a fixed meaning: the setup database lists these variables first, in this order. 1 to 15, 19 to 25 and
// 47 to 57 are system variables, stored under their own names. Every index named anywhere is named here.
enum FixedVariable : uint32_t {
  kBoardSetupVariable = 0,  // the board's settings, "Setup"
  kLanguageVariable = 1,    // stored as the ASCII code, edited as a list position
  kTimeoutVariable = 2,
  kUserDefaultsVariable = 3,
  kPromptListVariable = 4,  // the prompts of the drivers' dynamic entries
  kPasswordVariable = 5,    // the setup passwords, 81 bytes
  kDriveSecurityVariable = 6,
  kBootOrderVariable = 7,
  kLegacyDevOrderVariable = 8,
  kDeleteBootVariable = 9,
  kDeleteListVariable10 = 10,  // delete lists that this database leaves empty
  kBootOptionCountVariable = 11,
  kBootMenuEntryCountVariable = 12,
  kUnusedSystemVariable13 = 13,  // a system index that this database leaves empty
  kLegacyDevVariable = 14,
  kLegacyGroupSizeVariable = 15,  // u16 member count of the selected legacy option's group
  kUnusedVariable16 = 16,
  kDynamicPageCountVariable = 18,
  kDriverHealthEnableVariable = 19,
  kDriverHealthCountVariable = 20,
  kDriverHealthControlCountVariable = 21,
  kDriverOptionCountVariable = 22,
  kDriverOrderVariable = 23,
  kDeleteListVariable24 = 24,
  kDeleteDriverVariable = 25,
  kSystemAccessVariable = 47,
  kLanguageCodesVariable = 48,
  kDynamicPageGroupCountVariable = 55,
  kDynamicPageDeviceCountVariable = 56,
  kDynamicPageGroupClassVariable = 57,
  kLastSystemVariable = 57,
};

// The varstore id of the engine's own special store. It is an id, not an index.
inline constexpr uint16_t kSpecialVarStoreId = 0xF017;

// An offset that means "the start" for a variable that has no storage.
inline constexpr uint32_t kNoStorageOffset = 0xFFFF;

// Indices 1 to 15, 19 to 25 and 47 to 57 are UEFI variables whatever their record says.
constexpr bool IsSystemVariableIndex(uint32_t index) {
  return (index >= kLanguageVariable && index <= kLegacyGroupSizeVariable) ||
         (index >= kDriverHealthEnableVariable && index <= kDeleteDriverVariable) ||
         (index >= kSystemAccessVariable && index <= kLastSystemVariable);
}

// Writes to these indices raise the change flags and run HOOK_VALUE_CHANGED.
constexpr bool IsTrackedVariableIndex(uint32_t index) {
  return index <= kUserDefaultsVariable || (index >= kPasswordVariable && index <= kLegacyDevOrderVariable) ||
         index == kUnusedVariable16 || index == kDriverHealthControlCountVariable || index == kDriverOrderVariable ||
         index > kLastSystemVariable;
}

// One buffer per variable index; an entry without a value is empty. Other drivers see the entries as a table of
// {buffer pointer, u64 size}, which is what Bytes is laid out as.
class VariableCache {
 public:
  static_assert(sizeof(Bytes) == 2 * sizeof(uint64_t));

  VariableCache() = default;
  VariableCache(VariableCache&&) = default;
  VariableCache& operator=(VariableCache&&) = default;

  size_t Count() const { return entries_.size(); }
  bool Contains(uint32_t index) const { return index < entries_.size(); }

  // Grows or shrinks to `count` entries; the entries kept keep their values.
  void Resize(size_t count) { entries_.resize(count); }
  void Clear() { entries_.clear(); }

  Bytes& Entry(uint32_t index) { return entries_.at(index); }
  const Bytes& Entry(uint32_t index) const { return entries_.at(index); }
  ByteSpan Value(uint32_t index) const {
    return Contains(index) ? ByteSpan(entries_[index].data(), entries_[index].size()) : ByteSpan();
  }

  // The table as other drivers read it.
  void* Table() { return entries_.data(); }

 private:
  std::vector<Bytes> entries_;
};

// The three caches. Each is null until it is built and again after the engine frees its setup data.
enum class CacheKind : uint8_t { Current, OptimalDefaults, FailSafeDefaults };
VariableCache* FindCache(CacheKind kind);
inline VariableCache* CurrentValues() { return FindCache(CacheKind::Current); }
inline VariableCache* OptimalDefaults() { return FindCache(CacheKind::OptimalDefaults); }
inline VariableCache* FailSafeDefaults() { return FindCache(CacheKind::FailSafeDefaults); }

// Puts a built cache in place of the old one, or drops it.
VariableCache& InstallCache(CacheKind kind, VariableCache cache);
void FreeCache(CacheKind kind);

// Moves a cache out, leaving none, and puts one back: a nested setup keeps the outer one's aside.
std::optional<VariableCache> TakeCache(CacheKind kind);
void RestoreCache(CacheKind kind, std::optional<VariableCache> cache);

// Change marks of SetVariableValue: both rise when a tracked value is written. The option-text builders clear
// ValueChangedFlag once they have rebuilt their texts; saving and discarding clear UnsavedValuesFlag.
extern bool ValueChangedFlag;
extern bool UnsavedValuesFlag;

// Setup flags, read by every way out of setup.
extern bool SettingsChangedFlag;  // a question's value changed since setup was entered
extern bool ResetRequiredFlag;    // the machine resets when setup ends
extern bool ChangesSavedFlag;     // the changes were saved since setup was entered

enum class CopyDirection : uint8_t { FromCache = 0, IntoCache = 1 };

// Copies `width` bytes between a cache entry and a buffer. Reading zeroes the buffer first and copies what the entry
// holds from the offset on. Writing grows the entry to offset + width, keeping its bytes. An empty entry is first
// filled from storage.
Status CopyVariableBytes(CopyDirection direction, VariableCache& cache, uint32_t index, uint32_t offset, uint32_t width,
                         void* buffer);

// Reads from the current values, or from the optimal defaults when asked or when there are no current values.
// The language comes back as its position in LanguageList.
Status GetVariableValue(uint32_t index, uint32_t offset, uint32_t width, void* buffer, bool fromDefaults = false);

// Stores a question's value in the current values, in its stored form. For a tracked variable the change flags
// rise and HOOK_VALUE_CHANGED runs; a new language also goes to storage at once.
Status SetVariableValue(uint32_t index, uint32_t offset, uint32_t width, const void* value);

// The same conversion and copy without the language write-through, the flags and the hook.
Status SetVariableValueNoHook(uint32_t index, uint32_t offset, uint32_t width, const void* value);

// The legacy device order as a driver gives it through the browser: the bytes replace the cached order from its
// start, with the change flags and hook of SetVariableValue. The order keeps its size.
Status SetLegacyOrderBytes(ByteSpan order);

template <typename T>
Result<T> GetVariableValueAs(uint32_t index, uint32_t offset) {
  T value{};
  TRY(GetVariableValue(index, offset, sizeof(T), &value));
  return value;
}

template <typename T>
Status SetVariableValueAs(uint32_t index, uint32_t offset, const T& value) {
  return SetVariableValue(index, offset, sizeof(T), &value);
}

}  // namespace foyer
