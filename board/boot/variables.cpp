#include "board/boot/variables.h"

#include <algorithm>
#include <vector>

#include "platform/base/format.h"
#include "platform/services/event.h"
#include "platform/services/load_option.h"
#include "platform/services/variable.h"

namespace foyer::board {
namespace {

constexpr VariableName kTimeout{u"Timeout", kGlobalVariableGuid};
constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kOsIndicationsSupported{u"OsIndicationsSupported", kGlobalVariableGuid};
constexpr VariableName kBootOptionSupport{u"BootOptionSupport", kGlobalVariableGuid};

// What the board keeps of the user's choices.
struct [[gnu::packed]] BoardBootSettings {
  static constexpr size_t kLanguageLength = 16;
  uint16_t timeout;
  char language[kLanguageLength];  // terminated
};
static_assert(sizeof(BoardBootSettings) == 18);
constexpr VariableName kBoardSettings{u"BoardBootSettings", "9D3C5A71-0E4B-4F26-8B1D-6A7E2C9F4B03"_guid};

struct Answered {
  const char16_t* name;
  uint32_t attributes;
  ByteVector value;
};

std::vector<Answered> answered;
decltype(RuntimeServices::GetVariable) originalGet = nullptr;
decltype(RuntimeServices::SetVariable) originalSet = nullptr;
Event exitEvent;

Answered* FindAnswered(const char16_t* name, const Guid* guid) {
  if (name == nullptr || guid == nullptr || *guid != kGlobalVariableGuid) return nullptr;
  for (Answered& entry : answered) {
    if (StringView(entry.name) == name) return &entry;
  }
  return nullptr;
}

BoardBootSettings ReadSettings() {
  BoardBootSettings settings{};
  size_t size = sizeof(settings);
  if (Failed(originalGet(kBoardSettings.name, &kBoardSettings.guid, nullptr, &size, &settings)) ||
      size != sizeof(settings)) {
    settings = {};
    settings.timeout = kFreshTimeoutSeconds;
  }
  settings.language[BoardBootSettings::kLanguageLength - 1] = '\0';
  return settings;
}

void WriteSettings(const BoardBootSettings& settings) {
  originalSet(kBoardSettings.name, &kBoardSettings.guid, kPersistentBoot, sizeof(settings), &settings);
}

// The user changed the timeout or the language: remember it for the next power-on.
void Remember(const char16_t* name, size_t size, const void* data) {
  BoardBootSettings settings = ReadSettings();
  const StringView written(name);
  if (written == kTimeout.name && size == sizeof(uint16_t)) {
    settings.timeout = LoadLittleEndian(BytesAt(data, size)) & 0xFFFF;
  } else if (written == kPlatformLangVariable.name && size > 0 && size < BoardBootSettings::kLanguageLength) {
    settings.language[0] = '\0';
    CopyBytes(MutableBytesOf(settings.language), BytesAt(data, size));
    settings.language[size] = '\0';
  } else {
    return;
  }
  WriteSettings(settings);
}

Status EFIAPI GetVariable(const char16_t* name, const Guid* guid, uint32_t* attributes, size_t* size, void* data) {
  const Answered* entry = FindAnswered(name, guid);
  if (entry == nullptr) return originalGet(name, guid, attributes, size, data);
  if (size == nullptr) return EFI_INVALID_PARAMETER;
  if (attributes != nullptr) *attributes = entry->attributes;
  const size_t needed = entry->value.size();
  if (*size < needed || data == nullptr) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = needed;
  CopyBytes(MutableBytesAt(data, needed), entry->value);
  return EFI_SUCCESS;
}

Status EFIAPI SetVariable(const char16_t* name, const Guid* guid, uint32_t attributes, size_t size, const void* data) {
  if (Answered* entry = FindAnswered(name, guid)) {
    if (size != 0 && data == nullptr) return EFI_INVALID_PARAMETER;
    entry->value = ToVector(BytesAt(data, size));
    if (size != 0) entry->attributes = attributes;
    return EFI_SUCCESS;
  }
  const Status status = originalSet(name, guid, attributes, size, data);
  if (Succeeded(status) && guid != nullptr && *guid == kGlobalVariableGuid && name != nullptr &&
      (attributes & EFI_VARIABLE_NON_VOLATILE) != 0) {
    Remember(name, size, data);
  }
  return status;
}

void UpdateTableCrc() {
  RuntimeServices& services = Runtime();
  services.header.crc32 = 0;
  uint32_t crc = 0;
  Boot().CalculateCrc32(&services, services.header.headerSize, &crc);
  services.header.crc32 = crc;
}

void EFIAPI StepAside(EventHandle, void*) {
  Runtime().GetVariable = originalGet;
  Runtime().SetVariable = originalSet;
  UpdateTableCrc();
}

ByteVector ReadStock(const VariableName& variable, ByteVector fallback) {
  ByteVector value(64);
  size_t size = value.size();
  if (Failed(originalGet(variable.name, &variable.guid, nullptr, &size, value.data()))) return fallback;
  value.resize(size);
  return value;
}

}  // namespace

Status StartVariableShim() {
  originalGet = Runtime().GetVariable;
  originalSet = Runtime().SetVariable;
  answered = {
      {kPlatformLangCodesVariable.name, kVolatileRuntime,
       ToVector(BytesAt(kPlatformLanguages, sizeof(kPlatformLanguages)))},
      {kOsIndicationsSupported.name, kVolatileRuntime,
       ReadStock(kOsIndicationsSupported, ToVector(BytesOf(uint64_t{1})))},
      {kBootOptionSupport.name, kVolatileRuntime, ReadStock(kBootOptionSupport, ToVector(BytesOf(uint32_t{0})))},
  };
  exitEvent = TRY(Event::InGroup(kExitBootServicesEventGroup, StepAside, nullptr, TPL_NOTIFY));
  Runtime().GetVariable = GetVariable;
  Runtime().SetVariable = SetVariable;
  UpdateTableCrc();
  return EFI_SUCCESS;
}

namespace {

// The stock firmware's own menu: a hidden application in a firmware volume.
bool IsStockMenu(const LoadOption& option) {
  constexpr uint32_t kApplication = 0x100;
  return (option.attributes & kApplication) != 0 && option.path.Contains(FirmwareFileNode::kKind) &&
         option.path.Nodes().size() <= 2;
}

std::vector<uint16_t> ReadOrder() {
  const auto value = ReadVariableAlloc(kBootOrder);
  std::vector<uint16_t> order;
  if (!value) return order;
  for (size_t at = 0; at + 2 <= value->size(); at += 2) order.push_back(ReadAt<uint16_t>(*value, at).ValueOr(0));
  return order;
}

void RemoveStockMenu() {
  std::vector<uint16_t> order = ReadOrder();
  std::vector<uint16_t> removed;
  for (const uint16_t number : order) {
    const auto value = ReadVariableAlloc(GlobalVariable(LoadOptionName(u"Boot", number)));
    if (!value) continue;
    const auto option = ParseLoadOption(*value);
    if (option && IsStockMenu(*option)) removed.push_back(number);
  }
  if (removed.empty()) return;
  std::erase_if(order,
                [&](uint16_t number) { return std::find(removed.begin(), removed.end(), number) != removed.end(); });
  WriteVariable(kBootOrder, kPersistentRuntime, ElementBytes(order));
  for (const uint16_t number : removed) DeleteVariable(GlobalVariable(LoadOptionName(u"Boot", number)));
  // Its keys name it; they are the stock firmware's too.
  for (uint16_t key = 0; key < 0x10; ++key) {
    const String name = LoadOptionName(u"Key", key);
    const VariableName held = GlobalVariable(name);
    const auto value = ReadVariableAlloc(held);
    if (!value) continue;
    const auto parsed = ParseKeyOption(*value);
    if (parsed && std::find(removed.begin(), removed.end(), parsed->header.bootOption) != removed.end()) {
      DeleteVariable(held);
    }
  }
}

}  // namespace

void RestoreUserBootSettings() {
  const BoardBootSettings settings = ReadSettings();
  originalSet(kTimeout.name, &kTimeout.guid, kPersistentRuntime, sizeof(settings.timeout), &settings.timeout);
  if (settings.language[0] != '\0') {
    const std::string language(settings.language);
    originalSet(kPlatformLangVariable.name, &kPlatformLangVariable.guid, kPersistentRuntime, language.size() + 1,
                language.c_str());
  }
  WriteSettings(settings);
  RemoveStockMenu();
}

}  // namespace foyer::board
