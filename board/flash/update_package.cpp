/*
 * Judges a firmware capsule and extracts the facts that an update needs. Opening one goes from
 * cheap checks to the costly one: overall size, header, both records and the region's bounds come
 * first, then the signature over everything before the last record. The texts and the region are
 * handed out after that check has passed, and a failure at any step gives the same empty result.
 */
#include "board/flash/update_package.h"

#include <bearssl.h>

#include <algorithm>
#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/hardware/library_guard.h"

namespace foyer::board {
namespace {

constexpr size_t kCapsuleHeaderLength = 30;
constexpr size_t kImageSizeOffset = 24;
constexpr size_t kHashLength = 32;
// A package larger than this is no board's BIOS.
constexpr size_t kLongestPackage = 32 * 1024 * 1024;

std::string TextOf(const char* field, size_t width) {
  return std::string(field, std::find(field, field + width, '\0'));
}

}  // namespace

// The caller must vouch for at least 28 readable bytes, since the size field ends there. The
// result is a bare claim, which OpenPackage compares with the real size.
std::optional<size_t> ClaimedCapsuleLength(const void* start) {
  if (start == nullptr) return std::nullopt;
  Guid guid{};
  std::memcpy(&guid, start, sizeof(guid));
  if (guid != kFirmwareCapsule) return std::nullopt;
  uint32_t size = 0;
  std::memcpy(&size, static_cast<const uint8_t*>(start) + kImageSizeOffset, sizeof(size));
  return size;
}

bool VerifySignature(ByteSpan data, ByteSpan signature, ByteSpan publicKey) {
  if (publicKey.size() != kPublicKeyLength || signature.size() != sizeof(SignatureRecord::signature)) return false;
  uint8_t hash[kHashLength];
  uint8_t key[kPublicKeyLength];
  std::memcpy(key, publicKey.data(), sizeof(key));
  // BearSSL's key structure takes a non-const pointer, hence the local copy of the key.
  const br_ec_public_key ecKey{BR_EC_secp256r1, key, sizeof(key)};
  const LibraryGuard guard;
  br_sha256_context context;
  br_sha256_init(&context);
  br_sha256_update(&context, data.data(), data.size());
  br_sha256_out(&context, hash);
  return br_ecdsa_i31_vrfy_raw(&br_ec_p256_m15, hash, sizeof(hash), &ecKey, signature.data(), signature.size()) == 1;
}

std::optional<PackageFacts> OpenPackage(ByteSpan capsule, ByteSpan publicKey) {
  // The least size is 32 + 60 + 72 = 164 bytes, so the header read below stays inside.
  if (capsule.size() < kPackageRecordOffset + sizeof(PackageRecord) + sizeof(SignatureRecord) ||
      capsule.size() > kLongestPackage) {
    return std::nullopt;
  }
  const auto claimed = ClaimedCapsuleLength(capsule.data());
  if (!claimed || *claimed != capsule.size()) return std::nullopt;
  static_assert(kCapsuleHeaderLength <= kPackageRecordOffset);

  const auto record = ReadAt<PackageRecord>(capsule, kPackageRecordOffset);
  const size_t signedLength = capsule.size() - sizeof(SignatureRecord);
  const auto signature = ReadAt<SignatureRecord>(capsule, signedLength);
  if (!record || !signature || record->magic != PackageRecord::kMagic) return std::nullopt;
  if (signature->magic != SignatureRecord::kMagic || signature->length != sizeof(signature->signature)) {
    return std::nullopt;
  }
  // Added in 64 bits, since two 32-bit fields could wrap to a small end.
  const uint64_t regionEnd = uint64_t{record->regionOffset} + record->regionLength;
  if (record->regionOffset < kPackageRecordOffset + sizeof(PackageRecord) || record->regionLength == 0 ||
      regionEnd > signedLength) {
    return std::nullopt;
  }
  if (!VerifySignature(capsule.first(signedLength), ByteSpan(signature->signature, sizeof(signature->signature)),
                       publicKey)) {
    return std::nullopt;
  }
  PackageFacts facts;
  facts.model = TextOf(record->model, sizeof(record->model));
  facts.versionMajor = TextOf(record->versionMajor, sizeof(record->versionMajor));
  facts.versionMinor = TextOf(record->versionMinor, sizeof(record->versionMinor));
  facts.date = TextOf(record->date, sizeof(record->date));
  // A view, not a copy: the capsule's bytes must outlive the facts.
  facts.region = capsule.subspan(record->regionOffset, record->regionLength);
  return facts;
}

}  // namespace foyer::board
