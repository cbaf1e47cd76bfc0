#include "postboot/hooks/platform_members.h"

#include "engine/values/callbacks.h"
#include "engine/values/variable_cache.h"
#include "platform/base/byte_reader.h"
#include "platform/hardware/access.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/browser_data.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/file.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "platform/uefi/storage.h"
#include "postboot/handshake/handshake.h"
#include "postboot/hooks/boot_members.h"

namespace foyer {

namespace {

constexpr Guid kConsoleInputReadyGroup = "1BB13967-8B24-411B-9828-18D285A9CC4D"_guid;
constexpr Guid kBeforeFixedDiskBootManager = "3677770F-EFB2-43B2-B8AE-B302E9604882"_guid;
constexpr Guid kAcpi20TableGuid = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr Guid kAcpi10TableGuid = "EB9D2D30-2D88-11D3-9A16-0090273FC14D"_guid;
constexpr Guid kImageSecurityDatabaseGuid = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"_guid;

constexpr VariableName StoreName(const SetupStoreInfo& store) { return {store.name.data(), store.guid}; }
constexpr VariableName kSetupVariable = StoreName(kSetupStore);
constexpr VariableName kRsdpAddress{u"RsdpAddr", kSetupStore.guid};
constexpr VariableName kVgaNotFoundFlag{u"VgaNotFoundFlag", kSetupStore.guid};
constexpr VariableName kEpochData{u"CpuSetupSgxEpochData", kCpuSetupStore.guid};
constexpr VariableName kEpochRecord{u"Ep", "73DAD563-8F27-42AF-918F-8651EB0A93EF"_guid};
constexpr VariableName kSaveCounter{u"VornHardwareSignatureSetupUpdateCountVar",
                                    "81C76078-BFDE-4368-9790-570914C01A65"_guid};
constexpr VariableName kSecureVarPresent{u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid};
constexpr VariableName kPcrBitmap{u"PCRBitmap", "70FFF0FF-A543-45B9-8BE3-1BDB90412080"_guid};
constexpr VariableName kAccessRequest{u"AcceVar", "00195627-6276-4692-9922-4CDA9CF27B1D"_guid};
constexpr VariableName kSystemAccess{u"SystemAccess", "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid};

// "Setup" bytes that the members read.
constexpr size_t kRsdpPublishOffset = 2021;
constexpr size_t kNetworkModeOffset = 2031;
constexpr size_t kNetworkAddressOffsets[] = {2032, 2062, 2092};
constexpr size_t kNetworkAddressLength = 15;
constexpr uint32_t kNetworkModeCommand = 0x1240000;
constexpr uint32_t kNetworkAddressCommands[] = {0x1200000, 0x1210000, 0x1220000};

Bytes CachedSetup;

// The bytes of a store at a size that must match; empty on any failure.
Result<Bytes> ReadStore(const SetupStoreInfo& store, uint32_t* attributes = nullptr) {
  Bytes value = TRY(ReadVariableAlloc(StoreName(store), attributes));
  if (value.size() != store.size) return EFI_BAD_BUFFER_SIZE;
  return value;
}

uint8_t ByteAt(ByteSpan bytes, size_t offset) { return ReadAt<uint8_t>(bytes, offset).ValueOr(0); }

void SetByteAt(MutableByteSpan bytes, size_t offset, uint8_t value) {
  if (offset < bytes.size()) bytes[offset] = value;
}

// Raises CallbackActive for the time of a scope, so that the form browser lets the member reach its buffers.
class CallbackActiveScope {
 public:
  CallbackActiveScope() : previous_(CallbackActive) { CallbackActive = true; }
  ~CallbackActiveScope() { CallbackActive = previous_; }
  CallbackActiveScope(const CallbackActiveScope&) = delete;
  CallbackActiveScope& operator=(const CallbackActiveScope&) = delete;

 private:
  bool previous_;
};

// A store as the form browser holds it now.
Result<Bytes> ReadBrowserStore(const SetupStoreInfo& store) {
  auto buffer = TRY(Bytes::Allocate(store.size));
  TRY(BrowserDataRead(StoreName(store), buffer));
  return buffer;
}

void* FindAcpiRoot() {
  if (void* table = FindConfigurationTable(kAcpi20TableGuid)) return table;
  return FindConfigurationTable(kAcpi10TableGuid);
}

// ---------------------------------------------------------------------------------------------------------------
// Signature lists

constexpr uint32_t kMaxSignatureListSize = 0x30000;
constexpr uint32_t kMinSignatureListSize = 45;
constexpr size_t kSignatureListHeaderSize = 28;
constexpr size_t kSignatureOwnerSize = 16;
constexpr uint32_t kMinDigestedListSize = 76;

constexpr Guid kCertX509Sha256 = "3BD2A492-96C0-4079-B420-FCF98EF103ED"_guid;
constexpr Guid kCertX509Sha384 = "7076876E-80C2-4EE6-AAD2-28B349A6865B"_guid;
constexpr Guid kCertX509Sha512 = "446DBF63-2502-4CDA-BCFA-2465D2B0FE9D"_guid;
constexpr Guid kCertSha256 = "C1C41626-504C-4092-ACA9-41F936934328"_guid;
constexpr Guid kCertX509 = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr Guid kCertRsa2048 = "3C5766E8-269C-4E34-AA14-ED776E85B3B6"_guid;
constexpr Guid kCertRsa2048Sha256 = "E2B36190-879B-4A3D-AD8D-F2E7BBA32784"_guid;
constexpr Guid kCertRsa2048Sha1 = "67F8444F-8743-48F1-A328-1EAAB8736080"_guid;
constexpr Guid kCertExternalManagement = "452E8CED-DFFF-4B8C-AE01-5118862E682C"_guid;
constexpr Guid kKnownSignatureTypes[] = {kCertX509Sha256,    kCertX509Sha384,  kCertX509Sha512,
                                         kCertSha256,        kCertX509,        kCertRsa2048,
                                         kCertRsa2048Sha256, kCertRsa2048Sha1, kCertExternalManagement};

struct [[gnu::packed]] SignatureListHeader {
  Guid type;
  uint32_t listSize;
  uint32_t headerSize;
  uint32_t signatureSize;
};
static_assert(sizeof(SignatureListHeader) == kSignatureListHeaderSize);

// The list that starts at the offset, when its header and its whole size lie inside the data.
std::optional<SignatureListHeader> ListAt(ByteSpan data, size_t offset) {
  auto header = ReadAt<SignatureListHeader>(data, offset);
  if (!header || header->listSize < kSignatureListHeaderSize || header->listSize > data.size() - offset) {
    return std::nullopt;
  }
  return *header;
}

// A signature that fits its list: at least one byte of data past its owner, wholly inside the list.
bool SignatureFits(const SignatureListHeader& list) {
  return list.signatureSize > kSignatureOwnerSize &&
         uint64_t{kSignatureListHeaderSize} + list.headerSize + list.signatureSize <= list.listSize;
}

bool IsKnownSignatureType(const Guid& type) {
  for (const Guid& known : kKnownSignatureTypes) {
    if (known == type) return true;
  }
  return false;
}

bool IsOwnCertificateDigest(ByteSpan digest) {
  for (const size_t token : {kOwnCertificateDigestPcd0, kOwnCertificateDigestPcd1}) {
    const ByteSpan own = hw::ReadPcdBuffer(token);
    if (own.size() == digest.size() && SameBytes(own, digest)) return true;
  }
  return false;
}

// Whether a list's first certificate is one the board owns.
bool HoldsOwnCertificate(ByteSpan key) {
  auto* digests = LocateProtocol<DigestProtocol>();
  if (digests == nullptr) return false;
  for (size_t offset = 0;;) {
    const auto list = ListAt(key, offset);
    if (!list || list->listSize < kMinDigestedListSize || list->listSize > kMaxSignatureListSize) return false;
    if ((list->type == kCertRsa2048 || list->type == kCertX509) && SignatureFits(*list)) {
      const uint8_t* data = key.data() + offset + kSignatureListHeaderSize + list->headerSize + kSignatureOwnerSize;
      const uint64_t length = list->signatureSize - kSignatureOwnerSize;
      std::array<uint8_t, 32> digest{};
      if (!Failed(digests->Hash(digests, &kSha256AlgorithmGuid, 1, &data, &length, digest.data())) &&
          IsOwnCertificateDigest(digest)) {
        return true;
      }
    }
    offset += list->listSize;
  }
}

enum KeyState : uint8_t { kKeyAbsent = 0, kKeyPresent = 1, kKeyIsDefault = 2, kKeyHoldsDefault = 3, kKeyIsOwn = 4 };

struct SecureBootKey {
  VariableName key;
  VariableName defaults;
};
const SecureBootKey kSecureBootKeys[] = {
    {{u"dbx", kImageSecurityDatabaseGuid}, {u"dbxDefault", kGlobalVariableGuid}},
    {{u"dbt", kImageSecurityDatabaseGuid}, {u"dbtDefault", kGlobalVariableGuid}},
    {{u"dbr", kImageSecurityDatabaseGuid}, {u"dbrDefault", kGlobalVariableGuid}},
    {{u"db", kImageSecurityDatabaseGuid}, {u"dbDefault", kGlobalVariableGuid}},
    {{u"KEK", kGlobalVariableGuid}, {u"KEKDefault", kGlobalVariableGuid}},
    {{u"PK", kGlobalVariableGuid}, {u"PKDefault", kGlobalVariableGuid}},
};

uint8_t KeyStateOf(const SecureBootKey& names) {
  size_t size = 0;
  if (Runtime().GetVariable(names.key.name, &names.key.guid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL) {
    return kKeyAbsent;
  }
  uint8_t state = kKeyPresent;
  const auto key = ReadVariableAlloc(names.key);
  if (!key || key->size() == 0) return state;
  uint32_t count = 0;
  if (Failed(ValidateSignatureLists(*key, count))) return state;

  // The default must be no larger than the key, and match it from the start of one of its lists.
  const auto defaults = ReadVariableAlloc(names.defaults);
  if (defaults && defaults->size() <= key->size() && !defaults->empty()) {
    for (size_t offset = 0; offset + defaults->size() <= key->size();) {
      if (SameBytes(ByteSpan(*key).subspan(offset, defaults->size()), *defaults)) {
        state = defaults->size() < key->size() ? kKeyHoldsDefault : kKeyIsDefault;
        break;
      }
      const auto list = ListAt(*key, offset);
      if (!list || list->listSize < kMinSignatureListSize || list->listSize > kMaxSignatureListSize) break;
      offset += list->listSize;
    }
  }
  if (HoldsOwnCertificate(*key)) state = kKeyIsOwn;
  return state;
}

// ---------------------------------------------------------------------------------------------------------------
// Setup-store patches

struct SetupPatchEntry {
  const SetupStoreInfo& store;
  size_t listToken;
  size_t countToken;
};
const SetupPatchEntry kSetupPatches[] = {
    {kSetupStore, 0x1B1, 0x1B2},    {kSaSetupStore, 0x1AF, 0x1B0}, {kCpuSetupStore, 0x1A9, 0x1AA},
    {kPchSetupStore, 0x1AD, 0x1AE}, {kMeSetupStore, 0x1AB, 0x1AC},
};

struct [[gnu::packed]] SetupPatchRecord {
  uint64_t count;
  uint64_t offset;
  uint8_t data[8];
};
static_assert(sizeof(SetupPatchRecord) == 24);

// More records than a store has bytes cannot be a list anyone meant.
constexpr uint64_t kMaxPatchRecords = 4096;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Console input

namespace {

bool ConsoleInputSignalled = false;
Event ConsoleInputWatch;

void SignalConsoleInputGroup() {
  if (auto event = Event::InGroup(kConsoleInputReadyGroup, Efi([](EventHandle, void*) {}))) event->Signal();
}

void EFIAPI OnConsoleInputArrived(EventHandle, void*) {
  if (ConsoleInputSignalled) return;
  if (System().conIn != nullptr) {
    SignalConsoleInputGroup();
    ConsoleInputSignalled = true;
    ConsoleInputWatch.Close();
    return;
  }
  if (!ConsoleInputWatch) {
    if (auto watch = Event::OnProtocol(SimpleTextInputProtocol::kGuid, OnConsoleInputArrived)) {
      ConsoleInputWatch = std::move(*watch);
    }
  }
}

}  // namespace

void SignalConsoleInputReady() {
  if (System().conIn != nullptr) {
    SignalConsoleInputGroup();
    return;
  }
  OnConsoleInputArrived(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Setup entry and POST keys

void CacheSetupVariable() {
  if (auto setup = ReadStore(kSetupStore)) CachedSetup = std::move(*setup);
}

ByteSpan CachedSetupVariable() { return CachedSetup; }

Status NotifyBootManagerSetupEntry() {
  auto* manager = TRY(RequireProtocol<BootManagerProtocol>());
  return manager->SetupEntered();
}

void CheckSetupRequestHob() {
  if (SetupRequested) return;
  const auto* hob = static_cast<const uint8_t*>(FindConfigurationTable(kHobListGuid));
  if (hob == nullptr) return;
  constexpr uint16_t kEndOfList = 0xFFFF;
  constexpr uint16_t kGuidExtension = 4;
  constexpr size_t kHobHeaderSize = 8;
  constexpr size_t kRequestByteOffset = 24;
  for (;;) {
    uint16_t type, length;
    std::memcpy(&type, hob, sizeof(type));
    std::memcpy(&length, hob + 2, sizeof(length));
    if (type == kEndOfList || length < kHobHeaderSize) return;
    if (type == kGuidExtension && length > kRequestByteOffset) {
      Guid guid;
      std::memcpy(&guid, hob + kHobHeaderSize, sizeof(guid));
      if (guid == kSetupRequestHobGuid) {
        if (hob[kRequestByteOffset] != 0) SetupRequested = true;
        return;
      }
    }
    hob += length;
  }
}

Status NotifyPostKeyPoll() {
  auto* poll = TRY(RequireProtocol<PostKeyPollProtocol>());
  return poll->Polled(poll, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Boot

Status PublishRsdpAddress() {
  const Bytes setup = TRY(ReadStore(kSetupStore));
  if (ByteAt(setup, kRsdpPublishOffset) == 0) return EFI_SUCCESS;
  void* root = FindAcpiRoot();
  if (root == nullptr) {
    DeleteVariable(kRsdpAddress);
    return EFI_NOT_FOUND;
  }
  return WriteVariableAs(kRsdpAddress, kVolatileRuntime, reinterpret_cast<uint64_t>(root));
}

void LaunchBootManagerFromFixedDisk() {
  auto* manager = LocateProtocol<BootManagerProtocol>();
  if (manager == nullptr) return;
  std::array<uint8_t, BootManagerProtocol::kFixedDiskRecordSize> record{};
  constexpr size_t kNameOffset = 2;
  if (Failed(manager->GetFixedDiskRecord(record.data())) || record[0] != 1) return;
  if ((manager->FixedDiskBootWanted() & 0xFF) == 0) return;

  // The directory name is read only inside its record, terminated or not.
  const String name = Ucs2FromBytes(ByteSpan(record).subspan(kNameOffset));
  const String path = u"EFI\\" + name + u"\\Boot\\bootmgfw.efi";
  for (const Handle volume : LocateHandles<SimpleFileSystemProtocol>()) {
    auto* blocks = HandleProtocol<BlockIoProtocol>(volume);
    if (blocks == nullptr || blocks->media == nullptr || blocks->media->removable) continue;
    auto root = File::OpenVolume(volume);
    if (!root || !root->Open(path, FileMode::Read)) continue;
    const DevicePath file = BuildFileDevicePath(volume, path);
    Handle image = nullptr;
    if (Failed(Boot().LoadImage(true, ImageHandle(), file.get(), nullptr, 0, &image)) || image == nullptr) continue;
    SignalNamedEvent(kBeforeFixedDiskBootManager);
    Boot().StartImage(image, nullptr, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// After save

void SyncSgxEpochVariable() {
  const auto cpu = ReadStore(kCpuSetupStore);
  const auto epochs = ReadVariableAlloc(kEpochData);
  if (!cpu || !epochs || epochs->size() < 16) return;
  constexpr size_t kEnableOffset = 224;
  constexpr size_t kEpochRecordSize = 32;
  constexpr size_t kFieldsOffset = 8;

  std::array<uint8_t, kEpochRecordSize> wanted{};
  wanted[1] = ByteAt(*cpu, kEnableOffset);
  wanted[2] = ByteAt(*cpu, kEnableOffset + 1);
  const uint64_t epoch0 = ReadAt<uint64_t>(*epochs, 0).ValueOr(0) ^ hw::ReadPcd<uint64_t>(kEpochMaskPcd0);
  const uint64_t epoch1 = ReadAt<uint64_t>(*epochs, 8).ValueOr(0) ^ hw::ReadPcd<uint64_t>(kEpochMaskPcd1);
  WriteAt(MutableByteSpan(wanted), kFieldsOffset, epoch0);
  WriteAt(MutableByteSpan(wanted), kFieldsOffset + 8, epoch1);
  WriteAt(MutableByteSpan(wanted), 24, ReadAt<uint32_t>(*cpu, 231).ValueOr(0));

  uint32_t attributes = kPersistentRuntime;
  auto stored = ReadVariableAlloc(kEpochRecord, &attributes);
  if (wanted[1] == 0) {
    if (stored) DeleteVariable(kEpochRecord);
    return;
  }
  if (!stored || stored->size() != kEpochRecordSize) {
    WriteVariable(kEpochRecord, stored ? attributes : kPersistentRuntime, wanted);
    return;
  }
  // The reserved bytes are the stored record's own business.
  const bool same = (*stored)[1] == wanted[1] && (*stored)[2] == wanted[2] &&
                    SameBytes(ByteSpan(*stored).subspan(8, 20), ByteSpan(wanted).subspan(8, 20));
  if (!same) WriteVariable(kEpochRecord, attributes, wanted);
}

void CountSetupSaves() {
  const uint32_t count = ReadVariableAs<uint32_t>(kSaveCounter).ValueOr(0);
  WriteVariableAs(kSaveCounter, kPersistentBoot, count + 1);
}

Status ParseIpv4Text(std::array<uint8_t, 4>& address, StringView text) {
  address = {};
  const auto fail = [&address] {
    address = {};
    return EFI_INVALID_PARAMETER;
  };
  text = text.substr(0, std::min(text.find(u'\0'), kNetworkAddressLength));
  if (text.empty()) return fail();
  // From the last character towards the first: each dot closes the part on its right.
  std::array<uint8_t, 4> parts{};
  uint32_t part = 0, digits = 0, dots = 0, scale = 1;
  bool anyDigit = false;
  for (size_t i = text.size(); i-- > 0;) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      if (++digits > 3) return fail();
      part += static_cast<uint32_t>(c - u'0') * scale;
      scale *= 10;
      if (part > 255) return fail();
      anyDigit = true;
    } else if (c == u'.') {
      if (!anyDigit || digits == 0 || (i + 1 < text.size() && text[i + 1] == u'.')) return fail();
      if (dots == 3) return fail();
      parts[3 - dots++] = static_cast<uint8_t>(part);
      part = 0, digits = 0, scale = 1;
    } else {
      return fail();
    }
  }
  if (dots != 3 || digits == 0) return fail();
  parts[0] = static_cast<uint8_t>(part);
  if (parts[0] + parts[1] + parts[2] + parts[3] == 0) return fail();
  address = parts;
  return EFI_SUCCESS;
}

void SendNetworkSettingsToBoard() {
  uint32_t attributes = kPersistentBoot;
  auto setup = ReadStore(kSetupStore, &attributes);
  if (!setup) return;
  const uint8_t mode = ByteAt(*setup, kNetworkModeOffset);
  if (mode == 0) return;
  auto* board = LocateProtocol<BoardCommandProtocol>();
  if (board == nullptr) return;
  board->SetSession(board, 1, BoardCommandProtocol::kSessionTimeout);
  SendBoardCommand(kNetworkModeCommand, BytesOf(mode));
  if (mode == 1) {
    for (size_t i = 0; i < std::size(kNetworkAddressOffsets); ++i) {
      const auto field = Slice(*setup, kNetworkAddressOffsets[i], kNetworkAddressLength * sizeof(char16_t));
      if (!field) continue;
      std::array<uint8_t, 4> address;
      if (!Failed(ParseIpv4Text(address, Ucs2FromBytes(*field)))) {
        SendBoardCommand(kNetworkAddressCommands[i], address);
      }
    }
  }
  board->SetSession(board, 0, BoardCommandProtocol::kSessionTimeout);
  // The addresses go to the board once per change: the mode is cleared even when a command failed.
  (*setup)[kNetworkModeOffset] = 0;
  WriteVariable(kSetupVariable, attributes, *setup);
}

// ---------------------------------------------------------------------------------------------------------------
// After loading defaults

void ApplyPlatformSlotDefaults() {
  const auto* record = static_cast<const uint8_t*>(LocateInterface(kPlatformSlotRecordGuid).ValueOr(nullptr));
  if (record == nullptr) return;
  CallbackActiveScope active;
  auto setup = ReadBrowserStore(kSetupStore);
  if (!setup) return;
  auto sa = ReadBrowserStore(kSaSetupStore);
  if (!sa) return;
  auto pch = ReadBrowserStore(kPchSetupStore);
  if (!pch) return;
  if (ByteAt(*setup, 1184) == 0) return;

  if (ByteAt(*setup, 1224) != 0 || ByteAt(*setup, 1188) == 2) SetByteAt(*setup, 1187, 0);
  constexpr size_t kSlotEntryOffset = 17;
  constexpr size_t kSlotEntrySize = 11;
  for (size_t k = 0; k < 2; ++k) {
    if (ByteAt(*setup, 1199 + k) == 0) continue;
    const uint8_t kind = record[kSlotEntryOffset + kSlotEntrySize * k];
    const uint8_t index = record[kSlotEntryOffset + kSlotEntrySize * k + 1];
    if (kind == 2) {
      SetByteAt(*sa, 209 + index, 1);
      SetByteAt(*sa, 126 + index, 0);
      for (size_t i = 1; i <= 4; ++i) {
        SetByteAt(*sa, 94 + i, 1);
        SetByteAt(*sa, 106 + i, 0);
      }
    } else if (kind == 1) {
      SetByteAt(*pch, 533 + index, 1);
    }
    const bool scaled = ByteAt(*setup, 1188) == 1 && ByteAt(*setup, 1960) == 1;
    SetByteAt(*setup, 1214 + k, scaled ? static_cast<uint8_t>(ByteAt(*setup, 1206 + k) * 4) : 0);
  }
  BrowserDataWrite(StoreName(kSetupStore), *setup);
  BrowserDataWrite(StoreName(kSaSetupStore), *sa);
  BrowserDataWrite(StoreName(kPchSetupStore), *pch);
}

void ApplyPcdSetupPatches() {
  CallbackActiveScope active;
  for (const SetupPatchEntry& entry : kSetupPatches) {
    const uint64_t count = hw::ReadPcd<uint64_t>(entry.countToken);
    const uint64_t list = hw::ReadPcd<uint64_t>(entry.listToken);
    if (count == 0 || list == 0 || count > kMaxPatchRecords) continue;
    auto store = ReadBrowserStore(entry.store);
    if (!store) return;
    const ByteSpan records = BytesAt(reinterpret_cast<const void*>(list), count * sizeof(SetupPatchRecord));
    for (uint64_t i = 0; i < count; ++i) {
      const auto patch = ReadAt<SetupPatchRecord>(records, i * sizeof(SetupPatchRecord));
      // A record that copies more than it holds, or past the end of its store, is not applied.
      if (!patch || patch->count > sizeof(patch->data) || patch->offset > store->size() ||
          patch->count > store->size() - patch->offset) {
        continue;
      }
      CopyBytes(MutableByteSpan(*store).subspan(patch->offset, patch->count), BytesAt(patch->data, patch->count));
    }
    BrowserDataWrite(StoreName(entry.store), *store);
  }
}

Status ValidateSignatureLists(ByteSpan data, uint32_t& signatureCount) {
  signatureCount = 0;
  if (data.data() == nullptr || data.empty() || data.size() > kMaxSignatureListSize) return EFI_SECURITY_VIOLATION;
  bool accepted = false;
  uint32_t count = 0;
  for (size_t offset = 0; offset < data.size();) {
    const auto header = ReadAt<SignatureListHeader>(data, offset);
    // A chain whose last list runs past the data ends with what came before it.
    if (!header || header->listSize > data.size() - offset) break;
    if (!IsKnownSignatureType(header->type) || header->listSize < kMinSignatureListSize ||
        header->listSize > kMaxSignatureListSize || header->headerSize != 0 || !SignatureFits(*header)) {
      return EFI_SECURITY_VIOLATION;
    }
    for (size_t at = kSignatureListHeaderSize; at < header->listSize; at += header->signatureSize) ++count;
    accepted = true;
    offset += header->listSize;
  }
  if (!accepted) return EFI_SECURITY_VIOLATION;
  signatureCount = count;
  return EFI_SUCCESS;
}

void UpdateSecureBootState() {
  CallbackActiveScope active;
  std::array<uint8_t, std::size(kSecureBootKeys)> states{};
  for (size_t i = 0; i < states.size(); ++i) states[i] = KeyStateOf(kSecureBootKeys[i]);
  WriteVariable(kSecureVarPresent, kVolatileBoot, states);
  const VariableName shown[] = {kSecureVarPresent,
                                {u"SetupMode", kGlobalVariableGuid},
                                {u"SecureBoot", kGlobalVariableGuid},
                                {u"VendorKeys", kGlobalVariableGuid}};
  for (const VariableName& variable : shown) {
    if (auto value = ReadVariableAlloc(variable)) BrowserDataWrite(variable, *value);
  }
}

void PublishTpmSetupState() {
  uint8_t bitmap = 0;
  if (auto pcr = ReadVariableAlloc(kPcrBitmap); pcr && !pcr->empty()) bitmap = (*pcr)[0];
  constexpr uint64_t kTpmAccessRegister = 0xFED40000;
  const bool tpmAbsent = hw::ReadMmio<uint8_t>(kTpmAccessRegister) == 0xFF;
  const auto* record = static_cast<const uint8_t*>(LocateInterface(kTpmInformationRecordGuid).ValueOr(nullptr));
  if (record == nullptr) return;
  const auto set = [](uint32_t offset, uint8_t value) { SetVariableValue(kBoardSetupVariable, offset, 1, &value); };
  set(1717, record[19]);
  set(1714, record[3]);
  set(1706, record[4]);
  set(1713, record[8]);
  set(1707, record[9]);
  set(1708, record[10]);
  set(1709, record[11]);
  set(1711, record[12]);
  set(1712, record[13]);
  set(1716, record[14]);
  set(1715, tpmAbsent ? 1 : 0);
  set(1722, record[23]);
  for (uint32_t bit = 0; bit < 5; ++bit) set(1725 + bit, static_cast<uint8_t>(bitmap & (1u << bit)));
}

// ---------------------------------------------------------------------------------------------------------------
// Engine and graphical entry

uint8_t CheckSetupAccessRequest() {
  constexpr uint32_t kRequestBit = 1u << 2;
  constexpr uint32_t kClearedBits = (1u << 1) | kRequestBit;
  uint32_t attributes = 0;
  auto request = ReadVariableAs<uint32_t>(kAccessRequest, &attributes);
  if (!request || (*request & kRequestBit) == 0) return 0;
  WriteVariableAs(kAccessRequest, attributes, *request & ~kClearedBits);
  SetupRequested = true;
  // The operating system can write a variable with runtime access: that asks for setup, but opens no gate.
  if ((attributes & EFI_VARIABLE_RUNTIME_ACCESS) != 0) return 0;
  WriteVariableAs(kSystemAccess, kVolatileBoot, uint8_t{0});
  SystemAccessLevel = AccessLevel::kGranted;
  return 0;
}

void ClearVgaNotFoundFlag() { DeleteVariable(kVgaNotFoundFlag); }

}  // namespace foyer
