/*
 * Implements the pool and page services on the host's heap and keeps a table of the live blocks.
 * Allocation and release both go through that table, which gives the byte counts and lets a test
 * look for data left in memory. An allocation can be made to fail by count or by size, and misuse
 * stops the test with a panic.
 */
#include "tests/firmware/memory.h"

#include <malloc.h>

#include <cstring>

#include "tests/firmware/firmware.h"

// Weak, so the address is null in a build without the sanitizer and HeapBytes falls back to
// mallinfo2.
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

namespace foyer::test {
namespace {

constexpr size_t kLargestBlock = 256 << 20;
constexpr size_t kPoolAlignment = 8;
constexpr uint8_t kUninitialised = 0xAF;

// Blocks this big are pictures and files, which point to nothing, so they can go at power-off.
constexpr size_t kBulkSize = 0x10000;

Memory& Self() { return Firmware::Current().memory; }
// The table stores inverted addresses, so a leak checker that scans for pointers does not take the
// table itself for a user of the block.
uintptr_t Hide(const void* buffer) { return ~reinterpret_cast<uintptr_t>(buffer); }
void* Reveal(uintptr_t hidden) { return reinterpret_cast<void*>(~hidden); }

}  // namespace

void Memory::PowerOn(BootServices& services) {
  services.AllocatePool =
      Efi([](MemoryType, size_t size, void** buffer) { return Self().Allocate(size, kPoolAlignment, buffer); });
  services.FreePool = Efi([](void* buffer) { return Self().Free(buffer); });
  services.AllocatePages = Efi([](AllocateType type, MemoryType, size_t pages, PhysicalAddress* address) {
    // Requests for a fixed address are refused, since the host heap cannot promise one.
    if (type == AllocateType::Address) return EFI_NOT_FOUND;
    return Self().Allocate(pages * kPageSize, kPageSize, reinterpret_cast<void**>(address));
  });
  // The page count is ignored: the whole block goes, so part of an allocation cannot be freed.
  services.FreePages =
      Efi([](PhysicalAddress address, size_t) { return Self().Free(reinterpret_cast<void*>(address)); });
  services.CopyMem = Efi([](void* to, const void* from, size_t size) { std::memmove(to, from, size); });
  services.SetMem = Efi([](void* buffer, size_t size, uint8_t value) { std::memset(buffer, value, size); });
}

void Memory::PowerOff() {
  for (const auto& [hidden, size] : blocks_) {
    if (size >= kBulkSize) std::free(Reveal(hidden));
  }
  *this = {};
}

size_t Memory::HeapBytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  const auto usage = mallinfo2();
  return usage.uordblks + usage.hblkhd;
}

bool Memory::Holds(const void* bytes, size_t size) const {
  for (const auto& [hidden, blockSize] : blocks_) {
    if (memmem(Reveal(hidden), blockSize, bytes, size) != nullptr) return true;
  }
  return false;
}

Status Memory::Allocate(size_t size, size_t alignment, void** buffer) {
  if (Firmware::Current().events.Level() > TPL_NOTIFY) Panic("memory was allocated above TPL_NOTIFY");
  // A count of 2 lets two allocations pass and fails the third. It is then cleared, so later ones
  // work again, whereas the size limit below stays in force.
  if (untilFailure_ && (*untilFailure_)-- == 0) {
    untilFailure_.reset();
    return EFI_OUT_OF_RESOURCES;
  }
  if (failFrom_ && size >= *failFrom_) return EFI_OUT_OF_RESOURCES;
  if (size > kLargestBlock || posix_memalign(buffer, alignment, size) != 0) return EFI_OUT_OF_RESOURCES;
  // Fills the block so that code relying on zeroed memory shows itself.
  std::memset(*buffer, kUninitialised, size);
  blocks_[Hide(*buffer)] = size;
  liveBytes_ += size;
  peakBytes_ = std::max(peakBytes_, liveBytes_);
  return EFI_SUCCESS;
}

Status Memory::Free(void* buffer) {
  const auto block = blocks_.find(Hide(buffer));
  // Also catches a second release and a null pointer, as neither is in the table.
  if (block == blocks_.end()) Panic("a buffer was freed that is not live pool memory");
  liveBytes_ -= block->second;
  // Must look before the block goes back to the heap. It counts blocks that still held the watched
  // bytes when they were freed.
  if (!watched_.empty() && memmem(buffer, block->second, watched_.data(), watched_.size()) != nullptr) ++freedHolding_;
  blocks_.erase(block);
  std::free(buffer);
  return EFI_SUCCESS;
}

}  // namespace foyer::test
