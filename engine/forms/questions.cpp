#include "engine/forms/questions.h"

#include "engine/expressions/conditions.h"
#include "engine/strings/strings.h"

namespace foyer {
namespace {

using IfrOp::Form, IfrOp::GrayOutIf, IfrOp::Subtitle, IfrOp::Text, IfrOp::OneOf, IfrOp::Checkbox, IfrOp::Numeric,
    IfrOp::Password, IfrOp::OneOfOption, IfrOp::SuppressIf, IfrOp::Action, IfrOp::ResetButton, IfrOp::FormSet,
    IfrOp::Ref, IfrOp::EqIdVal, IfrOp::Date, IfrOp::OrderedList, IfrOp::End;

bool IsOneOf(IfrOp op, std::initializer_list<IfrOp> ops) {
  for (const IfrOp candidate : ops) {
    if (op == candidate) return true;
  }
  return false;
}

uint8_t NumericSize(ByteSpan opcode) { return OpcodeFields<IfrNumericOp>(opcode).flags & numeric_flag::kSizeMask; }

// Minimum, maximum or step of a NUMERIC, by its size flags.
uint64_t NumericField(ByteSpan opcode, size_t which) {
  const size_t width = size_t{1} << NumericSize(opcode);
  const Result<ByteSpan> bytes = Slice(opcode, sizeof(IfrNumericOp) + which * width, width);
  return bytes ? LoadLittleEndian(*bytes) : 0;
}

uint64_t OptionValue(ByteSpan option) {
  constexpr size_t kValueAt = sizeof(IfrOneOfOptionOp);
  switch (static_cast<IfrValueType>(OpcodeFields<IfrOneOfOptionOp>(option).type)) {
    case IfrValueType::Uint16: return FieldOf<uint16_t>(option, kValueAt);
    case IfrValueType::Uint32: return FieldOf<uint32_t>(option, kValueAt);
    case IfrValueType::Uint64: return FieldOf<uint64_t>(option, kValueAt);
    default: return FieldOf<uint8_t>(option, kValueAt);
  }
}

// Calls `visit` for each ONE_OF_OPTION in the question's scope with what the conditions in front of it say. A chain
// opens at a SUPPRESS_IF (and, when `grayOut`, a GRAY_OUT_IF) met outside one, and ends with its outermost END.
template <typename Visit>
void CollectOptions(const ControlRecord& control, ByteSpan package, size_t question, bool grayOut, Visit visit,
                    bool withHidden = false) {
  IfrWalker walk(package, question);
  const ByteSpan first = walk.Next();
  if (!HasScope(first)) return;
  const uint8_t* chain = nullptr;
  uint32_t chainDepth = 0;
  while (walk.Depth() > 0) {
    const ByteSpan opcode = walk.Next();
    if (opcode.empty()) return;
    const IfrOp op = OpOf(opcode);
    if (chain == nullptr && (op == SuppressIf || (grayOut && op == GrayOutIf))) {
      chain = opcode.data();
      chainDepth = walk.Depth();
    } else if (chain != nullptr && op == End && walk.Depth() < chainDepth) {
      chain = nullptr;
    }
    if (op != OneOfOption) continue;
    const ConditionResult result =
        chain != nullptr ? EvaluateOptionCondition(control, chain, opcode.data()) : ConditionResult::Shown;
    if (!withHidden && (result == ConditionResult::Suppressed || result == ConditionResult::Disabled)) continue;
    if (visit(opcode, result)) return;
  }
}

}  // namespace

StringId GetQuestionHelpId(ByteSpan opcode) {
  if (!IsOneOf(OpOf(opcode), {Text, OneOf, Checkbox, Numeric, Password, Action, ResetButton, Ref, Date, IfrOp::Time,
                              IfrOp::String, OrderedList})) {
    return 0;
  }
  return OpcodeFields<IfrStatementOp>(opcode).statement.help;
}

StringId GetQuestionPromptId(ByteSpan opcode) {
  if (!IsOneOf(OpOf(opcode), {OneOf, Checkbox, Numeric, Password, Action, ResetButton, Ref, Date, IfrOp::Time,
                              IfrOp::String, OrderedList})) {
    return 0;
  }
  return OpcodeFields<IfrStatementOp>(opcode).statement.prompt;
}

StringId GetHeaderTitleId(ByteSpan opcode) {
  switch (OpOf(opcode)) {
    case Form: return OpcodeFields<IfrFormOp>(opcode).title;
    case Subtitle: return OpcodeFields<IfrSubtitleOp>(opcode).statement.prompt;
    case FormSet: return OpcodeFields<IfrFormSetOp>(opcode).title;
    default: return 0;
  }
}

uint8_t GetQuestionOpFlags(ByteSpan opcode) {
  switch (OpOf(opcode)) {
    case Ref: return OpcodeFields<IfrRefOp>(opcode).question.flags;
    case Date:
    case IfrOp::Time: return OpcodeFields<IfrDateTimeOp>(opcode).flags;
    default: return 0;
  }
}

void SetQuestionHelpId(const ControlRecord& control, StringId help) {
  const ByteSpan opcode = OpcodeOf(control);
  if (!IsOneOf(OpOf(opcode),
               {Text, OneOf, Numeric, Password, Action, ResetButton, Ref, Date, IfrOp::Time, IfrOp::String})) {
    return;
  }
  constexpr size_t kHelpAt = offsetof(IfrStatementOp, statement) + offsetof(IfrStatementHeader, help);
  WriteAt(MutableByteSpan(const_cast<uint8_t*>(opcode.data()), opcode.size()), kHelpAt, help);
}

uint64_t GetQuestionMinimum(ByteSpan opcode) {
  switch (OpOf(opcode)) {
    case Numeric: return NumericField(opcode, 0);
    case Password: return OpcodeFields<IfrPasswordOp>(opcode).minSize;
    case IfrOp::String: return OpcodeFields<IfrStringOp>(opcode).minSize;
    default: return 0;
  }
}

uint64_t GetQuestionMaximum(ByteSpan opcode) {
  switch (OpOf(opcode)) {
    case Numeric: return NumericField(opcode, 1);
    case Password: return OpcodeFields<IfrPasswordOp>(opcode).maxSize;
    case IfrOp::String: return OpcodeFields<IfrStringOp>(opcode).maxSize;
    default: return 0;
  }
}

uint64_t GetQuestionStep(ByteSpan opcode) { return OpOf(opcode) == Numeric ? NumericField(opcode, 2) : 0; }

uint16_t GetQuestionStorageWidth(ByteSpan opcode) {
  switch (OpOf(opcode)) {
    case OneOf:
    case Numeric: return static_cast<uint16_t>(1u << NumericSize(opcode));
    case Checkbox: return 1;
    case Password: return static_cast<uint16_t>(2 * OpcodeFields<IfrPasswordOp>(opcode).maxSize);
    case IfrOp::String: return static_cast<uint16_t>(2 * OpcodeFields<IfrStringOp>(opcode).maxSize);
    case Date: return 4;
    case IfrOp::Time: return 3;
    default: return 0;
  }
}

uint16_t GetQuestionStorageOffset(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  if (!IsOneOf(OpOf(opcode), {OneOf, Checkbox, Numeric, Password, Action, ResetButton, Ref, Date, IfrOp::Time,
                              IfrOp::String, OrderedList})) {
    return 0;
  }
  const IfrQuestionHeader header = OpcodeFields<IfrQuestionOp>(opcode).question;
  const uint16_t offset = header.varStoreInfo;
  const VariableList& variables = Forms().variables;
  const uint16_t store = header.varStoreId;
  for (uint32_t i = 0; i < variables.Count(); ++i) {
    const VariableRecord* variable = variables.Variable(i);
    // The store of the form set that owns the question, whichever page is shown.
    if (variable != nullptr && (variable->storageFlags & storage_flag::kNameValue) != 0 &&
        variable->handle == control.handle && variable->storeId == store) {
      return 0;
    }
  }
  return offset;
}

Result<OptionList> BuildOptionList(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  OptionList list;
  list.strings = reinterpret_cast<HiiHandle>(control.handle);
  const IfrQuestionHeader header = OpcodeFields<IfrQuestionOp>(opcode).question;
  if ((header.flags & question_flag::kCallback) != 0) {
    list.callback = true;
    list.questionId = header.questionId;
  }
  if (OpOf(opcode) == Checkbox) {
    list.strings = EngineHiiHandle;
    list.texts = {kDisabledStringId, kEnabledStringId};
    list.values = {0, 1};
    return list;
  }
  const ByteSpan package = PackageHolding(control.Opcode());
  CollectOptions(control, package, static_cast<size_t>(opcode.data() - package.data()), false,
                 [&](ByteSpan option, ConditionResult) {
                   list.texts.push_back(OpcodeFields<IfrOneOfOptionOp>(option).option);
                   list.values.push_back(OptionValue(option));
                   return false;
                 });
  return list;
}

std::vector<OptionState> ListOptionStates(const ControlRecord& control) {
  std::vector<OptionState> states;
  const ByteSpan opcode = OpcodeOf(control);
  if (opcode.empty() || OpOf(opcode) == Checkbox) return states;
  const ByteSpan package = PackageHolding(control.Opcode());
  CollectOptions(
      control, package, static_cast<size_t>(opcode.data() - package.data()), false,
      [&](ByteSpan option, ConditionResult result) {
        states.push_back(
            {OptionValue(option), result == ConditionResult::Suppressed || result == ConditionResult::Disabled});
        return false;
      },
      true);
  return states;
}

std::optional<OptionValueType> GetOptionValueType(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  const ByteSpan package = PackageHolding(control.Opcode());
  if (opcode.empty()) return std::nullopt;
  std::optional<OptionValueType> found;
  CollectOptions(control, package, static_cast<size_t>(opcode.data() - package.data()), false,
                 [&](ByteSpan option, ConditionResult) {
                   const uint8_t type = OpcodeFields<IfrOneOfOptionOp>(option).type;
                   switch (static_cast<IfrValueType>(type)) {
                     case IfrValueType::Uint16: found = OptionValueType{1, 2}; break;
                     case IfrValueType::Uint32: found = OptionValueType{2, 4}; break;
                     case IfrValueType::Uint64: found = OptionValueType{3, 8}; break;
                     default: found = OptionValueType{0, 1};
                   }
                   return true;
                 });
  return found;
}

Status BuildOptionRecords(const ControlRecord& control, std::span<OptionRecord> records) {
  const ByteSpan opcode = OpcodeOf(control);
  const ByteSpan package = PackageHolding(control.Opcode());
  if (OpOf(opcode) != OneOf) return EFI_UNSUPPORTED;
  size_t next = 0;
  bool grayed = false;
  CollectOptions(control, package, static_cast<size_t>(opcode.data() - package.data()), true,
                 [&](ByteSpan option, ConditionResult result) {
                   if (next == records.size()) return true;
                   OptionRecord& record = records[next++];
                   record.text = OpcodeFields<IfrOneOfOptionOp>(option).option;
                   if (result == ConditionResult::GreyedOut) {
                     record.grayedOut = 1;
                     grayed = true;
                   }
                   return false;
                 });
  return grayed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

uint16_t FindSuppressIfCompareValue(ByteSpan package, size_t chainStart, size_t question) {
  if (OpOf(OpcodeAt(package, chainStart)) != SuppressIf || chainStart >= question) return kNoCompareValue;
  IfrWalker walk(package, chainStart);
  size_t lastSuppress = chainStart;
  while (walk.NextOffset() < question) {
    const ByteSpan opcode = walk.Next();
    if (opcode.empty()) return kNoCompareValue;
    if (OpOf(opcode) == SuppressIf) lastSuppress = walk.Offset();
    if (OpOf(opcode) == End && walk.Depth() == 0) return kNoCompareValue;
  }
  IfrWalker search(package, lastSuppress);
  for (ByteSpan opcode = search.Next(); !opcode.empty(); opcode = search.Next()) {
    if (OpOf(opcode) == EqIdVal) return OpcodeFields<IfrEqIdValOp>(opcode).value;
  }
  return kNoCompareValue;
}

}  // namespace foyer
