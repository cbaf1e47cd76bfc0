#include "board/profiles/profile_file.h"

#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/hardware/cpu_signature.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"

namespace foyer::board {
namespace {

constexpr uint8_t kMagic[8] = {'F', 'O', 'Y', 'E', 'R', 'C', 'M', 'O'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kMaximumStores = 64;
constexpr uint16_t kMaximumName = 64;
// This board, as its profiles name it.
constexpr Guid kPlatformId = "C4B1E6F2-7A39-4D85-9E20-3B6F0D8A51C7"_guid;

struct [[gnu::packed]] ProfileHeader {
  uint8_t magic[8];
  uint16_t version;
  uint16_t headerSize;
  uint32_t storeCount;
  Guid platform;
  uint32_t cpuFamily;
  uint32_t payloadSize;  // the bytes after the header
  uint32_t checksum;     // CRC-32 of those bytes
  uint32_t reserved;
};
static_assert(sizeof(ProfileHeader) == 48);

// Per store, after the header: the name's length in characters, the name, the GUID, the size, the bytes.
struct [[gnu::packed]] StoreHeader {
  uint16_t nameLength;
};

uint32_t Crc32(ByteSpan bytes) {
  uint32_t crc = 0;
  if (Failed(Boot().CalculateCrc32(bytes.data(), bytes.size(), &crc))) return 0;
  return crc;
}

ProfileIdentity ThisMachine() { return {kPlatformId, GetCpuSignature()}; }

// The stores as setup has them now: the engine's values while setup runs, else what is stored.
std::vector<ProfileStore> CurrentStores() {
  std::vector<ProfileStore> stores;
  auto* engine = LocateProtocol<EngineServiceProtocol>();
  for (const SetupStoreInfo& info : kSetupStores) {
    ProfileStore store{String(info.name), info.guid, {}};
    void* cached = nullptr;
    size_t size = 0;
    const String name(info.name);
    if (engine != nullptr && Succeeded(engine->ServiceFindVariable(name.c_str(), &info.guid, &cached, &size))) {
      store.data.assign(static_cast<const uint8_t*>(cached), static_cast<const uint8_t*>(cached) + size);
    } else if (Result<Bytes> stored = ReadVariableAlloc({name.c_str(), info.guid})) {
      store.data.assign(stored->data(), stored->data() + stored->size());
    } else {
      continue;
    }
    stores.push_back(std::move(store));
  }
  return stores;
}

// Only the stores that a save writes: a profile carries settings, never the passwords, the boot order or anything
// else that setup happens to hold.
bool IsProfileStore(const ProfileStore& store) {
  for (const SetupStoreInfo& info : kSetupStores) {
    if (store.guid == info.guid && StringView(store.name) == info.name) return true;
  }
  return false;
}

// The stores go into setup's own values, so that they are saved or discarded with the rest. A store that a save does
// not write, or that setup does not show, is left alone; one that it shows at another size refuses the whole file
// before anything changes.
bool ApplyStores(const std::vector<ProfileStore>& stores) {
  auto* engine = LocateProtocol<EngineServiceProtocol>();
  if (engine == nullptr) return false;
  std::vector<std::pair<void*, const ProfileStore*>> targets;
  for (const ProfileStore& store : stores) {
    if (!IsProfileStore(store)) {
      DebugPrint(u"board: the profile's store %s is not one it may load", store.name);
      continue;
    }
    void* cached = nullptr;
    size_t size = 0;
    if (Failed(engine->ServiceFindVariable(store.name.c_str(), &store.guid, &cached, &size))) continue;
    if (size != store.data.size()) return false;
    targets.emplace_back(cached, &store);
  }
  if (targets.empty()) return false;
  for (const auto& [cached, store] : targets) std::memcpy(cached, store->data.data(), store->data.size());
  return true;
}

}  // namespace

ByteVector BuildProfileFile(const ProfileIdentity& identity, const std::vector<ProfileStore>& stores) {
  ByteWriter payload;
  for (const ProfileStore& store : stores) {
    payload.Write(StoreHeader{static_cast<uint16_t>(store.name.size())});
    payload.Append(ElementBytes(StringView(store.name)));
    payload.Write(store.guid);
    payload.Write(static_cast<uint32_t>(store.data.size()));
    payload.Append(store.data);
  }
  const ByteVector body = payload.Take();
  ProfileHeader header{};
  std::memcpy(header.magic, kMagic, sizeof(kMagic));
  header.version = kVersion;
  header.headerSize = sizeof(ProfileHeader);
  header.storeCount = static_cast<uint32_t>(stores.size());
  header.platform = identity.platform;
  header.cpuFamily = identity.cpuFamily;
  header.payloadSize = static_cast<uint32_t>(body.size());
  header.checksum = Crc32(body);
  ByteWriter file;
  file.Write(header);
  file.Append(body);
  return file.Take();
}

UserProfileAnswer ParseProfileFile(ByteSpan file, const ProfileIdentity& identity, std::vector<ProfileStore>& stores) {
  ByteReader in(file);
  const Result<ProfileHeader> header = in.Read<ProfileHeader>();
  if (!header || std::memcmp(header->magic, kMagic, sizeof(kMagic)) != 0 || header->version != kVersion ||
      header->headerSize != sizeof(ProfileHeader) || header->payloadSize != in.Rest().size() ||
      header->storeCount > kMaximumStores || header->checksum != Crc32(in.Rest())) {
    return kUserProfileDamaged;
  }
  if (header->platform != identity.platform) return kUserProfileOtherPlatform;
  if (header->cpuFamily != identity.cpuFamily) return kUserProfileOtherCpu;
  std::vector<ProfileStore> read;
  for (uint32_t i = 0; i < header->storeCount; ++i) {
    const Result<StoreHeader> store = in.Read<StoreHeader>();
    if (!store || store->nameLength == 0 || store->nameLength > kMaximumName) return kUserProfileDamaged;
    const Result<ByteSpan> name = in.Take(store->nameLength * sizeof(char16_t));
    const Result<Guid> guid = in.Read<Guid>();
    const Result<uint32_t> size = in.Read<uint32_t>();
    if (!name || !guid || !size) return kUserProfileDamaged;
    const Result<ByteSpan> data = in.Take(*size);
    if (!data) return kUserProfileDamaged;
    ProfileStore entry{String(store->nameLength, u'\0'), *guid, ToVector(*data)};
    std::memcpy(entry.name.data(), name->data(), name->size());
    read.push_back(std::move(entry));
  }
  if (!in.Rest().empty()) return kUserProfileDamaged;
  stores = std::move(read);
  return kUserProfileLoaded;
}

int64_t EFIAPI UserProfileCallback(uint64_t action, uint64_t* size, void** buffer) {
  if (size == nullptr || buffer == nullptr) return kUserProfileDamaged;
  if (action == kUserProfileSave) {
    *buffer = nullptr;
    *size = 0;
    const ByteVector file = BuildProfileFile(ThisMachine(), CurrentStores());
    void* copy = AllocPool(file.size());
    if (copy == nullptr) return 0;
    std::memcpy(copy, file.data(), file.size());
    *buffer = copy;
    *size = file.size();
    return 0;
  }
  if (action != kUserProfileLoad || *buffer == nullptr) return kUserProfileDamaged;
  std::vector<ProfileStore> stores;
  const UserProfileAnswer answer =
      ParseProfileFile(ByteSpan(static_cast<const uint8_t*>(*buffer), *size), ThisMachine(), stores);
  if (answer != kUserProfileLoaded) return answer;
  // A file of this board whose stores setup does not hold at those sizes is not one to load.
  return ApplyStores(stores) ? kUserProfileLoaded : kUserProfileDamaged;
}

Status LaunchUserProfile() {
  auto* engine = LocateProtocol<EngineServiceProtocol>();
  if (engine == nullptr) return EFI_NOT_READY;
  return engine->ServiceLaunchUserProfile(reinterpret_cast<void*>(&UserProfileCallback));
}

}  // namespace foyer::board
