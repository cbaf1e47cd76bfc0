/*
 * Backs each flash sector with one firmware variable, so the variable store is the only state and
 * a read depends on it alone. Reads walk the sectors that a byte range touches and supply ones
 * where no full sector is stored. Programming replaces a sector's variable whole, and both an
 * erase and a sector of ones leave no variable behind.
 */
#include "board/flash/flash_part.h"

#include <cstring>

#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer::board {
namespace {

constexpr Guid kSectorStore = "5D2E8F41-A3B7-4E09-8C6D-71F0B9A2E384"_guid;
constexpr uint8_t kErased = 0xFF;
constexpr uint64_t kPartSize = uint64_t{FlashPartProtocol::kSectorSize} * FlashPartProtocol::kSectorCount;

// Two decimal digits cover sector numbers up to 99, well above the part's 32; sector 7 becomes
// FlashSector07. The result points into the caller's array.
char16_t* SectorName(uint32_t sector, char16_t (&name)[16]) {
  constexpr char16_t kPrefix[] = u"FlashSector";
  constexpr size_t kPrefixLength = std::size(kPrefix) - 1;
  std::memcpy(name, kPrefix, kPrefixLength * sizeof(char16_t));
  name[kPrefixLength] = static_cast<char16_t>(u'0' + sector / 10);
  name[kPrefixLength + 1] = static_cast<char16_t>(u'0' + sector % 10);
  name[kPrefixLength + 2] = u'\0';
  return name;
}

Status EFIAPI Read(uint32_t offset, void* buffer, uint32_t length) {
  // The sum is taken in 64 bits, so a large offset cannot wrap round and pass the check.
  if (buffer == nullptr || uint64_t{offset} + length > kPartSize) return EFI_INVALID_PARAMETER;
  auto* out = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    const uint32_t sector = offset / FlashPartProtocol::kSectorSize;
    const uint32_t within = offset % FlashPartProtocol::kSectorSize;
    // Offset 4090 with length 10 takes 6 bytes from sector 0, then 4 from sector 1.
    const uint32_t count = std::min(length, FlashPartProtocol::kSectorSize - within);
    char16_t name[16];
    auto stored = ReadVariableAlloc({SectorName(sector, name), kSectorStore});
    // A variable of another size counts as erased, which keeps the copy inside the stored bytes.
    if (stored && stored->size() == FlashPartProtocol::kSectorSize) {
      std::memcpy(out, stored->data() + within, count);
    } else {
      std::memset(out, kErased, count);
    }
    out += count, offset += count, length -= count;
  }
  return EFI_SUCCESS;
}

Status EFIAPI EraseSector(uint32_t sector) {
  if (sector >= FlashPartProtocol::kSectorCount) return EFI_INVALID_PARAMETER;
  char16_t name[16];
  const VariableName variable{SectorName(sector, name), kSectorStore};
  // An already erased sector has no variable, and erasing it again succeeds.
  if (!VariableExists(variable)) return EFI_SUCCESS;
  return DeleteVariable(variable);
}

Status EFIAPI ProgramSector(uint32_t sector, const void* data) {
  if (sector >= FlashPartProtocol::kSectorCount || data == nullptr) return EFI_INVALID_PARAMETER;
  const ByteSpan bytes = BytesAt(data, FlashPartProtocol::kSectorSize);
  char16_t name[16];
  const VariableName variable{SectorName(sector, name), kSectorStore};
  // A sector of ones is an erased one, which needs no store of its own.
  bool erased = true;
  for (const uint8_t byte : bytes) erased = erased && byte == kErased;
  if (erased) return EraseSector(sector);
  return WriteVariable(variable, kPersistentBoot, bytes);
}

const FlashPartProtocol Part{FlashPartProtocol::kSectorSize, FlashPartProtocol::kSectorCount, Read, EraseSector,
                             ProgramSector};

}  // namespace

Status InstallFlashPart() { return InstallProtocol(Part); }

}  // namespace foyer::board
