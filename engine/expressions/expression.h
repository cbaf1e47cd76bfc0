#pragma once

// IFR expressions: the evaluator's typed value, its entry points, and what the conditions around a control say.

#include <optional>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/uefi/ifr.h"

namespace foyer {

struct ControlRecord;
struct PageRecord;

// The type codes of an ExpressionValue are the IFR value types.
using IfrType = IfrValueType;

// A type code, then the 22 bytes of an IFR typed value. Numbers are little-endian from the first payload byte and
// every operator reads and writes the first 8 of them as one u64; a BOOLEAN is the first byte (0 or 1); a STRING is
// a u16 string id of the form set being evaluated. Beyond a value's width the payload is zero.
struct [[gnu::packed]] ExpressionValue {
  static constexpr size_t kPayloadSize = 22;

  IfrType type = IfrType::Uint8;
  uint8_t payload[kPayloadSize] = {};

  static ExpressionValue OfType(IfrType type);
  static ExpressionValue OfNumber(IfrType type, uint64_t number);
  static ExpressionValue OfBoolean(bool value);
  static ExpressionValue OfString(StringId id);

  uint64_t Number() const;
  void SetNumber(uint64_t number);
  StringId StringIdValue() const { return static_cast<StringId>(Number()); }
  bool IsTrue() const { return payload[0] != 0; }

  bool IsInteger() const { return type <= IfrType::Uint64; }  // UINT8 to UINT64
  bool IsNumeric() const { return type <= IfrType::Date; }    // what arithmetic takes: UINT8 to DATE
  bool IsComparable() const { return type < IfrType::Other; }

  bool operator==(const ExpressionValue& other) const;
};
static_assert(sizeof(ExpressionValue) == 23);

// The answer of EvaluateControlConditions. Code 2 is never produced.
enum class ConditionResult : uint8_t {
  Shown = 0,         // no condition applies: shown and active
  Suppressed = 1,    // SUPPRESS_IF true
  GreyedOut = 3,     // GRAY_OUT_IF true
  Inconsistent = 4,  // INCONSISTENT_IF true
  NoSubmit = 5,      // NO_SUBMIT_IF true
  Warning = 6,       // WARNING_IF true
  Disabled = 7,      // DISABLE_IF true, only while ConditionMode is EvaluateDisableIf
};

// How a DISABLE_IF among a control's conditions counts.
enum class ConditionModeSetting : uint16_t {
  RunTime = 0,            // stepped over without evaluation; it never disables
  FirstCallbacks = 1,     // the first callback passes at setup entry skip controls that a DISABLE_IF encloses
  EvaluateDisableIf = 2,  // evaluated: a true one disables, and a suppressed control inside one is looked at further
};

// EvaluateDisableIf at start. Callers set it around their work and put it back to RunTime afterwards.
extern ConditionModeSetting ConditionMode;

class ScopedConditionMode {
 public:
  explicit ScopedConditionMode(ConditionModeSetting mode) { ConditionMode = mode; }
  ~ScopedConditionMode() { ConditionMode = ConditionModeSetting::RunTime; }
  ScopedConditionMode(const ScopedConditionMode&) = delete;
  ScopedConditionMode& operator=(const ScopedConditionMode&) = delete;
};

// Set whenever a TRUE opcode is evaluated and never cleared here: the graphical setup clears it, evaluates a
// control's conditions and reads it to tell a control that a constant hides.
extern bool SawTrueConstant;

// Where an expression lies and on whose behalf it runs. Every read stays inside `ifr`, the bytes of the form set's
// forms package.
struct ExpressionSite {
  ByteSpan ifr;
  size_t start = 0;   // the condition opcode, or the first opcode of a rule's expression
  bool rule = false;  // the expression of a RULE, which has no condition opcode in front
  HiiHandle handle = nullptr;
  uint16_t page = 0;        // questions are looked up here first
  uint16_t questionId = 0;  // what THIS names
};

// What GET and SET reach through a varstore id.
struct StoreAccess {
  uint32_t variable = 0;  // index into the VariableList
  uint32_t storageFlags = 0;
};

// What an expression needs of the engine's pages, controls and variables.
class ExpressionEnvironment {
 public:
  virtual ~ExpressionEnvironment() = default;

