#pragma once

// The evaluator's own workings, shared by its source files.

#include "engine/expressions/expression.h"
#include "engine/expressions/opcodes.h"
#include "engine/expressions/stack.h"

namespace foyer {

// An expression cannot hold more operands than it has opcodes; this is far beyond any that a form set carries.
inline constexpr size_t kMaxExpressionValues = 4096;

// Rules that refer to rules nest the evaluation; deeper than this they fail instead of exhausting the stack.
inline constexpr size_t kMaxRuleDepth = 32;

// The width in storage of a value of that type, as GET and SET use it; at most 8 bytes of it are read.
size_t IfrTypeWidth(IfrType type);

// Unsigned 64-bit arithmetic and bitwise operators. A zero divisor is EFI_INVALID_PARAMETER.
Result<uint64_t> ApplyArithmetic(IfrOp op, uint64_t left, uint64_t right);

// The opcodes that the main evaluator carries out; any other one ends the expression.
bool IsOperator(IfrOp op);

// Whether a comparison opcode holds for the comparison result c.
bool ComparisonHolds(IfrOp op, int c);

inline bool IsArithmeticOp(IfrOp op) {
  return op == IfrOp::BitwiseAnd || op == IfrOp::BitwiseOr || (op >= IfrOp::ShiftLeft && op <= IfrOp::Modulo);
}
inline bool IsComparisonOp(IfrOp op) { return op >= IfrOp::Equal && op <= IfrOp::LessEqual; }
inline bool IsConstantOp(IfrOp op) { return op >= IfrOp::Uint8 && op <= IfrOp::Uint64; }

// Strings that operators make. Conditions run on every refresh, so each evaluation reuses the ids that the last one
// made instead of taking new ones from the form set's 16-bit range.
class ScratchStrings {
 public:
  void StartEvaluation();
  // A new parse may bring new form sets under old handles; their ids are made again as they are needed.
  void Forget() { pools_.clear(); }
  Result<StringId> Make(HiiHandle handle, StringView text);
  bool IsScratch(HiiHandle handle, const ExpressionValue& value) const;

 private:
  struct Pool {
    HiiHandle handle;
    std::vector<StringId> ids;
    size_t used = 0;
  };
  std::vector<Pool> pools_;
};

extern ScratchStrings ExpressionStrings;

// One running evaluation with its own value stack. A RULE_REF runs the rule in an evaluation nested in this one.
class Evaluation {
 public:
  Evaluation(const ExpressionSite& site, ExpressionEnvironment& environment, const Evaluation* caller);

  // The main evaluator.
  Status Run(ExpressionValue& result, size_t& length);

  // The reduced evaluator of a READ or WRITE opcode at the site's start.
  ExpressionValue RunReadWrite();

 private:
  Status Carry(const IfrOpcode& opcode, size_t& next);
  Status CarryString(const IfrOpcode& opcode);
  Status CarryReadWrite(const IfrOpcode& opcode, size_t& next, bool& stop);

  // One constant, logical, comparison or arithmetic opcode, leniently: a missing or mistyped operand gives zero.
  Status EvaluateOperator(const IfrOpcode& opcode, ExpressionValue& result, int comparison);
  Result<ExpressionValue> EvaluateMap(const IfrOpcode& map, size_t& next);

  Result<ExpressionValue> Question(uint16_t questionId, uint16_t page);
  Result<ExpressionValue> EqIdVal(const IfrOpcode& opcode);
  Result<ExpressionValue> EqIdId(const IfrOpcode& opcode);
  Result<ExpressionValue> EqIdValList(const IfrOpcode& opcode);
  Result<ExpressionValue> QuestionRef3(const IfrOpcode& opcode, uint16_t questionId);
  Result<ExpressionValue> RuleRef(const IfrOpcode& opcode);
  Result<ExpressionValue> Get(const IfrOpcode& opcode, bool lenient);
  Result<ExpressionValue> Set(const IfrOpcode& opcode, const ExpressionValue& value, bool lenient);
  Result<ExpressionValue> Compare(IfrOp op, const ExpressionValue& left, const ExpressionValue& right);
  Result<ExpressionValue> ToBoolean(const ExpressionValue& value);

  Result<String> Text(const ExpressionValue& value);
  Result<ExpressionValue> NewText(StringView text);
  Result<ExpressionValue> PopAsUint();
  Result<uint64_t> PopIndex();  // a number operand of the string operators
  Result<String> PopText();     // a text operand of the string operators
  Result<uint16_t> PopQuestionId();

  Status Push(const ExpressionValue& value) { return values_.Push(value); }
  Result<ExpressionValue> Pop() { return values_.Pop(); }

  const ExpressionSite& site_;
  ExpressionEnvironment& environment_;
  const Evaluation* caller_;
  size_t depth_;
  const uint8_t* check_;  // the check opcode whose expression runs, or null
  BoundedStack<ExpressionValue, kMaxExpressionValues> values_;
};

}  // namespace foyer
