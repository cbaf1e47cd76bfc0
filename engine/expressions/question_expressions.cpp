// The expressions that questions carry: computed defaults, READ and WRITE, and the special questions.

#include "engine/expressions/conditions.h"
#include "engine/expressions/engine_environment.h"
#include "engine/expressions/evaluation.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"

namespace foyer {
namespace {

constexpr uint8_t kOptionTypeMask = 0x03;

// Private copies keep room for a small header of their own past the question opcode.
constexpr size_t kIfrCopyEntrySize = 28;
constexpr size_t kIfrCopySlack = 40;

std::vector<Bytes> PrivateIfrCopies;

HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<HiiHandle>(handle); }

struct Located {
  ByteSpan ifr;
  size_t at = 0;
};

Result<Located> Locate(const uint8_t* address) {
  const ByteSpan ifr = TRY(ExpressionBytesHolding(address));
  return Located{ifr, static_cast<size_t>(address - ifr.data())};
}

// Visits each opcode inside the scope of the opcode at `at`, with its depth below it.
template <typename Visit>
void ForEachInScope(ByteSpan ifr, size_t at, Visit visit) {
  const Result<size_t> end = SkipIfrScope(ifr, at);
  const Result<IfrOpcode> head = ReadIfrOpcode(ifr, at);
  if (!end || !head) return;
  size_t depth = 0;
  for (size_t position = head->Next(); position < *end;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, position);
    if (!opcode) return;
    if (opcode->Is(IfrOp::End)) {
      if (depth > 0) --depth;
    } else if (!visit(*opcode, depth)) {
      return;
    }
    if (opcode->scope) ++depth;
    position = opcode->Next();
  }
}

// Hands each READ or WRITE opcode of a question's scope to the reduced evaluator.
template <typename Use>
void RunQuestionExpressions(const ControlRecord& control, IfrOp kind, Use use) {
  const Result<Located> question = Locate(control.Opcode());
  if (!question) return;
  ForEachInScope(question->ifr, question->at, [&](const IfrOpcode& opcode, size_t) {
    if (opcode.Is(kind)) use(EvaluateReadWriteExpression(question->ifr.data() + opcode.at, control));
    return true;
  });
}

ControlRecord* ControlAt(const PageRecord& page, uint32_t index) {
  return Forms().controls.At(page.ControlOffset(index));
}

const ControlRecord* FindOnPage(const PageRecord& page, uint16_t questionId) {
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const ControlRecord* control = ControlAt(page, i);
    if (control != nullptr && control->questionId == questionId) return control;
  }
  return nullptr;
}

// The EQ_ID_VAL or EQ_ID_VAL_LIST that a leading SUPPRESS_IF or GRAY_OUT_IF compares directly, NOT allowed between.
std::optional<IfrOpcode> DirectComparison(ByteSpan ifr, size_t condition) {
  const Result<IfrOpcode> head = ReadIfrOpcode(ifr, condition);
  if (!head || (!head->Is(IfrOp::SuppressIf) && !head->Is(IfrOp::GrayOutIf))) return std::nullopt;
  Result<IfrOpcode> next = ReadIfrOpcode(ifr, head->Next());
  if (next && next->Is(IfrOp::Not)) next = ReadIfrOpcode(ifr, next->Next());
  if (!next || (!next->Is(IfrOp::EqIdVal) && !next->Is(IfrOp::EqIdValList))) return std::nullopt;
  return *next;
}

uint32_t VariableOfQuestion(const ControlRecord& control, uint16_t questionId) {
  const PageRecord* page = Forms().pages.Page(control.page);
  if (page == nullptr) return 0;
  if (const ControlRecord* found = FindOnPage(*page, questionId)) return found->variable;
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* other = pages.Page(static_cast<uint16_t>(number));
    if (other == nullptr || other == page || other->handle != page->handle) continue;
    if (const ControlRecord* found = FindOnPage(*other, questionId)) return found->variable;
  }
  return 0;
}

uint32_t ConditionQuestionVariableAt(const ControlRecord& control, ByteSpan ifr, size_t condition) {
  const std::optional<IfrOpcode> comparison = DirectComparison(ifr, condition);
  if (!comparison) return 0;
  return VariableOfQuestion(control, comparison->Fields<IfrQuestionRef1Op>().ValueOr({}).questionId);
}

const SpecialControlRecord* SpecialRecordFor(uint32_t variable) {
  const VariableRecord* record = Forms().variables.Variable(variable);
  if (record == nullptr) return nullptr;
  const SetupDatabase& database = Database();
  for (uint32_t i = 0; i < database.specialControls.Count(); ++i) {
    const SpecialControlRecord* special = database.SpecialControl(i);
    if (special != nullptr && special->variable == record->guid) return special;
  }
  return nullptr;
}

}  // namespace

