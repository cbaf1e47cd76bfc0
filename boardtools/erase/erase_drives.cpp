/*
 * Finds the solid-state drives that can be listed for erasing, describes them and erases a chosen
 * one. BuildSecureEraseList collects NVMe namespaces and ATA drives into SecureEraseDevice
 * entries, filled from their identify data and sorted by port. SecureEraseSelected takes such an
 * entry and either formats the NVMe namespace or runs the ATA security erase. The ATA way sets a
 * temporary password, prepares, erases, and reads IDENTIFY again between steps to follow the
 * drive's state. That password is kept in a variable, so separate calls and later runs use the
 * same one. The text and time functions only turn entry fields into something to show.
 */
#include "boardtools/erase/erase_drives.h"

#include <algorithm>
#include <cstring>

#include "platform/base/format.h"
#include "platform/base/span.h"
#include "platform/hardware/clock.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/usb.h"
#include "postboot/upcalls.h"

namespace foyer::tools {
namespace {

// NVMe admin commands and identify data.
constexpr uint8_t kIdentifyOpcode = 0x06;
constexpr uint8_t kFormatOpcode = 0x80;
constexpr uint32_t kIdentifyNamespace = 0, kIdentifyController = 1;
constexpr size_t kIdentifyBytes = 4096;
constexpr uint64_t kIdentifyTimeout = 5'000'000;    // 0.5 s in 100 ns
constexpr uint64_t kFormatTimeout = 3'600'000'000;  // 360 s
// The secure erase setting starts at bit 9 of the format command's cdw10; the format index takes
// the lowest four bits.
constexpr uint32_t kSecureEraseShift = 9;
constexpr uint32_t kFormatMask = 0xF;
constexpr size_t kModelAt = 24, kModelBytes = 40;
constexpr size_t kAdminCommandsAt = 256, kFormatAttributesAt = 524;
constexpr uint16_t kFormatSupported = 1u << 1;
constexpr uint8_t kCryptoEraseSupported = 1u << 2;
// Offsets into the namespace's identify data. The format table starts at 128 with 4 bytes an
// entry, so entry 2 is at 136 and its data size at 138.
constexpr size_t kSizeAt = 0, kCapacityAt = 8, kFormatCountAt = 25, kFormatInUseAt = 26, kFormatTableAt = 128;
constexpr size_t kFormatEntryBytes = 4, kMetadataSizeInEntry = 0, kDataSizeInEntry = 2;
constexpr uint8_t kFormatInUseMask = 0xF;

// The controller whose format must not erase cryptographically, by its PCI ids and subsystems.
constexpr uint16_t kPlainEraseVendor = 0x8086, kPlainEraseDevice = 0x2522;
constexpr uint16_t kPlainEraseSubsystems[] = {0x3806, 0x3807};
constexpr uint32_t kPciIds = 0, kPciSubsystemVendor = 44, kPciSubsystem = 46;
constexpr uint32_t kPciWidth16 = 1;

// ATA IDENTIFY words.
constexpr uint16_t kAtapi = 1u << 15;
constexpr uint16_t kLba48 = 1u << 10;
// The mask takes bits 15, 14 and 12. The word is valid when 15 is clear and 14 is set, and bit 12
// says that sectors are longer than 512 bytes; bit 13 is ignored.
constexpr uint16_t kSectorSizeMask = 0xD000, kLongSectors = 0x5000;
constexpr uint16_t kNotRotating = 1;
constexpr uint64_t kBytesPerGigabyte = 1'000'000'000, kBytesPerTenth = 100'000'000;
constexpr unsigned kMebibyteShift = 20;

// The estimate: two minutes per unit of the drive's own erase time, eight minutes when it gives none.
constexpr uint32_t kSecondsPerEraseUnit = 120, kDefaultEraseSeconds = 480;

constexpr VariableName kPasswordVariable{u"SecureErasePassword", "3F0B6E2A-91C4-4D57-A8E3-6C15B29D07F4"_guid};
constexpr size_t kPasswordCharacters = 7;

// IDENTIFY data is counted in 16-bit words, so word 27 is read from bytes 54 and 55.
uint16_t Word(ByteSpan identify, size_t word) {
  return static_cast<uint16_t>(LoadLittleEndian(identify.subspan(word * 2, 2)));
}

uint64_t Bytes(ByteSpan data, size_t at, size_t count) { return LoadLittleEndian(data.subspan(at, count)); }

// Gigabytes and tenths are decimal and cut off, not rounded, while megabytes are counted in units
// of 1048576. 512110190592 bytes give 512, 1 and 488386.
void SetCapacity(SecureEraseDevice& device, uint64_t bytes) {
  device.gigabytes = static_cast<uint32_t>(bytes / kBytesPerGigabyte);
  device.tenths = static_cast<uint32_t>(bytes % kBytesPerGigabyte / kBytesPerTenth);
  device.megabytes = static_cast<uint32_t>(bytes >> kMebibyteShift);
}

// Ends the text at its first zero character and then cuts or pads it with spaces, so that all
// models have the same width.
String PaddedModel(String model) {
  model.erase(std::find(model.begin(), model.end(), u'\0'), model.end());
  if (model.size() > kModelCharacters) model.resize(kModelCharacters);
  model.resize(kModelCharacters, u' ');
  return model;
}

// A failed read gives 0, which equals none of the ids that NvmeEraseKind compares, so such a
// controller is treated as an ordinary one.
uint16_t PciWord(PciIoProtocol* pci, uint32_t offset) {
  uint16_t value = 0;
  if (Failed(pci->PciRead(pci, kPciWidth16, offset, 1, &value))) return 0;
  return value;
}

// Without PCI access or the format command there is no way to erase. Otherwise the cryptographic
// erase is taken where the controller offers it, except on the listed controllers, which get the
// user data erase whatever they report. The device's adminCommands and formatAttributes must be
// filled in before the call.
EraseKind NvmeEraseKind(const SecureEraseDevice& device, Handle handle) {
  auto* pci = HandleProtocol<PciIoProtocol>(handle);
  if (pci == nullptr || (device.adminCommands & kFormatSupported) == 0) return EraseKind::kNone;
  if (PciWord(pci, kPciIds) == kPlainEraseVendor && PciWord(pci, kPciIds + 2) == kPlainEraseDevice &&
      PciWord(pci, kPciSubsystemVendor) == kPlainEraseVendor &&
      std::ranges::find(kPlainEraseSubsystems, PciWord(pci, kPciSubsystem)) != std::end(kPlainEraseSubsystems)) {
    return EraseKind::kUserData;
  }
  return (device.formatAttributes & kCryptoEraseSupported) != 0 ? EraseKind::kCryptographic : EraseKind::kUserData;
}

// The port label and sort key. The board's label when it knows one; else the bus and the port of the path.
void FindPort(SecureEraseDevice& device, Handle handle) {
  const DevicePath path = DevicePathOf(handle);
  // The SATA node is looked for first, because the path of a SATA disk also contains the PCI node
  // of its controller and would otherwise be labelled as NVMe. Port 0 reads "SATA1".
  if (const Result<SataNode> sata = path.Find<SataNode>()) {
    device.port = static_cast<uint8_t>(sata->port);
    device.portLabel = Format(u"SATA%d", sata->port + 1);
  } else if (const Result<PciNode> pci = path.Find<PciNode>()) {
    // NVMe drives sort by their PCI device number, but the label shows the namespace, so
    // namespaceId has to be set before this runs.
    device.port = pci->device;
    device.portLabel = Format(u"NVMe%d", device.namespaceId);
  }
  if (PortLabelsKnown()) {
    char16_t label[21] = {};
    PortKind kind = PortKind::kNone;
    // The board's label replaces the one made above only when the call succeeds and the label is
    // not empty.
    if (Succeeded(GetDevicePortLabel(handle, label, &kind)) && label[0] != 0) device.portLabel = ViewOf(label);
  }
  if (device.portLabel.size() > kPortLabelCharacters) device.portLabel.resize(kPortLabelCharacters);
}

// A null buffer selects the non-data method, and out is then ignored. Otherwise the whole vector
// is the transfer.
Status AtaCommand(SecureEraseDevice& device, uint8_t command, std::vector<uint8_t>* buffer, bool out) {
  AtaCommandBlock block{};
  block.command = command;
  AtaDeviceRecord* record = device.ata;
  if (buffer == nullptr) return record->methods->NonDataCommand(record, &block);
  block.buffer = buffer->data();
  block.transferLength = static_cast<uint32_t>(buffer->size());
  return record->methods->DataCommand(record, &block, out ? kAtaDataOut : kAtaDataIn);
}

// A security command's buffer: the control word 0 (the user password, a normal erase), then the password.
std::vector<uint8_t> PasswordBuffer() {
  // The buffer holds a password in clear, so callers wipe it after use.
  std::vector<uint8_t> buffer(ata::kSectorBytes, 0);
  const auto password = TemporaryErasePassword();
  std::copy(password.begin(), password.end(), buffer.begin() + ata::kPasswordOffset);
  return buffer;
}

// Runs identify, set password, identify, prepare, erase, identify, in that order. The device entry
// is refreshed on the way, so after a successful erase it shows the drive's new state.
EraseResult EraseAta(SecureEraseDevice& device) {
  if (!FillAtaDeviceEntry(device)) return kIdentifyFailed;
  if (device.frozen) return kDriveFrozen;
  bool passwordSetHere = false;
  // Once this erase set the password, every way out before the erase is done takes it away again: a drive left
  // with it would be locked at the next power-on.
  const auto fail = [&](EraseResult result) {
    if (passwordSetHere) {
      std::vector<uint8_t> buffer = PasswordBuffer();
      AtaCommand(device, ata::kSecurityDisablePassword, &buffer, true);
      Wipe(MutableByteSpan(buffer.data(), buffer.size()));
    }
    return result;
  };
  // A drive that already has a password gets no new one. The erase then goes out with the
  // temporary password, which works when an earlier erase was cut short and left that same
  // password on the drive.
  if (!device.enabled) {
    std::vector<uint8_t> buffer = PasswordBuffer();
    const Status set = AtaCommand(device, ata::kSecuritySetPassword, &buffer, true);
    Wipe(MutableByteSpan(buffer.data(), buffer.size()));
    if (Failed(set)) return kSetPasswordFailed;
    passwordSetHere = true;
    if (!FillAtaDeviceEntry(device)) return fail(kIdentifyFailed);
    // The drive is asked again rather than taken at its word: the erase goes on only when IDENTIFY
    // shows the password in force.
    if (!device.enabled) return fail(kSetPasswordFailed);
  }
  // Sent right before the erase. On the board's ATA bus, setting a password cancels an earlier
  // prepare, so this cannot move above that step.
  if (Failed(AtaCommand(device, ata::kSecurityErasePrepare, nullptr, false))) return fail(kErasePrepareFailed);
  std::vector<uint8_t> buffer = PasswordBuffer();
  const Status erased = AtaCommand(device, ata::kSecurityEraseUnit, &buffer, true);
  if (Failed(erased)) {
    EraseResult result = kEraseUnitFailed;
    if (erased == EFI_DEVICE_ERROR) {
      // The drive refused the erase: the password comes off whoever set it.
      AtaCommand(device, ata::kSecurityDisablePassword, &buffer, true);
      // The password has just been taken off, so fail must not send the same command again. For
      // other errors the flag stays, and fail removes only a password that was set here.
      passwordSetHere = false;
      result = kEraseNotSupported;
    }
    Wipe(MutableByteSpan(buffer.data(), buffer.size()));
    return fail(result);
  }
  Wipe(MutableByteSpan(buffer.data(), buffer.size()));
  if (!FillAtaDeviceEntry(device)) return kIdentifyFailed;
  return kErased;
}

// Walks the namespaces of each marked controller. A controller without more namespaces ends only
// its own loop, while any other error ends the collection and keeps the drives found so far.
void AddNvmeDrives(SecureEraseList& drives) {
  for (const Handle handle : LocateHandles<NvmeControllerProtocol>()) {
    auto* passThru = HandleProtocol<NvmePassThruProtocol>(handle);
    if (passThru == nullptr) continue;
    // The starting value asks for the first namespace; each call then replaces the id with the
    // next one.
    uint32_t namespaceId = NvmePassThruProtocol::kFirstNamespace;
    for (;;) {
      const Status next = passThru->GetNextNamespace(passThru, &namespaceId);
      if (next == EFI_NOT_FOUND) break;
      if (Failed(next)) return;
      Result<std::vector<uint8_t>> controller = NvmeIdentify(passThru, namespaceId, kIdentifyController);
      // A controller that refuses its identify data under a namespace id is asked once more with
      // id 0.
      if (!controller) controller = NvmeIdentify(passThru, 0, kIdentifyController);
      if (!controller) return;
      const Result<std::vector<uint8_t>> space = NvmeIdentify(passThru, namespaceId, kIdentifyNamespace);
      if (!space) return;
      SecureEraseDevice device;
      device.namespaceId = namespaceId;
      device.passThru = passThru;
      FindPort(device, handle);
      if (FillNvmeDeviceEntry(device, *controller, *space, handle)) drives.push_back(std::move(device));
    }
  }
}

void AddAtaDrives(SecureEraseList& drives) {
  for (const Handle handle : LocateHandles<AtaBusProtocol>()) {
    auto* bus = HandleProtocol<AtaBusProtocol>(handle);
    if (bus == nullptr) continue;
    size_t guard = 0;
    // The guard ends the walk after 256 records, even if the links form a loop.
    for (AtaDeviceRecord* record = bus->devices; record != nullptr && guard < 256; record = record->next, ++guard) {
      if (record->kind != AtaDeviceRecord::kDrive || record->faults != 0 || record->methods == nullptr) continue;
      SecureEraseDevice device;
      device.ata = record;
      FindPort(device, record->handle);
      // Drives that do not answer, or do not report themselves as non-rotating, are left out here.
      if (FillAtaDeviceEntry(device)) drives.push_back(std::move(device));
    }
  }
}

}  // namespace

// Below a gigabyte the tenths would read 0.0GB: such a drive tells its megabytes.
String SecureEraseDevice::CapacityText() const {
  // 256000000 bytes are shown as "244MB", 512110190592 bytes as "512.1GB".
  return gigabytes == 0 ? Format(u"%dMB", megabytes) : Format(u"%d.%dGB", gigabytes, tenths);
}

// cns chooses between the data of a namespace (0) and that of the controller (1). Both fill the
// same 4096 bytes.
Result<std::vector<uint8_t>> NvmeIdentify(NvmePassThruProtocol* passThru, uint32_t namespaceId, uint32_t cns) {
  std::vector<uint8_t> data(kIdentifyBytes, 0);
  NvmeCommand command{};
  command.cdw0 = kIdentifyOpcode;
  command.flags = NvmeCommand::kCdw10Valid;
  command.namespaceId = namespaceId;
  command.cdw10 = cns;
  NvmeCompletion completion{};
  NvmeCommandPacket packet{};
  packet.timeout = kIdentifyTimeout;
  packet.transferBuffer = data.data();
  packet.transferLength = static_cast<uint32_t>(data.size());
  packet.queueType = NvmeCommandPacket::kAdminQueue;
  packet.command = &command;
  packet.completion = &completion;
  // With no event given the call returns only when the command is done, so the command, completion
  // and data may live in this function.
  TRY(passThru->PassThru(passThru, namespaceId, &packet, nullptr));
  return data;
}

// Waits until the format ends or 360 seconds have passed. The command moves no data, so the packet
// has no transfer buffer.
Status NvmeFormatSecureErase(NvmePassThruProtocol* passThru, uint32_t namespaceId, EraseKind setting, uint8_t format) {
  NvmeCommand command{};
  command.cdw0 = kFormatOpcode;
  command.flags = NvmeCommand::kCdw10Valid;
  command.namespaceId = namespaceId;
  // A setting of 1 with format 2 gives 0x202. The mask keeps a format above 15 from spilling into
  // the neighbouring bits.
  command.cdw10 = static_cast<uint32_t>(setting) << kSecureEraseShift | (format & kFormatMask);
  NvmeCompletion completion{};
  NvmeCommandPacket packet{};
  packet.timeout = kFormatTimeout;
  packet.queueType = NvmeCommandPacket::kAdminQueue;
  packet.command = &command;
  packet.completion = &completion;
  return passThru->PassThru(passThru, namespaceId, &packet, nullptr);
}

// Returns false for data that is too short, an empty namespace or a handle without a device path.
// The entry may be partly filled by then, so a caller should drop it.
bool FillNvmeDeviceEntry(SecureEraseDevice& device, ByteSpan controller, ByteSpan space, Handle handle) {
  if (controller.size() < kIdentifyBytes || space.size() < kIdentifyBytes) return false;
  // A namespace id that no namespace holds identifies as all zeros.
  if (Bytes(space, kSizeAt, sizeof(uint64_t)) == 0) return false;
  device.nvme = true;
  String model;
  for (size_t i = 0; i < kModelBytes && controller[kModelAt + i] != 0; ++i) model.push_back(controller[kModelAt + i]);
  device.model = PaddedModel(std::move(model));
  if (DevicePathOf(handle).empty()) return false;
  // The count is kept from zero; the table has room for sixteen.
  device.formatCount = static_cast<uint8_t>(std::min<size_t>(space[kFormatCountAt] + size_t{1}, kMaximumLbaFormats));
  for (size_t i = 0; i < device.formatCount; ++i) {
    const size_t entry = kFormatTableAt + kFormatEntryBytes * i;
    device.dataSizes[i] = space[entry + kDataSizeInEntry];
    device.metadataSizes[i] = static_cast<uint16_t>(Bytes(space, entry + kMetadataSizeInEntry, sizeof(uint16_t)));
  }
  // Four bits reach at most entry 15, whose last byte is still well inside the 4096 bytes checked
  // above.
  const uint8_t inUse = space[kFormatInUseAt] & kFormatInUseMask;
  const uint8_t dataSize = space[kFormatTableAt + kFormatEntryBytes * inUse + kDataSizeInEntry];
  const uint64_t blocks = Bytes(space, kCapacityAt, sizeof(uint64_t));
  // The data size is a power of two: 1000215216 blocks with a size of 9 give 512110190592 bytes. A
  // shift of 64 or more is undefined, so such a value counts as no capacity.
  SetCapacity(device, dataSize < 64 ? blocks << dataSize : 0);
  device.adminCommands = static_cast<uint16_t>(Bytes(controller, kAdminCommandsAt, sizeof(uint16_t)));
  device.formatAttributes = controller[kFormatAttributesAt];
  // Comes after the two fields above, which NvmeEraseKind reads from the entry.
  device.kind = NvmeEraseKind(device, handle);
  device.status = device.kind != EraseKind::kNone ? DriveStatus::kReady : DriveStatus::kNotSupported;
  return true;
}

// Sends IDENTIFY and rewrites the entry from the answer. It serves both to build the list and to
// read the security state again during an erase.
bool FillAtaDeviceEntry(SecureEraseDevice& device) {
  if (device.ata == nullptr || device.ata->methods == nullptr) return false;
  std::vector<uint8_t> data(ata::kSectorBytes, 0);
  if (Failed(AtaCommand(device, ata::kIdentifyDevice, &data, false))) return false;
  const ByteSpan identify(data.data(), data.size());
  // A drive that reports a rotation rate, or nothing at all, is refused here and so never reaches
  // the list.
  if (Word(identify, ata::word::kRotation) != kNotRotating) return false;
  String model;
  for (size_t i = 0; i < ata::word::kModelWords; ++i) {
    const uint16_t pair = Word(identify, ata::word::kModel + i);
    // The first character of each pair is in the high byte, so 0x4142 reads "AB".
    model.push_back(static_cast<char16_t>(pair >> 8));
    model.push_back(static_cast<char16_t>(pair & 0xFF));
  }
  device.model = PaddedModel(std::move(model));
  const uint16_t security = Word(identify, ata::word::kSecurity);
  device.enhancedErase = (security & ata::kSecurityEnhancedErase) != 0;
  device.countExpired = (security & ata::kSecurityCountExpired) != 0;
  device.frozen = (security & ata::kSecurityFrozen) != 0;
  device.locked = (security & ata::kSecurityLocked) != 0;
  device.enabled = (security & ata::kSecurityEnabled) != 0;
  device.supported = (security & ata::kSecuritySupported) != 0;
  device.eraseTime = Word(identify, ata::word::kEraseTime);
  // The order decides what is shown when several bits are set: a drive that is both frozen and
  // locked counts as frozen, since it would refuse an unlock as well.
  if (!device.supported) {
    device.status = DriveStatus::kNotSupported;
  } else if (device.frozen) {
    device.status = DriveStatus::kFrozen;
  } else if (device.locked && device.enabled) {
    device.status = DriveStatus::kLocked;
  } else {
    device.status = DriveStatus::kReady;
  }
  // A packet device gives no sector count here, so its capacity fields are left as they are.
  if ((Word(identify, ata::word::kGeneral) & kAtapi) == 0) {
    uint64_t bytes = 0;
    if ((Word(identify, ata::word::kCommandSet2) & kLba48) != 0) {
      const uint64_t sectors = Bytes(identify, ata::word::kSectors48 * 2, sizeof(uint64_t));
      uint64_t sectorBytes = ata::kSectorBytes;
      if ((Word(identify, ata::word::kSectorSize) & kSectorSizeMask) == kLongSectors) {
        // The drive gives this length in 16-bit words: 2048 words make sectors of 4096 bytes.
        sectorBytes = 2 * Bytes(identify, ata::word::kWordsPerSector * 2, sizeof(uint32_t));
      }
      bytes = sectors * sectorBytes;
    } else {
      // Bytes returns 64 bits, so a 32-bit sector count cannot overflow in the multiplication.
      bytes = Bytes(identify, ata::word::kSectors28 * 2, sizeof(uint32_t)) * ata::kSectorBytes;
    }
    SetCapacity(device, bytes);
  }
  Wipe(MutableByteSpan(data.data(), data.size()));
  return true;
}

SecureEraseList BuildSecureEraseList() {
  SecureEraseList drives;
  AddNvmeDrives(drives);
  AddAtaDrives(drives);
  // The stable sort keeps the order of collection for equal ports, so an NVMe drive with PCI
  // device 0 stands before the disk on SATA port 0.
  std::stable_sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a.port < b.port; });
  return drives;
}

