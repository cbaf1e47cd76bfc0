#include "platform/services/pool.h"

#include <cstring>

#include "platform/services/system.h"

namespace foyer {

void* AllocPool(size_t size) {
  void* buffer = nullptr;
  return Succeeded(Boot().AllocatePool(MemoryType::BootServicesData, size, &buffer)) ? buffer : nullptr;
}

void* AllocZeroPool(size_t size) {
  void* buffer = AllocPool(size);
  return buffer != nullptr ? std::memset(buffer, 0, size) : nullptr;
}

void FreePool(const void* buffer) {
  if (buffer != nullptr) Boot().FreePool(const_cast<void*>(buffer));
}

void* ReallocZeroPool(void* old, size_t oldSize, size_t newSize) {
  void* buffer = AllocZeroPool(newSize);
  if (buffer == nullptr) return nullptr;
  CopyBytes(MutableBytesAt(buffer, newSize), BytesAt(old, oldSize));
  FreePool(old);
  return buffer;
}

char16_t* AllocPoolString(StringView text) {
  auto* copy = static_cast<char16_t*>(AllocPool((text.size() + 1) * sizeof(char16_t)));
  if (copy != nullptr) CopyTerminated({copy, text.size() + 1}, text);
  return copy;
}

Result<Bytes> Bytes::Allocate(size_t size) {
  Bytes bytes;
  TRY(bytes.Resize(size));
  return bytes;
}

Result<Bytes> Bytes::Copy(ByteSpan bytes) {
  Bytes copy = TRY(Allocate(bytes.size()));
  CopyBytes(copy, bytes);
  return copy;
}

Bytes Bytes::Adopt(void* poolBuffer, size_t size) {
  Bytes bytes;
  bytes.data_.reset(static_cast<uint8_t*>(poolBuffer));
  bytes.size_ = size;
  return bytes;
}

Status Bytes::Resize(size_t size) {
  if (size > size_) {
    void* grown = ReallocZeroPool(data(), size_, size);
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    Release();
    data_.reset(static_cast<uint8_t*>(grown));
  }
  size_ = size;
  return EFI_SUCCESS;
}

uint8_t* Bytes::Release() {
  size_ = 0;
  return data_.release();
}

}  // namespace foyer