ByteSpan PrivateIfrCopyHolding(const uint8_t* address) {
  for (const Bytes& copy : PrivateIfrCopies) {
    if (address >= copy.data() && address < copy.data() + copy.size()) return {copy.data(), copy.size()};
  }
  return {};
}

void FreeExpressionData() {
  PrivateIfrCopies.clear();
  ExpressionStrings.Forget();
}

ExpressionData TakeExpressionData() {
  ExpressionData data{std::exchange(PrivateIfrCopies, {}), std::exchange(ExpressionStrings, ScratchStrings())};
  return data;
}

void RestoreExpressionData(ExpressionData data) {
  PrivateIfrCopies = std::move(data.ifrCopies);
  ExpressionStrings = std::move(data.strings);
}

uint16_t GetControlStorageWidth(const ControlRecord& control) {
  constexpr uint16_t kTextWidth = 2, kDateWidth = 4, kTimeWidth = 3;
  switch (control.Type()) {
    case ControlType::Text: return kTextWidth;
    case ControlType::Date: return kDateWidth;
    case ControlType::Time: return kTimeWidth;
    case ControlType::OneOf:
    case ControlType::Checkbox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::String: return GetQuestionStorageWidth(OpcodeOf(control));
    case ControlType::OrderedList: return OpcodeFields<IfrOrderedListOp>(OpcodeOf(control)).maxContainers;
    default: return 0;
  }
}

uint16_t EvaluateValueExpression(const ControlRecord& control, MutableByteSpan value) {
  const Result<Located> question = Locate(control.Opcode());
  if (!question) return 0;
  std::optional<size_t> valueAt;
  std::optional<IfrOpcode> firstOption;
  ForEachInScope(question->ifr, question->at, [&](const IfrOpcode& opcode, size_t) {
    if (opcode.Is(IfrOp::OneOfOption) && !firstOption) firstOption = opcode;
    // A DEFAULT with a constant of its own has no expression to evaluate.
    if (opcode.Is(IfrOp::Default) && !valueAt) {
      const Result<IfrOpcode> value = ReadIfrOpcode(question->ifr, opcode.Next());
      if (opcode.scope && value && value->Is(IfrOp::Value)) valueAt = opcode.Next();
    }
    return true;
  });
  if (!valueAt) return 0;

  ControlRecord probe{};
  probe.handle = control.handle;
  probe.page = control.page;
  probe.questionId = control.questionId;
  probe.condition = reinterpret_cast<uint64_t>(question->ifr.data() + *valueAt);
  ExpressionValue result;
  size_t length = 0;
  if (Failed(EvaluateExpression(probe, result, length)) || !result.IsComparable()) return 0;

  uint16_t width = 0;
  if (control.Is(ControlType::OrderedList)) {
    if (!firstOption) return 0;
    width = static_cast<uint16_t>(1u << (firstOption->Fields<IfrOneOfOptionOp>().ValueOr({}).type & kOptionTypeMask));
  } else {
    width = GetControlStorageWidth(control);
  }
  const bool text = control.Is(ControlType::String) || control.Is(ControlType::Password);
  if (text && result.type == IfrType::String && ExpressionStrings.IsScratch(HandleOf(control.handle), result)) {
    // A default outlives the evaluation, so it gets a string of its own.
    const StringId kept =
        NewStringAllLanguages(HandleOf(control.handle), HiiText(HandleOf(control.handle), result.StringIdValue()));
    result.SetNumber(kept);
  }
  const size_t copied = std::min<size_t>(text ? sizeof(StringId) : width, ExpressionValue::kPayloadSize);
  std::fill(value.begin(), value.end(), 0);
  CopyBytes(value, ByteSpan(result.payload, copied));
  return width;
}

void RunWriteExpressions(const ControlRecord& control) {
  RunQuestionExpressions(control, IfrOp::Write, [](const ExpressionValue&) {});
}

void RunReadExpressionsOfPage(uint16_t pageNumber) {
  const PageRecord* page = Forms().pages.Page(pageNumber);
  if (page == nullptr) return;
  for (uint32_t i = 0; i < page->controlCount; ++i) {
    const ControlRecord* control = ControlAt(*page, i);
    if (control == nullptr || control->opcode == 0 || (control->flags & control_flag::kReadWriteExpression) == 0) {
      continue;
    }
    RunQuestionExpressions(*control, IfrOp::Read, [&](const ExpressionValue& value) {
      if (value.type != IfrType::Undefined) SetQuestionValueById(control->questionId, pageNumber, value);
    });
  }
}

void RunReadExpressionsAllPages() {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && page->ServesForm()) RunReadExpressionsOfPage(static_cast<uint16_t>(number));
  }
}

