#pragma once

// The board's update capsule: the firmware capsule header, the package record that names what is programmed and what
// it is, the firmware image whose volumes carry the flash driver, and a signature over everything before it.
//
//   0     capsule header (30 bytes), padded to 32
//   32    package record
//   ...   the firmware image: the bytes programmed into the BIOS region
//   end   signature record: "$SIG", its length (64), then r and s of an ECDSA P-256 signature over SHA-256 of every
//         byte before the record
//
// The capsule's image size field gives the length of the whole file.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/span.h"

namespace foyer::board {

inline constexpr Guid kFirmwareCapsule = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;

struct [[gnu::packed]] PackageRecord {
  static constexpr uint64_t kMagic = 0x31304B5047445055;  // "UPDGPK01"
  uint64_t magic;
  uint32_t regionOffset;  // from the capsule's start
  uint32_t regionLength;
  char model[24];
  char versionMajor[4];
  char versionMinor[4];
  char date[12];
};
static_assert(sizeof(PackageRecord) == 60);

struct [[gnu::packed]] SignatureRecord {
  static constexpr uint32_t kMagic = 0x47495324;  // "$SIG"
  uint32_t magic;
  uint32_t length;
  uint8_t signature[64];
};
static_assert(sizeof(SignatureRecord) == 72);

inline constexpr size_t kPackageRecordOffset = 32;
inline constexpr size_t kPublicKeyLength = 65;  // uncompressed point: 0x04, X, Y

// What a package says it is; texts are cut at their first NUL.
struct PackageFacts {
  std::string model, versionMajor, versionMinor, date;
  ByteSpan region;
};

// The length a capsule claims for itself, or none when the bytes do not start with a firmware capsule header.
std::optional<size_t> ClaimedCapsuleLength(const void* start);

// Reads and checks a package of exactly these bytes: its layout, every length inside the bytes, and its signature
// under the key. None when any of that fails.
std::optional<PackageFacts> OpenPackage(ByteSpan capsule, ByteSpan publicKey);

// ECDSA P-256 over SHA-256 of `data`; the signature is r then s, 32 bytes each.
bool VerifySignature(ByteSpan data, ByteSpan signature, ByteSpan publicKey);

}  // namespace foyer::board
