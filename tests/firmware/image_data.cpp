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

const uint8_t* Initial() {
  static const uint8_t* const initial = Snapshot();
  return initial;
}

// Taken as the program starts, before any test: a test that runs the image's code without a machine and leaves one
// of its variables changed (a list that still holds memory, say) would otherwise hand that to every later machine,
// which would then share memory that one of them frees.
[[maybe_unused]] const uint8_t* const takenAtStart = Initial();

}  // namespace

void ReloadImageData() {
  KeepReachable(Snapshot());
  CopyUnchecked(ImageDataBegin, Initial());
  for (auto** construct = ImageConstructorsBegin; construct != ImageConstructorsEnd; ++construct) (*construct)();
}

void KeepReachable(const void* pointer) {
  static std::vector<const void*> kept;
  kept.push_back(pointer);
}

}  // namespace foyer::test
