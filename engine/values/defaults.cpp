#include "engine/values/defaults.h"

#include <algorithm>
#include <cstddef>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/first_boot.h"
#include "engine/values/form_browser.h"
#include "engine/values/load_orders.h"
#include "engine/values/question_storage.h"
#include "platform/base/format.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/system.h"
#include "strings/foyer/values.h"

namespace foyer {
namespace {

constexpr size_t kMarkerSize = 8;
constexpr uint32_t kMarkerAttributes = kPersistentBoot;
constexpr VariableName kDefaultLegacyDevOrder{u"DefaultLegacyDevOrder", "3C4EAD08-45AE-4315-8D15-A60EAA8CAF69"_guid};

// The password fields that no saved or default value may carry: the two 40-byte fields of the setup passwords, and
// the drive passwords of the drive-security page.
struct SecretRange {
  uint32_t index;
  size_t first;
  size_t end;
};
constexpr SecretRange kSecretRanges[] = {{kPasswordVariable, 0, 80}, {kDriveSecurityVariable, 18, 146}};
constexpr size_t kPasswordFieldsSize = 80;

Bytes savedLanguage;

bool HasSecrets(uint32_t index) {
  return std::any_of(std::begin(kSecretRanges), std::end(kSecretRanges),
                     [index](const SecretRange& range) { return range.index == index; });
}

// Copies `from` over `to`, except in the secret ranges of the index, where `to` keeps its bytes.
void CopyKeepingSecrets(uint32_t index, MutableByteSpan to, ByteSpan from) {
  ByteVector kept(to.begin(), to.end());
  CopyBytes(to, from);
  for (const SecretRange& range : kSecretRanges) {
    if (range.index != index) continue;
    for (size_t i = range.first; i < range.end && i < to.size(); ++i) to[i] = i < kept.size() ? kept[i] : 0;
  }
}

void ZeroSecrets(uint32_t index, MutableByteSpan value) {
  for (const SecretRange& range : kSecretRanges) {
    if (range.index != index) continue;
    for (size_t i = range.first; i < range.end && i < value.size(); ++i) value[i] = 0;
  }
}

bool IsExcludedIndex(uint32_t index) {
  return index == kUserDefaultsVariable || index == kPromptListVariable ||
         (index >= kBootOrderVariable && index <= kLegacyGroupSizeVariable) ||
         (index >= kDynamicPageCountVariable && index <= kDeleteDriverVariable) ||
         (index >= kDynamicPageGroupCountVariable && index <= kLastSystemVariable);
}

bool SameStore(const VariableRecord& a, const VariableRecord& b) {
  return a.storeId == b.storeId && a.guid == b.guid && a.Name() == b.Name() && a.size == b.size;
}

bool SameName(const UserDefaultsEntryHeader& entry, const VariableRecord& variable) {
  char16_t name[kVariableNameLength + 1] = {};
  std::memcpy(name, entry.name, sizeof(entry.name));
  return entry.guid == variable.guid && StringView(name) == variable.Name();
}

// Visits every control of every page that serves a form.
template <typename Visit>
void ForEachFormControl(Visit visit) {
  const EngineForms& forms = Forms();
  if (!forms.pages.Present()) return;
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm()) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      if (ControlRecord* control = forms.controls.At(page->ControlOffset(i))) visit(*page, *control);
    }
  }
}

// The text of a string default, as many bytes of it as the question holds.
std::optional<ByteVector> StringDefault(const ControlRecord& control, ByteSpan half, uint32_t width) {
  const auto id = static_cast<StringId>(LoadLittleEndian(half.first(std::min<size_t>(half.size(), 2))));
  if (id == 0 || id == kInvalidStringId) return std::nullopt;
  const Result<String> text = GetHiiString(reinterpret_cast<HiiHandle>(control.handle), id);
  if (!text) return std::nullopt;
  ByteVector bytes = ToVector(TerminatedBytes(*text));
  bytes.resize(std::max<size_t>(width, sizeof(char16_t)));
  return bytes;
}

