#include "platform/base/span.h"

#include <algorithm>
#include <cstring>

namespace foyer {

size_t CopyBytes(MutableByteSpan to, ByteSpan from) {
  const size_t count = std::min(to.size(), from.size());
  if (count != 0) std::memmove(to.data(), from.data(), count);
  return count;
}

bool SameBytes(ByteSpan a, ByteSpan b) { return a.size() == b.size() && CompareBytes(a, b) == 0; }

int CompareBytes(ByteSpan a, ByteSpan b) {
  const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (left == a.end() || right == b.end()) return 0;
  return static_cast<int8_t>(*left) - static_cast<int8_t>(*right);
}

uint64_t LoadLittleEndian(ByteSpan bytes) {
  uint64_t value = 0;
  CopyBytes(MutableBytesOf(value), bytes);
  return value;
}

void StoreLittleEndian(MutableByteSpan bytes, uint64_t value) {
  std::fill(bytes.begin(), bytes.end(), 0);
  CopyBytes(bytes, BytesOf(value));
}

void Wipe(MutableByteSpan bytes) {
  for (volatile uint8_t& byte : bytes) byte = 0;
}

}  // namespace foyer
