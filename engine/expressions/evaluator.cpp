#include "engine/expressions/evaluation.h"
#include "engine/strings/strings.h"

namespace foyer {
namespace {

constexpr uint16_t kIfrVersion = 0x0231;

// The condition opcodes and VALUE start an expression; anything else at a condition pointer holds none.
bool StartsExpression(IfrOp op) { return IsConditionOp(op) || op == IfrOp::Value; }

ExpressionValue Uint64Value(uint64_t number) { return ExpressionValue::OfNumber(IfrType::Uint64, number); }

}  // namespace

bool IsOperator(IfrOp op) {
  const auto code = static_cast<uint8_t>(op);
  return (op >= IfrOp::EqIdVal && op <= IfrOp::Not) || (op >= IfrOp::ToLower && op <= IfrOp::Map) ||
         op == IfrOp::Version || (op >= IfrOp::Match && op <= IfrOp::Set) ||
         (code >= static_cast<uint8_t>(IfrOp::Equal) && code <= static_cast<uint8_t>(IfrOp::Span)) ||
         op == IfrOp::Catenate || op == IfrOp::Match2;
}

size_t IfrTypeWidth(IfrType type) {
  switch (type) {
    case IfrType::Uint8:
    case IfrType::Boolean: return 1;
    case IfrType::Uint16:
    case IfrType::String: return 2;
    case IfrType::Time: return 3;
    case IfrType::Uint32:
    case IfrType::Date: return 4;
    default: return 8;
  }
}

Result<uint64_t> ApplyArithmetic(IfrOp op, uint64_t left, uint64_t right) {
  constexpr uint64_t kShiftMask = 63;
  switch (op) {
    case IfrOp::BitwiseAnd: return left & right;
    case IfrOp::BitwiseOr: return left | right;
    case IfrOp::ShiftLeft: return left << (right & kShiftMask);
    case IfrOp::ShiftRight: return left >> (right & kShiftMask);
    case IfrOp::Add: return left + right;
    case IfrOp::Subtract: return left - right;
    case IfrOp::Multiply: return left * right;
    case IfrOp::Divide:
      if (right == 0) return EFI_INVALID_PARAMETER;
      return left / right;
    case IfrOp::Modulo:
      if (right == 0) return EFI_INVALID_PARAMETER;
      return left % right;
    default: return EFI_UNSUPPORTED;
  }
}

bool ComparisonHolds(IfrOp op, int c) {
  switch (op) {
    case IfrOp::Equal: return c == 0;
    case IfrOp::NotEqual: return c != 0;
    case IfrOp::GreaterThan: return c > 0;
    case IfrOp::GreaterEqual: return c >= 0;
    case IfrOp::LessThan: return c < 0;
    default: return c <= 0;
  }
}

Result<int> CompareValues(const ExpressionValue& a, const ExpressionValue& b, HiiHandle handle) {
  if (!b.IsComparable()) return EFI_INVALID_PARAMETER;
  const bool aString = a.type == IfrType::String, bString = b.type == IfrType::String;
  if (!aString && !bString) {
    const uint64_t x = a.Number(), y = b.Number();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (aString != bString || a.StringIdValue() == 0 || b.StringIdValue() == 0) return EFI_INVALID_PARAMETER;
  if (a.StringIdValue() == b.StringIdValue()) return 0;
  if (handle == nullptr) return EFI_INVALID_PARAMETER;
  const Result<String> x = GetHiiString(handle, a.StringIdValue()), y = GetHiiString(handle, b.StringIdValue());
  if (!x || !y) return EFI_INVALID_PARAMETER;
  const size_t common = std::min(x->size(), y->size());
  for (size_t i = 0; i < common; ++i) {
    if ((*x)[i] != (*y)[i]) return int((*x)[i]) - int((*y)[i]);
  }
  // The shorter text ends with its terminator there.
  if (x->size() == y->size()) return 0;
  return x->size() < y->size() ? -int((*y)[common]) : int((*x)[common]);
}

Evaluation::Evaluation(const ExpressionSite& site, ExpressionEnvironment& environment, const Evaluation* caller)
    : site_(site),
      environment_(environment),
      caller_(caller),
      depth_(caller != nullptr ? caller->depth_ + 1 : 0),
      check_(caller != nullptr ? caller->check_ : nullptr) {
  if (caller == nullptr) ExpressionStrings.StartEvaluation();
}

Status Evaluation::Run(ExpressionValue& result, size_t& length) {
  result.type = IfrType::Other;
  length = 0;
  const IfrOpcode first = TRY(ReadIfrOpcode(site_.ifr, site_.start));
  if (!site_.rule && !StartsExpression(first.op)) return EFI_SUCCESS;
  if (IsCheckOp(first.op) && !site_.rule) check_ = first.bytes.data();

  size_t position = site_.rule ? first.at : first.Next();
  size_t scopes = 1;
  Status status = EFI_SUCCESS;
  for (;;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(site_.ifr, position);
    if (!opcode) {
      status = opcode.status();
      break;
    }
    if (opcode->scope) ++scopes;
    if (!IsOperator(opcode->op)) {
      // The expression ends here. The END that closes a scope opened inside it belongs to it.
      if (opcode->Is(IfrOp::End) && scopes > 0 && --scopes > 0) position = opcode->Next();
      break;
    }
    size_t next = opcode->Next();
    status = Carry(*opcode, next);
    if (Failed(status)) break;
    position = next;
  }
  length = position - site_.start;
  if (Failed(status)) return status;

  const ExpressionValue value = TRY(Pop());
  if (!values_.Empty()) return EFI_INVALID_PARAMETER;
  result = value;
  return EFI_SUCCESS;
}

Status Evaluation::Carry(const IfrOpcode& opcode, size_t& next) {
  const IfrOp op = opcode.op;
  if (IsArithmeticOp(op)) {
    const ExpressionValue right = TRY(Pop()), left = TRY(Pop());
    if (!left.IsNumeric() || !right.IsNumeric()) return EFI_INVALID_PARAMETER;
    return Push(Uint64Value(TRY(ApplyArithmetic(op, left.Number(), right.Number()))));
  }
  if (IsComparisonOp(op)) {
    const ExpressionValue right = TRY(Pop());
    if (!right.IsComparable() || right.type == IfrType::Time || right.type == IfrType::Date) {
      return EFI_INVALID_PARAMETER;
    }
    const ExpressionValue left = TRY(Pop());
    if (!left.IsComparable()) return EFI_INVALID_PARAMETER;
    return Push(TRY(Compare(op, left, right)));
  }
  if (IsConstantOp(op)) {
    ExpressionValue value;
    TRY(EvaluateOperator(opcode, value, 0));
    return Push(value);
  }

  switch (op) {
    case IfrOp::EqIdVal: return Push(TRY(EqIdVal(opcode)));
    case IfrOp::EqIdId: return Push(TRY(EqIdId(opcode)));
    case IfrOp::EqIdValList: return Push(TRY(EqIdValList(opcode)));
    case IfrOp::And:
    case IfrOp::Or: {
      const ExpressionValue right = TRY(Pop()), left = TRY(Pop());
      if (left.type != IfrType::Boolean || right.type != IfrType::Boolean) return EFI_INVALID_PARAMETER;
      const bool truth = op == IfrOp::And ? left.IsTrue() && right.IsTrue() : left.IsTrue() || right.IsTrue();
      return Push(ExpressionValue::OfBoolean(truth));
    }
    case IfrOp::Not: {
      const ExpressionValue value = TRY(Pop());
      if (value.type != IfrType::Boolean) return EFI_INVALID_PARAMETER;
      return Push(ExpressionValue::OfBoolean(!value.IsTrue()));
    }
    case IfrOp::Map: return Push(TRY(EvaluateMap(opcode, next)));
    case IfrOp::Version: return Push(ExpressionValue::OfNumber(IfrType::Uint16, kIfrVersion));
    case IfrOp::Get: return Push(TRY(Get(opcode, false)));
    case IfrOp::Set: {
      const ExpressionValue value = TRY(Pop());
      return Push(TRY(Set(opcode, value, false)));
    }
    case IfrOp::BitwiseNot: {
      const ExpressionValue value = TRY(Pop());
      if (!value.IsNumeric()) return EFI_INVALID_PARAMETER;
      return Push(Uint64Value(~value.Number()));
    }
    case IfrOp::RuleRef: return Push(TRY(RuleRef(opcode)));
    case IfrOp::QuestionRef1:
      return Push(TRY(Question(TRY(opcode.Fields<IfrQuestionRef1Op>()).questionId, site_.page)));
    case IfrOp::QuestionRef2: return Push(TRY(Question(TRY(PopQuestionId()), site_.page)));
    case IfrOp::QuestionRef3: return Push(TRY(QuestionRef3(opcode, TRY(PopQuestionId()))));
    case IfrOp::This: return Push(TRY(Question(site_.questionId, site_.page)));
    case IfrOp::True: SawTrueConstant = true; return Push(ExpressionValue::OfBoolean(true));
    case IfrOp::False: return Push(ExpressionValue::OfBoolean(false));
    case IfrOp::ToUint: return Push(TRY(PopAsUint()));
    case IfrOp::ToBoolean: return Push(TRY(ToBoolean(TRY(Pop()))));
    case IfrOp::Conditional: {
      const ExpressionValue a = TRY(Pop()), b = TRY(Pop()), condition = TRY(Pop());
      if (condition.type != IfrType::Boolean) return EFI_INVALID_PARAMETER;
      return Push(condition.IsTrue() ? a : b);
    }
    case IfrOp::Zero: return Push(ExpressionValue::OfNumber(IfrType::Uint8, 0));
    case IfrOp::One: return Push(ExpressionValue::OfNumber(IfrType::Uint8, 1));
    case IfrOp::Ones: return Push(Uint64Value(~uint64_t{0}));
    case IfrOp::Undefined: return Push(ExpressionValue::OfType(IfrType::Other));
    case IfrOp::Dup: {
      const ExpressionValue value = TRY(Pop());
      TRY(Push(value));
      return Push(value);
    }
    default: return CarryString(opcode);
  }
}

Result<ExpressionValue> Evaluation::Compare(IfrOp op, const ExpressionValue& left, const ExpressionValue& right) {
  const int c = TRY(CompareValues(left, right, site_.handle));
  return ExpressionValue::OfBoolean(ComparisonHolds(op, c));
}

Result<ExpressionValue> Evaluation::ToBoolean(const ExpressionValue& value) {
  if (value.IsNumeric()) return ExpressionValue::OfBoolean(value.Number() != 0);
  if (value.type != IfrType::String) return value;
  const Result<String> text = Text(value);
  if (!text) return EFI_INVALID_PARAMETER;
  if (*text == u"true") return ExpressionValue::OfBoolean(true);
  if (*text == u"false") return ExpressionValue::OfBoolean(false);
  return ExpressionValue::OfType(IfrType::Other);
}

Status Evaluation::EvaluateOperator(const IfrOpcode& opcode, ExpressionValue& result, int comparison) {
  result = ExpressionValue();
  const IfrOp op = opcode.op;
  if (op == IfrOp::And || op == IfrOp::Or) {
    const Result<ExpressionValue> right = Pop(), left = Pop();
    if (!right || !left || left->type != IfrType::Boolean || right->type != IfrType::Boolean) return EFI_SUCCESS;
    result.payload[0] = op == IfrOp::And ? left->IsTrue() && right->IsTrue() : left->IsTrue() || right->IsTrue();
  } else if (op == IfrOp::Not) {
    result = Pop().ValueOr(ExpressionValue());
    if (result.type == IfrType::Boolean) result.payload[0] = !result.IsTrue();
  } else if (IsComparisonOp(op)) {
    result.payload[0] = ComparisonHolds(op, comparison);
  } else if (IsArithmeticOp(op)) {
    const Result<ExpressionValue> right = Pop(), left = Pop();
    if (!right || !left || !left->IsNumeric() || !right->IsNumeric()) return EFI_SUCCESS;
    result = Uint64Value(TRY(ApplyArithmetic(op, left->Number(), right->Number())));
  } else if (IsConstantOp(op)) {
    const auto type = static_cast<IfrType>(static_cast<uint8_t>(op) - static_cast<uint8_t>(IfrOp::Uint8));
    const size_t width = IfrTypeWidth(type);
    const ByteSpan constant = TRY(Slice(opcode.bytes, IfrOpcode::kHeaderSize, width));
    result = ExpressionValue::OfNumber(type, LoadLittleEndian(constant));
  } else {
    result.type = IfrType::Undefined;
  }
  return EFI_SUCCESS;
}

// The MAP's scope holds pairs of single opcodes: a value to match and the value it maps to.
Result<ExpressionValue> Evaluation::EvaluateMap(const IfrOpcode& map, size_t& next) {
  const ExpressionValue value = TRY(Pop());
  ExpressionValue result = ExpressionValue::OfType(IfrType::Undefined);
  next = map.Next();
  if (!map.scope) return result;
  bool matched = false;
  for (;;) {
    const IfrOpcode key = TRY(ReadIfrOpcode(site_.ifr, next));
    if (key.Is(IfrOp::End)) break;
    const IfrOpcode mapped = TRY(ReadIfrOpcode(site_.ifr, TRY(SkipIfrScope(site_.ifr, key.at))));
    if (mapped.Is(IfrOp::End)) {
      next = mapped.at;
      break;
    }
    next = TRY(SkipIfrScope(site_.ifr, mapped.at));
    if (matched) continue;
    ExpressionValue match;
    TRY(EvaluateOperator(key, match, 0));
    if (!match.IsComparable()) continue;
    const Result<int> c = CompareValues(value, match, nullptr);
    if (c && *c == 0) {
      TRY(EvaluateOperator(mapped, result, 0));
      matched = true;
    }
  }
  next = TRY(ReadIfrOpcode(site_.ifr, next)).Next();
  return result;
}

Result<size_t> SkipIfrScope(ByteSpan ifr, size_t at) {
  IfrOpcode opcode = TRY(ReadIfrOpcode(ifr, at));
  size_t open = opcode.scope ? 1 : 0;
  size_t position = opcode.Next();
  while (open > 0) {
    opcode = TRY(ReadIfrOpcode(ifr, position));
    if (opcode.scope) ++open;
    if (opcode.Is(IfrOp::End)) --open;
    position = opcode.Next();
  }
  return position;
}

Status EvaluateExpression(const ExpressionSite& site, ExpressionEnvironment& environment, ExpressionValue& result,
                          size_t& length) {
  Evaluation evaluation(site, environment, nullptr);
  return evaluation.Run(result, length);
}

ExpressionValue EvaluateReadWriteExpression(const ExpressionSite& site, ExpressionEnvironment& environment) {
  Evaluation evaluation(site, environment, nullptr);
  return evaluation.RunReadWrite();
}

}  // namespace foyer
