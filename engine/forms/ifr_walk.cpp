/*
 * Reads IFR opcodes out of byte spans, checking each length before a slice is handed out, so a
 * damaged opcode ends a walk instead of leading past the package. IfrWalker adds a position and a
 * scope depth on top of OpcodeAt. A bare address is first matched to the copy that holds it.
 */
#include "engine/forms/ifr_walk.h"

#include "engine/expressions/engine_environment.h"

namespace foyer {

ByteSpan OpcodeAt(ByteSpan package, size_t offset) {
  const Result<IfrOpHeader> header = ReadAt<IfrOpHeader>(package, offset);
  if (!header || header->Length() < sizeof(IfrOpHeader)) return {};
  return Slice(package, offset, header->Length()).ValueOr({});
}

ByteSpan IfrWalker::Next() {
  const ByteSpan opcode = OpcodeAt(package_, offset_);
  if (opcode.empty()) return {};
  current_ = offset_;
  offset_ += opcode.size();
  if (HasScope(opcode)) ++depth_;
  if (OpOf(opcode) == IfrOp::End && depth_ > 0) --depth_;
  return opcode;
}

void IfrWalker::SkipScope() {
  // The opcode that Next gave must have opened a scope. At depth 3 the target is 2, and the walk
  // stops before the END met at depth 3, which the following Next visits.
  const uint32_t target = depth_ - 1;
  while (depth_ > target) {
    const ByteSpan peek = OpcodeAt(package_, offset_);
    if (peek.empty()) return;
    if (OpOf(peek) == IfrOp::End && depth_ == target + 1) return;
    Next();
  }
}

ByteSpan PackageHolding(const uint8_t* address) {
  if (address == nullptr) return {};
  for (const FormSetRecord& record : Forms().formSetRecords) {
    const uint8_t* start = record.package.data();
    if (start != nullptr && address >= start && address < start + record.package.size()) {
      return {start, record.package.size()};
    }
  }
  // A control that was given options of its own keeps its IFR in a private copy.
  return PrivateIfrCopyHolding(address);
}

ByteSpan OpcodeAtAddress(const uint8_t* address) {
  const ByteSpan package = PackageHolding(address);
  if (package.empty()) return {};
  return OpcodeAt(package, static_cast<size_t>(address - package.data()));
}

}  // namespace foyer
