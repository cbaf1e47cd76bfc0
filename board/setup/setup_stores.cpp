#include "board/setup/setup_stores.h"

#include <algorithm>

#include "board/forms/main_form_set.h"
#include "platform/base/hex.h"
#include "platform/protocols/nvar_image.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/hii.h"

namespace foyer::board {
namespace {

constexpr Guid kSetupStoresDeviceGuid = "2B7A64F1-5C0E-4D93-8E21-6A9F03D4C7B5"_guid;

// The bytes of a new board that are not zero. Both sets agree except where the fail-safe one trades speed for
// safety.
struct StoreDefault {
  const SetupStoreInfo* store;
  uint16_t offset;
  uint8_t optimal;
  uint8_t failSafe;
};

constexpr StoreDefault kStoreDefaults[] = {
    {&kSetupStore, 2016, 0, 3},   // POST delay in seconds
    {&kSetupStore, 2017, 1, 1},   // wait for F1 when POST found an error
    {&kSetupStore, 2021, 1, 1},   // publish the ACPI table pointer
    {&kSaSetupStore, 16, 1, 0},   // memory fast boot
    {&kCpuSetupStore, 8, 1, 0},   // processor turbo
    {&kPchSetupStore, 40, 1, 1},  // SATA controller
    {&kMeSetupStore, 0, 1, 1},    // management engine
};

// Each fan's block in "ZeloAiroSetupData" (fan_control.h): automatic control, the standard profile, a warning at
// 300 RPM, and manual curves that rise from 40 to 80 °C.
constexpr uint8_t kFanBlockDefault[] = {
    1,  0,   0,  0,  0,  0,  0,  2,  // control, unused, low-speed warning
    0,                               // profile
    80, 100, 60, 60, 40, 30, 20,     // PWM: third, second and first point, minimum duty
    80, 100, 60, 80, 40, 60, 60,     // DC likewise
    0,                               // fan off
};
static_assert(sizeof(kFanBlockDefault) == 24);

Handle storesHandle = nullptr;
DevicePath storesPath;
HiiConfigAccessProtocol access{};

const SetupStoreInfo* FindStore(StringView header) {
  const auto field = [&header](StringView key) -> StringView {
    const size_t at = header.find(key);
    if (at == StringView::npos) return {};
    const StringView rest = header.substr(at + key.size());
    return rest.substr(0, CountHexDigits(rest));
  };
  if (!header.starts_with(u"GUID=")) return nullptr;
  const StringView guid = field(u"GUID="), name = field(u"&NAME=");
  for (const SetupStoreInfo& store : kSetupStores) {
    if (EqualsIgnoringCase(guid, BytesToHexConfig(BytesOf(store.guid))) &&
        EqualsIgnoringCase(name, StringToHexConfig(store.name)))
      return &store;
  }
  return nullptr;
}

VariableName NameOf(const SetupStoreInfo& store) { return {store.name.data(), store.guid}; }

// A store that is missing, or has the wrong size, is made anew from the optimal defaults.
void EnsureStore(const SetupStoreInfo& store) {
  const auto value = ReadVariableAlloc(NameOf(store));
  if (value && value->size() == store.size) return;
  WriteVariable(NameOf(store), kPersistentBoot, BuildStoreDefaults(store, DefaultSet::Optimal));
}

Status EFIAPI ExtractConfig(HiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress,
                            char16_t** results) {
  if (progress == nullptr || results == nullptr || request == nullptr) return EFI_INVALID_PARAMETER;
  *progress = request;
  *results = nullptr;
  const StringView text = ViewOf(request);
  const SetupStoreInfo* store = FindStore(text);
  if (store == nullptr) return EFI_NOT_FOUND;
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  const Bytes value = TRY(ReadVariableAlloc(NameOf(*store)));
  if (value.size() != store->size) return EFI_DEVICE_ERROR;

  // A request for the whole store names no block.
  String whole;
  if (text.find(u"&OFFSET=") == StringView::npos) {
    whole = String(text) + u"&OFFSET=0&WIDTH=" + BytesToHexText(BytesOf(store->size));
    request = whole.c_str();
  }
  const char16_t* blockProgress = nullptr;
  const Status status = routing->BlockToConfig(routing, request, value.data(), value.size(), results, &blockProgress);
  if (whole.empty()) *progress = blockProgress;
  return status;
}

// The whole store is written at once, or not at all.
Status EFIAPI RouteConfig(HiiConfigAccessProtocol*, const char16_t* configuration, const char16_t** progress) {
  if (progress == nullptr || configuration == nullptr) return EFI_INVALID_PARAMETER;
  *progress = configuration;
  const SetupStoreInfo* store = FindStore(ViewOf(configuration));
  if (store == nullptr) return EFI_NOT_FOUND;
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  Bytes value = TRY(ReadVariableAlloc(NameOf(*store)));
  TRY(value.Resize(store->size));
  size_t size = value.size();
  const Status status = routing->ConfigToBlock(routing, configuration, value.data(), &size, progress);
  if (Failed(status)) return status == EFI_BUFFER_TOO_SMALL ? EFI_INVALID_PARAMETER : status;
  return WriteVariable(NameOf(*store), kPersistentBoot, value);
}

Status EFIAPI Callback(HiiConfigAccessProtocol*, BrowserAction action, uint16_t questionId, uint8_t, IfrTypeValue*,
                       BrowserActionRequest* request) {
  return AnswerMainFormCallback(action, questionId, request);
}

}  // namespace

ByteVector BuildStoreDefaults(const SetupStoreInfo& store, DefaultSet set) {
  ByteVector bytes(store.size);
  if (store.name == kFanSetupStore.name) {
    for (size_t at = 0; at + sizeof(kFanBlockDefault) <= bytes.size(); at += sizeof(kFanBlockDefault)) {
      std::copy(std::begin(kFanBlockDefault), std::end(kFanBlockDefault), bytes.begin() + static_cast<ptrdiff_t>(at));
    }
  }
  for (const StoreDefault& entry : kStoreDefaults) {
    if (entry.store->name == store.name)
      bytes.at(entry.offset) = set == DefaultSet::Optimal ? entry.optimal : entry.failSafe;
  }
  // An order of all zeros names no kind at all: a new board tries them in the order its form gives as default.
  if (store.name == kSetupStore.name) {
    std::copy(std::begin(setup::kDeviceClassDefaultOrder), std::end(setup::kDeviceClassDefaultOrder),
              bytes.begin() + setup::kDeviceClassOrder);
  }
  return bytes;
}

ByteVector BuildDefaultStoreImage(DefaultSet set) {
  NvarImageWriter writer;
  for (const SetupStoreInfo& store : kSetupStores) writer.Add(store.name, store.guid, BuildStoreDefaults(store, set));
  return writer.Build();
}

Status StartSetupStores() {
  for (const SetupStoreInfo& store : kSetupStores) EnsureStore(store);
  WriteVariable({kOptimalDefaultsImage.data(), kDefaultStoreImageGuid}, kPersistentBoot,
                BuildDefaultStoreImage(DefaultSet::Optimal));
  WriteVariable({kFailSafeDefaultsImage.data(), kDefaultStoreImageGuid}, kPersistentBoot,
                BuildDefaultStoreImage(DefaultSet::FailSafe));

  access = {.ExtractConfig = ExtractConfig, .RouteConfig = RouteConfig, .Callback = Callback};
  storesPath = DevicePath().Append(VendorHardwareNode{kSetupStoresDeviceGuid});
  TRY(InstallInterface(storesHandle, DevicePathProtocol::kGuid, storesPath.get()));
  return InstallProtocol(storesHandle, access);
}

Handle SetupStoresHandle() { return storesHandle; }

}  // namespace foyer::board