  // A question's value: a UINT64 of its first stored bytes, or for a check's string owner a STRING. `check` is the
  // check opcode whose expression is running, or null.
  virtual Result<ExpressionValue> GetQuestionValue(uint16_t questionId, uint16_t page, const uint8_t* check) = 0;
  virtual Status SetQuestionValue(uint16_t questionId, uint16_t page, const ExpressionValue& value) = 0;

  // The expression of the rule with that id on the page.
  virtual Result<ExpressionSite> FindRule(uint8_t ruleId, uint16_t page) = 0;

  // For QUESTION_REF3: the first page of a form set, and the top-level pages whose driver has that device path.
  virtual std::optional<uint16_t> FindPageByFormSetGuid(const Guid& formSet) = 0;
  virtual std::vector<uint16_t> FindPagesByDevicePath(StringView devicePath) = 0;

  // The variable behind a varstore id of the form set, and its bytes in the current-value cache.
  virtual std::optional<StoreAccess> FindStore(HiiHandle handle, uint16_t varStoreId) = 0;
  virtual Status ReadVariable(uint32_t variable, uint32_t offset, MutableByteSpan bytes) = 0;
  virtual Status WriteVariable(uint32_t variable, uint32_t offset, ByteSpan bytes) = 0;
};

// Evaluates the expression at the site. `result` is OTHER until the single result is there; `length` gets the bytes
// consumed from the site's start, also on failure: for a condition, the condition opcode with its expression.
Status EvaluateExpression(const ExpressionSite& site, ExpressionEnvironment& environment, ExpressionValue& result,
                          size_t& length);

// The evaluation of a control's condition pointer, over the engine's own lists.
Status EvaluateExpression(const ControlRecord& control, ExpressionValue& result, size_t& length);

// Negative, zero or positive. Numbers compare as unsigned 64-bit values, strings unit by unit as read through the
// handle. EFI_INVALID_PARAMETER when `b` is OTHER or above, when only one is a STRING, or a string is missing.
Result<int> CompareValues(const ExpressionValue& a, const ExpressionValue& b, HiiHandle handle);

// The length of a condition opcode and the one expression opcode after it with its scope; 0 for anything that is no
// condition or runs out of `ifr`.
size_t GetConditionExpressionLength(ByteSpan ifr, size_t at);

// Whether the DISABLE_IF at `at` removes its scope at parse time.
bool IsDisableIfTrueAtParse(ByteSpan ifr, size_t at);

// The expression inside a READ or WRITE opcode at the site's start. Nothing is reported: the value left on top, or
// UNDEFINED.
ExpressionValue EvaluateReadWriteExpression(const ExpressionSite& site, ExpressionEnvironment& environment);

// The same for the READ or WRITE opcode of a control, over the engine's own lists.
ExpressionValue EvaluateReadWriteExpression(const uint8_t* opcode, const ControlRecord& control);

// A question's value as expressions see it: a UINT64 of its first stored bytes, looked up on the page and then on
// every page of its form set. `check` is the check opcode whose expression is running, or null.
Result<ExpressionValue> GetQuestionValueById(uint16_t questionId, uint16_t page, const uint8_t* check = nullptr);

// Stores up to 8 bytes of the value as the question's; a question that is found nowhere is left alone.
Status SetQuestionValueById(uint16_t questionId, uint16_t page, const ExpressionValue& value);

// The opcode scopes that the form-set parser keeps open, one opcode byte each.
Status PushScope(uint8_t opcode);
Result<uint8_t> PopScope();
std::vector<uint8_t> CopyScopeStack();
void RestoreScopeStack(std::vector<uint8_t> entries);

// What the conditions in front of a control say, with its access bits applied.
ConditionResult EvaluateControlConditions(const ControlRecord& control);

}  // namespace foyer
