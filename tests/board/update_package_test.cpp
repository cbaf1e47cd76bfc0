/*
 * Builds signed update packages in memory and checks that OpenPackage reads a good one and refuses
 * altered, shortened or wrongly signed ones. Package() lays out the header, record and image, lets
 * a callback alter them, then signs the result with a SigningKey and appends the signature record.
 * A change made in the callback is therefore covered by a valid signature and tests the layout
 * checks, while a change to the finished bytes tests the signature or the size.
 */
#include "board/flash/update_package.h"

#include <bearssl.h>

#include <cstring>

#include "platform/base/byte_writer.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using board::OpenPackage;
using board::PackageRecord;
using board::SignatureRecord;

// A key pair made from a fixed seed, so that every run signs the same way.
class SigningKey {
 public:
  explicit SigningKey(uint8_t seed) {
    br_hmac_drbg_context random;
    // Just the first of the 32 bytes takes the seed and the rest are 0, which is enough to give
    // seeds 1 and 2 different keys.
    const uint8_t seedBytes[32] = {seed};
    br_hmac_drbg_init(&random, &br_sha256_vtable, seedBytes, sizeof(seedBytes));
    br_ec_keygen(&random.vtable, &br_ec_p256_m15, &secret_, secretBytes_, BR_EC_secp256r1);
    publicLength_ = br_ec_compute_pub(&br_ec_p256_m15, &public_, publicBytes_, &secret_);
  }
  ByteSpan Public() const { return {publicBytes_, publicLength_}; }
  ByteVector Sign(ByteSpan data) const {
    uint8_t hash[32];
    br_sha256_context context;
    br_sha256_init(&context);
    br_sha256_update(&context, data.data(), data.size());
    br_sha256_out(&context, hash);
    ByteVector signature(64);
    // The raw form is r followed by s, 32 bytes each on P-256, hence 64. The function signs the
    // hash, not the data.
    EXPECT_EQ(br_ecdsa_i31_sign_raw(&br_ec_p256_m15, &br_sha256_vtable, hash, &secret_, signature.data()), 64u);
    return signature;
  }

 private:
  // BearSSL's key structures point into the byte arrays below, so a copied SigningKey would still
  // refer to the original's bytes.
  br_ec_private_key secret_{};
  br_ec_public_key public_{};
  uint8_t secretBytes_[BR_EC_KBUF_PRIV_MAX_SIZE]{};
  uint8_t publicBytes_[BR_EC_KBUF_PUB_MAX_SIZE]{};
  size_t publicLength_ = 0;
};

constexpr size_t kImageOffset = 96, kImageLength = 300;

// Header, record, image, signature, as the board's capsule tool lays them out; `change` alters the signed bytes.
template <typename Change>
ByteVector Package(const SigningKey& key, Change&& change) {
  ByteVector bytes(kImageOffset + kImageLength + sizeof(SignatureRecord));
  std::memcpy(bytes.data(), &board::kFirmwareCapsule, sizeof(Guid));
  const auto total = static_cast<uint32_t>(bytes.size());
  // In the UEFI capsule header, offset 16 holds the header's size and offset 24 the size of the
  // whole; the flags between them stay 0. Copying four bytes of a size_t gives its low half on a
  // little-endian machine.
  std::memcpy(bytes.data() + 16, &kImageOffset, 4);
  std::memcpy(bytes.data() + 24, &total, 4);
  PackageRecord record{PackageRecord::kMagic, kImageOffset, kImageLength, "Lumen-K90-STX", "31", "01", "03/01/2025"};
  std::memcpy(bytes.data() + board::kPackageRecordOffset, &record, sizeof(record));
  for (size_t i = 0; i < kImageLength; ++i) bytes[kImageOffset + i] = static_cast<uint8_t>(i * 7);
  change(bytes);
  const size_t signedLength = bytes.size() - sizeof(SignatureRecord);
  SignatureRecord signature{SignatureRecord::kMagic, 64, {}};
  const ByteVector made = key.Sign(ByteSpan(bytes.data(), signedLength));
  std::memcpy(signature.signature, made.data(), made.size());
  std::memcpy(bytes.data() + signedLength, &signature, sizeof(signature));
  return bytes;
}

ByteVector Package(const SigningKey& key) {
  return Package(key, [](ByteVector&) {});
}

TEST(UpdatePackageTest, ASignedPackageTellsWhatItIsAndWhatItProgrammes) {
  const SigningKey key(1);
  const ByteVector bytes = Package(key);
  const auto facts = OpenPackage(bytes, key.Public());
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->model, "Lumen-K90-STX");
  EXPECT_EQ(facts->versionMajor + facts->versionMinor, "3101");
  EXPECT_EQ(facts->date, "03/01/2025");
  // The region is a view into the package and not a copy, so the package must outlive the facts.
  EXPECT_EQ(facts->region.data(), bytes.data() + kImageOffset);
  EXPECT_EQ(facts->region.size(), kImageLength);
}

TEST(UpdatePackageTest, EveryChangeAfterSigningAndEveryBadLayoutIsRefused) {
  const SigningKey key(1), otherKey(2);
  const auto flip = [](size_t at) { return [at](ByteVector& bytes) { bytes[at] ^= 1; }; };
  // The first row is well laid out but checked with the wrong key. The other three carry a good
  // signature for the key given, so their refusal has to come from what the bytes say.
  const struct {
    const char* what;
    ByteVector bytes;
    ByteSpan publicKey;
  } cases[] = {
      {"signed by another key", Package(otherKey), key.Public()},
      {"region beyond the signed bytes",
       Package(key, [](ByteVector& bytes) { bytes[board::kPackageRecordOffset + 13] = 0x10; }), key.Public()},
      {"not a firmware capsule", Package(key, flip(0)), key.Public()},
      {"no package record", Package(key, flip(board::kPackageRecordOffset)), key.Public()},
  };
  for (const auto& each : cases) EXPECT_FALSE(OpenPackage(each.bytes, each.publicKey)) << each.what;

  // Byte 40 lies ahead of the image, and 96 and 395 are the image's first and last bytes, so the
  // signature is seen to cover both ends.
  for (const size_t at : {size_t{40}, kImageOffset, kImageOffset + kImageLength - 1}) {
    ByteVector tampered = Package(key);
    tampered[at] ^= 0x80;
    EXPECT_FALSE(OpenPackage(tampered, key.Public())) << "byte " << at;
  }
  ByteVector signatureChanged = Package(key);
  // The last byte belongs to the signature record, which the signature itself does not cover.
  signatureChanged.back() ^= 1;
  EXPECT_FALSE(OpenPackage(signatureChanged, key.Public()));
  const ByteVector whole = Package(key);
  EXPECT_FALSE(OpenPackage(ByteSpan(whole).first(whole.size() - 1), key.Public())) << "shorter than it claims";
}

}  // namespace
}  // namespace foyer::test
