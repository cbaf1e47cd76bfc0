#include "postboot/boot/boot_options.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/base/format.h"
#include "platform/services/load_option.h"
#include "platform/services/system.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/launch.h"
#include "postboot/boot/legacy_groups.h"
#include "strings/foyer/engine.h"

namespace foyer {

BootOptionList BootOptions;
BootOptionList DriverOptions;
BootOptionList OsRecoveryOptions;
BootOptionList PlatformRecoveryOptions;
BootOptionList DeletedBootOptions;
BootOptionList DeletedDriverOptions;
uint16_t BootOrderDisabledMarker = 0xFFFF;
uint16_t DriverOrderDisabledMarker = 0xFFFF;
std::vector<PostHotkeyRecord> PostHotkeys;
uint32_t BootFlowValue = kBootFlowNone;

namespace {

constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kDriverOrder{u"DriverOrder", kGlobalVariableGuid};
constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};
constexpr VariableName kBootOptionSupport{u"BootOptionSupport", kGlobalVariableGuid};
constexpr VariableName kBootManager{u"BootManager", "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid};
constexpr VariableName kBootNowCount{u"BootNowCount", "052E6EB0-F240-42C5-8309-45874545C6B4"_guid};
constexpr VariableName kDriverManager{u"DriverManager", "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid};

constexpr uint32_t kBootOptionSupportKey = 0x1;
constexpr uint32_t kBootOptionSupportApp = 0x2;
constexpr size_t kNumberDigits = 4;
constexpr size_t kFirstNameBufferBytes = 80;

constexpr StringView kBootPrefix = u"Boot";
constexpr StringView kDriverPrefix = u"Driver";
constexpr StringView kKeyPrefix = u"Key";

std::vector<uint16_t> ReadOrder(const VariableName& variable) {
  const auto value = ReadVariableAlloc(variable);
  if (!value) return {};
  std::vector<uint16_t> order(value->size() / sizeof(uint16_t));
  CopyBytes(MutableBytesAt(order.data(), order.size() * sizeof(uint16_t)), *value);
  return order;
}

// Zero bytes delete the variable; one that is already gone is as good.
Status WriteOrDelete(const VariableName& variable, uint32_t attributes, ByteSpan value) {
  const Status status = WriteVariable(variable, attributes, value);
  return value.empty() && status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

Status WriteOrder(const VariableName& variable, std::span<const uint16_t> order) {
  return WriteOrDelete(variable, kPersistentRuntime, ElementBytes(order));
}

// The number of a name that is the prefix, in any case, and four hexadecimal digits.
std::optional<uint16_t> MatchOptionName(UnicodeCollationProtocol& collation, StringView name, StringView prefix) {
  if (name.size() != prefix.size() + kNumberDigits) return std::nullopt;
  const String head(name.substr(0, prefix.size()));
  if (collation.StriColl(&collation, head.c_str(), String(prefix).c_str()) != 0) return std::nullopt;
  uint16_t number = 0;
  for (const char16_t c : name.substr(prefix.size())) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    number = static_cast<uint16_t>(number << 4 | digit);
  }
  return number;
}

// The load option under the global GUID, or nothing when it is absent or damaged.
std::optional<BootOptionRecord> ReadRecord(const String& name, uint16_t number) {
  const auto value = ReadVariableAlloc(GlobalVariable(name));
  if (!value) return std::nullopt;
  auto option = ParseLoadOption(*value);
  if (!option) return std::nullopt;
  BootOptionRecord record;
  record.number = number;
  record.attributes = option->attributes;
  record.description = std::move(option->description);
  record.devicePath = std::move(option->path);
  record.optionalData = std::move(option->optionalData);
  return record;
}

void AddRecord(BootOptionList& list, const String& name, uint16_t number) {
  if (list.Find(number) != nullptr) return;
  if (auto record = ReadRecord(name, number)) list.records.push_back(std::move(*record));
}

// Calls visit(name) for every variable. Gives EFI_SUCCESS when the walk reached the end.
template <typename Visit>
Status WalkVariableNames(Visit visit) {
  std::vector<char16_t> buffer(kFirstNameBufferBytes / sizeof(char16_t), u'\0');
  Guid guid{};
  for (;;) {
    size_t size = buffer.size() * sizeof(char16_t);
    Status status = Runtime().GetNextVariableName(&size, buffer.data(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      buffer.resize(size / sizeof(char16_t) + 1, u'\0');
      size = buffer.size() * sizeof(char16_t);
      status = Runtime().GetNextVariableName(&size, buffer.data(), &guid);
    }
    if (status == EFI_NOT_FOUND) return EFI_SUCCESS;
    if (Failed(status)) return status;
    visit(String(ViewOf(buffer.data())));
  }
}

uint16_t LowestFreeMarker(const BootOptionList& list) {
  uint16_t marker = 0xFFFF;
  while (list.Find(marker) != nullptr) --marker;
  return marker;
}

bool Contains(std::span<const uint16_t> order, uint16_t number) {
  return std::find(order.begin(), order.end(), number) != order.end();
}

void AppendOnce(std::vector<uint16_t>& order, uint16_t number) {
  if (!Contains(order, number)) order.push_back(number);
}

// Setup edits the orders in the current values: they must show what was just written, or a save would put the
// old order back.
void RefreshCachedOrders(std::initializer_list<uint32_t> indices) {
  if (CurrentValues() == nullptr) return;
  for (const uint32_t index : indices) RefreshVariable(index);
}

}  // namespace

bool BootOptionRecord::IsLegacy() const {
  const auto nodes = devicePath.Nodes();
  return !nodes.empty() && nodes.front().kind == kBbsNode;
}

BootOptionRecord* BootOptionList::Find(uint16_t number) {
  return const_cast<BootOptionRecord*>(std::as_const(*this).Find(number));
}

const BootOptionRecord* BootOptionList::Find(uint16_t number) const {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [number](const BootOptionRecord& record) { return record.number == number; });
  return found != records.end() ? &*found : nullptr;
}

BootOptionRecord* FindBootOption(uint16_t number) { return BootOptions.Find(number); }
BootOptionRecord* FindDriverOption(uint16_t number) { return DriverOptions.Find(number); }

BootOptionRecord* FindRecoveryOption(uint16_t number, RecoveryKind which) {
  switch (which) {
    case RecoveryKind::OsRecovery: return OsRecoveryOptions.Find(number);
    case RecoveryKind::PlatformRecovery: return PlatformRecoveryOptions.Find(number);
    case RecoveryKind::None: break;
  }
  return nullptr;
}

Result<BootOptionRecord> ReadBootOptionRecord(uint16_t number) {
  auto record = ReadRecord(LoadOptionName(kBootPrefix, number), number);
  if (!record) return EFI_NOT_FOUND;
  return std::move(*record);
}

Status EnumerateBootOptions() {
  BootOrderDisabledMarker = DriverOrderDisabledMarker = 0xFFFF;
  for (BootOptionList* list : {&BootOptions, &DriverOptions, &OsRecoveryOptions, &PlatformRecoveryOptions,
                               &DeletedBootOptions, &DeletedDriverOptions}) {
    list->records.clear();
  }
  UnicodeCollationProtocol* collation = LocateUnicodeCollation();
  if (collation == nullptr) return EFI_NOT_FOUND;
  PostHotkeys.clear();

  // Handing the boot back to the platform needs only the first option, and leaves both orders alone.
  const bool singleOption = ReadBootFlowVariable() == kBootFlowHandBack;
  const std::vector<uint16_t> bootOrder = ReadOrder(kBootOrder);
  Status walked = EFI_SUCCESS;
  if (singleOption) {
    // The order that setup may have edited, not the stored one.
    const Bytes cached = ReadVariableCached(kBootOrderVariable);
    if (const auto first = ReadAt<uint16_t>(cached, 0))
      AddRecord(BootOptions, LoadOptionName(kBootPrefix, *first), *first);
  } else {
    walked = WalkVariableNames([&](const String& name) {
      if (const auto number = MatchOptionName(*collation, name, kBootPrefix)) {
        if (Contains(bootOrder, *number)) AddRecord(BootOptions, name, *number);
      } else if (const auto driver = MatchOptionName(*collation, name, kDriverPrefix)) {
        AddRecord(DriverOptions, name, *driver);
      } else if (MatchOptionName(*collation, name, kKeyPrefix)) {
        AddBootHotkey(name);
      }
    });
  }

  BootOrderDisabledMarker = LowestFreeMarker(BootOptions);
  DriverOrderDisabledMarker = LowestFreeMarker(DriverOptions);
  BootOptions.records.shrink_to_fit();
  DriverOptions.records.shrink_to_fit();
  PostHotkeys.shrink_to_fit();

  std::vector<uint16_t> recovery;
  for (const BootOptionRecord& record : PlatformRecoveryOptions.records) recovery.push_back(record.number);
  Status status = WriteOrDelete(kPlatformRecoveryOrder, kVolatileBoot, ElementBytes(recovery));

  // A walk that broke off knows only some of the options: rewriting the orders from them would lose the rest.
  if (Failed(walked)) return walked;
  if (!singleOption) {
    NormalizeBootOrder();
    status = NormalizeDriverOrder();
  }
  return status;
}

Status NormalizeBootOrder() {
  const std::vector<uint16_t> stored = ReadOrder(kBootOrder);
  std::vector<uint16_t> order;
  order.reserve(BootOptions.Count());
  for (const uint16_t number : stored) {
    const BootOptionRecord* record = FindBootOption(number);
    if (record != nullptr && record->IsActive()) AppendOnce(order, number);
  }
  const auto appendWhere = [&order](auto wanted) {
    for (const BootOptionRecord& record : BootOptions.records) {
      if (wanted(record)) AppendOnce(order, record.number);
    }
  };
  appendWhere([](const BootOptionRecord& record) { return record.IsActive(); });
  appendWhere([](const BootOptionRecord& record) { return !record.IsActive() && !record.IsApplication(); });
  appendWhere([](const BootOptionRecord& record) { return !record.IsActive() && record.IsApplication(); });
  MoveHiddenOptionsLast(BootOptions, order);

  // The order is rewritten only when it changed, which spares the flash on every boot.
  // A refused write keeps the stored order; what follows still describes the options, and the failure is told.
  const Status written = order == stored ? EFI_SUCCESS : WriteOrder(kBootOrder, order);
  // Legacy options take their device groups; without a Legacy BIOS nothing changes.
  BuildLegacyBootGroups();
  RefreshCachedOrders({kBootOrderVariable, kLegacyDevOrderVariable});
  const Status manager = WriteVariableAs(kBootManager, kVolatileBoot, static_cast<uint16_t>(BootOptions.Count()));
  const Status count = WriteVariableAs(kBootNowCount, kVolatileBoot, static_cast<uint16_t>(CountPopupEntries()));
  if (Failed(written)) return written;
  return Failed(manager) ? manager : count;
}

Status NormalizeDriverOrder() {
  const std::vector<uint16_t> stored = ReadOrder(kDriverOrder);
  std::vector<uint16_t> order;
  order.reserve(DriverOptions.Count());
  for (const uint16_t number : stored) {
    const BootOptionRecord* record = FindDriverOption(number);
    if (record != nullptr && record->IsActive()) AppendOnce(order, number);
  }
  for (const BootOptionRecord& record : DriverOptions.records) {
    if (record.IsActive()) AppendOnce(order, record.number);
  }
  for (const BootOptionRecord& record : DriverOptions.records) {
    if (!record.IsActive()) AppendOnce(order, record.number);
  }
  MoveHiddenOptionsLast(DriverOptions, order);

  Status status = order == stored ? EFI_SUCCESS : WriteOrder(kDriverOrder, order);
  if (Failed(status)) return status;
  status = WriteVariableAs(kDriverManager, kVolatileBoot, static_cast<uint16_t>(DriverOptions.Count()));
  RefreshCachedOrders({kDriverOrderVariable});
  return status;
}

void MoveHiddenOptionsLast(const BootOptionList& list, std::span<uint16_t> order) {
  const auto hidden = [&list](uint16_t number) {
    const BootOptionRecord* record = list.Find(number);
    return record != nullptr && record->IsHidden();
  };
  std::stable_partition(order.begin(), order.end(), [&](uint16_t number) { return !hidden(number); });
}

void AddBootHotkey(StringView variableName) {
  const auto value = ReadVariableAlloc(GlobalVariable(String(variableName)));
  if (!value) return;
  const auto key = ParseKeyOption(*value);
  // A key option without keys would match a key record that carries nothing.
  if (!key || key->keys.empty()) return;

  const auto option = ReadVariableAlloc(GlobalVariable(LoadOptionName(kBootPrefix, key->header.bootOption)));
  if (!option || option->empty()) return;
  uint32_t crc = 0;
  if (Failed(Boot().CalculateCrc32(option->data(), option->size(), &crc)) || crc == 0 ||
      crc != key->header.bootOptionCrc) {
    return;
  }

  constexpr struct {
    uint32_t keyData, shiftState;
  } kModifiers[] = {
      {KeyOptionHeader::kShift, EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED},
      {KeyOptionHeader::kControl, EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED},
      {KeyOptionHeader::kAlt, EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED},
      {KeyOptionHeader::kLogo, EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED},
      {KeyOptionHeader::kMenu, EFI_MENU_KEY_PRESSED},
      {KeyOptionHeader::kSysReq, EFI_SYS_REQ_PRESSED},
  };
  PostHotkeyRecord record{.shiftState = EFI_SHIFT_STATE_VALID,
                          .bootOption = key->header.bootOption,
                          .bootOptionCrc = key->header.bootOptionCrc};
  for (const auto& modifier : kModifiers) {
    if ((key->header.keyData & modifier.keyData) != 0) record.shiftState |= modifier.shiftState;
  }
  for (const InputKey& input : key->keys) {
    record.scanCode |= input.scanCode;
    record.character |= input.character;
  }
  PostHotkeys.push_back(record);
}

Status SetBootOptionSupport() {
  uint32_t attributes = kVolatileRuntime;
  const uint32_t support = ReadVariableAs<uint32_t>(kBootOptionSupport, &attributes).ValueOr(0);
  return WriteVariableAs(kBootOptionSupport, attributes, support | kBootOptionSupportKey | kBootOptionSupportApp);
}

void BuildLanguageList() {
  std::string codes;
  if (const auto value = ReadVariableAlloc(kPlatformLangCodesVariable)) codes = AsciiFromBytes(*value);
  if (codes.empty()) {
    const auto current = ReadVariableAlloc(kPlatformLangVariable);
    codes = current ? AsciiFromBytes(*current) : std::string(kDefaultLanguage);
    if (codes.empty()) codes = kDefaultLanguage;
  }
  LanguageList.clear();
  for (std::string_view list = codes; !list.empty();) {
    const size_t end = std::min(list.find(';'), list.size());
    const std::string_view code = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    if (code.empty()) continue;
    LanguageRecord record{.code = std::string(code)};
    record.displayName = GetHiiStringForLanguage(EngineHiiHandle, code, str::kLanguageName).ValueOr(ToUcs2(code));
    LanguageList.push_back(std::move(record));
  }
  // The token holds each language's name in every language, so it is made once the list is whole.
  for (LanguageRecord& record : LanguageList)
    record.nameToken = NewStringAllLanguages(EngineHiiHandle, record.displayName);
}

namespace {

Status BootRecord(uint16_t number, bool next, std::span<const uint16_t> preferred = {}) {
  BootOptionRecord* record = FindBootOption(number);
  std::optional<BootOptionRecord> temporary;
  if (record == nullptr) {
    auto read = ReadBootOptionRecord(number);
    if (!read) return EFI_NOT_FOUND;
    temporary = std::move(*read);
    record = &*temporary;
  }
  // The devices of legacy groups get their BBS priorities, unless the platform boots by itself; BootNext boots only
  // its own group's first device.
  if (BootFlowValue != kBootFlowHandBack) {
    if (!next) {
      SetBbsPrioritiesForBoot(*record, preferred);
    } else if (record->IsLegacy()) {
      PrioritizeBbsEntry(*record, 0, false);
    }
  }
  WriteVariableAs(kBootCurrent, kVolatileRuntime, number);
  // The launch may enumerate again, which replaces the lists; keep what it needs.
  const DevicePath path = record->devicePath;
  const ByteVector data = record->optionalData;
  const Status status = LaunchDevicePath(&path, data, true);
  WriteVariable(kBootCurrent, kVolatileRuntime, {});
  return status;
}

}  // namespace

Status BootOptionByNumber(uint16_t number, std::span<const uint16_t> preferred) {
  return BootRecord(number, false, preferred);
}
Status BootNextOption(uint16_t number) { return BootRecord(number, true); }

uint32_t ReadBootFlowVariable() { return ReadVariableAs<uint32_t>(kBootFlowVariable).ValueOr(kBootFlowNone); }

Status WriteBootFlowVariable(uint32_t flow) { return WriteVariableAs(kBootFlowVariable, kVolatileBoot, flow); }

}  // namespace foyer
