#pragma once

// The one way the evaluator reads an opcode header, and the kinds of opcodes that conditions are made of.

#include "platform/base/byte_reader.h"
#include "platform/uefi/ifr.h"

namespace foyer {

// One opcode: its header says its length and whether it opens a scope.
struct IfrOpcode {
  static constexpr size_t kHeaderSize = sizeof(IfrOpHeader);

  IfrOp op{};
  bool scope = false;
  size_t at = 0;   // offset in the bytes it was read from
  ByteSpan bytes;  // the whole opcode, header included

  size_t Length() const { return bytes.size(); }
  size_t Next() const { return at + bytes.size(); }
  bool Is(IfrOp other) const { return op == other; }

  // The opcode's fixed fields as their layout; an opcode too short for the layout fails.
  template <typename T>
  Result<T> Fields() const {
    return ReadAt<T>(bytes, 0);
  }
  // What follows the layout `T`, read as a `V`.
  template <typename T, typename V>
  Result<V> After() const {
    return ReadAt<V>(bytes, sizeof(T));
  }
};

// An opcode shorter than its header, or running past the bytes, is malformed: reading stops there.
inline Result<IfrOpcode> ReadIfrOpcode(ByteSpan ifr, size_t at) {
  ByteReader in(ifr);
  TRY(in.Seek(at));
  const auto header = TRY(in.Read<IfrOpHeader>());
  const size_t length = header.Length();
  if (length < IfrOpcode::kHeaderSize) return EFI_VOLUME_CORRUPTED;
  return IfrOpcode{header.opcode, header.HasScope(), at, TRY(Slice(ifr, at, length))};
}

// The offset just after the scope that the opcode at `at` opens (after the opcode alone when it opens none).
Result<size_t> SkipIfrScope(ByteSpan ifr, size_t at);

inline constexpr bool IsConditionOp(IfrOp op) {
  return op == IfrOp::SuppressIf || op == IfrOp::NoSubmitIf || op == IfrOp::InconsistentIf || op == IfrOp::GrayOutIf ||
         op == IfrOp::DisableIf || op == IfrOp::WarningIf;
}

inline constexpr bool IsCheckOp(IfrOp op) {
  return op == IfrOp::NoSubmitIf || op == IfrOp::InconsistentIf || op == IfrOp::WarningIf;
}

}  // namespace foyer
