/*
 * Gives one SATA disk an ATA security state of its own, kept in memory and partly in a variable,
 * and publishes it through the drive security protocol. InstallSecureDrive resets the single
 * Drive, fills in the method table and waits for disk information to appear; OnDiskInfo then picks
 * the disk, reads its model, loads the saved state and installs the interface. The methods work on
 * that Drive: passwords are turned into digests by DigestOf and compared by Matches, and changes
 * to them are written back by Save. The model must be read before a digest is made, because it is
 * part of the hashed message.
 */
#include "board/storage/secure_drive.h"

#include <array>
#include <cstring>

#include "platform/base/span.h"
#include "platform/protocols/drive_security.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/storage.h"

namespace foyer::board {
namespace {

using Digest = std::array<uint8_t, 32>;

// The drive keeps what it needs to check a password, never the password itself.
struct [[gnu::packed]] DriveState {
  // Non-zero while a user password is set. This is what makes the drive come up locked; a master
  // password alone does not.
  uint8_t enabled;
  // Tells whether a master password was ever set, which Unlock checks before it accepts one.
  uint8_t masterSet;
  uint8_t reserved[2];
  Digest user;
  Digest master;
};
// The struct is saved as raw bytes: 4 bytes of flags and padding plus two digests of 32 give 68.
// Another layout would misread a state that is already stored.
static_assert(sizeof(DriveState) == 68);

constexpr VariableName kDriveStateName{u"FoyerDriveSecurity", "6C1F2D8B-93A4-4E57-B0C6-2F81D9A47E35"_guid};
constexpr uint8_t kAttemptsPerPowerOn = 5;
constexpr uint8_t kUserPassword = 0;
constexpr size_t kIdentifyModelWord = 27;
constexpr size_t kIdentifyWords = 256;

// SHA-256 of the 32 password bytes, salted with the drive's own name so that two drives differ.
Digest Sha256(ByteSpan message) {
  static constexpr uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<uint8_t> data(message.begin(), message.end());
  const uint64_t bits = uint64_t{message.size()} * 8;
  // Padding is one 0x80 byte, zeros up to 56 bytes past a multiple of 64, then the bit length in 8
  // big-endian bytes. A password block of 32 bytes with a 40-character model makes 112 bytes: 0x80
  // and 7 zeros bring it to 120, the length to 128, or two blocks.
  data.push_back(0x80);
  while (data.size() % 64 != 56) data.push_back(0);
  for (int i = 7; i >= 0; --i) data.push_back(static_cast<uint8_t>(bits >> (i * 8)));
  // n must lie between 1 and 31, since a shift by 32 is undefined; the calls below use 2 to 25.
  const auto rotate = [](uint32_t x, int n) { return x >> n | x << (32 - n); };
  for (size_t block = 0; block < data.size(); block += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = &data[block + i * 4];
      // Words are read big-endian whatever the processor's order: the bytes 61 62 63 80 become
      // 0x61626380.
      w[i] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The assignments run from left to right and each takes a value before it is overwritten, so
      // e uses the old d and b the old a. Reordering them changes the digest.
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    const uint32_t add[8] = {a, b, c, d, e, f, g, hh};
    for (int i = 0; i < 8; ++i) h[i] += add[i];
  }
  Wipe(MutableByteSpan(data.data(), data.size()));
  Digest digest;
  // The words go out high byte first: byte 5 is h[1] shifted right by 16.
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

// The state of the one secured disk. The installed interface and the pointers in record and
// modelBlock refer to its members, so it must stay at its address once published.
struct Drive {
  // Must stay the first member: Of casts the protocol pointer that the methods receive back to the
  // Drive.
  HddSecurityProtocol security;
  // Readers of deviceRecord reach the model text in two steps: this record holds the address of
  // modelBlock, and modelBlock holds the address of model.
  std::array<uint8_t, kModelBlockOffset + 8> record{};
  std::array<uint8_t, 16> modelBlock{};
  char16_t model[kModelCharacters + 1] = {};
  // Null until a disk has been taken; after that OnDiskInfo ignores further arrivals.
  Handle handle = nullptr;
  DriveState state{};
  // Like frozen and attemptsLeft, this is not part of the saved state, so it starts over with each
  // power-on.
  bool locked = false;
  bool frozen = false;
  uint8_t attemptsLeft = kAttemptsPerPowerOn;
};
Drive* TheDrive = nullptr;
Event DiskArrival;

Drive& Of(HddSecurityProtocol* self) { return *reinterpret_cast<Drive*>(self); }

// Hashes 32 bytes of password, filled up with zeros, followed by the model as UTF-16. The same
// password on a disk with another model therefore gives another digest, and a saved digest only
// fits the model it was made with.
Digest DigestOf(const Drive& drive, const uint8_t* password) {
  uint8_t salted[32 + kModelCharacters * 2] = {};
  // At most 32 characters count; the terminator and anything past it do not.
  for (size_t i = 0; i < 32 && password[i] != 0; ++i) salted[i] = password[i];
  std::memcpy(salted + 32, drive.model, kModelCharacters * 2);
  const Digest digest = Sha256(ByteSpan(salted, sizeof(salted)));
  Wipe(MutableByteSpan(salted, sizeof(salted)));
  return digest;
}

// Looks at all the bytes rather than stopping at the first difference, so the time taken does not
// tell how much of a digest was right.
bool Matches(const Digest& a, const Digest& b) {
  uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

Status Save(const Drive& drive) { return WriteVariableAs(kDriveStateName, kPersistentBoot, drive.state); }

Status EFIAPI ReadStatus(HddSecurityProtocol* self, uint16_t* status) {
  if (status == nullptr) return EFI_INVALID_PARAMETER;
  const Drive& drive = Of(self);
  *status = HddSecurityProtocol::kSupported;
  if (drive.state.enabled != 0) *status |= HddSecurityProtocol::kEnabled;
  if (drive.locked) *status |= HddSecurityProtocol::kLocked;
  if (drive.frozen) *status |= HddSecurityProtocol::kFrozen;
  if (drive.attemptsLeft == 0) *status |= HddSecurityProtocol::kCountExpired;
  return EFI_SUCCESS;
}

// Any master value other than 0 sets the master password. Only the user password turns security
// on, and the drive stays unlocked until the next power-on, which lets the erase tool set a
// password and erase in the same session.
Status EFIAPI SetPassword(HddSecurityProtocol* self, uint8_t master, const uint8_t* password, uint16_t) {
  Drive& drive = Of(self);
  // An empty password is refused, as its digest would stand for no characters at all.
  if (password == nullptr || password[0] == 0) return EFI_INVALID_PARAMETER;
  if (drive.locked || drive.frozen) return EFI_ACCESS_DENIED;
  if (master == kUserPassword) {
    drive.state.user = DigestOf(drive, password);
    drive.state.enabled = 1;
  } else {
    drive.state.master = DigestOf(drive, password);
    drive.state.masterSet = 1;
  }
  return Save(drive);
}

// Clears the lock for this power-on only; nothing is saved. Both passwords share one count of
// attempts.
Status EFIAPI Unlock(HddSecurityProtocol* self, uint8_t master, const uint8_t* password) {
  Drive& drive = Of(self);
  if (password == nullptr) return EFI_INVALID_PARAMETER;
  // An unlocked drive reports success without looking at the password, so success here is no proof
  // that the password was right.
  if (!drive.locked) return EFI_SUCCESS;
  // With no attempts left even the right password is refused until the next power-on. The check
  // also keeps the decrement below from wrapping past 0.
  if (drive.frozen || drive.attemptsLeft == 0) return EFI_ACCESS_DENIED;
  const Digest typed = DigestOf(drive, password);
  const bool right = master == kUserPassword ? Matches(typed, drive.state.user)
                                             : drive.state.masterSet != 0 && Matches(typed, drive.state.master);
  if (!right) {
    // Only a wrong password costs an attempt, and a right one does not restore any: after two
    // wrong ones and a right one, three remain.
    --drive.attemptsLeft;
    return EFI_ACCESS_DENIED;
  }
  drive.locked = false;
  return EFI_SUCCESS;
}

// Turns security off after checking the password. The drive has to be unlocked first, and the
// master password and its flag survive for later use.
Status EFIAPI DisablePassword(HddSecurityProtocol* self, uint8_t master, const uint8_t* password) {
  Drive& drive = Of(self);
  if (password == nullptr) return EFI_INVALID_PARAMETER;
  if (drive.locked || drive.frozen || drive.state.enabled == 0) return EFI_ACCESS_DENIED;
  const Digest typed = DigestOf(drive, password);
  if (!Matches(typed, master == kUserPassword ? drive.state.user : drive.state.master)) return EFI_ACCESS_DENIED;
  drive.state.enabled = 0;
  drive.state.user = {};
  return Save(drive);
}

Status EFIAPI FreezeLock(HddSecurityProtocol* self) {
  // Nothing here clears this again short of a new Drive. Until then setting, unlocking and
  // disabling are all refused, and ERASE PREPARE is refused by the ATA bus as well.
  Of(self).frozen = true;
  return EFI_SUCCESS;
}

Status EFIAPI ReadPasswordFlags(HddSecurityProtocol* self, uint32_t* flags) {
  if (flags == nullptr) return EFI_INVALID_PARAMETER;
  *flags = HddSecurityProtocol::kShownOnPage;
  if (Of(self).state.masterSet != 0) *flags |= HddSecurityProtocol::kMasterUnlocks;
  return EFI_SUCCESS;
}

// The model text of ATA IDENTIFY words 27 to 46: two ASCII characters a word, the first in the high byte.
void ReadModel(DiskInfoProtocol* info, char16_t (&model)[kModelCharacters + 1]) {
  uint16_t identify[kIdentifyWords] = {};
  uint32_t size = sizeof(identify);
  // When the disk does not answer, the model stays as it was.
  if (Failed(info->Identify(info, identify, &size))) return;
  for (size_t i = 0; i < kModelCharacters / 2; ++i) {
    // The word 0x4142 becomes 'A' and then 'B'.
    model[i * 2] = static_cast<char16_t>(identify[kIdentifyModelWord + i] >> 8);
    model[i * 2 + 1] = static_cast<char16_t>(identify[kIdentifyModelWord + i] & 0xFF);
  }
}

// The first SATA disk gets the security interface, once the storage driver has published it.
void EFIAPI OnDiskInfo(EventHandle, void*) {
  if (TheDrive->handle != nullptr) return;
  for (const Handle handle : LocateHandles<DiskInfoProtocol>()) {
    auto* info = HandleProtocol<DiskInfoProtocol>(handle);
    const DevicePath path = DevicePathOf(handle);
    // The disk has to be on an AHCI controller and its device path must name both a PCI device and
    // a SATA port; other handles are passed over.
    if (info == nullptr || info->interface != DiskInfoProtocol::kAhciInterface || !path.Find<SataNode>() ||
        !path.Find<PciNode>()) {
      continue;
    }
    Drive& drive = *TheDrive;
    ReadModel(info, drive.model);
    void* block = drive.modelBlock.data();
    const void* text = drive.model;
    // What is copied is the address of the text, not the text. memcpy is used because the offsets
    // point into plain byte arrays.
    std::memcpy(drive.modelBlock.data() + kModelTextOffset, &text, sizeof(text));
    std::memcpy(drive.record.data() + kModelBlockOffset, &block, sizeof(block));
    drive.security.deviceRecord = drive.record.data();
    drive.security.busType = HddSecurityProtocol::kAhci;
    // Without a saved state the defaults stay: no passwords, so the drive comes up unlocked.
    if (const Result<DriveState> stored = ReadVariableAs<DriveState>(kDriveStateName)) drive.state = *stored;
    drive.locked = drive.state.enabled != 0;  // a drive with a password comes up locked at every power-on
    Handle target = handle;
    // On failure the handle stays null, so the next arrival tries again.
    if (Failed(InstallInterface(target, HddSecurityProtocol::kGuid, &drive.security))) return;
    // Signalled after the security interface is in place, because the ATA bus looks for that
    // interface as soon as it hears of the arrival.
    InstallInterface(target, kHddSecurityArrival, nullptr);
    drive.handle = handle;
    return;
  }
}

}  // namespace

Status InstallSecureDrive() {
  if (TheDrive == nullptr) TheDrive = new Drive();
  *TheDrive = Drive();
  // Filled in after the reset above, which would otherwise wipe the method table.
  TheDrive->security = {ReadStatus, SetPassword, Unlock, DisablePassword, FreezeLock, nullptr, ReadPasswordFlags,
                        nullptr,    0,           0,      nullptr,         nullptr};
  DiskArrival = TRY(Event::OnProtocol(DiskInfoProtocol::kGuid, OnDiskInfo));
  // Called once by hand for a disk that was published before the event was registered.
  OnDiskInfo(nullptr, nullptr);
  return EFI_SUCCESS;
}

}  // namespace foyer::board
