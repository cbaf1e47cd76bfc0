// Operators that reach outside the expression: questions, rules and variable stores.

#include "engine/expressions/evaluation.h"
#include "engine/strings/strings.h"

namespace foyer {
namespace {

constexpr uint32_t kNameValueStore = 0x2000;
constexpr uint32_t kUefiVariableStore = 0x1000;
constexpr uint16_t kLargestQuestionId = 0xFFFF;

// The QUESTION_REF3 variants are told apart by their length.

enum class StoreKind { Typed, NameValue, Refused };

StoreKind KindOf(uint32_t storageFlags) {
  if (storageFlags == 0 || storageFlags == kUefiVariableStore) return StoreKind::Typed;
  if (storageFlags == kNameValueStore) return StoreKind::NameValue;
  return StoreKind::Refused;
}

struct StoreField {
  uint16_t varStoreId;
  uint16_t offset;
  IfrType type;
};

Result<StoreField> ReadStoreField(const IfrOpcode& opcode) {
  const IfrGetSetOp fields = TRY(opcode.Fields<IfrGetSetOp>());
  return StoreField{fields.varStoreId, fields.varStoreInfo, static_cast<IfrType>(fields.varStoreType)};
}

const uint8_t* Origin(const ExpressionSite& site) { return site.ifr.data() + site.start; }

}  // namespace

Result<ExpressionValue> Evaluation::Question(uint16_t questionId, uint16_t page) {
  return environment_.GetQuestionValue(questionId, page, check_);
}

Result<uint16_t> Evaluation::PopQuestionId() {
  const ExpressionValue id = TRY(Pop());
  if (!id.IsInteger() || id.Number() > kLargestQuestionId) return EFI_NOT_FOUND;
  return static_cast<uint16_t>(id.Number());
}

Result<ExpressionValue> Evaluation::EqIdVal(const IfrOpcode& opcode) {
  const IfrEqIdValOp fields = TRY(opcode.Fields<IfrEqIdValOp>());
  const ExpressionValue value = TRY(Question(fields.questionId, site_.page));
  if (!value.IsComparable()) return EFI_INVALID_PARAMETER;
  return ExpressionValue::OfBoolean(value.Number() == fields.value);
}

Result<ExpressionValue> Evaluation::EqIdId(const IfrOpcode& opcode) {
  const IfrEqIdIdOp fields = TRY(opcode.Fields<IfrEqIdIdOp>());
  const ExpressionValue first = TRY(Question(fields.questionId1, site_.page));
  const ExpressionValue second = TRY(Question(fields.questionId2, site_.page));
  if (!first.IsComparable()) return EFI_INVALID_PARAMETER;
  return ExpressionValue::OfBoolean(TRY(CompareValues(first, second, site_.handle)) == 0);
}

Result<ExpressionValue> Evaluation::EqIdValList(const IfrOpcode& opcode) {
  const IfrEqIdValListOp fields = TRY(opcode.Fields<IfrEqIdValListOp>());
  const ExpressionValue value = TRY(Question(fields.questionId, site_.page));
  ByteReader list(opcode.bytes);
  TRY(list.Skip(sizeof(IfrEqIdValListOp)));
  const uint16_t count = fields.listLength;
  const auto wanted = static_cast<uint16_t>(value.Number());
  bool found = false;
  for (uint16_t i = 0; i < count; ++i) found |= TRY(list.Read<uint16_t>()) == wanted;
  return ExpressionValue::OfBoolean(found);
}

Result<ExpressionValue> Evaluation::QuestionRef3(const IfrOpcode& opcode, uint16_t questionId) {
  if (opcode.Length() < sizeof(IfrQuestionRef3WithPathOp)) return Question(questionId, site_.page);
  if (opcode.Length() >= sizeof(IfrQuestionRef3WithFormSetOp)) {
    const Guid formSet = TRY(opcode.Fields<IfrQuestionRef3WithFormSetOp>()).formSet;
    if (!(formSet == Guid{})) {
      if (const std::optional<uint16_t> page = environment_.FindPageByFormSetGuid(formSet)) {
        return Question(questionId, *page);
      }
    }
  }
  const StringId devicePathId = TRY(opcode.Fields<IfrQuestionRef3WithPathOp>()).devicePath;
  if (devicePathId == 0) return Question(questionId, site_.page);
  const Result<String> devicePath = GetHiiString(site_.handle, devicePathId);
  if (!devicePath) return EFI_INVALID_PARAMETER;
  const std::vector<uint16_t> pages = environment_.FindPagesByDevicePath(*devicePath);
  if (pages.size() > 1) return EFI_INVALID_PARAMETER;
  return Question(questionId, pages.empty() ? site_.page : pages.front());
}

Result<ExpressionValue> Evaluation::RuleRef(const IfrOpcode& opcode) {
  const uint8_t ruleId = TRY(opcode.Fields<IfrRuleRefOp>()).ruleId;
  const Result<ExpressionSite> rule = environment_.FindRule(ruleId, site_.page);
  if (!rule) return EFI_INVALID_PARAMETER;
  // A rule that refers to itself, however indirectly, would never end.
  for (const Evaluation* running = this; running != nullptr; running = running->caller_) {
    if (running->site_.rule && Origin(running->site_) == Origin(*rule)) return EFI_INVALID_PARAMETER;
  }
  if (depth_ + 1 >= kMaxRuleDepth) return EFI_OUT_OF_RESOURCES;
  Evaluation nested(*rule, environment_, this);
  ExpressionValue value;
  size_t length = 0;
  TRY(nested.Run(value, length));
  return value;
}

Result<ExpressionValue> Evaluation::Get(const IfrOpcode& opcode, bool lenient) {
  const StoreField field = TRY(ReadStoreField(opcode));
  ExpressionValue value = ExpressionValue::OfType(IfrType::Undefined);
  const std::optional<StoreAccess> store = environment_.FindStore(site_.handle, field.varStoreId);
  if (!store) return lenient ? Result<ExpressionValue>(EFI_NOT_FOUND) : value;
  const StoreKind kind = KindOf(store->storageFlags);
  if (kind == StoreKind::Refused) return lenient ? EFI_NOT_FOUND : EFI_UNSUPPORTED;
  if (kind == StoreKind::NameValue && field.type == IfrType::String) return value;
  value = ExpressionValue::OfType(field.type);
  TRY(environment_.ReadVariable(store->variable, field.offset,
                                MutableByteSpan(value.payload, std::min(IfrTypeWidth(field.type), sizeof(uint64_t)))));
  return value;
}

Result<ExpressionValue> Evaluation::Set(const IfrOpcode& opcode, const ExpressionValue& value, bool lenient) {
  const StoreField field = TRY(ReadStoreField(opcode));
  const ExpressionValue refused = ExpressionValue::OfBoolean(false);
  const std::optional<StoreAccess> store = environment_.FindStore(site_.handle, field.varStoreId);
  if (!store) return lenient ? Result<ExpressionValue>(EFI_NOT_FOUND) : refused;
  const StoreKind kind = KindOf(store->storageFlags);
  if (kind == StoreKind::Refused) return lenient ? EFI_NOT_FOUND : EFI_UNSUPPORTED;
  if (kind == StoreKind::NameValue && field.type == IfrType::String) return refused;
  if (value.type != IfrType::Undefined) {
    TRY(environment_.WriteVariable(store->variable, field.offset,
                                   ByteSpan(value.payload, std::min(IfrTypeWidth(field.type), sizeof(uint64_t)))));
  }
  return ExpressionValue::OfBoolean(true);
}

}  // namespace foyer