// Needs an entry from BuildSecureEraseList, with chosenFormat set for an NVMe drive. Any failed
// format is reported as kEraseNotSupported, while the ATA way tells its steps apart.
EraseResult SecureEraseSelected(SecureEraseDevice& device) {
  if (device.nvme) {
    if (device.kind == EraseKind::kNone || device.passThru == nullptr) return kEraseNotSupported;
    const Status formatted =
        NvmeFormatSecureErase(device.passThru, device.namespaceId, device.kind, device.chosenFormat);
    return Succeeded(formatted) ? kErased : kEraseNotSupported;
  }
  if (device.ata == nullptr) return kEraseNotSupported;
  return EraseAta(device);
}

// Divides by 1000, not 1024, and cuts off the rest: 9 gives "512 B", 16 gives "65 KB" and 20 gives
// "1 MB". A value of 64 or more cannot be shifted and reads "0 B".
String LbaFormatText(uint8_t dataSizeLog2, StringView fourKilobytes) {
  constexpr uint64_t kStep = 1000, kFourKilobytes = 4;
  uint64_t size = dataSizeLog2 < 64 ? uint64_t{1} << dataSizeLog2 : 0;
  if (size <= kStep) return Format(u"%d B", size);
  const char16_t* const units[] = {u"KB", u"MB", u"GB"};
  size_t unit = 0;
  size /= kStep;
  while (size > kStep && unit + 1 < std::size(units)) {
    size /= kStep;
    ++unit;
  }
  // 4096 bytes come out as 4 with the first unit, and that size takes its whole text from the
  // caller's format.
  if (unit == 0 && size == kFourKilobytes) return Format(fourKilobytes, size);
  return Format(u"%d %s", size, units[unit]);
}

