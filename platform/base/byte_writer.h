#pragma once

#include <vector>

#include "platform/base/span.h"
#include "platform/base/text.h"

namespace foyer {

using ByteVector = std::vector<uint8_t>;

inline ByteVector ToVector(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

// Builds a small record, front to back.
class ByteWriter {
 public:
  ByteWriter& Append(ByteSpan bytes) {
    const size_t start = Size();
    Zeros(bytes.size());
    CopyBytes(MutableByteSpan(bytes_).subspan(start), bytes);
    return *this;
  }

  // A little-endian number or a packed struct.
  template <typename T>
  ByteWriter& Write(T value) {
    return Append(BytesOf(value));
  }

  template <typename T>
  requires std::is_unsigned_v<T> ByteWriter& WriteBigEndian(T value) {
    for (size_t i = sizeof(T); i > 0; --i) bytes_.push_back(BytesOf(value)[i - 1]);
    return *this;
  }

  ByteWriter& WriteUcs2String(StringView text) { return Append(ElementBytes(text)).Write(u'\0'); }
  ByteWriter& WriteAsciiString(std::string_view text) { return Append(ElementBytes(text)).Write('\0'); }

  ByteWriter& Zeros(size_t count) {
    bytes_.resize(Size() + count);
    return *this;
  }

  // Fills in a field written earlier, such as a length.
  template <typename T>
  void Patch(size_t offset, T value) {
    CopyBytes(MutableByteSpan(bytes_).subspan(offset, sizeof(T)), BytesOf(value));
  }

  size_t Size() const { return bytes_.size(); }
  ByteSpan View() const { return bytes_; }
  ByteVector Take() { return std::move(bytes_); }

 private:
  ByteVector bytes_;
};

}  // namespace foyer
