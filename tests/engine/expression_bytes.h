/*
 * Turns calls into the bytes of IFR opcodes, so that tests can spell out expressions, malformed
 * ones included. Op lays out a single opcode, the short helpers fill in its fields, and Ifr joins
 * the pieces into one stream. Scopes are not balanced here: the caller adds each End.
 */
#pragma once

// Expressions written out as IFR bytes, one opcode per call: Ifr{U8(5), U8(3), Op(IfrOp::Subtract)}.

#include <initializer_list>
#include <vector>

#include "engine/expressions/opcodes.h"

namespace foyer::test {

using IfrBytes = std::vector<uint8_t>;

// Adds no data to the vector, so it can be passed or copied as plain IfrBytes.
struct Ifr : IfrBytes {
  Ifr(std::initializer_list<IfrBytes> opcodes) {
    for (const IfrBytes& opcode : opcodes) insert(end(), opcode.begin(), opcode.end());
  }
};

// 0x1234 in width 2 becomes 34 12.
inline void AppendLittleEndian(IfrBytes& bytes, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An opcode with its fields; `scope` opens a scope that an End() closes.
inline IfrBytes Op(IfrOp op, IfrBytes fields = {}, bool scope = false) {
  // The length counts the two header bytes, so U8(5) has length 3. The top bit marks a scope,
  // which leaves at most 125 bytes for fields.
  IfrBytes bytes{static_cast<uint8_t>(op), static_cast<uint8_t>((fields.size() + 2) | (scope ? 0x80 : 0))};
  bytes.insert(bytes.end(), fields.begin(), fields.end());
  return bytes;
}

inline IfrBytes Fields(std::initializer_list<std::pair<uint64_t, size_t>> values) {
  IfrBytes bytes;
  for (auto [value, width] : values) AppendLittleEndian(bytes, value, width);
  return bytes;
}

inline IfrBytes U8(uint8_t value) { return Op(IfrOp::Uint8, {value}); }
inline IfrBytes U16(uint16_t value) { return Op(IfrOp::Uint16, Fields({{value, 2}})); }
inline IfrBytes U64(uint64_t value) { return Op(IfrOp::Uint64, Fields({{value, 8}})); }
inline IfrBytes End() { return Op(IfrOp::End); }
inline IfrBytes EqIdVal(uint16_t question, uint16_t value) {
  return Op(IfrOp::EqIdVal, Fields({{question, 2}, {value, 2}}));
}
inline IfrBytes QuestionRef(uint16_t question) { return Op(IfrOp::QuestionRef1, Fields({{question, 2}})); }
inline IfrBytes StringRef(StringId id) { return Op(IfrOp::StringRef1, Fields({{id, 2}})); }
inline IfrBytes Get(uint16_t store, uint16_t offset, IfrType type) {
  return Op(IfrOp::Get, Fields({{store, 2}, {offset, 2}, {static_cast<uint8_t>(type), 1}}));
}
inline IfrBytes Set(uint16_t store, uint16_t offset, IfrType type) {
  return Op(IfrOp::Set, Fields({{store, 2}, {offset, 2}, {static_cast<uint8_t>(type), 1}}));
}
inline IfrBytes Condition(IfrOp op) { return Op(op, {}, true); }

}  // namespace foyer::test
