/*
 * Answers ATA commands for SATA disks by translating them into calls on the disk's security,
 * information and block interfaces. OnDriveSecurity turns a matching handle into an Ssd, links it
 * into the device list and fills its slot in the IDENTIFY table; the bus protocol is published
 * once the first drive has joined. Commands then arrive through kMethods or through the table's
 * own service, and both end in the same handlers. Everything hangs off TheBus, which InstallAtaBus
 * must create before a callback or command runs. The NVMe part is separate: it only puts a marker
 * protocol on pass-through handles.
 */
#include "board/storage/ata_bus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/base/span.h"
#include "platform/protocols/drive_security.h"
#include "platform/protocols/storage_commands.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/uefi/storage.h"

namespace foyer::board {
namespace {

// The erase tool lists an ATA drive only when the rotation word of its IDENTIFY data reads exactly
// 1.
constexpr uint16_t kNotRotating = 1;
// The erase tool multiplies this by 120 seconds for its estimate, so 1 unit gives 120 seconds.
constexpr uint16_t kEraseTimeUnits = 1;  // two minutes, as a small SSD reports
constexpr size_t kCommandSet1 = 82;      // bit 1: the security feature set
constexpr uint16_t kSecurityFeatureSet = 1u << 1;
constexpr uint16_t kMasterIdentifier = 1u << 0;  // bit 0 of the control word of the security commands
constexpr size_t kZeroChunk = 1u << 20;
constexpr size_t kMaximumDrives = 8;
constexpr uint8_t kSetFeatures = 0xEF;

// One drive on the bus. It is allocated once and never moved, because the device list, the next
// links and the commands' record pointers all point into it.
struct Ssd {
  // Must stay the first member: Of casts a record pointer straight back to its Ssd.
  AtaDeviceRecord record{};
  HddSecurityProtocol* security = nullptr;
  DiskInfoProtocol* info = nullptr;
  BlockIoProtocol* blocks = nullptr;
  // Set by ERASE PREPARE and used up by the next ERASE UNIT; setting or disabling a password and
  // freezing the drive also clear it.
  bool erasePrepared = false;
};

// The index of a drive in drives is also its index in identify. Drives are only ever appended, so
// the pairing holds, and the fixed array lets the published table keep one address.
struct Bus {
  AtaBusProtocol protocol{};
  std::vector<Ssd*> drives;
  // The IDENTIFY table of the interface, one record per drive in list order, as the drives last answered.
  std::array<SataDeviceRecord, kMaximumDrives> identify{};
  Handle handle = nullptr;
  Event arrival;
};
Bus* TheBus = nullptr;

Ssd& Of(AtaDeviceRecord* record) { return *reinterpret_cast<Ssd*>(record); }

// Returns null for a drive that is not in the list yet, so a drive has to be appended before its
// slot can be filled.
SataDeviceRecord* TableEntry(const Ssd& drive) {
  Bus& bus = *TheBus;
  const auto at = std::find(bus.drives.begin(), bus.drives.end(), &drive);
  return at != bus.drives.end() ? &bus.identify[static_cast<size_t>(at - bus.drives.begin())] : nullptr;
}

// Returns the live security bits in IDENTIFY form. A failed read gives 0, which callers see as a
// drive without security support, neither locked nor frozen.
uint16_t SecurityWord(Ssd& drive) {
  uint16_t status = 0;
  if (Failed(drive.security->ReadStatus(drive.security, &status))) return 0;
  // The drive security interface reports the bits where IDENTIFY word 128 has them.
  return status & (ata::kSecuritySupported | ata::kSecurityEnabled | ata::kSecurityLocked | ata::kSecurityFrozen |
                   ata::kSecurityCountExpired);
}

// The password field of a security command's buffer, with a terminator for the security interface.
struct Password {
  uint8_t master = 0;
  uint8_t text[ata::kPasswordBytes + 1] = {};
  ~Password() { Wipe(MutableByteSpan(text, sizeof(text))); }
};

// The return copies the password into the Result, and the destructor of the local then wipes its
// own text. The buffer must hold a whole sector, as the password is read from a fixed offset
// inside it.
Result<Password> PasswordOf(const AtaCommandBlock& command) {
  if (command.buffer == nullptr || command.transferLength < ata::kSectorBytes) return EFI_INVALID_PARAMETER;
  const auto* bytes = static_cast<const uint8_t*>(command.buffer);
  Password password;
  password.master = (bytes[0] & kMasterIdentifier) != 0 ? 1 : 0;
  std::memcpy(password.text, bytes + ata::kPasswordOffset, ata::kPasswordBytes);
  return password;
}

Status Identify(Ssd& drive, AtaCommandBlock& command) {
  if (command.buffer == nullptr || command.transferLength < ata::kSectorBytes) return EFI_INVALID_PARAMETER;
  uint16_t words[ata::kSectorBytes / 2] = {};
  uint32_t size = sizeof(words);
  if (Failed(drive.info->Identify(drive.info, words, &size))) return EFI_DEVICE_ERROR;
  // The disk's own answer is kept except for these words, which make it a solid-state drive with
  // the security feature set. The security word is read afresh each time, so a caller sees a
  // password or freeze set since the last IDENTIFY.
  words[kCommandSet1] |= kSecurityFeatureSet;
  words[ata::word::kSecurity] = SecurityWord(drive);
  words[ata::word::kEraseTime] = kEraseTimeUnits;
  words[ata::word::kRotation] = kNotRotating;
  std::memcpy(command.buffer, words, sizeof(words));
  // This is where the table is refreshed, so a security change shows there only after another
  // IDENTIFY.
  if (SataDeviceRecord* entry = TableEntry(drive)) std::memcpy(entry->identify, words, sizeof(words));
  return EFI_SUCCESS;
}

// Every block of the disk becomes zeros.
Status ZeroDisk(Ssd& drive) {
  BlockIoProtocol* blocks = drive.blocks;
  const BlockIoMedia& media = *blocks->media;
  if (media.blockSize == 0 || media.readOnly) return EFI_DEVICE_ERROR;
  // The buffer is cut to a whole number of blocks: 512-byte blocks use the full 1048576 bytes,
  // while 520-byte blocks use 1048320, or 2016 blocks.
  std::vector<uint8_t> zeros(kZeroChunk - kZeroChunk % media.blockSize, 0);
  const uint64_t perChunk = zeros.size() / media.blockSize;
  for (uint64_t block = 0; block <= media.lastBlock; block += perChunk) {
    // lastBlock is inclusive, hence the + 1. With 2048 blocks a chunk and lastBlock 4999, the
    // writes cover 2048, 2048 and 904 blocks.
    const uint64_t count = std::min<uint64_t>(perChunk, media.lastBlock + 1 - block);
    if (Failed(blocks->WriteBlocks(blocks, media.mediaId, block, count * media.blockSize, zeros.data()))) {
      return EFI_DEVICE_ERROR;
    }
  }
  blocks->FlushBlocks(blocks);
  return EFI_SUCCESS;
}

// Checks the password by taking it off, and only then overwrites the disk, so a wrong password
// leaves the data alone. The drive must be unlocked first because DisablePassword refuses a locked
// one.
Status EraseUnit(Ssd& drive, const Password& password) {
  if (!drive.erasePrepared) return EFI_DEVICE_ERROR;
  // Cleared before anything can fail, so every attempt needs its own ERASE PREPARE, even after a
  // wrong password.
  drive.erasePrepared = false;
  HddSecurityProtocol* security = drive.security;
  // A locked drive may be erased with either password; unlocking checks it first.
  if ((SecurityWord(drive) & ata::kSecurityLocked) != 0 &&
      Failed(security->Unlock(security, password.master, password.text))) {
    return EFI_DEVICE_ERROR;
  }
  // An erase ends with security off, and only the right password gets that far.
  if (Failed(security->DisablePassword(security, password.master, password.text))) return EFI_DEVICE_ERROR;
  return ZeroDisk(drive);
}

// IDENTIFY is the one command that reads data. The others carry a password sector to the drive, so
// the buffer is checked and parsed before the command code is looked at.
Status EFIAPI DataCommand(AtaDeviceRecord* record, AtaCommandBlock* command, uint8_t direction) {
  if (record == nullptr || command == nullptr) return EFI_INVALID_PARAMETER;
  Ssd& drive = Of(record);
  if (command->command == ata::kIdentifyDevice) {
    if (direction != kAtaDataIn) return EFI_INVALID_PARAMETER;
    return Identify(drive, *command);
  }
  if (direction != kAtaDataOut) return EFI_UNSUPPORTED;
  HddSecurityProtocol* security = drive.security;
  const Password password = TRY(PasswordOf(*command));
  Status status = EFI_UNSUPPORTED;
  switch (command->command) {
    case ata::kSecuritySetPassword:
      drive.erasePrepared = false;
      status = security->SetPassword(security, password.master, password.text, 0);
      break;
    case ata::kSecurityUnlock: status = security->Unlock(security, password.master, password.text); break;
    case ata::kSecurityDisablePassword:
      drive.erasePrepared = false;
      status = security->DisablePassword(security, password.master, password.text);
      break;
    // Returned as it is, since the failures of EraseUnit are already EFI_DEVICE_ERROR. The erase
    // tool takes that status as the drive's refusal.
    case ata::kSecurityEraseUnit: return EraseUnit(drive, password);
    default: return EFI_UNSUPPORTED;
  }
  // The drive aborts a command it refuses.
  return Failed(status) ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

Status EFIAPI NonDataCommand(AtaDeviceRecord* record, AtaCommandBlock* command) {
  if (record == nullptr || command == nullptr) return EFI_INVALID_PARAMETER;
  Ssd& drive = Of(record);
  switch (command->command) {
    case ata::kSecurityErasePrepare:
      // A frozen drive refuses here, before a prepare is recorded, so the ERASE UNIT that follows
      // is refused too.
      if ((SecurityWord(drive) & ata::kSecurityFrozen) != 0) return EFI_DEVICE_ERROR;
      drive.erasePrepared = true;
      return EFI_SUCCESS;
    case ata::kSecurityFreezeLock: drive.erasePrepared = false; return drive.security->FreezeLock(drive.security);
    case kSetFeatures: return EFI_SUCCESS;  // nothing of the drive's features is modelled
    default: return EFI_UNSUPPORTED;
  }
}

constexpr AtaDeviceMethods kMethods{DataCommand, NonDataCommand};

// The table's own non-data service, which names a drive by its IDENTIFY record.
Status EFIAPI TableNonDataCommand(SataDeviceListProtocol*, SataDeviceRecord* device, uint8_t* block) {
  Bus& bus = *TheBus;
  // Only slots that belong to a listed drive are accepted: with two drives, records 0 and 1 pass,
  // and a pointer to record 2 is refused although the array has room for it.
  if (device == nullptr || block == nullptr || device < bus.identify.data() ||
      device >= bus.identify.data() + bus.drives.size()) {
    return EFI_INVALID_PARAMETER;
  }
  Ssd* drive = bus.drives[static_cast<size_t>(device - bus.identify.data())];
  return NonDataCommand(&drive->record, reinterpret_cast<AtaCommandBlock*>(block));
}

// Each SATA disk that has a security interface joins the bus once.
void EFIAPI OnDriveSecurity(EventHandle, void*) {
  Bus& bus = *TheBus;
  for (const Handle handle : LocateHandles<HddSecurityProtocol>()) {
    // The event handler walks all handles again on each arrival, so a disk that already joined
    // must be skipped or it would be listed twice.
    if (std::any_of(bus.drives.begin(), bus.drives.end(), [&](Ssd* d) { return d->record.handle == handle; })) {
      continue;
    }
    auto* security = HandleProtocol<HddSecurityProtocol>(handle);
    auto* info = HandleProtocol<DiskInfoProtocol>(handle);
    auto* blocks = HandleProtocol<BlockIoProtocol>(handle);
    if (security == nullptr || info == nullptr || blocks == nullptr || blocks->media == nullptr ||
        info->interface != DiskInfoProtocol::kAhciInterface || bus.drives.size() == kMaximumDrives) {
      continue;
    }
    auto* drive = new Ssd;
    drive->record = {handle, nullptr, &kMethods, AtaDeviceRecord::kDrive, {}, 0};
    drive->security = security;
    drive->info = info;
    drive->blocks = blocks;
    // The link is set on the previous last drive before the new one is appended, as back() would
    // otherwise be the new drive itself.
    if (!bus.drives.empty()) bus.drives.back()->record.next = &drive->record;
    bus.drives.push_back(drive);
    if (bus.protocol.devices == nullptr) bus.protocol.devices = &drive->record;
    AtaCommandBlock identify{};
    identify.command = ata::kIdentifyDevice;
    // TableEntry finds the slot by searching the list, so this has to come after push_back.
    // Identify is called directly to fill the table before the drive is counted.
    identify.buffer = TableEntry(*drive)->identify;
    identify.transferLength = ata::kSectorBytes;
    Identify(*drive, identify);
    bus.protocol.table.deviceCount = bus.drives.size();
  }
  // The protocol is installed once, with the first drive. Later drives become visible through the
  // list and the device count of that same protocol.
  if (bus.handle == nullptr && !bus.drives.empty()) InstallProtocol(bus.handle, bus.protocol);
}

Event NvmeArrival;

void EFIAPI OnNvmePassThru(EventHandle, void*) {
  for (Handle handle : LocateHandles<NvmePassThruProtocol>()) {
    // An arrival runs this over every pass-through handle, so those that already carry the marker
    // are left out.
    if (HandleInterface(handle, NvmeControllerProtocol::kGuid)) continue;
    InstallInterface(handle, NvmeControllerProtocol::kGuid, nullptr);
  }
}

}  // namespace

Status InstallAtaBus() {
  if (TheBus == nullptr) TheBus = new Bus;
  TheBus->protocol.table = {0, TheBus->identify.data(), TableNonDataCommand};
  TheBus->arrival = TRY(Event::OnProtocol(kHddSecurityArrival, OnDriveSecurity));
  // Called once by hand for disks whose security interface was there before the event was
  // registered.
  OnDriveSecurity(nullptr, nullptr);
  return EFI_SUCCESS;
}

Status MarkNvmeControllers() {
  NvmeArrival = TRY(Event::OnProtocol(NvmePassThruProtocol::kGuid, OnNvmePassThru));
  OnNvmePassThru(nullptr, nullptr);
  return EFI_SUCCESS;
}

}  // namespace foyer::board
