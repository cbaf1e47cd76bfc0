#pragma once

#include <cstring>

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"

namespace foyer {

// The one way to read bytes that come from outside. A read past the end fails with kTruncated and consumes nothing.
class ByteReader {
 public:
  static constexpr Status kTruncated = EFI_BAD_BUFFER_SIZE;

  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  ByteSpan Rest() const { return bytes_.subspan(position_); }

  Result<ByteSpan> Take(size_t count) {
    if (count > Remaining()) return kTruncated;
    position_ += count;
    return bytes_.subspan(position_ - count, count);
  }

  Status Skip(size_t count) { return Take(count).status(); }

  Status Seek(size_t position) {
    if (position > bytes_.size()) return kTruncated;
    position_ = position;
    return EFI_SUCCESS;
  }

  // A little-endian number or a packed struct.
  template <typename T>
  requires std::is_trivially_copyable_v<T> Result<T> Peek()
  const {
    if (sizeof(T) > Remaining()) return kTruncated;
    T value;
    std::memcpy(static_cast<void*>(&value), bytes_.data() + position_, sizeof(T));
    return value;
  }

  template <typename T>
  Result<T> Read() {
    Result<T> value = Peek<T>();
    if (value) position_ += sizeof(T);
    return value;
  }

  template <typename T>
  requires std::is_unsigned_v<T> Result<T> ReadBigEndian() {
    const ByteSpan bytes = TRY(Take(sizeof(T)));
    uint64_t value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return static_cast<T>(value);
  }

  // A text and its terminator; one without a terminator is truncated.
  Result<String> ReadUcs2String() {
    String text = Ucs2FromBytes(Rest());
    TRY(Skip((text.size() + 1) * sizeof(char16_t)));
    return text;
  }

  Result<std::string> ReadAsciiString() {
    std::string text = AsciiFromBytes(Rest());
    TRY(Skip(text.size() + 1));
    return text;
  }

 private:
  ByteSpan bytes_;
  size_t position_ = 0;
};

inline Result<ByteSpan> Slice(ByteSpan bytes, size_t offset, size_t count) {
  ByteReader in(bytes);
  TRY(in.Seek(offset));
  return in.Take(count);
}

template <typename T>
Result<T> ReadAt(ByteSpan bytes, size_t offset) {
  ByteReader in(bytes);
  TRY(in.Seek(offset));
  return in.Read<T>();
}

template <typename T>
Status WriteAt(MutableByteSpan bytes, size_t offset, const T& value) {
  TRY(Slice(bytes, offset, sizeof(T)));
  CopyBytes(bytes.subspan(offset), BytesOf(value));
  return EFI_SUCCESS;
}

}  // namespace foyer
