#pragma once

// The IFR opcodes that expressions and conditions meet, and the one way to read an opcode header.

#include "platform/base/byte_reader.h"

namespace foyer {

enum class IfrOp : uint8_t {
  Form = 0x01,
  SuppressIf = 0x0A,
  NoSubmitIf = 0x10,
  InconsistentIf = 0x11,
  EqIdVal = 0x12,
  EqIdId = 0x13,
  EqIdValList = 0x14,
  And = 0x15,
  Or = 0x16,
  Not = 0x17,
  Rule = 0x18,
  GrayOutIf = 0x19,
  DisableIf = 0x1E,
  ToLower = 0x20,
  ToUpper = 0x21,
  Map = 0x22,
  Version = 0x28,
  End = 0x29,
  Match = 0x2A,
  Get = 0x2B,
  Set = 0x2C,
  Read = 0x2D,
  Write = 0x2E,
  Equal = 0x2F,
  NotEqual = 0x30,
  GreaterThan = 0x31,
  GreaterEqual = 0x32,
  LessThan = 0x33,
  LessEqual = 0x34,
  BitwiseAnd = 0x35,
  BitwiseOr = 0x36,
  BitwiseNot = 0x37,
  ShiftLeft = 0x38,
  ShiftRight = 0x39,
  Add = 0x3A,
  Subtract = 0x3B,
  Multiply = 0x3C,
  Divide = 0x3D,
  Modulo = 0x3E,
  RuleRef = 0x3F,
  QuestionRef1 = 0x40,
  QuestionRef2 = 0x41,
  Uint8 = 0x42,
  Uint16 = 0x43,
  Uint32 = 0x44,
  Uint64 = 0x45,
  True = 0x46,
  False = 0x47,
  ToUint = 0x48,
  ToString = 0x49,
  ToBoolean = 0x4A,
  Mid = 0x4B,
  Find = 0x4C,
  Token = 0x4D,
  StringRef1 = 0x4E,
  StringRef2 = 0x4F,
  Conditional = 0x50,
  QuestionRef3 = 0x51,
  Zero = 0x52,
  One = 0x53,
  Ones = 0x54,
  Undefined = 0x55,
  Length = 0x56,
  Dup = 0x57,
  This = 0x58,
  Span = 0x59,
  Value = 0x5A,
  Default = 0x5B,
  FormMap = 0x5D,
  Catenate = 0x5E,
  WarningIf = 0x63,
  Match2 = 0x64,
};

// One opcode: its header says its length and whether it opens a scope.
struct IfrOpcode {
  static constexpr uint8_t kScopeBit = 0x80;
  static constexpr uint8_t kLengthMask = 0x7F;
  static constexpr size_t kHeaderSize = 2;

  IfrOp op{};
  bool scope = false;
  size_t at = 0;   // offset in the bytes it was read from
  ByteSpan bytes;  // the whole opcode, header included

  size_t Length() const { return bytes.size(); }
  size_t Next() const { return at + bytes.size(); }
  bool Is(IfrOp other) const { return op == other; }

  // A field after the header; a field that the opcode is too short for fails.
  template <typename T>
  Result<T> Field(size_t offset) const {
    return ReadAt<T>(bytes, offset);
  }
};

// An opcode shorter than its header, or running past the bytes, is malformed: reading stops there.
inline Result<IfrOpcode> ReadIfrOpcode(ByteSpan ifr, size_t at) {
  ByteReader in(ifr);
  TRY(in.Seek(at));
  const auto op = TRY(in.Read<uint8_t>());
  const auto header = TRY(in.Read<uint8_t>());
  const size_t length = header & IfrOpcode::kLengthMask;
  if (length < IfrOpcode::kHeaderSize) return EFI_VOLUME_CORRUPTED;
  return IfrOpcode{static_cast<IfrOp>(op), (header & IfrOpcode::kScopeBit) != 0, at, TRY(Slice(ifr, at, length))};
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
