#include "engine/values/question_storage.h"

#include "engine/forms/questions.h"

namespace foyer {
namespace {

constexpr uint8_t kOpcodeLengthMask = 0x7F;
constexpr size_t kQuestionHeaderEnd = 11;  // opcode header, prompt, help, question id, varstore id and info, flags

bool IsQuestion(uint8_t opcode) {
  using namespace ifr_opcode;
  switch (opcode) {
    case kOneOf:
    case kCheckbox:
    case kNumeric:
    case kPassword:
    case kAction:
    case kRef:
    case kDate:
    case kTime:
    case kString:
    case kOrderedList: return true;
    default: return false;
  }
}

}  // namespace

uint8_t QuestionOpcode(const ControlRecord& control) {
  const uint8_t* opcode = control.Opcode();
  if (opcode == nullptr || IsCheckControl(control.Type())) return 0;
  if ((opcode[1] & kOpcodeLengthMask) < kQuestionHeaderEnd || !IsQuestion(opcode[0])) return 0;
  return opcode[0];
}

std::optional<uint32_t> QuestionStorageOffset(const ControlRecord& control) {
  const uint8_t opcode = QuestionOpcode(control);
  if (opcode == 0 || opcode == ifr_opcode::kRef || opcode == ifr_opcode::kAction) return std::nullopt;
  return GetQuestionStorageOffset(control);
}

}  // namespace foyer
