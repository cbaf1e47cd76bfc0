#include "engine/values/question_storage.h"

#include "engine/forms/questions.h"
#include "platform/base/byte_reader.h"

namespace foyer {

std::optional<IfrOp> QuestionOpcode(const ControlRecord& control) {
  const uint8_t* opcode = control.Opcode();
  if (opcode == nullptr || IsCheckControl(control.Type())) return std::nullopt;
  const auto header = ReadAt<IfrOpHeader>(ByteSpan(opcode, sizeof(IfrOpHeader)), 0).ValueOr(IfrOpHeader{});
  // An opcode too short for a whole question header is taken for none.
  if (header.Length() < sizeof(IfrQuestionOp) || !IsQuestionOp(header.opcode)) return std::nullopt;
  return header.opcode;
}

std::optional<uint32_t> QuestionStorageOffset(const ControlRecord& control) {
  const std::optional<IfrOp> opcode = QuestionOpcode(control);
  if (!opcode || *opcode == IfrOp::Ref || *opcode == IfrOp::Action) return std::nullopt;
  return GetQuestionStorageOffset(control);
}

}  // namespace foyer
