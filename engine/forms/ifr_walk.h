#pragma once

// Walking the opcodes of a forms package without leaving it.

#include "engine/forms/records.h"
#include "platform/uefi/ifr.h"

namespace foyer {

// The opcode at `offset`: as many bytes as its length says, or empty when the header or the length does not fit or
// the length is below the header's.
ByteSpan OpcodeAt(ByteSpan package, size_t offset);

inline IfrOp OpOf(ByteSpan opcode) { return static_cast<IfrOp>(opcode.empty() ? 0 : opcode[0]); }
inline bool HasScope(ByteSpan opcode) { return opcode.size() >= 2 && (opcode[1] & kIfrScopeBit) != 0; }

template <typename T>
T FieldOf(ByteSpan opcode, size_t offset) {
  return ReadAt<T>(opcode, offset).ValueOr(T{});
}

// Rewrites a field of an opcode in bytes of our own (a package copy, or the private copy of a control that was
// given options of its own); a field that runs past the opcode is not written.
template <typename T>
Status WriteFieldOf(ByteSpan opcode, size_t offset, const T& value) {
  return WriteAt(MutableByteSpan(const_cast<uint8_t*>(opcode.data()), opcode.size()), offset, value);
}

// The opcode's fixed fields as their layout; all zeros when the opcode is shorter than the layout.
template <typename T>
T OpcodeFields(ByteSpan opcode) {
  return ReadAt<T>(opcode, 0).ValueOr(T{});
}

// Steps through opcodes from a start, keeping the scope depth. `depth` counts the scopes open before the current
// opcode; an END lowers it after it is visited.
class IfrWalker {
 public:
  IfrWalker(ByteSpan package, size_t start) : package_(package), offset_(start) {}

  // The next opcode, or empty at the package's end or at a damaged opcode.
  ByteSpan Next();
  size_t Offset() const { return current_; }  // of the opcode that Next gave
  size_t NextOffset() const { return offset_; }
  uint32_t Depth() const { return depth_; }  // after the opcode that Next gave
  // Moves past the scope of the opcode that Next gave, to (not past) its END.
  void SkipScope();
  ByteSpan Package() const { return package_; }

 private:
  ByteSpan package_;
  size_t offset_;
  size_t current_ = 0;
  uint32_t depth_ = 0;
};

// The bytes of an opcode that a control or a condition points at, bounded by its form set's package copy; empty
// when the address lies in no package of the parse.
ByteSpan OpcodeAtAddress(const uint8_t* address);
// The package copy that holds the address, and the address's offset in it.
ByteSpan PackageHolding(const uint8_t* address);

inline ByteSpan OpcodeOf(const ControlRecord& control) { return OpcodeAtAddress(control.Opcode()); }

}  // namespace foyer
