// The reduced evaluator of READ and WRITE expressions: an opcode that fails pushes nothing and the walk goes on.

#include "engine/expressions/evaluation.h"
#include "engine/strings/strings.h"

namespace foyer {

ExpressionValue Evaluation::RunReadWrite() {
  const ExpressionValue undefined = ExpressionValue::OfType(IfrType::Undefined);
  size_t position = site_.start;
  size_t open = 0;
  do {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(site_.ifr, position);
    if (!opcode) break;
    if (opcode->scope) ++open;
    if (opcode->Is(IfrOp::End) && open > 0) --open;
    size_t next = opcode->Next();
    bool stop = false;
    const Status status = CarryReadWrite(*opcode, next, stop);
    if (stop) return undefined;
    if (opcode->Is(IfrOp::Map) && opcode->scope) {
      // A MAP takes its own scope, END included, also when it fails.
      if (Failed(status)) next = SkipIfrScope(site_.ifr, position).ValueOr(site_.ifr.size());
      --open;
    }
    if (next <= position) break;
    position = next;
  } while (open > 0);
  return Pop().ValueOr(undefined);
}

// Pushes the opcode's result. A failure is no error here: the opcode just leaves nothing behind.
Status Evaluation::CarryReadWrite(const IfrOpcode& opcode, size_t& next, bool& stop) {
  const IfrOp op = opcode.op;
  if (IsComparisonOp(op)) {
    const ExpressionValue right = TRY(Pop());
    const bool rightTyped = right.type <= IfrType::Boolean || right.type == IfrType::String;
    const ExpressionValue left = TRY(Pop());
    if (!rightTyped || !left.IsComparable()) return EFI_INVALID_PARAMETER;
    ExpressionValue result;
    TRY(EvaluateOperator(opcode, result, TRY(CompareValues(left, right, nullptr))));
    return Push(result);
  }
  if (IsArithmeticOp(op) || IsConstantOp(op)) {
    ExpressionValue result;
    const Status status = EvaluateOperator(opcode, result, 0);
    if (Failed(status)) {
      // A zero divisor leaves no value that could mean anything.
      stop = true;
      return status;
    }
    return Push(result);
  }
  switch (op) {
    case IfrOp::EqIdVal: return Push(TRY(EqIdVal(opcode)));
    case IfrOp::EqIdId: return Push(TRY(EqIdId(opcode)));
    case IfrOp::EqIdValList: return Push(TRY(EqIdValList(opcode)));
    case IfrOp::Map: return Push(TRY(EvaluateMap(opcode, next)));
    case IfrOp::Get: return Push(TRY(Get(opcode, true)));
    case IfrOp::Set: {
      const ExpressionValue value = TRY(Pop());
      return Push(TRY(Set(opcode, value, true)));
    }
    case IfrOp::RuleRef: return Push(TRY(RuleRef(opcode)));
    case IfrOp::QuestionRef1:
      return Push(TRY(Question(TRY(opcode.Fields<IfrQuestionRef1Op>()).questionId, site_.page)));
    case IfrOp::This: return Push(TRY(Question(site_.questionId, site_.page)));
    case IfrOp::True:
    case IfrOp::False: return Push(ExpressionValue::OfBoolean(op == IfrOp::True));
    case IfrOp::ToUint: return Push(TRY(PopAsUint()));
    case IfrOp::ToBoolean: {
      const ExpressionValue value = TRY(Pop());
      if (value.type == IfrType::String) {
        const String text = TRY(Text(value));
        if (text == u"true" || text == u"false") return Push(ExpressionValue::OfBoolean(text == u"true"));
        return Push(ExpressionValue::OfType(IfrType::Other));
      }
      return Push(TRY(ToBoolean(value)));
    }
    case IfrOp::Conditional: {
      const ExpressionValue a = TRY(Pop()), b = TRY(Pop()), condition = TRY(Pop());
      return Push(condition.IsTrue() ? a : b);
    }
    case IfrOp::Undefined: stop = true; return EFI_SUCCESS;
    default: return EFI_SUCCESS;
  }
}

}  // namespace foyer
