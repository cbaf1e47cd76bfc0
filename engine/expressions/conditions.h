#pragma once

// What the conditions around controls say, the checks of a page, and the expressions that questions carry.

#include "engine/expressions/evaluation.h"
#include "engine/expressions/expression.h"
#include "engine/forms/records.h"
#include "engine/forms/setup_database.h"

namespace foyer {

// The access level of this boot, set by the password prompts. Access bits of database controls are read against it.
inline constexpr uint8_t kAccessNotDecided = 0, kAccessRestricted = 1, kAccessFull = 2, kAccessGranted = 3;
extern uint8_t AccessLevel;

// On an INCONSISTENT_IF or WARNING_IF record: the warning has been shown since its condition last turned true.
inline constexpr uint32_t kWarningShownFlag = 0x40;

// Whether a DISABLE_IF among the control's conditions encloses it.
bool IsInsideDisableIf(const ControlRecord& control);

// Clears every flag of the page's controls that a true DISABLE_IF encloses, active included. Run it while
// ConditionMode is EvaluateDisableIf, or no DISABLE_IF counts.
void ClearDisabledControls(const PageRecord& page);
void RefreshAllPageConditions();
void RefreshPageConditionsOfHandle(HiiHandle handle);

// The conditions in front of an option of a question, as if the option were a control of its own.
ConditionResult EvaluateOptionCondition(const ControlRecord& control, const uint8_t* condition, const uint8_t* option);

// Whether the question that the record at `position` belongs to is inactive; false when it has none.
bool IsOwnerQuestionInactive(const PageRecord& page, uint32_t position);

// Shows the page's true warnings once each, and the first true INCONSISTENT_IF; true when there was one.
bool ShowPageWarnings(const PageRecord& page);

// Whether a NO_SUBMIT_IF of any page is true, after its message has been shown. Saving stops when it is.
bool CheckNoSubmitConditions();

// The value of the question's DEFAULT expression into `value`, and its width; 0 when it has none or it fails.
uint16_t EvaluateValueExpression(const ControlRecord& control, MutableByteSpan value);

// The WRITE expressions of a question, for what their SET operators store.
void RunWriteExpressions(const ControlRecord& control);
// The READ expressions of every question of a page, each result stored as the question's value.
void RunReadExpressionsOfPage(uint16_t page);
void RunReadExpressionsAllPages();

// The bytes a question keeps in its variable, by the kind of its control.
uint16_t GetControlStorageWidth(const ControlRecord& control);

// Special questions: the setup database names variables whose questions act specially when their leading
// condition compares one of them.
uint32_t GetConditionQuestionVariable(const ControlRecord& control);
struct SpecialCompare {
  const uint8_t* opcode = nullptr;  // the EQ_ID_VAL or EQ_ID_VAL_LIST, or another condition opcode
  const SpecialControlRecord* special = nullptr;
};
SpecialCompare FindConditionCompareOp(const ControlRecord& control, uint32_t& variable);
inline constexpr uint16_t kNotSpecial = 0xFFFE;
uint16_t GetConditionCompareValue(const ControlRecord& control, const SpecialControlRecord** special);

// Gives the control a private copy of its conditions and question opcode, with room for `entries` options after
// it, and the address of the opcode in the copy. Null, with the record unchanged, when there is no memory.
uint8_t* GrowControlIfrCopy(size_t entries, ControlRecord& control);

// Frees what expressions keep for the parse: the private copies, and the scratch strings' ids of its form sets.
void FreeExpressionData();

// What a parse leaves for the expressions (the private IFR copies and the scratch strings), moved out for a nested
// setup and put back after it.
struct ExpressionData {
  std::vector<Bytes> ifrCopies;
  ScratchStrings strings;
};
ExpressionData TakeExpressionData();
void RestoreExpressionData(ExpressionData data);

}  // namespace foyer
