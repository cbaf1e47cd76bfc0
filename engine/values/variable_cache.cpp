#include "engine/values/variable_cache.h"

#include <optional>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/load_orders.h"
#include "engine/values/variable_storage.h"
#include "platform/services/variable.h"

namespace foyer {

bool ValueChangedFlag = false;
bool UnsavedValuesFlag = false;
bool SettingsChangedFlag = false;
bool ResetRequiredFlag = false;
bool ChangesSavedFlag = false;

namespace {

constexpr size_t kCacheKinds = 3;
std::optional<VariableCache> caches[kCacheKinds];

std::optional<VariableCache>& Slot(CacheKind kind) { return caches[static_cast<size_t>(kind)]; }

// A language position as questions see it: one or two bytes.
constexpr uint32_t kLanguagePositionWidth = sizeof(uint16_t);

// The stored language is the ASCII code with its terminator.
std::optional<size_t> FindLanguagePosition(ByteSpan stored) {
  const std::string code = AsciiFromBytes(stored);
  for (size_t position = 0; position < LanguageList.size(); ++position) {
    if (LanguageList[position].code == code) return position;
  }
  return std::nullopt;
}

void ConvertSpecialValueOnRead(uint32_t width, void* buffer) {
  const auto position = FindLanguagePosition(CurrentValues() ? CurrentValues()->Value(kLanguageVariable) : ByteSpan());
  if (!position) return;
  const MutableByteSpan out = MutableBytesAt(buffer, width);
  std::fill(out.begin(), out.end(), 0);
  StoreLittleEndian(out.first(std::min<size_t>(width, kLanguagePositionWidth)), *position);
}

struct StoredForm {
  uint32_t offset;
  uint32_t width;
  ByteVector bytes;
};

// What a question's value becomes in the cache. Without a conversion the value is stored as it is.
Result<StoredForm> ConvertSpecialValueOnWrite(uint32_t index, uint32_t offset, uint32_t width, const void* value) {
  if (index == kBootOrderVariable || index == kDriverOrderVariable) {
    const LoadOptionKind kind = index == kBootOrderVariable ? LoadOptionKind::Boot : LoadOptionKind::Driver;
    const VariableCache* cache = CurrentValues();
    const auto number = static_cast<uint16_t>(LoadLittleEndian(BytesAt(value, std::min<uint32_t>(width, 2))));
    ByteVector order = TRY(ApplyOrderEdit(kind, cache->Value(index), offset, number));
    return StoredForm{0, static_cast<uint32_t>(order.size()), std::move(order)};
  }
  if (index == kLegacyDevOrderVariable) {
    if (SetLegacyOrderEntry == nullptr || width < sizeof(uint16_t)) return EFI_INVALID_PARAMETER;
    const auto entry = static_cast<uint16_t>(LoadLittleEndian(BytesAt(value, sizeof(uint16_t))));
    StoredForm stored{offset, width, {}};
    TRY(SetLegacyOrderEntry(entry, stored.offset, stored.width, stored.bytes));
    return stored;
  }
  if (index != kLanguageVariable) return index == kBoardSetupVariable ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
  // A wider value is already a language code, as a restored user-defaults image holds it.
  if (width > kLanguagePositionWidth) return EFI_UNSUPPORTED;
  const uint64_t position = LoadLittleEndian(BytesAt(value, width));
  if (position >= LanguageList.size()) return EFI_INVALID_PARAMETER;
  const std::string& code = LanguageList[position].code;
  ByteVector bytes(code.begin(), code.end());
  bytes.push_back(0);
  return StoredForm{0, static_cast<uint32_t>(bytes.size()), std::move(bytes)};
}

Status StoreValue(uint32_t index, uint32_t offset, uint32_t width, const void* value, bool* languageChanged) {
  VariableCache* cache = CurrentValues();
  if (cache == nullptr || !cache->Contains(index)) return EFI_INVALID_PARAMETER;
  Result<StoredForm> converted = ConvertSpecialValueOnWrite(index, offset, width, value);
  const bool isOrder = index == kBootOrderVariable || index == kDriverOrderVariable || index == kLegacyDevOrderVariable;
  // An edit of a position that the orders do not have is refused; so is any legacy edit that could not be made, as
  // a raw write would break the order's groups.
  if (isOrder && converted.status() == EFI_INVALID_PARAMETER) return EFI_INVALID_PARAMETER;
  if (index == kLegacyDevOrderVariable && !converted) return converted.status();
  if (isOrder && converted) {
    Bytes& entry = cache->Entry(index);
    TRY(entry.Resize(converted->width));
  }
  if (!converted) {
    // A language position beyond the list is refused; every other value is stored as it came.
    if (index == kLanguageVariable) {
      if (width <= kLanguagePositionWidth) return EFI_INVALID_PARAMETER;
      // A whole code replaces the old one, tail and all.
      TRY(cache->Entry(index).Resize(size_t{offset} + width));
      if (languageChanged != nullptr) *languageChanged = true;
    }
    return CopyVariableBytes(CopyDirection::IntoCache, *cache, index, offset, width, const_cast<void*>(value));
  }
  if (index == kLanguageVariable) {
    // A shorter code must not keep the tail of the longer one before it.
    TRY(cache->Entry(index).Resize(converted->width));
    if (languageChanged != nullptr) *languageChanged = true;
  }
  return CopyVariableBytes(CopyDirection::IntoCache, *cache, index, converted->offset, converted->width,
                           converted->bytes.data());
}

}  // namespace

VariableCache* FindCache(CacheKind kind) {
  std::optional<VariableCache>& slot = Slot(kind);
  return slot ? &*slot : nullptr;
}

VariableCache& InstallCache(CacheKind kind, VariableCache cache) { return Slot(kind).emplace(std::move(cache)); }

void FreeCache(CacheKind kind) { Slot(kind).reset(); }

std::optional<VariableCache> TakeCache(CacheKind kind) { return std::exchange(Slot(kind), std::nullopt); }

void RestoreCache(CacheKind kind, std::optional<VariableCache> cache) { Slot(kind) = std::move(cache); }

Status CopyVariableBytes(CopyDirection direction, VariableCache& cache, uint32_t index, uint32_t offset, uint32_t width,
                         void* buffer) {
  if (!cache.Contains(index) || buffer == nullptr || width == 0) return EFI_INVALID_PARAMETER;
  if (offset == kNoStorageOffset) {
    const VariableRecord* variable = FindVariableRecord(index);
    if (variable != nullptr && variable->guid == NonStorageVariableGuid) offset = 0;
  }
  Bytes& entry = cache.Entry(index);
  const size_t end = size_t{offset} + width;
  if (direction == CopyDirection::IntoCache) {
    if (entry.size() < end) TRY(entry.Resize(end));
    CopyBytes(MutableByteSpan(entry.data(), entry.size()).subspan(offset), BytesAt(buffer, width));
    return EFI_SUCCESS;
  }
  if (entry.empty()) entry = ReadVariableByIndex(index);
  if (entry.empty()) return EFI_INVALID_PARAMETER;
  const MutableByteSpan out = MutableBytesAt(buffer, width);
  std::fill(out.begin(), out.end(), 0);
  if (offset < entry.size()) CopyBytes(out, ByteSpan(entry.data(), entry.size()).subspan(offset));
  return EFI_SUCCESS;
}

Status GetVariableValue(uint32_t index, uint32_t offset, uint32_t width, void* buffer, bool fromDefaults) {
  VariableCache* cache = CurrentValues();
  if (fromDefaults || cache == nullptr) cache = OptimalDefaults();
  if (cache == nullptr) return EFI_INVALID_PARAMETER;
  TRY(CopyVariableBytes(CopyDirection::FromCache, *cache, index, offset, width, buffer));
  if (index == kLanguageVariable) ConvertSpecialValueOnRead(width, buffer);
  return EFI_SUCCESS;
}

Status SetVariableValueNoHook(uint32_t index, uint32_t offset, uint32_t width, const void* value) {
  return StoreValue(index, offset, width, value, nullptr);
}

Status SetVariableValue(uint32_t index, uint32_t offset, uint32_t width, const void* value) {
  bool languageChanged = false;
  TRY(StoreValue(index, offset, width, value, &languageChanged));
  if (languageChanged) {
    // The new language takes effect at once, whether or not setup is saved.
    const Bytes code = CopyCachedVariable(kLanguageVariable);
    if (FindVariableRecord(kLanguageVariable) != nullptr) {
      WriteVariableByIndex(kLanguageVariable, code);
    } else {
      WriteVariable(kPlatformLangVariable, kPersistentRuntime, code);
    }
    SetCachedPlatformLang(AsciiFromBytes(code));
  }
  const VariableRecord* variable = FindVariableRecord(index);
  const bool exempt = variable != nullptr && (variable->storeId == kSpecialVarStoreId ||
                                              (variable->storageFlags & storage_flag::kReadOnly) != 0);
  if (IsTrackedVariableIndex(index) && !exempt) {
    ValueChangedFlag = true;
    UnsavedValuesFlag = true;
    RunHook(HOOK_VALUE_CHANGED);
  }
  return EFI_SUCCESS;
}

Status SetLegacyOrderBytes(ByteSpan order) {
  VariableCache* cache = CurrentValues();
  if (cache == nullptr || !cache->Contains(kLegacyDevOrderVariable)) return EFI_INVALID_PARAMETER;
  if (order.size() > cache->Value(kLegacyDevOrderVariable).size()) return EFI_INVALID_PARAMETER;
  ByteVector bytes(order.begin(), order.end());
  TRY(CopyVariableBytes(CopyDirection::IntoCache, *cache, kLegacyDevOrderVariable, 0,
                        static_cast<uint32_t>(bytes.size()), bytes.data()));
  ValueChangedFlag = true;
  UnsavedValuesFlag = true;
  RunHook(HOOK_VALUE_CHANGED);
  return EFI_SUCCESS;
}

}  // namespace foyer
