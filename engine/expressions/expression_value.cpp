#include <cstring>

#include "engine/expressions/expression.h"

namespace foyer {

ConditionModeSetting ConditionMode = ConditionModeSetting::EvaluateDisableIf;
bool SawTrueConstant = false;

ExpressionValue ExpressionValue::OfType(IfrType type) {
  ExpressionValue value;
  value.type = type;
  return value;
}

ExpressionValue ExpressionValue::OfNumber(IfrType type, uint64_t number) {
  ExpressionValue value = OfType(type);
  value.SetNumber(number);
  return value;
}

ExpressionValue ExpressionValue::OfBoolean(bool truth) { return OfNumber(IfrType::Boolean, truth ? 1 : 0); }

ExpressionValue ExpressionValue::OfString(StringId id) { return OfNumber(IfrType::String, id); }

uint64_t ExpressionValue::Number() const { return LoadLittleEndian(ByteSpan(payload, sizeof(uint64_t))); }

void ExpressionValue::SetNumber(uint64_t number) {
  StoreLittleEndian(MutableByteSpan(payload, sizeof(uint64_t)), number);
}

bool ExpressionValue::operator==(const ExpressionValue& other) const {
  return type == other.type && std::memcmp(payload, other.payload, kPayloadSize) == 0;
}

}  // namespace foyer