// Puts the text into the cache where it differs; says whether it did.
bool PlaceString(VariableCache& cache, uint32_t index, uint32_t offset, ByteSpan text) {
  ByteVector current(text.size());
  if (Succeeded(CopyVariableBytes(CopyDirection::FromCache, cache, index, offset, current.size(), current.data())) &&
      SameBytes(current, text))
    return false;
  CopyVariableBytes(CopyDirection::IntoCache, cache, index, offset, text.size(), const_cast<uint8_t*>(text.data()));
  return true;
}

// On the first boot a string default is written to storage at once, into a stored value that can hold it.
void StoreFirstBootString(uint32_t index, uint32_t offset, ByteSpan text) {
  Bytes stored = ReadVariableByIndex(index);
  if (stored.size() < offset + text.size()) return;
  CopyBytes(MutableByteSpan(stored.data(), stored.size()).subspan(offset), text);
  AnnounceFirstBootWrite();
  WriteVariableByIndex(index, ByteSpan(stored.data(), stored.size()));
}

bool SkipsDefaults(const ControlRecord& control) {
  const uint32_t index = control.variable;
  return index == kLanguageVariable || index == kBootOrderVariable || index == kLegacyDevOrderVariable ||
         control.defaultWidth == 0 || (control.flags & control_flag::kComputedDefault) != 0 ||
         control.Opcode() == nullptr;
}

// A question that a configuration kept over a firmware update names in a keyword language keeps its text.
bool IsPreserved(const ControlRecord& control, bool configPreserved) {
  constexpr size_t kPrompt = offsetof(IfrStatementOp, statement.prompt);
  const ByteSpan opcode = OpcodeOf(control);
  if (!configPreserved || opcode.size() < kPrompt + sizeof(StringId)) return false;
  const auto prompt = FieldOf<StringId>(opcode, kPrompt);
  return Succeeded(FindKeywordDefault(reinterpret_cast<HiiHandle>(control.handle), prompt));
}

void ApplyControlDefaults(VariableCache& failSafe, VariableCache& optimal, bool firstBoot) {
  const bool configPreserved = VariableExists(kConfigPreservedVariable);
  ForEachFormControl([&](const PageRecord&, ControlRecord& control) {
    if (SkipsDefaults(control)) return;
    const auto offset = QuestionStorageOffset(control);
    if (!offset) return;
    const uint32_t index = control.variable;
    if (!control.Is(ControlType::String)) {
      CopyVariableBytes(CopyDirection::IntoCache, failSafe, index, *offset, control.defaultWidth,
                        const_cast<uint8_t*>(control.FailSafeDefault().data()));
      CopyVariableBytes(CopyDirection::IntoCache, optimal, index, *offset, control.defaultWidth,
                        const_cast<uint8_t*>(control.OptimalDefault().data()));
      return;
    }
    // The defaults hold string ids; the question holds the text.
    const uint32_t width = GetQuestionStorageWidth(OpcodeOf(control));
    if (const auto text = StringDefault(control, control.FailSafeDefault(), width))
      PlaceString(failSafe, index, *offset, *text);
    if (const auto text = StringDefault(control, control.OptimalDefault(), width)) {
      if (PlaceString(optimal, index, *offset, *text) && firstBoot && !IsPreserved(control, configPreserved))
        StoreFirstBootString(index, *offset, *text);
    }
  });
}

