#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace foyer {

using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

// The bytes of one plain object.
template <typename T>
requires std::is_trivially_copyable_v<T> ByteSpan BytesOf(const T& object) {
  return {reinterpret_cast<const uint8_t*>(&object), sizeof(T)};
}

template <typename T>
requires std::is_trivially_copyable_v<T> MutableByteSpan MutableBytesOf(T& object) {
  return {reinterpret_cast<uint8_t*>(&object), sizeof(T)};
}

// The bytes of the elements of a vector, span or string (without a terminator).
template <typename Range>
ByteSpan ElementBytes(const Range& range) {
  return {reinterpret_cast<const uint8_t*>(range.data()), range.size() * sizeof(*range.data())};
}

inline ByteSpan BytesAt(const void* data, size_t size) { return {static_cast<const uint8_t*>(data), size}; }
inline MutableByteSpan MutableBytesAt(void* data, size_t size) { return {static_cast<uint8_t*>(data), size}; }

// Copies as much as both spans hold, and returns that count. The spans may overlap.
size_t CopyBytes(MutableByteSpan to, ByteSpan from);

bool SameBytes(ByteSpan a, ByteSpan b);

// 0 when the common length is equal, else the difference of the first differing bytes, taken as signed.
int CompareBytes(ByteSpan a, ByteSpan b);

// A little-endian number of up to 8 bytes; further bytes are ignored on load and zeroed on store.
uint64_t LoadLittleEndian(ByteSpan bytes);
void StoreLittleEndian(MutableByteSpan bytes, uint64_t value);

// Zeroes a secret in a way that the optimiser cannot drop.
void Wipe(MutableByteSpan bytes);

}  // namespace foyer
