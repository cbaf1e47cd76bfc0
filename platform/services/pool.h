#pragma once

#include <memory>

#include "platform/base/result.h"
#include "platform/base/text.h"

namespace foyer {

// Raw boot-services pool, for memory that changes hands with another driver. Null when there is none.
void* AllocPool(size_t size);
void* AllocZeroPool(size_t size);
void FreePool(const void* buffer);

// A zeroed buffer that starts with the old one's bytes. On failure the old buffer stays.
void* ReallocZeroPool(void* old, size_t oldSize, size_t newSize);

template <typename T>
void FreeAndNull(T*& buffer) {
  FreePool(std::exchange(buffer, nullptr));
}

// A terminated copy for a caller who frees it.
char16_t* AllocPoolString(StringView text);

struct PoolDeleter {
  void operator()(const void* buffer) const { FreePool(buffer); }
};

// Owns what the firmware or another driver allocated for us.
template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

// An owned pool buffer whose size comes from outside, so that getting one can fail.
class Bytes {
 public:
  Bytes() = default;
  Bytes(Bytes&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  Bytes& operator=(Bytes&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  static Result<Bytes> Allocate(size_t size);  // zeroed
  static Result<Bytes> Copy(ByteSpan bytes);
  static Bytes Adopt(void* poolBuffer, size_t size);

  // Keeps the bytes and zeroes any new ones. On failure nothing changes.
  Status Resize(size_t size);

  // Hands the buffer to someone who frees it.
  uint8_t* Release();

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + size_; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size_; }
  uint8_t& operator[](size_t index) { return MutableByteSpan(data(), size_)[index]; }
  uint8_t operator[](size_t index) const { return ByteSpan(data(), size_)[index]; }

 private:
  PoolPtr<uint8_t> data_;
  size_t size_ = 0;
};

// The firmware's two-step read. `read(&size, buffer)` is asked for the size first, then for the data.
template <typename Read>
Result<Bytes> ReadSized(Read read) {
  size_t size = 0;
  const Status status = read(&size, static_cast<void*>(nullptr));
  if (Succeeded(status)) return Bytes();
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  Bytes bytes = TRY(Bytes::Allocate(size));
  TRY(read(&size, static_cast<void*>(bytes.data())));
  if (size < bytes.size()) TRY(bytes.Resize(size));
  return bytes;
}

}  // namespace foyer