// The defaults of the questions of variables that appeared while setup runs.
void ApplyAddedDefaults(std::span<const uint32_t> added) {
  VariableCache* failSafe = FailSafeDefaults();
  VariableCache* optimal = OptimalDefaults();
  VariableCache* current = CurrentValues();
  if (failSafe == nullptr || optimal == nullptr || added.empty()) return;
  // Only a variable with nothing stored takes its defaults as its value.
  std::vector<uint32_t> unstored;
  for (const uint32_t index : added) {
    if (current != nullptr && current->Contains(index) && current->Value(index).empty()) unstored.push_back(index);
  }
  const auto contains = [](std::span<const uint32_t> list, uint32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
  };
  ForEachFormControl([&](const PageRecord&, ControlRecord& control) {
    if (SkipsDefaults(control) || !contains(added, control.variable)) return;
    const auto offset = QuestionStorageOffset(control);
    if (!offset) return;
    const uint32_t index = control.variable;
    const bool intoCurrent = current != nullptr && contains(unstored, index);
    if (!control.Is(ControlType::String)) {
      const auto place = [&](VariableCache& cache, ByteSpan value) {
        CopyVariableBytes(CopyDirection::IntoCache, cache, index, *offset, control.defaultWidth,
                          const_cast<uint8_t*>(value.data()));
      };
      place(*failSafe, control.FailSafeDefault());
      place(*optimal, control.OptimalDefault());
      if (intoCurrent) place(*current, control.OptimalDefault());
      return;
    }
    const uint32_t width = GetQuestionStorageWidth(OpcodeOf(control));
    if (const auto text = StringDefault(control, control.FailSafeDefault(), width))
      PlaceString(*failSafe, index, *offset, *text);
    if (const auto text = StringDefault(control, control.OptimalDefault(), width)) {
      PlaceString(*optimal, index, *offset, *text);
      if (intoCurrent) PlaceString(*current, index, *offset, *text);
    }
  });
}

void ApplyStoreImage(const VariableName& image, VariableCache& cache) {
  const Result<Bytes> bytes = ReadVariableAlloc(image);
  if (!bytes || bytes->empty()) return;
  const auto store = NvarStore::NvarInitStore(ByteSpan(bytes->data(), bytes->size()));
  for (uint32_t index = 0; index < cache.Count(); ++index) ExtractVariableDefaults(index, store, cache.Entry(index));
}

VariableName ChunkName(String& storage, size_t chunk) {
  storage = FormatStringUnbounded(u"UserDefaults000%x", chunk);
  return {storage.c_str(), kUserDefaultsChunkGuid};
}

void TellUserDefaultsFailed() {
  ShowEngineMessageBox(OwnText(str::kSaveFailedTitle), OwnText(str::kUserDefaultsFailedText), kOkButton);
}

}  // namespace

bool IsZeroGuid(const Guid& guid) { return guid == Guid{}; }

