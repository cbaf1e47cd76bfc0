/*
 * Replaces the global operator new and delete with malloc and free, and searches each block for
 * the watched text before it is freed. A watch sets the shared text and resets the count, and its
 * end clears the text, which turns the search off. Since there is one text and one count, a second
 * watch takes over from the first.
 */
#include "tests/engine/freed_memory.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace foyer::test {
namespace {

// A view and not a copy, so the caller's text must outlive the watch.
std::u16string_view watched;
int sightings = 0;

void Inspect(void* memory) {
  if (memory == nullptr || watched.empty()) return;
  const auto* bytes = static_cast<const uint8_t*>(memory);
  // The usable size can exceed the size asked for, so the block's spare bytes are searched too.
  const uint8_t* end = bytes + malloc_usable_size(memory);
  const auto* pattern = reinterpret_cast<const uint8_t*>(watched.data());
  // A block counts once, however often it holds the text.
  if (std::search(bytes, end, pattern, pattern + watched.size() * sizeof(char16_t)) != end) ++sightings;
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch(std::u16string_view text) {
  watched = text;
  sightings = 0;
}

FreedMemoryWatch::~FreedMemoryWatch() { watched = {}; }

int FreedMemoryWatch::Sightings() const { return sightings; }

}  // namespace foyer::test

void* operator new(size_t size) {
  // A size of 0 becomes 1, so that a null result can only mean failure, which aborts instead of
  // throwing.
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  std::abort();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept {
  foyer::test::Inspect(memory);
  std::free(memory);
}
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete(void* memory, size_t) noexcept { operator delete(memory); }
void operator delete[](void* memory, size_t) noexcept { operator delete(memory); }