// The text for the data size becomes the first argument of withMetadata and the metadata bytes the
// second; without metadata the format is not used.
String LbaFormatText(uint8_t dataSizeLog2, uint16_t metadataBytes, StringView fourKilobytes, StringView withMetadata) {
  String text = LbaFormatText(dataSizeLog2, fourKilobytes);
  return metadataBytes == 0 ? text : Format(withMetadata, text, metadataBytes);
}

uint32_t EstimatedEraseSeconds(const SecureEraseDevice& device) {
  // Only the low byte of the erase time counts: 3 units give 360 seconds. NVMe drives have no such
  // word and get the 480 seconds.
  const uint32_t units = device.nvme ? 0 : device.eraseTime & 0xFF;
  return units == 0 ? kDefaultEraseSeconds : kSecondsPerEraseUnit * units;
}

// Returns the kept password, or makes and stores one when there is none to use. Setting, erasing
// and disabling each call this separately and must all get the same characters.
std::array<uint8_t, ata::kPasswordBytes> TemporaryErasePassword() {
  using Characters = std::array<uint8_t, kPasswordCharacters>;
  Characters characters{};
  uint32_t attributes = 0;
  const Result<Characters> kept = ReadVariableAs<Characters>(kPasswordVariable, &attributes);
  // One an operating system could have written, with runtime access, would let it choose the drive's password.
  const bool ours = kept && (attributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0;
  if (ours) {
    characters = *kept;
  } else {
    // The old variable goes first, because a write with other attributes than the existing
    // variable has is refused.
    if (VariableExists(kPasswordVariable)) (void)DeleteVariable(kPasswordVariable);
    // Made once for the machine, from the clock: letters and digits, never a terminator.
    constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    uint64_t seed = NowMicroseconds() * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(&characters);
    for (uint8_t& character : characters) {
      seed ^= seed >> 29;
      seed *= 0xBF58476D1CE4E5B9ull;
      seed ^= seed >> 32;
      // The alphabet has 32 characters once its terminator is taken off, so a seed whose remainder
      // is 8 gives 'J'. A zero byte would end the password early when the drive makes its digest.
      character = static_cast<uint8_t>(kAlphabet[seed % (sizeof(kAlphabet) - 1)]);
    }
    WriteVariableAs(kPasswordVariable, kPersistentBoot, characters);
  }
  // The characters fill the start of the field and the rest stays zero, which the drive reads as
  // the end of the password.
  std::array<uint8_t, ata::kPasswordBytes> password{};
  std::copy(characters.begin(), characters.end(), password.begin());
  return password;
}

}  // namespace foyer::tools
