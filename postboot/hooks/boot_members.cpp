#include "postboot/hooks/boot_members.h"

#include <array>
#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/protocols/legacy_bios.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "postboot/handshake/handshake.h"
#include "postboot/upcalls.h"

namespace foyer {

namespace {

constexpr Guid kAcpi20TableGuid = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr Guid kAcpi10TableGuid = "EB9D2D30-2D88-11D3-9A16-0090273FC14D"_guid;
constexpr Guid kSmbiosTableGuid = "EB9D2D31-2D88-11D3-9A16-0090273FC14D"_guid;

constexpr VariableName kExitFlag{u"Exitflag", LegacyRegionCopyProtocol::kGuid};
constexpr VariableName kSecureBoot{u"SecureBoot", kGlobalVariableGuid};
constexpr VariableName kSetupVariable{kSetupStore.name.data(), kSetupStore.guid};
constexpr VariableName kTrustedDeviceSupported{u"TrustedDeviceSupported", "1D5E9BBE-47BD-4C80-9956-938AAD65DC7E"_guid};
constexpr VariableName kBootCurrent{u"BootCurrent", kGlobalVariableGuid};

constexpr size_t kLegacyClearOffset = 1960;
constexpr uint32_t kRsdpCopyLength = 36;  // an ACPI 2.0 RSDP
constexpr uint32_t kSmbiosEntryLength = 31;
constexpr char kSmbiosCopySignature[] = "IFE$";  // and its terminator: five bytes

constexpr size_t kBoardRequestSize = 1024;
constexpr size_t kBoardCommandCodeSize = 4;
constexpr uint32_t kDefaultBoardTimeout = 500;
constexpr size_t kBoardTimeoutOffset = 2123;

void* LegacyRsdpCopy = nullptr;
bool SavedSetupRequested = false;

bool TrustedDeviceSupported() { return ReadVariableAs<uint8_t>(kTrustedDeviceSupported).ValueOr(0) != 0; }

}  // namespace

Status GetSetupCommandTimeout(uint32_t& timeout) {
  const Bytes setup = TRY(ReadVariableAlloc(kSetupVariable));
  timeout = TRY(ReadAt<uint32_t>(setup, kBoardTimeoutOffset));
  return EFI_SUCCESS;
}

Status SendBoardCommand(uint32_t code, ByteSpan data) {
  auto* board = TRY(RequireProtocol<BoardCommandProtocol>());
  if (data.size() > kBoardRequestSize - kBoardCommandCodeSize) return EFI_INVALID_PARAMETER;
  std::array<uint8_t, kBoardRequestSize> request{};
  CopyBytes(request, BytesOf(code));
  CopyBytes(MutableByteSpan(request).subspan(kBoardCommandCodeSize), data);
  uint32_t timeout = kDefaultBoardTimeout;
  if (Failed(GetSetupCommandTimeout(timeout))) timeout = kDefaultBoardTimeout;
  std::array<uint8_t, kBoardRequestSize> response{};
  uint32_t responseSize = kBoardRequestSize;
  const Status status = board->Transact(request.data(), static_cast<uint32_t>(data.size() + kBoardCommandCodeSize),
                                        timeout, response.data(), &responseSize);
  if (!Failed(status) && ReadAt<uint16_t>(response, 0).ValueOr(0) != 0) return EFI_ACCESS_DENIED;
  return status;
}

Status CopyRsdpToLegacyRegion() {
  void* rsdp = FindConfigurationTable(kAcpi20TableGuid);
  if (rsdp == nullptr) rsdp = FindConfigurationTable(kAcpi10TableGuid);
  if (rsdp == nullptr) return EFI_NOT_FOUND;
  auto* region = TRY(RequireProtocol<LegacyRegionCopyProtocol>());
  if (VariableExists(kExitFlag)) return EFI_SUCCESS;
  return region->Copy(rsdp, LegacyRegionCopyProtocol::kRegionCode, kRsdpCopyLength, &LegacyRsdpCopy);
}

Status CopySmbiosToLegacyRegion() {
  if (FindConfigurationTable(kAcpi20TableGuid) == nullptr) return EFI_NOT_FOUND;
  auto* region = TRY(RequireProtocol<LegacyRegionCopyProtocol>());
  if (VariableExists(kExitFlag)) return EFI_SUCCESS;
  Status status =
      region->Copy(kSmbiosCopySignature, LegacyRegionCopyProtocol::kRegionCode, sizeof(kSmbiosCopySignature), nullptr);
  if (Failed(status)) return status;
  if (void* smbios = FindConfigurationTable(kSmbiosTableGuid)) {
    status = region->Copy(smbios, LegacyRegionCopyProtocol::kRegionCode, kSmbiosEntryLength, nullptr);
  }
  return status;
}

void ClearLegacyBufferBeforeLegacyBoot() {
  if (LegacyRsdpCopy == nullptr) return;
  const uint8_t secureBoot = ReadVariableAs<uint8_t>(kSecureBoot).ValueOr(0);
  const auto setup = ReadVariableAlloc(kSetupVariable);
  if (!setup || ReadAt<uint8_t>(*setup, kLegacyClearOffset).ValueOr(0) != 1 || secureBoot != 0) return;
  const bool regionControl = &SetLegacyRegionAccess != nullptr;
  if (regionControl) SetLegacyRegionAccess(true);
  std::memset(LegacyRsdpCopy, 0, kRsdpCopyLength);
  if (regionControl) SetLegacyRegionAccess(false);
}

Status NotifyBootStartProtocol() {
  auto* hook = TRY(RequireProtocol<BootHookProtocol>());
  return hook->BootStarting();
}

Status NotifyBootEndProtocol() {
  auto* hook = TRY(RequireProtocol<BootHookProtocol>());
  return hook->BootReturned();
}

void RetryLegacyGroupBoot() {
  LegacyBiosProtocol* bios = nullptr;
  if (Failed(LocateLegacyBios(bios))) return;
  uint16_t hddCount = 0, bbsCount = 0;
  void* hddInfo = nullptr;
  BbsTableEntry* table = nullptr;
  if (Failed(bios->GetBbsInfo(bios, &hddCount, &hddInfo, &bbsCount, &table))) return;
  const auto current = ReadVariableAs<uint16_t>(kBootCurrent);
  if (!current) return;
  const BootOptionRecord* record = FindBootOption(*current);
  if (record == nullptr || !record->IsLegacy() || record->MemberCount() < 2) return;
  for (size_t attempt = 1; attempt < record->MemberCount(); ++attempt) {
    if (Failed(LocateLegacyBios(bios))) return;
    bios->LegacyBoot(bios, record->devicePath.get(), 0, nullptr);
  }
}

size_t DisableDriveSettingsPreservation() {
  constexpr size_t kSataMarkerWord = 76;
  constexpr size_t kFeaturesWord = 78;
  constexpr uint16_t kSettingsPreservation = 1u << 6;
  constexpr size_t kSecurityWord = 128;
  constexpr uint16_t kSecurityEnabled = 1u << 1;
  constexpr uint16_t kSecurityLocked = 1u << 2;
  constexpr size_t kFeatureOffset = 12;
  constexpr size_t kSectorCountOffset = 14;
  constexpr size_t kCommandOffset = 23;
  constexpr uint8_t kDisableSataFeature = 0x90;
  constexpr uint16_t kSoftwareSettingsPreservation = 6;
  constexpr uint8_t kSetFeatures = 0xEF;

  const auto handles = LocateHandles<SataDeviceListProtocol>();
  for (const Handle handle : handles) {
    auto* list = HandleProtocol<SataDeviceListProtocol>(handle);
    if (list == nullptr || list->devices == nullptr) continue;
    for (uint64_t i = 0; i < list->deviceCount; ++i) {
      SataDeviceRecord& device = list->devices[i];
      const uint16_t* identify = device.identify;
      if (identify[kSataMarkerWord] == 0xFFFF || (identify[kFeaturesWord] & kSettingsPreservation) == 0) continue;
      if ((identify[kSecurityWord] & (kSecurityEnabled | kSecurityLocked)) != kSecurityEnabled) continue;
      std::array<uint8_t, SataDeviceListProtocol::kCommandBlockSize> command{};
      command[kFeatureOffset] = kDisableSataFeature;
      std::memcpy(&command[kSectorCountOffset], &kSoftwareSettingsPreservation, sizeof(uint16_t));
      command[kCommandOffset] = kSetFeatures;
      list->SendNonDataCommand(list, &device, command.data());
    }
  }
  return handles.size();
}

void SuspendPostKeysForTrustedDevice() {
  if (!TrustedDeviceSupported()) return;
  SavedSetupRequested = SetupRequested;
  SetupRequested = true;
}

void ResumePostKeysForTrustedDevice() {
  if (TrustedDeviceSupported()) SetupRequested = SavedSetupRequested;
}

}  // namespace foyer
