// malloc and operator new. The firmware's pool is slow and aligns to 8 bytes only, so small blocks are cut from
// chunks of it and recycled here; large ones go to it and come back.

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/hardware/library_guard.h"
#include "platform/services/pool.h"

namespace foyer {
namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kLargestSmallBlock = 512;
constexpr size_t kChunkSize = 0x10000;
constexpr size_t kLargestBlock = SIZE_MAX / 2;

struct alignas(kAlignment) Block {
  size_t capacity;
  union {
    Block* nextFree;   // a small block, while it is free
    void* poolBuffer;  // a large block
  };
};

Block* freeLists[kLargestSmallBlock / kAlignment + 1];
uintptr_t chunkNext = 0;
uintptr_t chunkEnd = 0;

uintptr_t AlignUp(uintptr_t value) { return (value + kAlignment - 1) & ~(kAlignment - 1); }

Block* BlockOf(void* memory) { return static_cast<Block*>(memory) - 1; }

Block* AllocateSmall(size_t capacity) {
  Block*& list = freeLists[capacity / kAlignment];
  if (list != nullptr) return std::exchange(list, list->nextFree);

  const size_t size = sizeof(Block) + capacity;
  if (chunkEnd - chunkNext < size) {
    const auto chunk = reinterpret_cast<uintptr_t>(AllocPool(kChunkSize));
    if (chunk == 0) return nullptr;
    cpu::MaskInterrupts();  // The firmware has turned them on.
    chunkNext = AlignUp(chunk);
    chunkEnd = chunk + kChunkSize;
  }
  return new (reinterpret_cast<void*>(std::exchange(chunkNext, chunkNext + size))) Block{capacity, {}};
}

Block* AllocateLarge(size_t capacity) {
  void* buffer = AllocPool(capacity + sizeof(Block) + kAlignment);
  if (buffer == nullptr) return nullptr;
  return new (reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(buffer))))
      Block{capacity, {.poolBuffer = buffer}};
}

}  // namespace
}  // namespace foyer

using namespace foyer;

extern "C" {

void* malloc(size_t size) noexcept {
  if (size > kLargestBlock) return nullptr;
  const InterruptsMasked masked;
  const size_t capacity = AlignUp(size);
  Block* block = capacity <= kLargestSmallBlock ? AllocateSmall(capacity) : AllocateLarge(capacity);
  return block != nullptr ? block + 1 : nullptr;
}

void free(void* memory) noexcept {
  if (memory == nullptr) return;
  const InterruptsMasked masked;
  Block* block = BlockOf(memory);
  if (block->capacity > kLargestSmallBlock) return FreePool(block->poolBuffer);
  block->nextFree = std::exchange(freeLists[block->capacity / kAlignment], block);
}

void* calloc(size_t count, size_t size) noexcept {
  size_t total = 0;
  void* memory = __builtin_mul_overflow(count, size, &total) ? nullptr : malloc(total);
  return memory != nullptr ? memset(memory, 0, total) : nullptr;
}

void* realloc(void* memory, size_t size) noexcept {
  if (memory == nullptr) return malloc(size);
  const size_t capacity = BlockOf(memory)->capacity;
  if (size <= capacity) return memory;
  void* grown = malloc(size);
  if (grown == nullptr) return nullptr;
  memcpy(grown, memory, capacity);
  free(memory);
  return grown;
}

}  // extern "C"

void* operator new(size_t size) {
  void* memory = malloc(size);
  if (memory == nullptr) Panic("out of memory");
  return memory;
}

void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void operator delete(void* memory) noexcept { free(memory); }
void operator delete[](void* memory) noexcept { free(memory); }
void operator delete(void* memory, size_t) noexcept { free(memory); }
void operator delete[](void* memory, size_t) noexcept { free(memory); }

const std::nothrow_t std::nothrow{};
