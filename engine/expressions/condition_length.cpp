// What the form-set parser and the condition scan need to know of a condition without the engine's lists.

#include "engine/expressions/evaluation.h"

namespace foyer {
namespace {

// While a form set is being parsed, no question, rule or store of it can be reached yet.
class ParseTimeEnvironment final : public ExpressionEnvironment {
 public:
  Result<ExpressionValue> GetQuestionValue(uint16_t, uint16_t, const uint8_t*) override { return EFI_NOT_FOUND; }
  Status SetQuestionValue(uint16_t, uint16_t, const ExpressionValue&) override { return EFI_NOT_FOUND; }
  Result<ExpressionSite> FindRule(uint8_t, uint16_t) override { return EFI_NOT_FOUND; }
  std::optional<uint16_t> FindPageByFormSetGuid(const Guid&) override { return std::nullopt; }
  std::vector<uint16_t> FindPagesByDevicePath(StringView) override { return {}; }
  std::optional<StoreAccess> FindStore(HiiHandle, uint16_t) override { return std::nullopt; }
  Status ReadVariable(uint32_t, uint32_t, MutableByteSpan) override { return EFI_NOT_FOUND; }
  Status WriteVariable(uint32_t, uint32_t, ByteSpan) override { return EFI_NOT_FOUND; }
};

bool IsQuestionComparison(IfrOp op) { return op == IfrOp::EqIdVal || op == IfrOp::EqIdId || op == IfrOp::EqIdValList; }

}  // namespace

size_t GetConditionExpressionLength(ByteSpan ifr, size_t at) {
  const Result<IfrOpcode> condition = ReadIfrOpcode(ifr, at);
  if (!condition || !IsConditionOp(condition->op)) return 0;
  const Result<size_t> end = SkipIfrScope(ifr, condition->Next());
  return end ? *end - at : 0;
}

bool IsDisableIfTrueAtParse(ByteSpan ifr, size_t at) {
  const Result<IfrOpcode> disableIf = ReadIfrOpcode(ifr, at);
  if (!disableIf || !disableIf->Is(IfrOp::DisableIf)) return false;

  // A comparison with a question cannot be decided before the questions exist: it disables.
  for (size_t position = disableIf->Next();;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, position);
    if (!opcode || !IsOperator(opcode->op)) break;
    if (IsQuestionComparison(opcode->op)) return true;
    const Result<size_t> next = opcode->Is(IfrOp::Map) ? SkipIfrScope(ifr, position) : opcode->Next();
    if (!next) break;
    position = *next;
  }

  // Only a DISABLE_IF that encloses a scope has anything to remove.
  const Result<IfrOpcode> first = ReadIfrOpcode(ifr, disableIf->Next());
  if (!first) return false;
  size_t open = 1 + (first->scope ? 1 : 0);
  for (size_t position = first->Next();;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, position);
    if (!opcode) return false;
    if (opcode->scope) break;
    if (opcode->Is(IfrOp::End) && --open == 0) return false;
    position = opcode->Next();
  }
  const ExpressionSite site{.ifr = ifr, .start = at};
  ParseTimeEnvironment environment;
  ExpressionValue value;
  size_t length = 0;
  return Failed(EvaluateExpression(site, environment, value, length)) || value.IsTrue();
}

}  // namespace foyer