Status FindKeywordDefault(HiiHandle handle, StringId prompt) {
  for (const std::string_view language : {"X-VORN", "X-UEFI-VORN"}) {
    if (GetHiiStringForLanguage(handle, language, prompt)) return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

void ApplyAddedVariableDefaults(std::span<const uint32_t> added) { ApplyAddedDefaults(added); }

const Bytes& SavedLanguageValue() { return savedLanguage; }

void RefreshSavedLanguageValue() { savedLanguage = ReadVariableByIndex(kLanguageVariable); }

Bytes TakeSavedLanguageValue() { return std::move(savedLanguage); }

void RestoreSavedLanguageValue(Bytes value) { savedLanguage = std::move(value); }

void ExtractVariableDefaults(uint32_t index, const NvarStore& store, Bytes& entry) {
  const VariableRecord* variable = FindVariableRecord(index);
  if (variable == nullptr) return;
  const String name = variable->Name();
  Result<Bytes> value = ReadSized(
      [&](size_t* size, void* data) { return store.NvarGetVariable(name.c_str(), &variable->guid, size, data); });
  if (!value || value->empty()) return;
  // Defaults never change a password.
  if (index == kPasswordVariable && value->size() > kPasswordFieldsSize && entry.size() > kPasswordFieldsSize)
    CopyBytes(MutableByteSpan(value->data(), kPasswordFieldsSize), ByteSpan(entry.data(), kPasswordFieldsSize));
  if (entry.size() < value->size()) {
    entry = std::move(*value);
  } else {
    CopyBytes(MutableByteSpan(entry.data(), entry.size()), ByteSpan(value->data(), value->size()));
  }
}

Status ConstructFirstBootDefaults() {
  // While SendForm shows another driver's forms it is never the first boot, and the marker is left alone.
  const bool firstBoot = ShownHandleList().empty() && !VariableExists(kFirstBootMarker);
  if (firstBoot) WriteVariable(kFirstBootMarker, kMarkerAttributes, ByteVector(kMarkerSize));

  const uint32_t count = VariableCount();
  VariableCache failSafe, optimal;
  failSafe.Resize(count);
  optimal.Resize(count);
  for (uint32_t index = 0; index < count; ++index) {
    Bytes stored = ReadVariableByIndex(index);
    Result<Bytes> copy = Bytes::Copy(ByteSpan(stored.data(), stored.size()));
    if (!copy) return EFI_OUT_OF_RESOURCES;
    failSafe.Entry(index) = std::move(stored);
    optimal.Entry(index) = std::move(*copy);
  }
  ApplyControlDefaults(failSafe, optimal, firstBoot);
  ApplyStoreImage({kOptimalDefaultsImage.data(), kDefaultStoreImageGuid}, optimal);
  ApplyStoreImage({kFailSafeDefaultsImage.data(), kDefaultStoreImageGuid}, failSafe);
  InstallCache(CacheKind::FailSafeDefaults, std::move(failSafe));
  InstallCache(CacheKind::OptimalDefaults, std::move(optimal));
  EvaluateFirstBootDefaults();
  return EFI_SUCCESS;
}

Status LoadDefaultBuffers() {
  TRY(ConstructFirstBootDefaults());
  // The orders have no defaults of their own here; the default orders stand in for them where the board keeps any.
  for (VariableCache* cache : {OptimalDefaults(), FailSafeDefaults()}) {
    for (const uint32_t index : {kBootOrderVariable, kLegacyDevOrderVariable, kDriverOrderVariable}) {
      if (cache->Contains(index)) cache->Entry(index) = Bytes();
    }
  }
  RefreshSavedLanguageValue();
  // The board's default orders, made to name every option once.
  const struct {
    VariableName variable;
    uint32_t index;
    LoadOptionKind kind;
  } defaultOrders[] = {
      {{u"DefaultBootOrder", "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid}, kBootOrderVariable, LoadOptionKind::Boot},
      {{u"DefaultDriverOrder", "DE788BED-B6E2-4290-BDC8-2ABB65D62178"_guid},
       kDriverOrderVariable,
       LoadOptionKind::Driver},
  };
  for (const auto& order : defaultOrders) {
    const Result<Bytes> stored = ReadVariableAlloc(order.variable);
    if (!stored || !OptimalDefaults()->Contains(order.index) || !LoadOptionsKnown()) continue;
    if (Result<Bytes> normalized = Bytes::Copy(NormalizeOrder(order.kind, ByteSpan(stored->data(), stored->size()))))
      OptimalDefaults()->Entry(order.index) = std::move(*normalized);
  }
  // The board's default legacy order, matched group by group to the order as it is stored now.
  if (BuildDefaultLegacyDevOrder != nullptr && OptimalDefaults()->Contains(kLegacyDevOrderVariable)) {
    if (const Result<Bytes> stored = ReadVariableAlloc(kDefaultLegacyDevOrder)) {
      if (const auto built = BuildDefaultLegacyDevOrder(ByteSpan(stored->data(), stored->size()))) {
        if (Result<Bytes> order = Bytes::Copy(*built))
          OptimalDefaults()->Entry(kLegacyDevOrderVariable) = std::move(*order);
      }
    }
  }
  RunHook(HOOK_AFTER_BUILD_DEFAULTS);
  return EFI_SUCCESS;
}

Status CreatePasswordVariableFromDefaults() {
  Status status = ParseAllFormSets();
  if (Succeeded(status)) {
    {
      const ScopedConditionMode mode(ConditionModeSetting::FirstCallbacks);
      CallAllPageCallbacks(EngineAction::FormOpen);
    }
    status = LoadDefaultBuffers();
    if (Succeeded(status)) status = BuildVariableCache(OptimalDefaults());
    {
      const ScopedConditionMode mode(ConditionModeSetting::FirstCallbacks);
      CallAllPageCallbacks(EngineAction::Retrieve);
    }
    {
      const ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
      RefreshAllPageConditions();
      CallActiveDisableIfCallbacks();
    }
    RunReadExpressionsAllPages();
    if (Succeeded(status) && ReadVariableByIndex(kPasswordVariable).size() <= kPasswordFieldsSize &&
        CurrentValues() != nullptr) {
      ByteVector full(kPasswordVariableSize);
      CopyBytes(full, CurrentValues()->Value(kPasswordVariable));
      status = WriteVariableByIndex(kPasswordVariable, full);
      for (VariableCache* cache : {OptimalDefaults(), FailSafeDefaults()}) {
        if (cache != nullptr) ReloadCacheEntry(*cache, kPasswordVariable);
      }
    }
  }
  FreeVariableSnapshot();
  return status;
}

bool IsUserDefaultsVariable(uint32_t index) {
  const VariableRecord* variable = FindVariableRecord(index);
  if (variable == nullptr || IsExcludedIndex(index) || IsZeroGuid(variable->guid)) return false;
  for (uint32_t other = 0; other < VariableCount(); ++other) {
    const VariableRecord* twin = FindVariableRecord(other);
    if (other != index && twin != nullptr && SameStore(*twin, *variable)) return false;
  }
  return true;
}

namespace {

// The chunk size of the user defaults: the format's 64511 bytes, unless the platform keeps no variable that large.
// Some keep none over 33,732 bytes, and a chunk of the format's size would never be written there, so the user could
// not save defaults at all. The chunk header holds the count and the total, and the reader takes chunks of any size,
// so smaller chunks read back as well. The platform's limit counts the name and its own record header too.
size_t PlatformChunkSize() {
  constexpr size_t kNameAndHeader = 128;
  uint64_t storage = 0, remaining = 0, largest = 0;
  if (Runtime().QueryVariableInfo == nullptr ||
      Failed(Runtime().QueryVariableInfo(kPersistentBoot, &storage, &remaining, &largest)) || largest <= kNameAndHeader)
    return kUserDefaultsChunkSize;
  return std::min<size_t>(kUserDefaultsChunkSize, largest - kNameAndHeader);
}

}  // namespace

bool SaveUserDefaults() {
  VariableCache* current = CurrentValues();
  if (current == nullptr || !current->Contains(kUserDefaultsVariable)) return false;
  current->Entry(kUserDefaultsVariable) = Bytes();

  ByteWriter image;
  image.Write<uint32_t>(0);
  uint32_t entries = 0;
  for (uint32_t index = 0; index < current->Count(); ++index) {
    if (!IsUserDefaultsVariable(index)) continue;
    const VariableRecord& variable = *FindVariableRecord(index);
    ByteVector value = ToVector(current->Value(index));
    ZeroSecrets(index, value);
    UserDefaultsEntryHeader header{index, static_cast<uint16_t>(value.size()), variable.guid, {}};
    std::memcpy(header.name, variable.name, sizeof(header.name));
    image.Write(header).Append(value);
    ++entries;
  }
  image.Patch<uint32_t>(0, entries);
  const ByteVector bytes = image.Take();

  const size_t chunkSize = PlatformChunkSize();
  if (bytes.size() <= chunkSize) {
    if (Succeeded(WriteVariableByIndex(kUserDefaultsVariable, bytes))) return true;
    RefreshVariable(kUserDefaultsVariable);
    TellUserDefaultsFailed();
    return false;
  }

  // The chunks first, so that a header never stands over a mix of old and new chunks.
  const size_t chunks = (bytes.size() + chunkSize - 1) / chunkSize;
  bool written = true;
  for (size_t chunk = 0; chunk < chunks && written; ++chunk) {
    String name;
    const ByteSpan part =
        ByteSpan(bytes).subspan(chunk * chunkSize).first(std::min(chunkSize, bytes.size() - chunk * chunkSize));
    written = Succeeded(WriteVariable(ChunkName(name, chunk + 1), kPersistentBoot, part));
  }
  const UserDefaultsChunkHeader header{0, static_cast<uint16_t>(chunks), static_cast<uint32_t>(bytes.size())};
  if (written && Succeeded(WriteVariableByIndex(kUserDefaultsVariable, BytesOf(header)))) return true;

  if (const VariableRecord* variable = FindVariableRecord(kUserDefaultsVariable)) {
    const String name = variable->Name();
    DeleteVariable({name.c_str(), variable->guid});
  }
  current->Entry(kUserDefaultsVariable) = Bytes();
  RefreshVariable(kUserDefaultsVariable);
  TellUserDefaultsFailed();
  return false;
}

Result<Bytes> ReadUserDefaultsChunks(const UserDefaultsChunkHeader& header) {
  ByteWriter image;
  for (size_t chunk = 1; chunk <= header.chunks; ++chunk) {
    String name;
    const Bytes part = TRY(ReadVariableAlloc(ChunkName(name, chunk)));
    if (image.Size() + part.size() > header.totalSize) return EFI_VOLUME_CORRUPTED;
    image.Append(ByteSpan(part.data(), part.size()));
  }
  if (image.Size() != header.totalSize) return EFI_VOLUME_CORRUPTED;
  return Bytes::Copy(image.View());
}

Result<std::vector<UserDefaultsEntry>> ParseUserDefaultsImage(ByteSpan image) {
  ByteReader in(image);
  const uint32_t count = TRY(in.Read<uint32_t>());
  if (count > in.Remaining() / sizeof(UserDefaultsEntryHeader)) return EFI_VOLUME_CORRUPTED;
  std::vector<UserDefaultsEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const auto header = in.Read<UserDefaultsEntryHeader>();
    if (!header) return EFI_VOLUME_CORRUPTED;
    const auto value = in.Take(header->size);
    if (!value) return EFI_VOLUME_CORRUPTED;
    entries.push_back({*header, *value});
  }
  return entries;
}

Status LoadUserDefaults() {
  VariableCache* current = CurrentValues();
  if (current == nullptr || current->Value(kUserDefaultsVariable).empty()) return EFI_NOT_FOUND;
  Bytes image = TRY(Bytes::Copy(current->Value(kUserDefaultsVariable)));
  ByteSpan view(image.data(), image.size());
  if (TRY(ReadAt<uint32_t>(view, 0)) == 0) {
    image = TRY(ReadUserDefaultsChunks(TRY(ReadAt<UserDefaultsChunkHeader>(view, 0))));
    view = ByteSpan(image.data(), image.size());
  }
  const std::vector<UserDefaultsEntry> entries = TRY(ParseUserDefaultsImage(view));

  for (const UserDefaultsEntry& entry : entries) {
    const uint32_t index = entry.header.index;
    const VariableRecord* own = FindVariableRecord(index);
    if (index == kLanguageVariable && own != nullptr && SameName(entry.header, *own)) {
      if (!entry.value.empty())
        SetVariableValue(kLanguageVariable, 0, entry.value.size(), const_cast<uint8_t*>(entry.value.data()));
      continue;
    }
    std::optional<uint32_t> target;
    if (own != nullptr && SameName(entry.header, *own) && current->Value(index).size() == entry.value.size()) {
      target = index;
    } else {
      for (uint32_t other = 0; other < current->Count() && !target; ++other) {
        const VariableRecord* variable = FindVariableRecord(other);
        if (variable != nullptr && variable->size == entry.value.size() && SameName(entry.header, *variable))
          target = other;
      }
    }
    if (!target || !IsUserDefaultsVariable(*target)) continue;
    Bytes& cached = current->Entry(*target);
    if (cached.empty()) {
      if (HasSecrets(*target)) continue;
      cached = TRY(Bytes::Allocate(entry.value.size()));
    }
    // Never more than the entry holds, and never a password.
    CopyKeepingSecrets(*target, MutableByteSpan(cached.data(), std::min(cached.size(), entry.value.size())),
                       entry.value);
  }
  RunHook(HOOK_AFTER_LOAD_USER_DEFAULTS);
  ResetRequiredFlag = true;
  return EFI_SUCCESS;
}

}  // namespace foyer