uint32_t GetConditionQuestionVariable(const ControlRecord& control) {
  const Result<Located> condition = Locate(control.Condition());
  if (!condition) return 0;
  return ConditionQuestionVariableAt(control, condition->ifr, condition->at);
}

SpecialCompare FindConditionCompareOp(const ControlRecord& control, uint32_t& variable) {
  const Result<Located> start = Locate(control.Condition());
  if (!start) return {};
  const ByteSpan ifr = start->ifr;
  // Where the question's opcode lies in these bytes; past their end when it lies elsewhere.
  const bool questionHere =
      control.opcode != 0 && control.Opcode() >= ifr.data() && control.Opcode() < ifr.data() + ifr.size();
  const size_t questionAt = questionHere ? static_cast<size_t>(control.Opcode() - ifr.data()) : ifr.size();
  for (size_t position = start->at;;) {
    const Result<IfrOpcode> condition = ReadIfrOpcode(ifr, position);
    if (!condition || !IsConditionOp(condition->op)) return {};
    // Where the comparison that decides the condition starts; past the bytes' end when there is none.
    const size_t kNoCompare = ifr.size();
    size_t compareAt = condition->at;
    if (condition->Is(IfrOp::SuppressIf) || condition->Is(IfrOp::GrayOutIf)) {
      compareAt = kNoCompare;
      // The first comparison inside the condition's scope, before the question. A question's private copy holds
      // its conditions only up to the question, so the scope's end need not be there.
      size_t depth = 0;
      for (size_t at = condition->Next(); at < questionAt && compareAt == kNoCompare;) {
        const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, at);
        if (!opcode) break;
        if (opcode->Is(IfrOp::End)) {
          if (depth == 0) break;
          --depth;
        } else if (opcode->Is(IfrOp::EqIdVal) || opcode->Is(IfrOp::EqIdValList)) {
          compareAt = opcode->at;
        }
        if (opcode->scope) ++depth;
        at = opcode->Next();
      }
    }
    if (compareAt != kNoCompare) {
      if (const SpecialControlRecord* special = SpecialRecordFor(variable)) {
        return {ifr.data() + compareAt, special};
      }
    }
    // On to the next condition of the chain, if one follows before the question.
    const size_t length = GetConditionExpressionLength(ifr, position);
    if (length == 0) return {};
    position += length;
    const Result<IfrOpcode> next = ReadIfrOpcode(ifr, position);
    if (!next || !IsConditionOp(next->op) || position >= questionAt) return {};
    variable = ConditionQuestionVariableAt(control, ifr, position);
  }
}

uint16_t GetConditionCompareValue(const ControlRecord& control, const SpecialControlRecord** special) {
  uint32_t variable = GetConditionQuestionVariable(control);
  const SpecialCompare found = FindConditionCompareOp(control, variable);
  if (special != nullptr) *special = found.special;
  if (found.opcode == nullptr) return kNotSpecial;
  const Result<Located> compare = Locate(found.opcode);
  if (!compare) return kNotSpecial;
  const Result<IfrOpcode> opcode = ReadIfrOpcode(compare->ifr, compare->at);
  if (!opcode) return kNotSpecial;
  if (opcode->Is(IfrOp::EqIdVal)) {
    const Result<IfrEqIdValOp> fields = opcode->Fields<IfrEqIdValOp>();
    return fields ? fields->value : kNotSpecial;
  }
  if (opcode->Is(IfrOp::EqIdValList)) return opcode->After<IfrEqIdValListOp, uint16_t>().ValueOr(kNotSpecial);
  return kNotSpecial;
}

uint8_t* GrowControlIfrCopy(size_t entries, ControlRecord& control) {
  const Result<Located> question = Locate(control.Opcode());
  if (!question) return nullptr;
  const Result<IfrOpcode> opcode = ReadIfrOpcode(question->ifr, question->at);
  if (!opcode) return nullptr;
  // The conditions lie before the opcode in the same bytes.
  size_t conditions = 0;
  if (control.condition != 0) {
    if (control.Condition() < question->ifr.data() || control.Condition() > control.Opcode()) return nullptr;
    conditions = static_cast<size_t>(control.Opcode() - control.Condition());
  }
  Result<Bytes> copy = Bytes::Allocate(kIfrCopyEntrySize * entries + conditions + kIfrCopySlack + opcode->Length());
  if (!copy) return nullptr;
  const ByteSpan from(question->ifr.data() + question->at - conditions, conditions + opcode->Length());
  CopyBytes(MutableByteSpan(copy->data(), copy->size()), from);
  uint8_t* moved = copy->data() + conditions;
  if (control.condition != 0) control.condition = reinterpret_cast<uint64_t>(copy->data());
  control.opcode = reinterpret_cast<uint64_t>(moved);
  PrivateIfrCopies.push_back(std::move(*copy));
  return moved;
}

}  // namespace foyer
