#include "platform/services/system.h"
#include "platform/uefi/image.h"

// One empty block of base relocations, so that the firmware knows it may load the image anywhere.
asm(".pushsection .reloc, \"a\"\n"
    ".long 0x1000, 12\n"
    ".word 0, 0\n"
    ".popsection");

namespace foyer {

struct ElfRelocation {
  uint64_t offset, kind, addend;
};
using Constructor = void (*)();

// Defined by image.lds.
#pragma GCC visibility push(hidden)
extern "C" {
extern uint8_t ImageBase[];
extern const ElfRelocation RelocationsBegin[], RelocationsEnd[];
extern const Constructor ConstructorsBegin[], ConstructorsEnd[];
}
#pragma GCC visibility pop

namespace {

constexpr uint64_t kRelativeRelocation = 8;

void Relocate() {
  for (const ElfRelocation* entry = RelocationsBegin; entry != RelocationsEnd; ++entry) {
    if (entry->kind != kRelativeRelocation) continue;
    *reinterpret_cast<uint8_t* volatile*>(ImageBase + entry->offset) = ImageBase + entry->addend;
  }
  asm volatile("" ::: "memory");
}

}  // namespace

extern "C" Status EFIAPI ImageEntry(Handle image, SystemTable* systemTable) {
  Relocate();
  AttachToFirmware(image, systemTable);
  for (const Constructor* construct = ConstructorsBegin; construct != ConstructorsEnd; ++construct) (*construct)();
  return ImageMain(image, systemTable);
}

}  // namespace foyer
