#include "tests/firmware/image_data.h"

#include <cstdint>
#include <vector>

// Defined by link/image_data.lds.
extern "C" {
extern uint8_t ImageDataBegin[], ImageDataEnd[];
extern void (*ImageConstructorsBegin[])(), (*ImageConstructorsEnd[])();
}

namespace foyer::test {
namespace {

// The range has the sanitizer's red zones in it, so neither it nor memcpy may look.
[[gnu::no_sanitize_address]] void CopyUnchecked(uint8_t* to, const uint8_t* from) {
  size_t size = ImageDataEnd - ImageDataBegin;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(size) : : "memory");
}

const uint8_t* Snapshot() {
  auto* copy = new uint8_t[ImageDataEnd - ImageDataBegin];
  CopyUnchecked(copy, ImageDataBegin);
  return copy;
}

}  // namespace

void ReloadImageData() {
  static const uint8_t* const initial = Snapshot();
  KeepReachable(Snapshot());
  CopyUnchecked(ImageDataBegin, initial);
  for (auto** construct = ImageConstructorsBegin; construct != ImageConstructorsEnd; ++construct) (*construct)();
}

void KeepReachable(const void* pointer) {
  static std::vector<const void*> kept;
  kept.push_back(pointer);
}

}  // namespace foyer::test
